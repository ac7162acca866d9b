// The touch mini-game, played headless: game files built by `vlmtool fpe
// build` from a description and PNG pictures drawn here, then touched with
// presses, moves and releases; checked on the dumps (the game's variables
// are V600 and up) and on the picture area's pixels.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "graphics/png_io.h"
#include "modes/fpe_file.h"

namespace e2e {
namespace {

using vellum::Colour;
using vellum::Picture;
using Scripts = std::map<std::string, std::string>;

constexpr Colour kBackground = 0x204060;
constexpr Colour kPicture1 = 0x30C030;
constexpr Colour kPicture2 = 0xC03030;

// A background whose every pixel differs from its neighbours, so that a
// bend shows.
Colour Pattern(int x, int y) { return Colour(x % 256) << 16 | Colour(y % 256) << 8 | 0x40; }
Picture PatternPicture() {
  Picture p(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) p.SetPixel(x, y, Pattern(x, y));
  return p;
}

// A grid of 17 rows of 17 numbers, all `fill` but the cells given.
std::string Grid(int area, int fill, std::initializer_list<std::tuple<int, int, int>> cells = {}) {
  int g[17][17];
  for (auto& row : g)
    for (int& v : row) v = fill;
  for (auto [x, y, v] : cells) g[y][x] = v;
  std::string out = "grid " + std::to_string(area) + "\n";
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 17; ++x) out += (x ? " " : "") + std::to_string(g[y][x]);
    out += "\n";
  }
  return out;
}

// Writes the pictures and the description beside the game and builds
// funi/NAME.fpe with vlmtool.
void BuildGameFile(const Game& game, const std::string& name, const std::string& description,
                   const std::vector<Picture>& pictures) {
  const fs::path sources = game.Dir() / "touch-src";
  fs::create_directories(sources);
  for (size_t i = 0; i < pictures.size(); ++i)
    ASSERT_TRUE(vellum::WritePng(sources / ("p" + std::to_string(i) + ".png"), pictures[i]));
  WriteText(sources / "game.txt", description);
  fs::create_directories(game.Dir() / "funi");
  RunResult r = RunVlmtool({"fpe", "build", (sources / "game.txt").string(),
                            (game.Dir() / "funi" / (name + ".fpe")).string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

// Area 0 drags, area 1 is clicked in its middle cell only, area 2 bends.
const std::string kAreas =
    "area 0 drag 0 0 170 170\n" + Grid(0, 0, {{10, 8, 7}, {16, 16, 9}}) +
    "area 1 click 400 0 570 170\n" + Grid(1, 0, {{8, 8, 1}}) +
    "area 2 bend 200 300 370 470\n" + Grid(2, 1) +
    "picture 0 0 0 p0.png\n"
    "picture 1 100 100 p1.png\n"
    "picture 2 600 400 p2.png\n";

std::vector<Picture> ThreePictures(const Picture& background) {
  return {background, SolidPicture(100, 100, kPicture1), SolidPicture(50, 50, kPicture2)};
}

TEST(TouchGame, HoverDragClickAndExitRunTheirEvents) {
  Game game(Scripts{{"main", "*funi Game\n!V001=5\n"}});
  BuildGameFile(game, "game",
                kAreas +
                    "events 7\n"
                    "|$INIT\n"
                    "|%40=1\n"
                    "|%17=10\n"
                    // A true block runs on through the "~" after it.
                    "|{%40=1\n"
                    "|  %47=1\n"
                    "|~\n"
                    "|  %48=1\n"
                    "|$COMMON\n"
                    "|%41=%41+1\n"
                    // $COMMON calling itself runs a bounded number of times.
                    "|@COMMON\n"
                    "|$CVPOOL1\n"
                    "|V01,あ\n"  // a pool's lines: no event runs them
                    "events 0\n"
                    "|$ON_MOUSE\n"
                    "|%42=%42+1\n"
                    "|@ICON 1\n"
                    "|@RCV 1\n"
                    "|$DRAG_START\n"
                    "|%43=%8\n"
                    "|%46=%9\n"
                    "|$DRAG_MOVE\n"
                    "|%44=%12\n"
                    "|%45=%45+1\n"
                    "|$DRAG_END\n"
                    "|@PUT 1\n"
                    "|@PUT 1\n"
                    "events 1\n"
                    "|$CLICK_START\n"
                    "|@EXIT\n",
                ThreePictures(SolidPicture(800, 600, kBackground)));
  RunResult r = game.Play(DumpLine(game, 200, "start") + ShotLine(game, 200, "start") +
                          At(300, "move 50 50") + At(330, "move 60 60") +
                          DumpLine(game, 360, "hover") + ShotLine(game, 360, "hover") + At(400, "move 700 500") +
                          DumpLine(game, 430, "away") + At(460, "move 50 50") +
                          At(500, "press 5 85") + DumpLine(game, 530, "pressed") +
                          At(560, "move 25 85") + At(600, "move 28 85") +
                          DumpLine(game, 630, "moved") + At(660, "move 400 85") +
                          At(700, "release 400 85") + DumpLine(game, 730, "released") +
                          ShotLine(game, 730, "released") + At(800, "click 410 10") +
                          DumpLine(game, 830, "miss") + At(900, "click 485 85") +
                          DumpLine(game, 1000, "end") + At(1100, "quit"),
                          {"--verbose"});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const Json start = Dump(game, "start");
  EXPECT_EQ(start["EngineMode"].Int(), 11);
  EXPECT_EQ(start["S"]["92"].Int(), 1);
  EXPECT_EQ(V(start, 640), 1);
  EXPECT_EQ(V(start, 647), 1);
  EXPECT_EQ(V(start, 648), 1);
  EXPECT_EQ(start["touch"]["file"].string, "Game");
  EXPECT_EQ(start["touch"]["area"].Int(), 7);
  EXPECT_EQ(start["touch"]["cursor"].Int(), 0);
  EXPECT_EQ(ReadScreenshot(game.File("start.png")).PixelAt(400, 300), kBackground);

  // Moving inside one area runs $ON_MOUSE once; leaving all areas puts the
  // default cursor back; coming back runs it again.
  const Json hover = Dump(game, "hover");
  EXPECT_EQ(V(hover, 642), 1);
  EXPECT_EQ(V(hover, 616), 1);
  EXPECT_EQ(hover["touch"]["cursor"].Int(), 1);
  EXPECT_EQ(hover["touch"]["area"].Int(), 0);
  EXPECT_EQ(hover["touch"]["caption"].string, "あ");
  {
    // The caption is drawn at (%17, %18) = (10, 0) over the game's picture.
    const Picture shot = ReadScreenshot(game.File("hover.png"));
    bool drawn = false;
    for (int y = 0; y < 28; ++y)
      for (int x = 10; x < 34; ++x) drawn |= shot.PixelAt(x, y) != kBackground;
    EXPECT_TRUE(drawn);
  }
  const Json away = Dump(game, "away");
  EXPECT_EQ(V(away, 616), 0);
  EXPECT_EQ(away["touch"]["cursor"].Int(), 0);

  const Json pressed = Dump(game, "pressed");
  EXPECT_EQ(V(pressed, 642), 2);
  EXPECT_EQ(V(pressed, 643), -8);  // 5 / 10 − 8
  EXPECT_EQ(V(pressed, 646), 0);   // 85 / 10 − 8
  EXPECT_EQ(V(pressed, 606), 5);
  // Two cells to the right of the start: the grid value at column 10, row 8;
  // a move within the same cell reports nothing.
  const Json moved = Dump(game, "moved");
  EXPECT_EQ(V(moved, 644), 7);
  EXPECT_EQ(V(moved, 645), 1);
  // Out of the 17 × 17 window the drag value is −1; the release draws
  // picture 1 once and runs $COMMON in the game-wide list.
  const Json released = Dump(game, "released");
  EXPECT_EQ(V(released, 644), -1);
  EXPECT_EQ(V(released, 645), 2);
  EXPECT_EQ(V(released, 641), 9);  // once, and 8 times nested
  EXPECT_EQ(V(released, 613), 1);
  EXPECT_EQ(released["touch"]["area"].Int(), 7);
  const Picture shot = ReadScreenshot(game.File("released.png"));
  EXPECT_EQ(shot.PixelAt(150, 150), kPicture1);
  EXPECT_EQ(shot.PixelAt(99, 99), kBackground);

  // A click on a cell of value 0 is no touch; the middle cell ends the game.
  EXPECT_EQ(Dump(game, "miss")["EngineMode"].Int(), 11);
  EXPECT_EQ(V(Dump(game, "miss"), 641), 9);
  const Json end = Dump(game, "end");
  EXPECT_EQ(end["EngineMode"].Int(), 0);
  EXPECT_EQ(end["S"]["92"].Int(), 0);
  EXPECT_EQ(V(end, 1), 5);  // the scenario went on after its funi line
  EXPECT_TRUE(end["touch"].type == Json::Type::Null);
}

TEST(TouchGame, ABendPulledPastItsLimitSnapsBackAndTheReleaseRunsNothing) {
  Game game(Scripts{{"main", "*funi bend\n"}});
  const Picture background = PatternPicture();
  BuildGameFile(game, "bend",
                kAreas +
                    "events 7\n|$INIT\n|%14=5\n|$COMMON\n|%41=%41+1\n"
                    "events 2\n|$BEND_START\n|%50=1\n|$BEND_MOVE\n|%51=%51+1\n"
                    "|$BEND_END\n|%52=%52+1\n",
                ThreePictures(background));
  // The limit: 5 tenths of the half width (85), so 42 pixels.
  RunResult r = game.Play(At(200, "press 285 385") + At(230, "move 315 385") +
                          ShotLine(game, 260, "bent") + DumpLine(game, 260, "bent") +
                          At(300, "move 330 385") + DumpLine(game, 1200, "snapped") +
                          ShotLine(game, 1200, "snapped") + At(1300, "release 330 385") +
                          DumpLine(game, 1400, "released") + At(1500, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const Json bent = Dump(game, "bent");
  EXPECT_EQ(V(bent, 650), 1);
  EXPECT_EQ(V(bent, 651), 1);
  // The middle of the area follows the pointer by half the pull (30 / 2).
  const Picture shot = ReadScreenshot(game.File("bent.png"));
  EXPECT_EQ(shot.PixelAt(285, 385), Pattern(270, 385));
  EXPECT_EQ(shot.PixelAt(201, 301), Pattern(201, 301));  // the corner stays

  const Json snapped = Dump(game, "snapped");
  EXPECT_EQ(V(snapped, 652), 1);
  const Picture settled = ReadScreenshot(game.File("snapped.png"));
  for (auto [x, y] : {std::pair{285, 385}, {250, 400}, {330, 350}})
    EXPECT_EQ(settled.PixelAt(x, y), Pattern(x, y)) << x << "," << y;
  // No gesture is left: the release runs neither $BEND_END nor $COMMON.
  const Json released = Dump(game, "released");
  EXPECT_EQ(V(released, 652), 1);
  EXPECT_EQ(V(released, 641), 0);
}

TEST(TouchGame, AScriptCalledByAnEventResumesTheEventWhenItEnds) {
  Game game(Scripts{{"main", "*funi call\n!V001=5\n"},
             {"sub", "ここは読まない\n:PART\n!V062=7\n*sleep 300\n*end\n"}});
  BuildGameFile(game, "call",
                kAreas +
                    "events 1\n|$CLICK_START\n|%60=1\n|{%60=1\n|  @SCRIPT sub:part\n|}\n"
                    "|%61=%60+1\n|@FADE 2,3\n|@EXIT\n",
                ThreePictures(SolidPicture(800, 600, kBackground)));
  RunResult r = game.Play(At(200, "click 485 85") + DumpLine(game, 300, "called") +
                          DumpLine(game, 1200, "resumed") + ShotLine(game, 1200, "resumed") +
                          At(1300, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const Json called = Dump(game, "called");
  EXPECT_EQ(called["EngineMode"].Int(), 0);
  EXPECT_EQ(called["ScriptName"].string, "SUB");  // event lines run upper-cased
  EXPECT_EQ(called["CallDepth"].Int(), 1);
  EXPECT_EQ(called["S"]["91"].Int(), 4);  // the line after the SCRIPT line
  EXPECT_EQ(V(called, 62), 7);
  EXPECT_EQ(V(called, 661), 0);
  EXPECT_EQ(called["touch"]["area"].Int(), 1);

  // The sleep over, the script ends: the event goes on, fades picture 2 in
  // and ends the game, and the scenario goes on after its funi line.
  const Json resumed = Dump(game, "resumed");
  EXPECT_EQ(V(resumed, 661), 2);
  EXPECT_EQ(resumed["S"]["91"].Int(), 0);
  EXPECT_EQ(resumed["S"]["92"].Int(), 0);
  EXPECT_EQ(resumed["EngineMode"].Int(), 0);
  EXPECT_EQ(resumed["ScriptName"].string, "main");
  EXPECT_EQ(resumed["CallDepth"].Int(), 0);
  EXPECT_EQ(V(resumed, 1), 5);
  EXPECT_EQ(ReadScreenshot(game.File("resumed.png")).PixelAt(620, 420), kPicture2);
}

// タイトルへ戻る from a scene a touch event called leaves the game behind:
// the title's first `call` returns into the title, not into the old event,
// and a game the title starts ends its drags on release.
TEST(TouchGame, ReturningToTheTitleFromACalledSceneLeavesTheGameBehind) {
  const std::string kGame = kAreas +
                            "events 0\n|$DRAG_END\n|%50=%50+1\n"
                            "events 1\n|$CLICK_START\n|@SCRIPT sub\n|%61=1\n";
  // With a call before the title's game, and without one.
  for (const std::string title : {"*call t_one\n!V071=1\n*funi call\n", "!V071=1\n*funi call\n"}) {
    SCOPED_TRACE(title);
    Game game(Scripts{{"main", "*funi call\n!V001=5\n"},
                      {"sub", "呼ばれた場面\n\\\n"},
                      {"MAIN2", title},
                      {"t_one", "!V070=1\n"}});
    BuildGameFile(game, "call", kGame, ThreePictures(SolidPicture(800, 600, kBackground)));
    RunResult r = game.Play(
        At(200, "click 485 85") + DumpLine(game, 1000, "called") + At(1100, "wclick 28 10") +
        At(1200, "wclick 40 34") + At(1300, "move 330 205") + At(1400, "click 330 205") +
        DumpLine(game, 2500, "title") + At(2600, "press 5 85") + At(2700, "move 60 85") +
        At(2800, "release 60 85") + DumpLine(game, 2900, "dragged") + At(3000, "quit"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Dump(game, "called")["S"]["91"].Int(), 2);
    const Json after = Dump(game, "title");
    EXPECT_EQ(after["ScriptName"].string, "MAIN2");
    EXPECT_EQ(after["CallDepth"].Int(), 0);
    EXPECT_EQ(after["EngineMode"].Int(), 11);  // the title's own game
    EXPECT_EQ(V(after, 71), 1);
    EXPECT_EQ(V(after, 661), 0);  // the old event never resumed
    EXPECT_FALSE(after["S"].Has("91"));
    EXPECT_EQ(V(Dump(game, "dragged"), 650), 1);
  }
}

// What the game file's author can get wrong does no harm: a fade with a
// step count that would divide by zero or never end, a picture number past
// the file's pictures, an area narrower than its 17 cells, a script that
// cannot be called, and an $INIT that ends the game.
TEST(TouchGame, FaultyEventsAndTinyAreasDoNoHarm) {
  Game game(Scripts{{"main", "*funi faults\n!V001=5\n*funi quick\n!V002=6\n"}});
  BuildGameFile(game, "faults",
                kAreas + "area 3 drag 700 0 710 10\n"
                         "events 7\n|$INIT\n|@FADE 1,-1\n|@FADE 2,1000\n|@PUT 39\n"
                         "|$COMMON\n|%41=%41+1\n"
                         "events 0\n|$DRAG_START\n|@SCRIPT nosuch\n"
                         "events 3\n|$DRAG_START\n|%70=%8\n|%71=%9\n|@EXIT\n",
                ThreePictures(SolidPicture(800, 600, kBackground)));
  BuildGameFile(game, "quick", "events 7\n|$INIT\n|@EXIT\n", {});
  // The second fade grows its weight by 1 a frame: 255 frames of 40 ms.
  RunResult r = game.Play(DumpLine(game, 11000, "faded") + ShotLine(game, 11000, "faded") +
                          At(11100, "press 50 50") + At(11150, "release 50 50") +
                          At(11200, "click 485 85") +
                          DumpLine(game, 11300, "uncalled") + At(11400, "press 705 5") +
                          DumpLine(game, 11600, "end") + At(11700, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const Json faded = Dump(game, "faded");
  EXPECT_EQ(faded["EngineMode"].Int(), 11);
  EXPECT_EQ(V(faded, 613), 2);
  const Picture shot = ReadScreenshot(game.File("faded.png"));
  EXPECT_EQ(shot.PixelAt(150, 150), kPicture1);
  EXPECT_EQ(shot.PixelAt(620, 420), kPicture2);
  // The script is not there: no call is left pending, so the next gesture's
  // release goes on to $COMMON.
  const Json uncalled = Dump(game, "uncalled");
  EXPECT_EQ(uncalled["EngineMode"].Int(), 11);
  EXPECT_EQ(uncalled["S"]["91"].Int(), 0);
  EXPECT_EQ(uncalled["CallDepth"].Int(), 0);
  EXPECT_EQ(V(uncalled, 641), 1);
  // Cells of width 0 count as cell 0.
  const Json end = Dump(game, "end");
  EXPECT_EQ(V(end, 670), -8);
  EXPECT_EQ(V(end, 671), -8);
  EXPECT_EQ(V(end, 1), 5);
  // The second game ends in its $INIT; the scenario goes on after it.
  EXPECT_EQ(end["EngineMode"].Int(), 0);
  EXPECT_EQ(V(end, 2), 6);
}

TEST(TouchGame, RefusedNamesDoNothingAndBadFilesStartAnEmptyGame) {
  for (const std::string name : {"../game", "funi/game", "C:game"}) {
    Game game(Scripts{{"main", "*funi " + name + "\n!V001=5\n"}});
    BuildGameFile(game, "game", kAreas, ThreePictures(SolidPicture(800, 600, kBackground)));
    RunResult r = game.Play(DumpLine(game, 300, "d") + At(400, "quit"), {"--verbose"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json d = Dump(game, "d");
    EXPECT_EQ(d["EngineMode"].Int(), 0) << name;
    EXPECT_EQ(d["S"]["92"].Int(), 0) << name;
    EXPECT_EQ(V(d, 1), 5) << name;
    EXPECT_NE(r.err.find("refused"), std::string::npos) << name << ": " << r.err;
  }

  // A file cut short and a missing one: the game starts with nothing in it.
  Game game(Scripts{{"main", "*funi cut\n"}});
  BuildGameFile(game, "cut", kAreas, ThreePictures(SolidPicture(800, 600, kBackground)));
  const fs::path file = game.Dir() / "funi" / "cut.fpe";
  fs::resize_file(file, fs::file_size(file) - 1);
  RunResult r = game.Play(DumpLine(game, 300, "d") + ShotLine(game, 300, "d") + At(400, "quit"),
                          {"--verbose"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("runs past the end"), std::string::npos) << r.err;
  const Json d = Dump(game, "d");
  EXPECT_EQ(d["EngineMode"].Int(), 11);
  EXPECT_EQ(d["touch"]["file"].string, "cut");
  EXPECT_NE(ReadScreenshot(game.File("d.png")).PixelAt(400, 300), kBackground);
}

// A slot holds normal play only: neither the game's screen nor a scene it
// called and waits to go on after can be saved (loading would skip the
// game and leave S092 set), by the strip, the keys or the panel. Once the
// game is over, saving is offered again.
TEST(TouchGame, NothingIsSavedWhileAGameRuns) {
  Game game(Scripts{{"main", "!S000=0\n!S028=1\n*funi call\n!V001=5\n終わり\n\\\n"},
                    {"sub", "!V062=7\nここで待つ\n\\\n"}});
  BuildGameFile(game, "call",
                kAreas + "events 1\n|$CLICK_START\n|{%60=0\n|  %60=1\n|  @SCRIPT sub\n|}\n|@EXIT\n",
                ThreePictures(SolidPicture(800, 600, kBackground)));
  // The strip's セーブ, the S key and the Q key; in the called scene the
  // panel's quick save after them, which then advances the text instead.
  auto tries = [](int t) {
    return At(t, "wclick 124 10") + At(t + 50, "key S") + At(t + 100, "key Q");
  };
  RunResult r =
      game.Play(DumpLine(game, 300, "game") + tries(350) + DumpLine(game, 500, "game-tried") +
                At(600, "click 485 85") + DumpLine(game, 1500, "scene") + tries(1550) +
                DumpLine(game, 1700, "scene-tried") + At(1800, "click 680 556") +
                DumpLine(game, 3000, "over") + At(3100, "key Q") + DumpLine(game, 4500, "saved") +
                At(4600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const struct {
    const char* name;
    int mode;
  } whileRunning[] = {{"game", 11}, {"game-tried", 11}, {"scene", 0}, {"scene-tried", 0}};
  for (const auto& w : whileRunning) {
    const Json d = Dump(game, w.name);
    EXPECT_EQ(d["EngineMode"].Int(), w.mode) << w.name;
    EXPECT_FALSE(d["touch"].type == Json::Type::Null) << w.name;
    EXPECT_FALSE(d["menu_bar"]["セーブ"].boolean) << w.name;
    EXPECT_TRUE(d["menu_bar"]["ロード"].boolean) << w.name;
    EXPECT_EQ(d["dialog"].string, "") << w.name;
    EXPECT_TRUE(d["slots"].array.empty()) << w.name;
  }
  EXPECT_EQ(V(Dump(game, "scene"), 62), 7);
  const Json over = Dump(game, "over");
  EXPECT_TRUE(over["touch"].type == Json::Type::Null);
  EXPECT_EQ(V(over, 1), 5);
  EXPECT_TRUE(over["slots"].array.empty());
  EXPECT_TRUE(over["menu_bar"]["セーブ"].boolean);
  const Json saved = Dump(game, "saved");
  ASSERT_EQ(saved["slots"].array.size(), 1u);
  EXPECT_EQ(saved["slots"][0].Int(), 99);
}

// One area that is no rectangle of the picture area cannot be touched; the
// rest of the game plays, its $INIT and its EXIT among it.
TEST(TouchGame, AnAreaThatIsNoRectangleOfTheScreenIsLeftOutAlone) {
  Game game(Scripts{{"main", "*funi bad\n!V001=5\n"}});
  BuildGameFile(game, "bad",
                kAreas +
                    "events 7\n|$INIT\n|%40=1\n"
                    "events 1\n|$CLICK_START\n|@EXIT\n"
                    "events 2\n|$BEND_START\n|%41=1\n",
                ThreePictures(SolidPicture(800, 600, kBackground)));
  // Area 2 (the bend, 200..370 wide) is made inverted in the file itself.
  const fs::path file = game.Dir() / "funi" / "bad.fpe";
  auto bytes = vellum::ReadWholeFile(file);
  ASSERT_TRUE(bytes);
  vellum::StoreLE32(bytes->data() + vellum::FpeFile::kRightOffset + 2 * 4, 100);
  ASSERT_TRUE(vellum::WriteFileAtomic(file, *bytes));
  RunResult r = game.Play(DumpLine(game, 300, "start") + At(400, "click 250 350") +
                              DumpLine(game, 600, "bend") + At(700, "click 485 85") +
                              DumpLine(game, 1500, "over") + At(1600, "quit"),
                          {"--verbose"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("area 2 is -100 x 170"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("can never be touched"), std::string::npos) << r.err;
  const Json start = Dump(game, "start");
  EXPECT_EQ(start["EngineMode"].Int(), 11);
  EXPECT_EQ(V(start, 640), 1);
  EXPECT_EQ(V(Dump(game, "bend"), 641), 0);
  const Json over = Dump(game, "over");
  EXPECT_EQ(over["EngineMode"].Int(), 0);
  EXPECT_EQ(V(over, 1), 5);
}

TEST(TouchGame, VlmtoolDumpsAGameFileBackToADescriptionThatBuildsTheSameBytes) {
  Game game;
  const std::string description =
      kAreas +
      "events 7\n"
      "|$INIT\n"
      "|  {%1<=3\n"
      "|@RCV 1\n"
      "|$CVPOOL1\n"
      "|V01,星が\\nきれい\n"          // a caption's "\n" stays two characters
      "|LF\\x0Ain the line\\x5Cx41\n";  // an LF, and a backslash before "x41"
  BuildGameFile(game, "trip", description, ThreePictures(PatternPicture()));
  const fs::path built = game.Dir() / "funi" / "trip.fpe";
  const fs::path back = game.Dir() / "back";
  RunResult dumped = RunVlmtool({"fpe", "dump", built.string(), back.string()});
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  EXPECT_NE(dumped.out.find("area 2 bend 200 300 370 470\n"), std::string::npos) << dumped.out;
  EXPECT_NE(dumped.out.find("|V01,星が\\nきれい\n"), std::string::npos) << dumped.out;
  EXPECT_NE(dumped.out.find("|LF\\x0Ain the line\\x5Cx41\n"), std::string::npos) << dumped.out;
  WriteText(back / "trip.txt", dumped.out);
  const fs::path rebuilt = game.Dir() / "rebuilt.fpe";
  RunResult r = RunVlmtool({"fpe", "build", (back / "trip.txt").string(), rebuilt.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(vellum::ReadWholeFile(built), vellum::ReadWholeFile(rebuilt));
  const auto file = vellum::ParseFpe(*vellum::ReadWholeFile(built));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->events[7][5], "LF\nin the line\\x41");

  // A description the player would refuse is refused by the tool.
  WriteText(back / "bad.txt", "area 1 click 10 10 5 5\n");
  r = RunVlmtool({"fpe", "build", (back / "bad.txt").string(), rebuilt.string()});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("area 1"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace e2e
