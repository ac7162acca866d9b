// The selection tree and the map screen, played headless: the tree's rows
// and its call, and walking the map by keys and by the compass, into a
// script and back.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;
using vellum::Colour;
using vellum::Picture;

// A full mask blends a colour byte v to v × 255 / 256.
Colour Shown(Colour c) {
  auto ch = [&](int shift) { return ((c >> shift & 0xFF) * 255 / 256) << shift; };
  return ch(0) | ch(8) | ch(16);
}

// --- The selection tree -----------------------------------------------------

constexpr Colour kRow = 0x604020, kRowLit = 0x2060A0;
constexpr Colour kChild = 0x406080, kChildLit = 0xA04020;

void AddTreePictures(Game& game) {
  game.AddPictures({{"TreeMain", ButtonSheet(760, 570, 0x202020)},
                    {"TreeA", ButtonSheet(180, 40, kRowLit)},
                    {"TreeA'", ButtonSheet(180, 40, kRow)},
                    {"TreeB", ButtonSheet(160, 40, kRowLit)},
                    {"TreeB'", ButtonSheet(160, 40, kRow)},
                    {"8TreeA", ButtonSheet(300, 40, kChildLit)},
                    {"8TreeA'", ButtonSheet(300, 40, kChild)},
                    {"8TreeB", ButtonSheet(280, 40, kChildLit)},
                    {"8TreeB'", ButtonSheet(280, 40, kChild)}});
}

TEST(SelectionTree, ShowsReachedRowsAndAPressCallsTheTargetThenComesBack) {
  Game game(Scripts{
      {"main", "!T0001=1\n!T0003=1\n*seltree 0\n!V001=7\n"},
      {"seltree", "Root,0,\n"
                  "One,1,s_one\n"
                  "Hidden,2,s_one\n"
                  "Branch,3,\n"
                  " Kid A,3,s_kid:LBL\n"
                  " Kid B,4,s_kid\n"
                  "  Grand,3,s_one\n"
                  "END\n"
                  "ALLEND\n"},
      {"s_one", "!V009=1\n"},
      {"s_kid", "!V002=1\n:LBL\n!V003=1\n"}});
  AddTreePictures(game);
  RunResult r = game.Play(
      DumpLine(game, 500, "open") + At(600, "move 200 80") + DumpLine(game, 700, "one") +
      ShotLine(game, 700, "one") + At(800, "move 200 130") + At(900, "move 450 130") +
      DumpLine(game, 1000, "kid") + ShotLine(game, 1000, "kid") + At(1100, "move 100 130") +
      DumpLine(game, 1200, "left") + At(1300, "move 450 130") + At(1400, "click 450 130") +
      DumpLine(game, 2000, "after") + At(2100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const Json open = Dump(game, "open");
  EXPECT_EQ(open["InputWait"].Int(), 6);
  // The unreached entry is not listed, nor are the children of a branch.
  ASSERT_EQ(open["tree"]["rows"].array.size(), 3u);
  EXPECT_EQ(open["tree"]["rows"][1].string, "One");
  EXPECT_EQ(open["tree"]["rows"][2].string, "Branch");
  EXPECT_EQ(open["tree"]["hovered"].string, "");

  EXPECT_EQ(Dump(game, "one")["tree"]["hovered"].string, "s_one");
  const Picture one = ReadScreenshot(game.File("one.png"));
  EXPECT_EQ(one.PixelAt(155, 62), Shown(kRowLit));  // row 1 at (151, 60), lit
  EXPECT_EQ(one.PixelAt(155, 112), Shown(kRow));    // row 2 at (151, 110)
  EXPECT_EQ(one.PixelAt(155, 162), Shown(0x202020));  // no row 3: the panel

  // The branch in row 2 lists its reached child beside it from y = 100.
  const Json kid = Dump(game, "kid");
  ASSERT_EQ(kid["tree"]["children"].array.size(), 1u);
  EXPECT_EQ(kid["tree"]["children"][0].string, "Kid A");
  EXPECT_EQ(kid["tree"]["hovered"].string, "s_kid:LBL");
  const Picture shot = ReadScreenshot(game.File("kid.png"));
  EXPECT_EQ(shot.PixelAt(340, 119), Shown(kChildLit));
  EXPECT_EQ(shot.PixelAt(340, 115), Shown(0x202020));

  // Left of x = 151 nothing is selected.
  EXPECT_EQ(Dump(game, "left")["tree"]["hovered"].string, "");

  // The press called the target at its label; its end came back after
  // `seltree`.
  const Json after = Dump(game, "after");
  EXPECT_TRUE(after["tree"].type == Json::Type::Null);
  EXPECT_EQ(after["InputWait"].Int(), 0);
  EXPECT_EQ(V(after, 2), 0);
  EXPECT_EQ(V(after, 3), 1);
  EXPECT_EQ(V(after, 1), 7);
  EXPECT_EQ(after["CallDepth"].Int(), 0);
}

TEST(SelectionTree, ABranchLowDownListsItsChildrenUpFromTheBottomAndARightPressSelects) {
  std::string tree = "Root,0,\n";
  for (int i = 1; i <= 10; ++i) tree += "Row" + std::to_string(i) + ",1,s_one\n";
  tree += "Low,1,\n Kid1,1,s_one\n Kid2,1,s_two\n Kid3,1,s_one\nEND\nEmpty\nEND\nALLEND\n";
  Game game(Scripts{{"main", "!T0001=1\n*seltree 1\n!V005=1\n*seltree 0\n!V001=7\n"},
                    {"seltree", tree},
                    {"s_one", "!V009=1\n"},
                    {"s_two", "!V002=2\n"}});
  AddTreePictures(game);
  // Row 11 at y = 560..599; its three children from 600 − 150 = 450.
  RunResult r = game.Play(At(500, "move 200 580") + ShotLine(game, 600, "low") +
                          At(700, "move 450 580") + DumpLine(game, 800, "third") +
                          At(900, "move 450 520") + At(1000, "click 450 520 right") +
                          DumpLine(game, 1600, "after") + At(1700, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture low = ReadScreenshot(game.File("low.png"));
  EXPECT_EQ(low.PixelAt(340, 468), Shown(kChild));     // child 0 at (335, 467)
  EXPECT_EQ(low.PixelAt(360, 512), Shown(kChild));     // child 1 at (358, 510)
  EXPECT_EQ(low.PixelAt(340, 560), Shown(0x202020));  // not from row 11's height
  // Row d = (580 − 450 − 10) / 50 = 2.
  EXPECT_EQ(Dump(game, "third")["tree"]["hovered"].string, "s_one");
  const Json after = Dump(game, "after");
  // Tree 1 has no entries: it stayed closed and the script went on.
  EXPECT_EQ(V(after, 5), 1);
  EXPECT_EQ(V(after, 2), 2);
  EXPECT_EQ(V(after, 1), 7);
}

// --- The map ----------------------------------------------------------------

// Four places in a square (501 NW, 502 NE, 503 SE, 504 SW); 503 leads east
// to a gate (505) kept by a condition, 502 north to an end (506) left on
// arrival.
const char* kMapCtrl =
    ":POSDAT\n"
    "501,0,502,504,0,,\n"
    "502,506,0,503,501,,\n"
    "503,502,505,0,504,,\n"
    "504,501,503,0,0,,\n"
    "505,0,0,0,503,(V005=1),s_gate\n"
    "506,0,0,502,0,,\n"
    ":P502\n"
    "0,1200,31,ABG999N,,\n"
    "1200,1300,31,BCAT,,\n"
    ":P503\n"
    "0,9999,20,,s_shop:IN,\n"
    ":P506\n"
    "0,9999,31,,!s_end,\n"
    ":END\n";

Colour ViewColour(int position, int facing) {
  return Colour((position - 500) * 40) << 16 | Colour(facing * 50 + 20) << 8 | 0x30;
}
constexpr Colour kCompassCells[10] = {0xFFFFFF, 0x101010, 0x202080, 0x2080A0, 0x80A020,
                                      0xA02080, 0x303030, 0x404040, 0x505050, 0x606060};
constexpr Colour kActionCells[4] = {0xFFFFFF, 0x112233, 0x445566, 0x778899};

void AddMapPictures(Game& game) {
  std::map<std::string, Picture> pictures;
  for (int p = 501; p <= 506; ++p)
    for (int f = 0; f < 4; ++f) {
      std::string name = "ABG" + std::to_string(p) + "NESW"[f];
      pictures[name] = SolidPicture(800, 600, ViewColour(p, f));
    }
  pictures["ABG999N"] = SolidPicture(800, 600, 0xFF00FF);
  Picture cat(200, 600);
  cat.Fill(0x00FF00);
  pictures["BCAT"] = cat;
  pictures["MCAT"] = SolidPicture(200, 600, 0xFFFFFF);
  Picture compass(1280, 128), action(512, 56);
  for (int c = 0; c < 10; ++c) compass.FillRect({128 * c, 0, 128, 128}, kCompassCells[c]);
  for (int c = 0; c < 4; ++c) action.FillRect({128 * c, 0, 128, 56}, kActionCells[c]);
  pictures["sys_mcb"] = compass;
  pictures["sys_mab"] = action;
  game.AddPictures(pictures);
}

TEST(MapMode, WalksALoopByKeysAndByTheCompass) {
  Game game(Scripts{{"main", "!S000=0\n!S028=1\n!V100=1200\n!V110=501\n!V111=1\n*map\n"},
                    {"mapctrl", kMapCtrl}});
  AddMapPictures(game);
  std::string input;
  int t = 1000;
  // Each step: an action, then a dump (and a screenshot) a second later.
  auto step = [&](const std::string& action, const std::string& name) {
    if (!action.empty()) input += At(t, action);
    t += 1000;
    input += DumpLine(game, t, name) + ShotLine(game, t, name);
    t += 100;
  };
  step("", "start");
  step("key Enter", "enter");        // no line matched: nothing happens
  step("move 700 560", "nohover");   // nor does the action button light
  step("key 8", "p502");             // forward east
  step("key Right", "p502s");        // turn right: south
  step("key Up", "p503");            // forward
  step("key 6", "p503w");            // turn right: west
  step("key 8", "p504");
  step("key Right", "p504n");        // west, turned right: north
  step("move 720 445", "hover");     // the forward button lights
  step("click 720 445", "p501");     // forward by the compass
  step("key 8", "wall");             // north of 501 is no way
  step("click 690 480", "p501w");    // turn left by the compass: west
  step("key Left", "p501s");         // and again: south
  input += At(t, "quit");
  RunResult r = game.Play(input);
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const struct {
    const char* name;
    int position, facing;
  } views[] = {{"start", 501, 1}, {"enter", 501, 1}, {"p502", 502, 1}, {"p502s", 502, 2},
               {"p503", 503, 2},  {"p503w", 503, 3}, {"p504", 504, 3}, {"p504n", 504, 0},
               {"p501", 501, 0},  {"wall", 501, 0},  {"p501w", 501, 3}, {"p501s", 501, 2}};
  for (const auto& v : views) {
    const Json d = Dump(game, v.name);
    EXPECT_EQ(d["EngineMode"].Int(), 4) << v.name;
    EXPECT_EQ(V(d, 110), v.position) << v.name;
    EXPECT_EQ(V(d, 111), v.facing) << v.name;
    EXPECT_EQ(d["map"]["position"].Int(), v.position) << v.name;
    const Picture shot = ReadScreenshot(game.File(std::string(v.name) + ".png"));
    // 502's line for V100 in [1200, 1300) puts the overlay over its view.
    EXPECT_EQ(shot.PixelAt(50, 300), ViewColour(v.position, v.facing)) << v.name;
    if (v.position == 502) {
      EXPECT_EQ(shot.PixelAt(400, 300), Shown(0x00FF00)) << v.name;
    }
    // Forward into the wall leaves the button pressed and runs nothing.
    EXPECT_EQ(shot.PixelAt(700, 420),
              Shown(v.name == std::string("wall") ? kCompassCells[6] : kCompassCells[1]))
        << v.name;
  }
  // A slot can hold the map screen (it enters the map again): saving stays
  // offered there.
  EXPECT_TRUE(Dump(game, "start")["menu_bar"]["セーブ"].boolean);
  // The overlay line applies at 1200; the one ending at 1200 does not.
  const Json p502 = Dump(game, "p502");
  EXPECT_EQ(p502["map"]["background"].string, "ABG502E");
  EXPECT_EQ(p502["map"]["overlay"].string, "BCAT");
  EXPECT_NE(V(p502, 112), 0);
  // 503's action is offered facing south only.
  EXPECT_NE(V(Dump(game, "p503"), 112), 0);
  EXPECT_EQ(ReadScreenshot(game.File("p503.png")).PixelAt(700, 560), Shown(kActionCells[1]));
  EXPECT_EQ(V(Dump(game, "p503w"), 112), 0);
  EXPECT_EQ(Dump(game, "nohover")["map"]["hovered"].Int(), 0);
  EXPECT_EQ(Dump(game, "hover")["map"]["hovered"].Int(), 1);
  EXPECT_EQ(ReadScreenshot(game.File("hover.png")).PixelAt(700, 420), Shown(kCompassCells[2]));
}

TEST(MapMode, JumpsIntoScriptsAndComesBackAtTheMarkedDepth) {
  Game game(Scripts{
      {"main", "!V005=1\n!V110=503\n!V111=2\n*map\n"},
      {"mapctrl", kMapCtrl},
      {"s_shop", "!V030=1\n:IN\n!S090=1\n*call s_visit\n!V031=1\n"},
      {"s_visit", "!V020=V020+1\n"},
      {"s_gate", "!V021=1\n!V110=502\n!V111=0\n*map\n"},
      {"s_end", "!V022=1\n"}});
  AddMapPictures(game);
  RunResult r = game.Play(At(1000, "key Enter") + DumpLine(game, 2000, "back") +
                          ShotLine(game, 2000, "back") + At(2100, "key 4") + At(3100, "key 8") +
                          DumpLine(game, 4000, "gate") + At(4100, "key 8") +
                          DumpLine(game, 5500, "end") + At(5600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // Enter took 503's action: the visit ran and the map came back as it was.
  const Json back = Dump(game, "back");
  EXPECT_EQ(back["EngineMode"].Int(), 4);
  EXPECT_EQ(V(back, 20), 1);
  EXPECT_EQ(V(back, 30), 0);  // the label skipped the line before it
  EXPECT_EQ(V(back, 31), 0);  // the map holds the script after the call
  EXPECT_EQ(V(back, 110), 503);
  EXPECT_EQ(back["ScriptName"].string, "S_SHOP");  // the line list is upper-cased
  EXPECT_EQ(ReadScreenshot(game.File("back.png")).PixelAt(50, 300), ViewColour(503, 2));

  // East of 503 the gate's condition holds: its jump is taken without a move.
  const Json gate = Dump(game, "gate");
  EXPECT_EQ(V(gate, 21), 1);
  EXPECT_EQ(gate["EngineMode"].Int(), 4);  // s_gate entered the map again at 502
  EXPECT_EQ(V(gate, 110), 502);

  // North of 502 the arrival's "!" action leaves the map at once.
  const Json end = Dump(game, "end");
  EXPECT_EQ(end["EngineMode"].Int(), 0);
  EXPECT_TRUE(end["map"].type == Json::Type::Null);
  EXPECT_EQ(V(end, 110), 506);
  EXPECT_EQ(V(end, 22), 1);
}

// A turn that lands on an arrival's "!" action leaves the map, and the
// arrow that turned does nothing more (Left would open the page history).
TEST(MapMode, TheKeyThatLeavesTheMapDoesNothingElse) {
  std::string ctrl = kMapCtrl;
  ctrl.insert(ctrl.find(":END"), ":P504\n0,9999,3,,!s_end,\n");
  Game game(Scripts{{"main", "!V110=504\n!V111=0\n*map\n"}, {"mapctrl", ctrl}, {"s_end", "!V022=1\n"}});
  AddMapPictures(game);
  RunResult r = game.Play(At(1000, "key Left") + DumpLine(game, 2500, "d") + At(2600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json d = Dump(game, "d");
  EXPECT_EQ(V(d, 22), 1);
  EXPECT_EQ(d["EngineMode"].Int(), 0);
}

TEST(MapMode, AKeyWhileAMoveRunsIsNotASecondMove) {
  Game game(Scripts{{"main", "!V110=503\n!V111=0\n*map\n"}, {"mapctrl", kMapCtrl}});
  AddMapPictures(game);
  RunResult r = game.Play(At(1000, "key 8") + At(1050, "key 8") + DumpLine(game, 2500, "d") +
                          At(2600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json d = Dump(game, "d");
  EXPECT_EQ(V(d, 110), 502);
  EXPECT_EQ(d["EngineMode"].Int(), 4);
}

// タイトルへ戻る from a scene called from the map leaves the map behind: the
// title's first `call` returns into the title, not into the map.
TEST(MapMode, ReturningToTheTitleFromACalledSceneLeavesTheMapBehind) {
  Game game(Scripts{{"main", "!V110=503\n!V111=2\n*map\n"},
                    {"mapctrl", kMapCtrl},
                    {"s_shop", ":IN\n!S090=1\n*call s_visit\n"},
                    {"s_visit", "見て回る\n\\\n"},
                    {"MAIN2", "*call t_one\n!V071=1\n"},
                    {"t_one", "!V070=1\n"}});
  AddMapPictures(game);
  RunResult r =
      game.Play(At(1000, "key Enter") + DumpLine(game, 2000, "visit") + At(2100, "wclick 28 10") +
                At(2200, "wclick 40 34") + At(2300, "move 330 205") + At(2400, "click 330 205") +
                DumpLine(game, 3500, "title") + At(3600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json visit = Dump(game, "visit");
  EXPECT_EQ(visit["ScriptName"].string, "s_visit");
  EXPECT_EQ(visit["S"]["90"].Int(), 1);
  const Json title = Dump(game, "title");
  EXPECT_EQ(title["EngineMode"].Int(), 0);
  EXPECT_TRUE(title["map"].type == Json::Type::Null);
  EXPECT_EQ(title["ScriptName"].string, "MAIN2");
  EXPECT_EQ(V(title, 70), 1);
  EXPECT_EQ(V(title, 71), 1);
  EXPECT_FALSE(title["S"].Has("90"));
}

TEST(MapMode, MalformedControlScriptsAreRefusedWithoutHarm) {
  // No records (no ":POSDAT"), a tree file of nonsense: the map still shows
  // the default view and takes no move; the tree stays closed.
  Game game(Scripts{{"main", "!V110=501\n!V111=0\n*map\n"},
                    {"mapctrl", "501,502,0,0,0,,\n:P501\n0,9999,31,,!s_x,\n"},
                    {"seltree", "\xEF\xBC\xA1,99999,\n,,,\nEND\nEND\n"}});
  AddMapPictures(game);
  RunResult r = game.Play(At(1000, "key 8") + DumpLine(game, 2000, "map") + At(2100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json d = Dump(game, "map");
  EXPECT_EQ(d["EngineMode"].Int(), 4);
  EXPECT_EQ(d["map"]["background"].string, "ABG501N");
  EXPECT_EQ(V(d, 110), 501);
}

}  // namespace
}  // namespace e2e
