// Screen effects end to end: shakes, effect scripts, picture scrolls, the
// sepia fade and the `special` flashes, run headless and checked on the
// dump's window_offset and on screenshots against values computed here.
//
// Timing: the first idle pass (t = 0) loads "main", the step at t = 30 runs
// its lines. An effect paced by the frame clock lets messages run at the
// start of each frame, so an event at start + k × period sees frame k. The
// scene comes through a quick cross-fade (transition 6), which ends at
// t = 160 without letting messages run last: the effect after it starts
// between two message pumps, so even its first frame is seen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

using vellum::Colour;
using vellum::Picture;
using Scripts = std::map<std::string, std::string>;

// gra S48c: blue 0x40, green 0x80, red 0xC0.
constexpr Colour kScene = 0x4080C0;
constexpr int kStart = 160;

std::pair<int64_t, int64_t> Offset(const Json& dump) {
  const Json& o = dump["window_offset"];
  return {o[0].Int(), o[1].Int()};
}

// Every byte 255 − byte.
Colour Negative(Colour c) { return c ^ 0xFFFFFF; }

// A gradient that makes every pixel of an 800 × 600 picture tell where it is.
Picture Gradient(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.SetPixel(x, y, Colour((x * 255 / (w - 1)) << 16 | (y & 0xFF) << 8 | ((x + y) * 7 & 0xFF)));
  return p;
}

TEST(Shake, AmplitudeShrinksByTwoEachPeriodAndTheWindowComesBack) {
  struct Case {
    const char* command;
    int period;
    std::vector<std::pair<int, int>> offsets;  // at kStart, kStart + period, …
  } cases[] = {
      // Sideways; a number with bit 1 set swings right, else left.
      {"shake 1",
       50,
       {{-20, 0}, {18, 0}, {-16, 0}, {14, 0}, {-12, 0}, {10, 0}, {-8, 0}, {6, 0}, {-4, 0}, {2, 0}}},
      {"shake 0,10,100", 100, {{0, 10}, {0, -8}, {0, 6}, {0, -4}, {0, 2}}},
      // Unknown kinds keep the window still but take their time.
      {"shake 5,4,40", 40, {{0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Game game(Scripts{{"main", std::string("*gra S48c,6\n*") + c.command + "\n!V001=1\n"}});
    std::string input;
    const int steps = int(c.offsets.size());
    for (int k = 0; k <= steps; ++k)
      input += DumpLine(game, kStart + k * c.period, "d" + std::to_string(k));
    input += At(2000, "quit");
    RunResult r = game.Play(input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (int k = 0; k < steps; ++k) {
      const Json d = Dump(game, "d" + std::to_string(k));
      EXPECT_EQ(Offset(d), (std::pair<int64_t, int64_t>(c.offsets[size_t(k)]))) << "frame " << k;
      EXPECT_TRUE(d["Busy"].boolean);
      EXPECT_EQ(V(d, 1), 0);
    }
    // Back at rest once the amplitude is spent, and the script goes on.
    const Json end = Dump(game, "d" + std::to_string(steps));
    EXPECT_EQ(Offset(end), (std::pair<int64_t, int64_t>(0, 0)));
    EXPECT_FALSE(end["Busy"].boolean);
  }
}

TEST(Shake, RandomShakeJumpsTheFullAmplitudeInOneOfEightDirections) {
  Game game(Scripts{{"main", "*gra S48c,6\n*shake 2,6,50\n"}});
  RunResult r = game.Play(DumpLine(game, kStart, "a") + DumpLine(game, kStart + 50, "b") +
                              DumpLine(game, kStart + 100, "c") +
                              DumpLine(game, kStart + 150, "end") + At(kStart + 300, "quit"),
                          {"--seed", "7"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int a = 6;
  for (const char* name : {"a", "b", "c"}) {
    auto [x, y] = Offset(Dump(game, name));
    EXPECT_TRUE((x == 0 || std::abs(x) == a) && (y == 0 || std::abs(y) == a) && (x != 0 || y != 0))
        << name << ": " << x << ", " << y;
    a -= 2;
  }
  EXPECT_EQ(Offset(Dump(game, "end")), (std::pair<int64_t, int64_t>(0, 0)));
}

TEST(Shake, TheDisplacedPictureLeavesBlackBehindIt) {
  Game game(Scripts{{"main", "*gra S48c,6\n*shake 1\n"}});
  RunResult r = game.Play(ShotLine(game, kStart, "left") + ShotLine(game, kStart + 50, "right") +
                          At(900, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 20 to the left: the last 20 columns are uncovered.
  const Picture left = ReadScreenshot(game.File("left.png"));
  EXPECT_EQ(left.PixelAt(779, 300), kScene);
  EXPECT_EQ(left.PixelAt(780, 300), 0u);
  EXPECT_EQ(left.PixelAt(0, 0), kScene);
  const Picture right = ReadScreenshot(game.File("right.png"));
  EXPECT_EQ(right.PixelAt(17, 300), 0u);
  EXPECT_EQ(right.PixelAt(18, 300), kScene);
  EXPECT_EQ(right.PixelAt(799, 599), kScene);
}

// --- Effect scripts ---------------------------------------------------------

const char* const kEffectScript =
    ":FLASH\n"
    "F,40,Fg00,40,F,40\n"
    ":NEGATIVE\n"
    "N,30,30,30\n"
    ":TINT\n"
    "n,40\n"
    "\n"
    "F0g08,40\n"
    "N,40\n"
    ":DROPPED\n"
    "F,40,F0,40,F00,40,Fg00,40,Fg0000,40\n"
    ":JOLT\n"
    "S,50,10,-5,-10,5\n"
    "; a comment line adds nothing\n"
    ":BAD\n"
    "F,40\n"
    "N,30,3x,30\n";

struct Frame {
  int t;         // from the start of the effect
  Colour pixel;  // at (400, 300)
};

TEST(Effect, SectionsShowTheirFramesInOrder) {
  // Flash green at level 8 × 16 = 128 over the scene: (colour + scene) / 2.
  const Colour tint =
      Colour(((0x00 * 128 + 0x40 * 128) >> 8) << 16 | ((0xFF * 128 + 0x80 * 128) >> 8) << 8 |
             ((0x00 * 128 + 0xC0 * 128) >> 8));
  struct Case {
    const char* section;
    std::vector<Frame> frames;
  } cases[] = {
      {"flash", {{0, kScene}, {40, 0x0000FF}, {80, kScene}, {120, kScene}}},
      {"negative", {{0, Negative(kScene)}, {30, kScene}, {60, Negative(kScene)}, {90, kScene}}},
      // The negative frame is built again after a flash used its picture.
      {"tint", {{0, Negative(kScene)}, {40, tint}, {80, Negative(kScene)}, {120, kScene}}},
      // F fields of 2, 3 and 6 characters add no step.
      {"dropped", {{0, kScene}, {40, 0x0000FF}, {80, kScene}, {120, kScene}}},
      // A malformed field: nothing runs.
      {"bad", {{0, kScene}, {20, kScene}}},
      // No such section: nothing happens.
      {"missing", {{0, kScene}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    Game game(Scripts{{"main", std::string("*gra S48c,6\n*effect ") + c.section + "\n!V001=1\n"},
                      {"effect", kEffectScript}});
    std::string input;
    for (const Frame& f : c.frames)
      input += ShotLine(game, kStart + f.t, "f" + std::to_string(f.t));
    input += DumpLine(game, kStart + 400, "end") + At(kStart + 500, "quit");
    RunResult r = game.Play(input, {"--verbose"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const Frame& f : c.frames) {
      const Picture shot = ReadScreenshot(game.File("f" + std::to_string(f.t) + ".png"));
      EXPECT_EQ(shot.PixelAt(400, 300), f.pixel) << "at " << f.t;
      EXPECT_EQ(shot.PixelAt(0, 599), f.pixel) << "at " << f.t;
    }
    const Json end = Dump(game, "end");
    EXPECT_EQ(V(end, 1), 1);
    EXPECT_FALSE(end["Busy"].boolean);
    EXPECT_EQ(Offset(end), (std::pair<int64_t, int64_t>(0, 0)));
    const bool noted =
        r.err.find("effect section \"bad\", line 17 \"N,30,3x,30\": \"3X\"") != std::string::npos;
    EXPECT_EQ(noted, std::string(c.section) == "bad") << r.err;
  }
}

TEST(Effect, OffsetLinesMoveTheWindowAndPutItBack) {
  Game game(Scripts{{"main", "*gra S48c,6\n*effect JOLT\n"}, {"effect", kEffectScript}});
  RunResult r = game.Play(DumpLine(game, kStart, "a") + DumpLine(game, kStart + 50, "b") +
                          ShotLine(game, kStart + 50, "b") + DumpLine(game, kStart + 100, "c") +
                          At(kStart + 300, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Offset(Dump(game, "a")), (std::pair<int64_t, int64_t>(10, -5)));
  EXPECT_EQ(Offset(Dump(game, "b")), (std::pair<int64_t, int64_t>(-10, 5)));
  EXPECT_EQ(Offset(Dump(game, "c")), (std::pair<int64_t, int64_t>(0, 0)));
  const Picture b = ReadScreenshot(game.File("b.png"));
  EXPECT_EQ(b.PixelAt(400, 2), 0u);
  EXPECT_EQ(b.PixelAt(400, 5), kScene);
  EXPECT_EQ(b.PixelAt(790, 300), 0u);
}

TEST(Effect, AStepTableHoldsTwoHundredSteps) {
  // 297 negative and normal frames of 10 ms: only the first 200 steps run,
  // so the effect is over 2000 ms after its start.
  std::string line = "N";
  for (int i = 0; i < 99; ++i) line += ",10";
  Game game(Scripts{{"main", "*gra S48c,6\n*effect many\n!V001=1\n"},
                    {"effect", ":many\n" + line + "\n" + line + "\n" + line + "\n"}});
  RunResult r =
      game.Play(ShotLine(game, kStart + 1980, "last") + DumpLine(game, kStart + 1990, "running") +
                DumpLine(game, kStart + 2100, "over") + At(kStart + 2200, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Step 198 (the first of the third line) is a negative frame.
  EXPECT_EQ(ReadScreenshot(game.File("last.png")).PixelAt(10, 10), Negative(kScene));
  EXPECT_TRUE(Dump(game, "running")["Busy"].boolean);
  EXPECT_EQ(V(Dump(game, "over"), 1), 1);
}

// --- Scrolling pictures -------------------------------------------------------

TEST(Scroll, ThePictureMovesOneStepPerPeriodAndTheScriptGoesOn) {
  struct View {
    int t, x, y;  // t ms after the start the viewport's top-left corner is (x, y)
  };
  struct Case {
    const char* command;
    int w, h;
    std::vector<View> views;
    View end;  // when the scroll is over, and where it stays
  } cases[] = {
      // Up from the bottom half, a row every 10 ms, 600 steps.
      {"scroll BG01,0,10,0",
       800,
       1200,
       {{0, 0, 600}, {10, 0, 599}, {1000, 0, 500}, {5990, 0, 1}},
       {6000, 0, 0}},
      {"scroll BG01,1,20,0", 900, 600, {{0, 0, 0}, {200, 10, 0}, {1980, 99, 0}}, {2000, 100, 0}},
      {"scroll BG01,2,10,0", 800, 700, {{0, 0, 0}, {500, 0, 50}}, {1000, 0, 100}},
      {"scroll BG01,3,10,0", 1000, 600, {{0, 200, 0}, {1000, 100, 0}}, {2000, 0, 0}},
      // An unknown direction shows the start viewport and stops there.
      {"scroll BG01,9,10,0", 1000, 1000, {}, {0, 0, 0}},
      // A picture no larger than the screen only runs the transition.
      {"scroll BG01,0,10,0", 800, 600, {}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + std::string(" on ") + std::to_string(c.w) + " x " +
                 std::to_string(c.h));
    const Picture picture = Gradient(c.w, c.h);
    Game game(Scripts{{"main", std::string("*gra S48c,6\n*") + c.command + "\n!V001=1\n"}});
    game.AddPictures({{"BG01", picture}});
    std::string input;
    for (const View& v : c.views) {
      input += ShotLine(game, kStart + v.t, "v" + std::to_string(v.t));
      input += DumpLine(game, kStart + v.t, "v" + std::to_string(v.t));
    }
    const int over = kStart + c.end.t + 100;
    input += ShotLine(game, over, "end") + DumpLine(game, over, "end") + At(over + 100, "quit");
    RunResult r = game.Play(input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const View& v : c.views) {
      const Picture shot = ReadScreenshot(game.File("v" + std::to_string(v.t) + ".png"));
      EXPECT_EQ(shot.PixelAt(0, 0), picture.PixelAt(v.x, v.y)) << "at " << v.t;
      EXPECT_EQ(shot.PixelAt(799, 599), picture.PixelAt(v.x + 799, v.y + 599)) << "at " << v.t;
      const Json d = Dump(game, "v" + std::to_string(v.t));
      EXPECT_EQ(d["EngineMode"].Int(), 7);
      EXPECT_TRUE(d["MenuLocked"].boolean);
      EXPECT_TRUE(d["EffectRunning"].boolean);
    }
    // Over: the last viewport is the screen now, and the game carries on.
    const Picture end = ReadScreenshot(game.File("end.png"));
    EXPECT_EQ(end.PixelAt(0, 0), picture.PixelAt(c.end.x, c.end.y));
    EXPECT_EQ(end.PixelAt(799, 599), picture.PixelAt(c.end.x + 799, c.end.y + 599));
    const Json d = Dump(game, "end");
    EXPECT_EQ(d["EngineMode"].Int(), 0);
    EXPECT_FALSE(d["MenuLocked"].boolean);
    EXPECT_FALSE(d["Busy"].boolean);
    EXPECT_EQ(V(d, 1), 1);
  }
}

// A picture smaller than the screen in the scrolled direction has a
// negative step count: no step runs, and the scroll ends on the viewport
// that many steps from its start, black where it leaves the picture.
TEST(Scroll, APictureSmallerThanTheScreenEndsCountStepsFromItsStart) {
  struct Case {
    const char* command;
    int w, h;
    int x, y;  // the final viewport's top-left corner in the picture
  } cases[] = {
      {"scroll BG01,0,10,0", 800, 500, 0, 0},     // starts at (0, −100), steps up −100 times
      {"scroll BG01,2,10,0", 800, 500, 0, -100},  // starts at (0, 0), steps down −100 times
      {"scroll BG01,1,10,0", 700, 600, -100, 0},
      {"scroll BG01,3,10,0", 700, 600, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + std::string(" on ") + std::to_string(c.w) + " x " +
                 std::to_string(c.h));
    const Picture picture = Gradient(c.w, c.h);
    Game game(Scripts{{"main", std::string("*gra S48c,6\n*") + c.command + "\n!V001=1\n"}});
    game.AddPictures({{"BG01", picture}});
    RunResult r = game.Play(ShotLine(game, kStart + 500, "end") +
                            DumpLine(game, kStart + 500, "end") + At(kStart + 600, "quit"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(V(Dump(game, "end"), 1), 1);
    const Picture end = ReadScreenshot(game.File("end.png"));
    for (int sy = 0; sy < 600; sy += 25)
      for (int sx = 0; sx < 800; sx += 25) {
        const int px = c.x + sx, py = c.y + sy;
        const bool inside = px >= 0 && py >= 0 && px < c.w && py < c.h;
        ASSERT_EQ(end.PixelAt(sx, sy), inside ? picture.PixelAt(px, py) : 0u)
            << "at " << sx << ", " << sy;
      }
  }
}

TEST(Scroll, AClickEndsTheScrollOnItsLastViewport) {
  const Picture picture = Gradient(800, 1200);
  Game game(Scripts{{"main", "*gra S48c,6\n*scroll BG01,0,10,0\n!V001=1\n"}});
  game.AddPictures({{"BG01", picture}});
  RunResult r =
      game.Play(At(kStart + 1005, "click 400 300") + ShotLine(game, kStart + 1100, "end") +
                DumpLine(game, kStart + 1100, "end") + At(kStart + 1200, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture end = ReadScreenshot(game.File("end.png"));
  EXPECT_EQ(end.PixelAt(0, 0), picture.PixelAt(0, 0));
  EXPECT_EQ(end.PixelAt(799, 599), picture.PixelAt(799, 599));
  const Json d = Dump(game, "end");
  EXPECT_EQ(d["EngineMode"].Int(), 0);
  EXPECT_FALSE(d["MenuLocked"].boolean);
  EXPECT_FALSE(d["EffectRunning"].boolean);
  EXPECT_EQ(V(d, 1), 1);
}

TEST(Scroll, AMissingPictureUnlocksTheMenuAndShowsNothing) {
  Game game(Scripts{{"main", "*gra S48c,6\n*scroll NOPE,0,10,0\n!V001=1\n"}});
  RunResult r = game.Play(ShotLine(game, kStart + 100, "end") +
                          DumpLine(game, kStart + 100, "end") + At(kStart + 200, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadScreenshot(game.File("end.png")).PixelAt(400, 300), kScene);
  const Json d = Dump(game, "end");
  EXPECT_FALSE(d["MenuLocked"].boolean);
  EXPECT_EQ(d["EngineMode"].Int(), 0);
  EXPECT_EQ(V(d, 1), 1);
}

TEST(Scroll, TheCloseButtonDuringAScrollIsAskedAfterIt) {
  Game game(Scripts{{"main", "*gra S48c,6\n*scroll BG01,0,10,0\n!V001=1\n"}});
  game.AddPictures({{"BG01", Gradient(800, 1200)}});
  RunResult r = game.Play(At(0, "answer cancel") + At(500, "close") +
                          DumpLine(game, kStart + 600, "end") + At(kStart + 700, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json d = Dump(game, "end");
  ASSERT_EQ(d["messages"].array.size(), 1u);
  EXPECT_EQ(d["messages"][0]["text"].string, "ゲームを終了しますか？");
  EXPECT_EQ(d["EngineMode"].Int(), 0);
  EXPECT_EQ(d["EffectInterrupt"].Int(), 0);
}

// --- Sepia and the special flashes ------------------------------------------------

Colour SepiaOf(Colour c) {
  const int b = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), r = int(c & 0xFF);
  const int grey = (b + g + r) / 3;
  return Colour(grey / 4) << 16 | Colour(3 * grey / 4) << 8 | Colour(grey);
}

Colour Scale(Colour c, int num, int den) {
  Colour out = 0;
  for (int shift : {0, 8, 16})
    out |= Colour(std::min<int>(int(c >> shift & 0xFF) * num / den, 255)) << shift;
  return out;
}

TEST(Special, SepiaFadesInFromThePreviousScreen) {
  const Picture background = Gradient(800, 600);
  Game game(Scripts{{"main", "*gra A01,6\n*special 3\n!V001=1\n"}});
  game.AddPictures({{"A01", background}});
  RunResult r = game.Play(ShotLine(game, kStart, "first") + ShotLine(game, kStart + 20, "second") +
                          ShotLine(game, kStart + 700, "end") +
                          DumpLine(game, kStart + 700, "end") + At(kStart + 800, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The previous screen is the black one before the background came: level
  // 48 then 56 of the sepia scene over it.
  const Picture first = ReadScreenshot(game.File("first.png"));
  const Picture second = ReadScreenshot(game.File("second.png"));
  const Picture end = ReadScreenshot(game.File("end.png"));
  int wrong = 0;
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 800; x += 3) {
      const Colour sepia = SepiaOf(background.PixelAt(x, y));
      wrong += first.PixelAt(x, y) != Scale(sepia, 48, 256);
      wrong += second.PixelAt(x, y) != Scale(sepia, 56, 256);
      wrong += end.PixelAt(x, y) != sepia;
    }
  EXPECT_EQ(wrong, 0);
  const Json d = Dump(game, "end");
  EXPECT_EQ(V(d, 1), 1);
  EXPECT_FALSE(d["Busy"].boolean);
}

TEST(Special, LetterboxDarkensTheRowsOutsideTheBand) {
  const Picture background = Gradient(800, 600);
  Game game(Scripts{{"main", "*gra A01\n*special 2,100,500,8\n*special 2,0,20,20\n"}});
  game.AddPictures({{"A01", background}});
  RunResult r =
      game.Play(ShotLine(game, 45, "half") + ShotLine(game, 200, "again") + At(200, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture half = ReadScreenshot(game.File("half.png"));
  const Picture again = ReadScreenshot(game.File("again.png"));
  int wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; x += 5) {
      const Colour c = background.PixelAt(x, y);
      const Colour halved = (y < 100 || y >= 500) ? Scale(c, 8, 16) : c;
      wrong += half.PixelAt(x, y) != halved;
      // 20/16 brightens; bytes stop at 255.
      wrong += again.PixelAt(x, y) != (y >= 20 ? Scale(halved, 20, 16) : halved);
    }
  EXPECT_EQ(wrong, 0);
}

TEST(Special, WhiteFlashesSevenTimesThenTheScreenIsBack) {
  Game game(Scripts{{"main", "*gra S48c,6\n*special 0\n!V001=1\n"}});
  std::string input;
  for (int k = 0; k < 7; ++k) {
    input += ShotLine(game, kStart + 40 * k, "w" + std::to_string(k));
    input += ShotLine(game, kStart + 20 + 40 * k, "s" + std::to_string(k));
  }
  input += ShotLine(game, kStart + 300, "end") + DumpLine(game, kStart + 300, "end") +
           At(kStart + 400, "quit");
  RunResult r = game.Play(input);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(ReadScreenshot(game.File("w" + std::to_string(k) + ".png")).PixelAt(400, 300),
              0xFFFFFFu)
        << k;
    EXPECT_EQ(ReadScreenshot(game.File("s" + std::to_string(k) + ".png")).PixelAt(400, 300), kScene)
        << k;
  }
  EXPECT_EQ(ReadScreenshot(game.File("end.png")).PixelAt(400, 300), kScene);
  EXPECT_EQ(V(Dump(game, "end"), 1), 1);
}

TEST(Special, VerticalJoltSwingsTwentyPixelsTenTimes) {
  Game game(Scripts{{"main", "*gra S48c,6\n*special 1\n"}});
  std::string input;
  for (int k = 0; k <= 10; ++k) input += DumpLine(game, kStart + 50 * k, "d" + std::to_string(k));
  input += At(kStart + 700, "quit");
  RunResult r = game.Play(input);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (int k = 0; k < 10; ++k) {
    const int n = 20 - 2 * k;
    EXPECT_EQ(Offset(Dump(game, "d" + std::to_string(k))),
              (std::pair<int64_t, int64_t>(0, (n & 2) ? 20 : -20)))
        << k;
  }
  EXPECT_EQ(Offset(Dump(game, "d10")), (std::pair<int64_t, int64_t>(0, 0)));
}

}  // namespace
}  // namespace e2e
