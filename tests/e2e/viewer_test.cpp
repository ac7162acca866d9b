// The CG viewer played headless: the gallery's page (thumbnails, plates,
// completion digits) checked on pixels, the seen marks carried across a
// restart by save0.dat, pages and full pictures, a scene replay that comes
// back to its page, and the music rooms.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "archive/archives.h"
#include "common/file_io.h"
#include "e2e/harness.h"
#include "generator/pictures.h"
#include "graphics/picture_loader.h"

namespace e2e {
namespace {

using vellum::Colour;
using vellum::Picture;
using Scripts = std::map<std::string, std::string>;

constexpr Colour kPage = 0x203040;
constexpr Colour kPage2 = 0x402010;
constexpr Colour kHover = 0x30A0F0;
constexpr Colour kThumb = 0x80C040;
constexpr Colour kPlate = 0x606060;

// A slot's top-left corner; slots are 160 × 120.
struct Place {
  int x, y;
};
constexpr Place kSlots[] = {{40, 40}, {240, 40}, {440, 40}};
constexpr Place kNext{650, 560}, kPrev{550, 560}, kExit{745, 560};

// A colour drawn through a full mask: each byte × 255 / 256.
Colour ThroughFullMask(Colour c) {
  auto ch = [&](int shift) { return ((c >> shift & 0xFF) * 255 / 256) << shift; };
  return ch(0) | ch(8) | ch(16);
}

// Digit d of the strip in its own colour.
Colour DigitColour(int d) { return Colour(0x10 + 0x14 * d) << 16 | 0x00F0F0; }

Picture DigitStrip() {
  Picture p(320, 96);
  for (int d = 0; d < 10; ++d) p.FillRect({32 * d, 0, 32, 48}, DigitColour(d));
  p.FillRect({0, 48, 320, 48}, 0xFFFFFF);
  return p;
}

const char* const kViewScript =
    ":VIEW_1\n"
    "TYPE:0\n"
    "GRA:V_PAGE,V_HOVER,V_THUMB\n"
    "PLATE:V_PLATE\n"
    "SET:2\n"
    "THM_SIZE:160,120\n"
    "1:40,40\n"
    "2:240,40\n"
    "3:440,40\n"
    "NEXT:600,540,700,580\n"
    "PREV:500,540,600,580\n"
    "EXIT:700,540,790,580\n"
    "}\n"
    "{\n"
    "1:a_one,a_two,a_three\n"
    "2:A_FOUR\n"
    "3:A_FIVE,A_SIX,A_SEVEN\n"
    "}\n"
    "{\n"
    "GRA:V_PAGE2,V_HOVER,V_THUMB\n"
    "}\n"
    ":SCENE\n"
    "TYPE:1\n"
    "GRA:V_PAGE,V_HOVER,V_THUMB\n"
    "PLATE:V_PLATE\n"
    "SET:1\n"
    "THM_SIZE:160,120\n"
    "1:40,40\n"
    "2:240,40\n"
    "3:440,40\n"
    "EXIT:700,540,790,580\n"
    "}\n"
    "{\n"
    "1:5,RP,ONE\n"
    "2:6,RP,TWO\n"
    "3:5,MISSING,THREE\n"
    "}\n"
    ":ROOM\n"
    "TYPE:2\n"
    "GRA:V_PAGE,V_HOVER,V_THUMB\n"
    "SET:1\n"
    "THM_SIZE:160,120\n"
    "1:40,40\n"
    "2:240,40\n"
    "3:440,40\n"
    "EXIT:700,540,790,580\n"
    "}\n"
    "{\n"
    "1:M01\n"
    "2:M02\n"
    "3:M03\n"
    "}\n"
    ":PLAYER\n"
    "TYPE:3\n"
    "GRA:V_PAGE,V_HOVER,V_THUMB\n"
    "THM_SIZE:160,120\n"
    "1:40,40\n"
    "2:240,40\n"
    "NEXT:600,540,700,580\n"
    "PREV:500,540,600,580\n"
    "EXIT:700,540,790,580\n"
    "}\n";

// A game whose "main" is `main`, with the view script and its pictures;
// the gallery's seven pictures each in a colour of its own.
class ViewerGame : public Game {
 public:
  explicit ViewerGame(Scripts scripts) : Game(WithView(std::move(scripts))) {
    std::map<std::string, Picture> pictures = {
        {"V_PAGE", SolidPicture(800, 600, kPage)},   {"V_PAGE2", SolidPicture(800, 600, kPage2)},
        {"V_HOVER", SolidPicture(800, 600, kHover)}, {"V_THUMB", SolidPicture(800, 600, kThumb)},
        {"V_PLATE", ButtonSheet(160, 120, kPlate)},  {"sys_vwnum", DigitStrip()},
    };
    for (int i = 1; i <= 7; ++i) pictures[PictureName(i)] = SolidPicture(800, 600, Shown(i));
    AddPictures(pictures);
    AddEntries("vg_bgm.vlm", {{"M01", vellum::Bytes(64, 1)},
                              {"M02", vellum::Bytes(64, 2)},
                              {"M03", vellum::Bytes(64, 3)}});
  }
  static std::string PictureName(int i) {
    static const char* const names[] = {"A_ONE",  "A_TWO", "A_THREE", "A_FOUR",
                                        "A_FIVE", "A_SIX", "A_SEVEN"};
    return names[i - 1];
  }
  static Colour Shown(int i) { return Colour(0x101010 * i); }

  // The CG seen marks in save0.dat (bytes 128..383).
  bool Seen(int n) const {
    auto bytes = vellum::ReadWholeFile(File("save0.dat"));
    return bytes && bytes->size() > size_t(128 + n / 8) &&
           ((*bytes)[size_t(128 + n / 8)] >> (n % 8) & 1);
  }

 private:
  static Scripts WithView(Scripts scripts) {
    scripts["view"] = kViewScript;
    return scripts;
  }
};

std::string Click(int t, Place p, const std::string& button = "") {
  return At(t, "click " + std::to_string(p.x) + " " + std::to_string(p.y) +
                   (button.empty() ? "" : " " + button));
}
std::string Move(int t, Place p) {
  return At(t, "move " + std::to_string(p.x) + " " + std::to_string(p.y));
}
Place Inside(int slot) { return {kSlots[slot - 1].x + 80, kSlots[slot - 1].y + 60}; }
// The window's close button, answered "OK": the system data are written.
std::string CloseAndSave(int t) { return At(t, "answer ok") + At(t, "close"); }

TEST(Viewer, GalleryPageShowsThumbnailsPlatesAndTheShareSeenAcrossARestart) {
  ViewerGame game(Scripts{{"main", "*gra A_TWO\n"}});
  // First run: only the second picture of slot 1 is shown.
  RunResult r = game.Play(CloseAndSave(500));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(game.Seen(1));
  EXPECT_FALSE(game.Seen(0));

  // Second run: the gallery reads the mark back from save0.dat.
  PackScripts(game.Dir(), {{"main", "*viewer view_1\n!V001=1\n"}, {"view", kViewScript}});
  r = game.Play(DumpLine(game, 1000, "page") + ShotLine(game, 1000, "page") + CloseAndSave(1100));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json page = Dump(game, "page");
  EXPECT_EQ(page["EngineMode"].Int(), 6);
  EXPECT_EQ(page["viewer"]["type"].Int(), 0);
  EXPECT_EQ(page["viewer"]["page"].Int(), 0);
  EXPECT_EQ(page["S"]["0"].Int(), 2);
  EXPECT_EQ(page["menu_bar"]["セーブ"].boolean, false);

  const Picture shot = ReadScreenshot(game.File("page.png"));
  // Slot 1 (one picture seen) shows its thumbnail, slots 2 and 3 the plate.
  for (int y : {40, 100, 159})
    for (int x : {40, 120, 199}) EXPECT_EQ(shot.PixelAt(x, y), kThumb) << x << "," << y;
  for (Place p : {kSlots[1], kSlots[2]}) {
    EXPECT_EQ(shot.PixelAt(p.x, p.y), ThroughFullMask(kPlate));
    EXPECT_EQ(shot.PixelAt(p.x + 159, p.y + 119), ThroughFullMask(kPlate));
  }
  EXPECT_EQ(shot.PixelAt(39, 40), kPage);
  EXPECT_EQ(shot.PixelAt(200, 100), kPage);
  EXPECT_EQ(shot.PixelAt(40, 160), kPage);
  // 3 of 7 pictures: " 42", the blank left undrawn.
  EXPECT_EQ(shot.PixelAt(230 + 16, 537 + 24), kPage);
  EXPECT_EQ(shot.PixelAt(262 + 16, 537 + 24), ThroughFullMask(DigitColour(4)));
  EXPECT_EQ(shot.PixelAt(294, 537), ThroughFullMask(DigitColour(2)));
  EXPECT_EQ(shot.PixelAt(325, 584), ThroughFullMask(DigitColour(2)));
  EXPECT_EQ(shot.PixelAt(326, 560), kPage);

  // Entering unlocked the whole slot: its other two pictures are marked now.
  EXPECT_TRUE(game.Seen(0));
  EXPECT_TRUE(game.Seen(1));
  EXPECT_TRUE(game.Seen(2));
  EXPECT_FALSE(game.Seen(3));
}

// A set block's slot 0 is never shown, but its pictures take the first CG
// numbers: the third picture listed is mark 2 in save0.dat.
TEST(Viewer, SlotZeroNumbersItsPicturesFirst) {
  Game game(Scripts{{"main", "*gra A_TWO\n"},
                    {"view", ":VIEW_1\nSET:1\n}\n{\n0:A_ZERO,A_ONE\n1:A_TWO\n}\n"}});
  game.AddPictures({{"A_TWO", SolidPicture(800, 600, kPage)}});
  RunResult r = game.Play(CloseAndSave(500));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto bytes = vellum::ReadWholeFile(game.File("save0.dat"));
  ASSERT_TRUE(bytes && bytes->size() > 128);
  EXPECT_EQ((*bytes)[128], 0x04);
}

TEST(Viewer, PagesWrapPicturesCycleAndExitReturnsToTheScript) {
  ViewerGame game(Scripts{{"main", "*gra A_THREE\n*viewer VIEW_1\n!V001=1\n"}});
  std::string in;
  int t = 1000;
  auto step = [&](const std::string& action, const std::string& name) {
    in += action + DumpLine(game, t + 200, name) + ShotLine(game, t + 200, name);
    t += 400;
  };
  step(Click(t, kNext), "next");     // page 1
  step(Click(t, kNext), "wrapped");  // last page: back to 0
  step(Click(t, kPrev), "prev");     // page 0: to the last
  step(Click(t, kPrev), "back");     // page 0
  step(Click(t, Inside(1), "right"), "right_on_page");
  step(Click(t, Inside(1)), "first");   // A_ONE
  step(Click(t, Inside(1)), "second");  // A_TWO
  step(Click(t, Inside(1)), "third");   // A_THREE
  step(Click(t, Inside(1)), "cycled");  // A_ONE again
  step(Click(t, Inside(1), "right"), "returned");
  step(Click(t, Inside(2)), "locked");  // a plate takes no click
  step(Click(t, kExit), "exit");
  in += At(t + 500, "quit");
  RunResult r = game.Play(in);
  ASSERT_EQ(r.exitCode, 0) << r.err;

  auto pageOf = [&](const std::string& n) { return Dump(game, n)["viewer"]["page"].Int(); };
  auto at = [&](const std::string& n, int x, int y) {
    return ReadScreenshot(game.File(n + ".png")).PixelAt(x, y);
  };
  EXPECT_EQ(pageOf("next"), 1);
  EXPECT_EQ(at("next", 400, 300), kPage2);
  EXPECT_EQ(pageOf("wrapped"), 0);
  EXPECT_EQ(at("wrapped", 400, 300), kPage);
  EXPECT_EQ(pageOf("prev"), 1);
  EXPECT_EQ(pageOf("back"), 0);
  EXPECT_FALSE(Dump(game, "right_on_page")["viewer"]["viewing"].boolean);

  EXPECT_TRUE(Dump(game, "first")["viewer"]["viewing"].boolean);
  EXPECT_EQ(at("first", 400, 300), ViewerGame::Shown(1));
  EXPECT_EQ(at("second", 400, 300), ViewerGame::Shown(2));
  EXPECT_EQ(at("third", 10, 590), ViewerGame::Shown(3));
  EXPECT_EQ(at("cycled", 400, 300), ViewerGame::Shown(1));
  EXPECT_FALSE(Dump(game, "returned")["viewer"]["viewing"].boolean);
  EXPECT_EQ(at("returned", 400, 300), kPage);
  EXPECT_FALSE(Dump(game, "locked")["viewer"]["viewing"].boolean);

  const Json exit = Dump(game, "exit");
  EXPECT_EQ(exit["EngineMode"].Int(), 0);
  EXPECT_TRUE(exit["viewer"].type == Json::Type::Null);
  EXPECT_EQ(V(exit, 1), 1);
  EXPECT_EQ(exit["S"]["0"].Int(), 1);
}

TEST(Viewer, HoverLightsASlotAndItsGlowFadesBackOnceThePointerLeaves) {
  ViewerGame game(Scripts{{"main", "*gra A_ONE\n*viewer VIEW_1\n"}});
  RunResult r =
      game.Play(Move(1000, Inside(1)) + DumpLine(game, 1100, "on") + ShotLine(game, 1100, "on") +
                Move(1200, {400, 400}) + ShotLine(game, 1260, "fading") +
                DumpLine(game, 2000, "off") + ShotLine(game, 2000, "off") + Move(2100, Inside(2)) +
                DumpLine(game, 2200, "plate") + At(2300, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Dump(game, "on")["viewer"]["hovered"].Int(), 1);
  EXPECT_EQ(ReadScreenshot(game.File("on.png")).PixelAt(120, 100), kHover);
  // A few idle passes after leaving, the slot lies between hover and page.
  const Colour fading = ReadScreenshot(game.File("fading.png")).PixelAt(120, 100);
  EXPECT_NE(fading, kHover);
  EXPECT_NE(fading, kThumb);
  EXPECT_EQ(Dump(game, "off")["viewer"]["hovered"].Int(), 0);
  EXPECT_EQ(ReadScreenshot(game.File("off.png")).PixelAt(120, 100), kThumb);
  EXPECT_EQ(Dump(game, "plate")["viewer"]["hovered"].Int(), 0);  // a locked slot
}

// A scene title wider than the caption strip: moving on to the next title,
// or off the slots, takes all of the long one away, not only the strip.
TEST(Viewer, ACaptionWiderThanItsStripLeavesNothingBehind) {
  Game game({{"main", "!E005=1\n*viewer LONG\n"},
             {"view",
              ":LONG\nTYPE:1\nGRA:V_PAGE,V_HOVER,V_THUMB\nSET:1\nTHM_SIZE:160,120\n1:40,40\n"
              "2:240,40\nEXIT:700,540,790,580\n}\n{\n1:5,RP,とても長い題名の場面がここにあります\n"
              "2:5,RP,短い\n}\n"}});
  game.AddPictures({{"V_PAGE", SolidPicture(800, 600, kPage)},
                    {"V_HOVER", SolidPicture(800, 600, kHover)},
                    {"V_THUMB", SolidPicture(800, 600, kThumb)}});
  RunResult r = game.Play(Move(1000, Inside(1)) + ShotLine(game, 1100, "long") +
                          Move(1200, Inside(2)) + ShotLine(game, 1300, "short") +
                          Move(1400, {400, 400}) + ShotLine(game, 1500, "none") + At(1600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const vellum::Rect strip{454, 40, 246, 20};
  const vellum::Rect long_ = Extent(ReadScreenshot(game.File("long.png")), 0xFFFFFF);
  ASSERT_FALSE(long_.Empty());
  EXPECT_LT(long_.x, strip.x) << "the case needs a title wider than the strip";
  const vellum::Rect short_ = Extent(ReadScreenshot(game.File("short.png")), 0xFFFFFF);
  ASSERT_FALSE(short_.Empty());
  EXPECT_GE(short_.x, strip.x);
  EXPECT_LE(short_.Right(), strip.Right());
  EXPECT_TRUE(Extent(ReadScreenshot(game.File("none.png")), 0xFFFFFF).Empty());
}

// Going back to the title in the middle of a replay ends the replay: the
// title is not played as a scene.
TEST(Viewer, ReturningToTheTitleDuringAReplayEndsIt) {
  ViewerGame game(Scripts{{"main", "!E005=1\n*viewer SCENE\n"},
                          {"RP", "場面の文\n\\\n"},
                          {"MAIN2", "!V009=1\nタイトルの文\n\\\n"}});
  RunResult r = game.Play(Click(1000, Inside(1)) + DumpLine(game, 1800, "replay") + At(2000, "pad Start") +
                          At(2100, "pad Down") + At(2200, "pad A") + At(2600, "click 330 205") +
                          DumpLine(game, 3600, "title") + At(3700, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Dump(game, "replay")["ReplayFlag"].Int(), 1);
  const Json title = Dump(game, "title");
  EXPECT_EQ(title["ScriptName"].string, "MAIN2");
  EXPECT_EQ(V(title, 9), 1);
  EXPECT_EQ(title["ReplayFlag"].Int(), 0);
}

TEST(Viewer, AReplayRunsItsSceneAndComesBackToThePageWithTheCallerIntact) {
  // The viewer is opened from a called script, and the scene makes a call
  // of its own: the caller's return still leads back after the viewer.
  ViewerGame game(Scripts{{"main", "!E005=1\n*call omake\n!V003=1\n"},
                          {"omake", "*viewer SCENE\n!V001=1\n"},
                          {"RP",
                           "; the scene's call returns far past the end of main\n*call sub\n"
                           "*music 2\n場面の文\n\\\n"},
                          {"sub", "!V002=V002+1\n"}});
  RunResult r = game.Play(
      Click(1000, Inside(2)) + DumpLine(game, 1200, "locked") + Click(1400, Inside(3)) +
      DumpLine(game, 1600, "missing") + Click(1800, Inside(1)) + DumpLine(game, 2600, "replay") +
      Click(3000, {400, 300}) + DumpLine(game, 3600, "back") + ShotLine(game, 3600, "back") +
      Click(4000, kExit) + DumpLine(game, 4600, "after") + At(4700, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // Slot 2's flag is not set; slot 3's script does not exist.
  EXPECT_EQ(Dump(game, "locked")["EngineMode"].Int(), 6);
  EXPECT_EQ(Dump(game, "missing")["EngineMode"].Int(), 6);
  EXPECT_EQ(Dump(game, "missing")["ReplayFlag"].Int(), 0);

  const Json replay = Dump(game, "replay");
  EXPECT_EQ(replay["EngineMode"].Int(), 0);
  EXPECT_EQ(replay["ReplayFlag"].Int(), 1);
  EXPECT_EQ(replay["ScriptName"].string, "RP");
  EXPECT_TRUE(replay["viewer"].type == Json::Type::Null);
  EXPECT_EQ(replay["music"]["asked"].Int(), 2);
  EXPECT_EQ(V(replay, 2), 1);
  EXPECT_EQ(replay["S"]["28"].Int(), 1);

  // The click ends the page, the scene runs off its end: back on the page
  // with track 1.
  const Json back = Dump(game, "back");
  EXPECT_EQ(back["EngineMode"].Int(), 6);
  EXPECT_EQ(back["ReplayFlag"].Int(), 0);
  EXPECT_EQ(back["viewer"]["type"].Int(), 1);
  EXPECT_EQ(back["viewer"]["page"].Int(), 0);
  EXPECT_EQ(back["ScriptName"].string, "omake");
  EXPECT_EQ(back["CallDepth"].Int(), 1);
  EXPECT_EQ(back["music"]["asked"].Int(), 1);
  EXPECT_FALSE(back["WindowShown"].boolean);
  EXPECT_EQ(back["S"].Has("28"), false);
  const Picture shot = ReadScreenshot(game.File("back.png"));
  EXPECT_EQ(shot.PixelAt(10, 300), kPage);
  EXPECT_EQ(shot.PixelAt(45, 45), kThumb);  // the slot whose flag is set

  const Json after = Dump(game, "after");
  EXPECT_EQ(after["EngineMode"].Int(), 0);
  EXPECT_EQ(V(after, 1), 1);
  EXPECT_EQ(V(after, 3), 1);
  EXPECT_EQ(after["ScriptName"].string, "main");
  EXPECT_EQ(after["music"]["asked"].Int(), 0);
}

TEST(Viewer, MusicRoomsStartAndStopTracks) {
  ViewerGame game(Scripts{{"main", "*viewer ROOM\n*viewer PLAYER\n!V001=1\n"}});
  std::string in;
  int t = 1000;
  auto step = [&](const std::string& action, const std::string& name) {
    in += action + DumpLine(game, t + 250, name);
    t += 400;
  };
  step(Click(t, Inside(2)), "room");
  in += ShotLine(game, t - 150, "room");
  step(Click(t, kExit), "player");   // the room leaves; the script opens the player
  step(Click(t, kNext), "resumed");  // nothing plays: the last track (1 at first)
  step(Click(t, Inside(2)), "two");
  step(Click(t, kNext), "still_two");  // a track plays: nothing happens
  step(Click(t, kPrev), "stopped");
  step(Click(t, kNext), "two_again");  // the last track comes back
  step(Click(t, kExit), "left");
  in += At(t + 100, "quit");
  RunResult r = game.Play(in);
  ASSERT_EQ(r.exitCode, 0) << r.err;

  auto asked = [&](const std::string& n) { return Dump(game, n)["music"]["asked"].Int(); };
  EXPECT_EQ(Dump(game, "room")["viewer"]["type"].Int(), 2);
  EXPECT_EQ(asked("room"), 2);
  // The pressed slot shows its thumbnail; the others stay as the page.
  const Picture room = ReadScreenshot(game.File("room.png"));
  EXPECT_EQ(room.PixelAt(Inside(2).x, Inside(2).y), kThumb);
  EXPECT_EQ(room.PixelAt(Inside(3).x, Inside(3).y), kPage);

  EXPECT_EQ(Dump(game, "player")["viewer"]["type"].Int(), 3);
  EXPECT_EQ(asked("player"), 0);
  EXPECT_EQ(asked("resumed"), 1);
  EXPECT_EQ(asked("two"), 2);
  EXPECT_EQ(asked("still_two"), 2);
  EXPECT_EQ(asked("stopped"), 0);
  EXPECT_EQ(asked("two_again"), 2);
  const Json left = Dump(game, "left");
  EXPECT_EQ(left["EngineMode"].Int(), 0);
  EXPECT_EQ(asked("left"), 0);
  EXPECT_EQ(V(left, 1), 1);
  // Leaving the player opens the menu bar again as every other exit does.
  EXPECT_EQ(left["S"]["0"].Int(), 1);
}

TEST(Viewer, NoGlowOrBlinkDrawsOverTheCover) {
  // The player blinks its NEXT button every 32 idle passes while a track
  // plays; the pointer left slot 1 glowing. The cover (no panic.bmp: black)
  // stays whole over both.
  ViewerGame game(Scripts{{"main", "*viewer PLAYER\n!V001=1\n"}});
  game.AddSettings("RightClickMode=5\n");
  RunResult r =
      game.Play(Click(1000, Inside(2)) + Move(1050, Inside(1)) + Move(1100, kExit) +
                At(1150, "key x") + DumpLine(game, 1200, "covered") +
                ShotLine(game, 1200, "early") + ShotLine(game, 3200, "late") + At(3300, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Dump(game, "covered")["viewing"]["cover"].boolean);
  for (const char* name : {"early", "late"}) {
    const Picture shot = ReadScreenshot(game.File(std::string(name) + ".png"));
    for (Place p : {kNext, Inside(1), Inside(2)})
      EXPECT_EQ(shot.PixelAt(p.x, p.y), 0u) << name << " " << p.x << "," << p.y;
  }
}

TEST(Viewer, ASectionNotInTheScriptChangesNothingAndCgfullUnlocksEverything) {
  ViewerGame game(Scripts{{"main", "*viewer NOWHERE\n!V001=1\n*cgfull\n*viewer VIEW_1\n"}});
  RunResult r =
      game.Play(DumpLine(game, 1000, "page") + ShotLine(game, 1000, "page") + At(1100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json page = Dump(game, "page");
  EXPECT_EQ(V(page, 1), 1);
  EXPECT_EQ(page["viewer"]["type"].Int(), 0);
  const Picture shot = ReadScreenshot(game.File("page.png"));
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(shot.PixelAt(Inside(s).x, Inside(s).y), kThumb) << s;
  // Everything seen: "100".
  EXPECT_EQ(shot.PixelAt(230 + 16, 537 + 24), ThroughFullMask(DigitColour(1)));
  EXPECT_EQ(shot.PixelAt(262 + 16, 537 + 24), ThroughFullMask(DigitColour(0)));
  EXPECT_EQ(shot.PixelAt(294 + 16, 537 + 24), ThroughFullMask(DigitColour(0)));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

const fs::path kDemoDir = VELLUM_DEMO_DIR;

// The demo's pictures as the engine loads them.
vellum::Picture DemoPicture(const std::string& name) {
  vellum::Archives a;
  a.OpenScriptArchives(kDemoDir);
  a.OpenDataArchives(kDemoDir, "NULL");
  vellum::Picture p;
  EXPECT_TRUE(vellum::LoadPicture(a, name, p)) << name;
  return p;
}

// Colour s over d through mask m, byte by byte.
Colour Masked(Colour d, Colour s, Colour m) {
  Colour out = 0;
  for (int shift : {0, 8, 16}) {
    const Colour db = d >> shift & 0xFF, sb = s >> shift & 0xFF, mb = m >> shift & 0xFF;
    out |= ((db * (255 - mb) + sb * mb) / 256) << shift;
  }
  return out;
}

// The page under a plate (its colour on the left half, its mask on the
// right), at plate pixel (px, py) placed at (x, y).
Colour UnderPlate(const Picture& page, const Picture& plate, int x, int y, int px, int py) {
  return Masked(page.PixelAt(x, y), plate.PixelAt(px, py),
                plate.PixelAt(plate.Width() / 2 + px, py));
}

bool SameArea(const Picture& a, const Picture& b, vellum::Rect r) {
  for (int y = r.y; y < r.Bottom(); y += 7)
    for (int x = r.x; x < r.Right(); x += 5)
      if (a.PixelAt(x, y) != b.PixelAt(x, y)) return false;
  return true;
}

// From the title: おまけ, then ギャラリー. Two backgrounds were seen in an
// earlier run (the street, first of page 0, and the hill, middle of page 1).
TEST(DemoOmake, TheGalleryShowsExactlyThePicturesSeen) {
  if (!fs::exists(kDemoDir / "vg_data.vlm")) GTEST_SKIP() << "the demo game is not built";
  TempDir dir;
  fs::copy(kDemoDir, dir.Path(), fs::copy_options::recursive);
  WriteText(dir / "settings.ini", "[FARSTEAD]\n");
  vellum::Bytes system(10880, 0);
  system[128] = 0x01 | 0x10;  // CG marks 0 (A_STREET) and 4 (A_HILL)
  ASSERT_TRUE(vellum::WriteFileAtomic(dir / "save0.dat", system));

  const Place omake{400, 190 - 84 + 84 + 21};  // row 2 of 4 on the title
  const Place gallery{400, 190 - 105 + 21};    // row 0 of 5
  const Place slot2{demo::kGallerySlotX[1] + 100, demo::kGallerySlotY + 80};
  const Place next{demo::kNextBox[0] + 20, demo::kNextBox[1] + 20};
  const Place exit{demo::kExitBox[0] + 20, demo::kExitBox[1] + 20};
  auto dump = [&](int t, const std::string& n) {
    return At(t, "dump " + (dir / (n + ".json")).string()) +
           At(t, "screenshot " + (dir / (n + ".png")).string());
  };
  std::string in = dump(3900, "title") + Click(4000, omake) + dump(7900, "omake") +
                   Click(8000, gallery) + Move(9800, {10, 10}) + dump(10000, "page0") +
                   Click(10200, next) + Move(10400, {10, 10}) + dump(10800, "page1") +
                   Click(11000, slot2) + dump(11300, "viewed") + Click(11500, slot2, "right") +
                   Click(11800, exit) + dump(14000, "back") + At(14100, "quit");
  WriteText(dir / "input.txt", in);
  RunResult r = RunVellum({"--headless", "--game-dir", dir.Path().string(), "--config",
                           (dir / "settings.ini").string(), "--input", (dir / "input.txt").string(),
                           "--seed", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto d = [&](const std::string& n) { return ReadDump(dir / (n + ".json")); };
  ASSERT_EQ(d("title")["choices"]["texts"][2].string, "おまけ");
  ASSERT_EQ(d("omake")["ScriptName"].string, "omake");
  ASSERT_EQ(d("omake")["choices"]["texts"][0].string, "ギャラリー");

  const Picture page = DemoPicture("V_GAL");
  const Picture plate = DemoPicture("V_PLATE");
  auto slot = [](int n) {
    return vellum::Rect{demo::kGallerySlotX[n - 1], demo::kGallerySlotY, demo::kGalleryThumbWidth,
                        demo::kGalleryThumbHeight};
  };
  auto expectPlate = [&](const Picture& shot, int n, const std::string& what) {
    const vellum::Rect r = slot(n);
    for (auto [px, py] : {std::pair{112, 84}, {5, 5}, {200, 150}})
      EXPECT_EQ(shot.PixelAt(r.x + px, r.y + py),
                UnderPlate(page, plate, r.x + px, r.y + py, px, py))
          << what << " slot " << n;
  };

  EXPECT_EQ(d("page0")["viewer"]["page"].Int(), 0);
  const Picture page0 = ReadScreenshot(dir / "page0.png");
  EXPECT_TRUE(SameArea(page0, DemoPicture("V_GALT0"), slot(1)));
  expectPlate(page0, 2, "page 0");
  expectPlate(page0, 3, "page 0");
  // 2 of 6 seen: " 33".
  const Picture digits = DemoPicture("sys_vwnum");
  for (int py = 0; py < 48; py += 3) {
    for (int px = 0; px < 32; px += 3) {
      const int y = demo::kDigitsY + py;
      EXPECT_EQ(page0.PixelAt(230 + px, y), page.PixelAt(230 + px, y));  // the blank
      for (int i : {1, 2})
        EXPECT_EQ(page0.PixelAt(230 + 32 * i + px, y),
                  Masked(page.PixelAt(230 + 32 * i + px, y), digits.PixelAt(96 + px, py),
                         digits.PixelAt(96 + px, 48 + py)))
            << px << "," << py;
    }
  }

  EXPECT_EQ(d("page1")["viewer"]["page"].Int(), 1);
  const Picture page1 = ReadScreenshot(dir / "page1.png");
  EXPECT_TRUE(SameArea(page1, DemoPicture("V_GALT1"), slot(2)));
  expectPlate(page1, 1, "page 1");
  expectPlate(page1, 3, "page 1");

  EXPECT_TRUE(d("viewed")["viewer"]["viewing"].boolean);
  EXPECT_TRUE(
      SameArea(ReadScreenshot(dir / "viewed.png"), DemoPicture("A_HILL"), {0, 0, 800, 600}));

  const Json back = d("back");
  EXPECT_TRUE(back["viewer"].type == Json::Type::Null);
  EXPECT_EQ(back["ScriptName"].string, "omake");
  EXPECT_EQ(back["InputWait"].Int(), 1);
}

}  // namespace
}  // namespace e2e
