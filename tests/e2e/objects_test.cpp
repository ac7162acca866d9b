// Sprite objects, parts, timed pictures and animated backgrounds end to end:
// small games built here, played headless, checked on screenshots and dumps.
//
// The first idle pass (t = 0) loads "main"; pass k runs at t = 30(k − 1) and
// its interpreter step runs every command line up to the first that stops
// the step. A background animation advances on the passes whose number is a
// multiple of its speed. A screenshot or dump at time T is taken at the
// first message pump at or after T.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

using vellum::Colour;
using vellum::Picture;
using vellum::Rect;
using Scripts = std::map<std::string, std::string>;

constexpr Colour kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr Colour kScene = 0x404040;  // gra S444

// A background with a gradient, so a misplaced copy shows.
Picture Gradient() {
  Picture p(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      p.SetPixel(x, y, Colour((x * 7 % 256) << 16 | (y * 3 % 256) << 8 | (x + y) % 256));
  return p;
}

// A stacked object sheet: colour in the top half, mask in the bottom half.
Picture StackedSheet(int width, int height, Colour colour, int maskedWidth) {
  Picture p(width, height * 2);
  p.FillRect({0, 0, width, height}, colour);
  p.FillRect({0, height, maskedWidth, height}, 0xFFFFFF);
  return p;
}

// A parts sheet whose every pixel is told apart by its place, with a cyan
// (colour key) block at (20..29, 20..29).
Picture PartsSheet() {
  Picture p(100, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) p.SetPixel(x, y, Colour(0x80 << 16 | (y * 4) << 8 | x * 2));
  p.FillRect({20, 20, 10, 10}, 0xFFFF00);
  return p;
}

// (d × (255 − m) + s × m) / 256 for every byte: the object over the screen.
Colour Masked(Colour d, Colour s, int m) {
  Colour out = 0;
  for (int shift : {0, 8, 16})
    out |= Colour(((d >> shift & 0xFF) * (255 - m) + (s >> shift & 0xFF) * m) >> 8) << shift;
  return out;
}

int CountDifferences(const Picture& a, const Picture& b) {
  int n = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) n += a.PixelAt(x, y) != b.PixelAt(x, y);
  return n;
}

bool AllOf(const Picture& p, const Rect& area, Colour c) {
  for (int y = area.y; y < area.Bottom(); ++y)
    for (int x = area.x; x < area.Right(); ++x)
      if (p.PixelAt(x, y) != c) return false;
  return true;
}

class Objects : public ::testing::Test {
 protected:
  void SetUp() override {
    game.AddPictures({{"B01", SolidPicture(800, 600, kRed)},
                      {"B02", SolidPicture(800, 600, kGreen)},
                      {"B03", SolidPicture(800, 600, kBlue)},
                      {"A10", Gradient()},
                      {"OBJ1", StackedSheet(64, 32, 0x3060C0, 32)},
                      {"OBJ2", StackedSheet(32, 48, 0x20C020, 32)},
                      {"PARTS", PartsSheet()},
                      {"SMALL", SolidPicture(120, 80, 0x123456)},
                      {"PIC", SolidPicture(50, 40, 0x8080FF)}});
  }
  // Screenshots at the given times (with extra input lines), then quit.
  std::vector<Picture> Shots(const std::string& script, const std::vector<int>& times,
                             const std::string& input = "") {
    PackScripts(game.Dir(), {{"main", script}});
    std::string lines = input;
    for (size_t i = 0; i < times.size(); ++i)
      lines += ShotLine(game, times[i], "s" + std::to_string(i));
    lines += At(times.back() + 100, "quit");
    RunResult r = game.Play(lines);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<Picture> shots;
    for (size_t i = 0; i < times.size(); ++i)
      shots.push_back(ReadScreenshot(game.File("s" + std::to_string(i) + ".png")));
    return shots;
  }
  Json DumpAt(const std::string& script, int t, const std::string& input = "") {
    PackScripts(game.Dir(), {{"main", script}});
    RunResult r = game.Play(input + DumpLine(game, t, "d") + At(t + 100, "quit"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Dump(game, "d");
  }
  Game game{Scripts{{"main", ""}}};
};

// --- Background animation ----------------------------------------------------------

TEST_F(Objects, BackgroundAnimationCyclesItsSequence) {
  // Speed 10: the frames change on passes 10, 20, 30 … (t = 270, 570, …);
  // the shots fall between the changes.
  struct Case {
    const char* script;
    std::vector<int> times;
    std::vector<Colour> shown;
  } cases[] = {
      {"*bg_anim 10,B01,B02,B03\n",
       {420, 720, 1020, 1320, 1620},
       {kRed, kGreen, kBlue, kRed, kGreen}},
      {"*bg_anim 10,B01,B02,#0010\n",
       {420, 720, 1020, 1320, 1620},
       {kRed, kRed, kGreen, kRed, kRed}},
      {"*bg_anim 10,b01,b02,#1\n", {420, 720, 1020}, {kGreen, kGreen, kGreen}},
      // A speed alone keeps the frames and paces them anew: after the sleep
      // the step of pass 5 sets speed 5, so the frames change on passes 5,
      // 10, 15 … (t = 120, 270, 420, …).
      {"*bg_anim 10,B01,B02,B03\n*sleep 60\n*bg_anim 5\n",
       {195, 345, 495, 645, 795},
       {kRed, kGreen, kBlue, kRed, kGreen}},
      // New frames keep the sequence's place: passes 10 and 20 showed
      // entries 0 and 1, the command at pass 23 loads frames in the other
      // order, and passes 30 and 40 show its entries 2 and 0.
      {"*bg_anim 10,B01,B02,B03\n*sleep 600\n*bg_anim 10,B03,B02,B01\n",
       {720, 1020, 1320},
       {kGreen, kRed, kBlue}},
  };
  for (const auto& c : cases) {
    const std::vector<Picture> s = Shots(c.script, c.times);
    for (size_t i = 0; i < c.shown.size(); ++i)
      EXPECT_EQ(s[i].PixelAt(400, 100), c.shown[i]) << c.script << " shot " << i;
  }
}

TEST_F(Objects, NoAnimationFrameDrawsOverTheBacklogCoverPageHistoryOrHiddenWindow) {
  // Speed 2: a new frame every 60 ms, had it been let through.
  struct Case {
    const char* overlay;
    std::string input;
  } cases[] = {
      {"backlog", At(500, "key Backspace")},
      {"cover", At(500, "click 400 300 right")},
      {"page history", At(300, "click 400 300") + At(500, "wheel 1")},
      {"hidden window", At(500, "key w")},
  };
  // The right click puts the cover up.
  game.AddSettings("RightClickMode=5\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overlay);
    const std::vector<Picture> s =
        Shots("*bg_anim 2,B01,B02,B03\nあ\n\\\nい\n\\\n", {600, 700, 900}, c.input);
    for (const Picture& shot : s) {
      const Colour c0 = shot.PixelAt(400, 100);
      EXPECT_TRUE(c0 != kRed && c0 != kGreen && c0 != kBlue) << std::hex << c0;
    }
    EXPECT_EQ(CountDifferences(s[0], s[1]), 0);
    EXPECT_EQ(CountDifferences(s[0], s[2]), 0);
  }
}

TEST_F(Objects, BackgroundAnimationStateInTheDump) {
  Json d = DumpAt("*bg_anim 10,B01,B02,B03\n*bg_anim 5\n", 400);
  EXPECT_EQ(d["bg_anim"]["frames"].Int(), 3);
  EXPECT_EQ(d["bg_anim"]["speed"].Int(), 5);
  EXPECT_EQ(d["bg_anim"]["frame"].Int(), 1);  // passes 5 and 10 showed 0, 1

  d = DumpAt("*bg_anim 10,B01,B02,B03\n*sleep 300\n*bg_anim END\n", 1000);
  EXPECT_EQ(d["bg_anim"]["frames"].Int(), 0);

  // A speed of 0 must not stop the engine: it advances on every pass.
  d = DumpAt("*bg_anim 0,B01,B02,B03\n", 100);
  EXPECT_EQ(d["bg_anim"]["frames"].Int(), 3);
  EXPECT_EQ(d["bg_anim"]["speed"].Int(), 0);
}

TEST_F(Objects, BackgroundAnimationSequenceNamingNoFrameKeepsTheScreen) {
  // "#09" names frame 9 of two: that entry leaves the last frame shown.
  const std::vector<Picture> s = Shots("*gra S444\n*bg_anim 10,B01,B02,#09\n", {420, 720, 1020});
  EXPECT_EQ(s[0].PixelAt(400, 100), kRed);
  EXPECT_EQ(s[1].PixelAt(400, 100), kRed);
  EXPECT_EQ(s[2].PixelAt(400, 100), kRed);
}

// The offset-mode frame by the rule: the picture copied over itself
// displaced by (dx, dy), then each row r with a row dy + r cross-faded over
// ⌊3 × (800 − |dx|) / 8⌋ whole 8-byte groups: (p × (256 − w) + q × w) / 256
// with p from row r at pixel 0, q from row dy + r at pixel dx (the row's
// first pixel standing in for those before it), written from pixel
// max(dx, 0).
Picture OffsetFrame(const Picture& c, int level, int dx, int dy) {
  Picture f = c;
  f.CopyFrom(c, 0, 0, 800, 600, dx, dy);
  if (level == 0) return f;
  const int pixels = 800 - std::abs(dx);
  const int bytes = pixels * 3 / 8 * 8;
  for (int r = 0; r < 600; ++r) {
    if (dy + r < 0 || dy + r >= 600) continue;
    for (int b = 0; b < bytes; ++b) {
      const int p = c.Row(r)[b];
      const int qPixel = std::max(b / 3 + std::min(dx, 0), 0);
      const int q = c.Row(dy + r)[qPixel * 3 + b % 3];
      f.Row(r)[std::max(dx, 0) * 3 + b] = uint8_t((p * (256 - level) + q * level) >> 8);
    }
  }
  return f;
}

TEST_F(Objects, OffsetModeShimmersTheScreenByTheRule) {
  const Picture c = Gradient();
  const std::vector<Picture> s =
      Shots("*gra A10\n*bg_anim OFS,10,128,3,2,64,-5,1,0,7,-4\n", {420, 720, 1020});
  EXPECT_EQ(CountDifferences(s[0], OffsetFrame(c, 128, 3, 2)), 0);
  EXPECT_EQ(CountDifferences(s[1], OffsetFrame(c, 64, -5, 1)), 0);
  EXPECT_EQ(CountDifferences(s[2], OffsetFrame(c, 0, 7, -4)), 0);
}

// The window and a page typed while the animation runs are on every frame.
TEST_F(Objects, WindowStaysOnEveryAnimationFrame) {
  constexpr Colour kFrame = 0xC04020;
  Picture tw(640, 272);
  tw.FillRect({0, 0, 640, 136}, kFrame);
  tw.FillRect({0, 136, 640, 136}, 0x808080);
  game.AddPictures({{"B01", SolidPicture(800, 600, kRed)},
                    {"B02", SolidPicture(800, 600, kGreen)},
                    {"SYS_TW", tw}});
  auto inked = [](const Picture& p) {
    for (int y = 485; y < 513; ++y)
      for (int x = 36; x < 140; ++x)
        if ((p.PixelAt(x, y) & 0xF0F0F0) == 0xF0F0F0) return true;
    return false;
  };
  const char* scripts[] = {
      // The page typed from t = 60 on, one character a pass, while the
      // frames change every 3 passes.
      "*bg_anim 3,B01,B02\n*sleep 30\nあいうえおかきくけこ\n\\\n",
      // The page typed first, the animation started over it.
      "あいうえおかきくけこ\n*bg_anim 3,B01,B02\n\\\n",
  };
  for (const char* script : scripts) {
    const std::vector<Picture> s = Shots(script, {700, 790, 880, 970});
    for (size_t i = 0; i < s.size(); ++i) {
      const Colour shown = s[i].PixelAt(400, 100);
      ASSERT_TRUE(shown == kRed || shown == kGreen) << script << i;
      // Shots 90 ms (three passes) apart alternate between the two frames.
      if (i > 0) {
        EXPECT_NE(shown, s[i - 1].PixelAt(400, 100)) << script << i;
      }
      EXPECT_EQ(s[i].PixelAt(600, 570), Masked(shown, kFrame, 128)) << script << i;
      EXPECT_TRUE(inked(s[i])) << "text on the frame: " << script << i;
    }
  }
}

// --- Sprite objects ----------------------------------------------------------------

TEST_F(Objects, SetFixAndEraDrawThroughTheMask) {
  const Colour object = Masked(kScene, 0x3060C0, 255);
  // Where the mask is 0 the screen is kept at 255/256 of itself.
  const Colour kept = Masked(kScene, 0x3060C0, 0);
  const Rect drawn{100, 50, 32, 32}, clear{132, 50, 32, 32};
  // set: drawn on the paint box only, so era (which shows the composed
  // picture under the object) takes it away again.
  std::vector<Picture> s =
      Shots("*gra S444\n*obj_load 2,OBJ1\n*obj_set 2,100,50\n*sleep 300\n*obj_era 2,100,50\n",
            {150, 500});
  EXPECT_TRUE(AllOf(s[0], drawn, object));
  EXPECT_TRUE(AllOf(s[0], clear, kept));
  EXPECT_TRUE(AllOf(s[1], drawn, kScene));
  // fix: drawn into the composed picture as well, so era shows it still.
  s = Shots("*gra S444\n*OBJ_LOAD 2,OBJ1\n*obj_fix 2,100,50\n*sleep 300\n*obj_era 2,100,50\n",
            {150, 500});
  EXPECT_TRUE(AllOf(s[0], drawn, object));
  EXPECT_TRUE(AllOf(s[1], drawn, object));
  EXPECT_TRUE(AllOf(s[1], clear, kept));
}

TEST_F(Objects, ReloadingAnEntryTakesTheNewSheetsSize) {
  PackScripts(game.Dir(), {{"main",
                            "*gra S444\n*obj_load 2,OBJ1\n*obj_load 2,OBJ2\n"
                            "*obj_set 2,V001+100,50\n*obj_load 7,OBJ1\n*obj_del 7\n"}});
  RunResult r = game.Play(ShotLine(game, 200, "s") + DumpLine(game, 200, "d") + At(300, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture s = ReadScreenshot(game.File("s.png"));
  EXPECT_TRUE(AllOf(s, {100, 50, 32, 48}, Masked(kScene, 0x20C020, 255)));
  EXPECT_TRUE(AllOf(s, {132, 50, 32, 48}, kScene));
  EXPECT_TRUE(AllOf(s, {100, 98, 64, 20}, kScene));
  const Json d = Dump(game, "d");
  ASSERT_EQ(d["objects"].array.size(), 1u);
  EXPECT_EQ(d["objects"][0]["index"].Int(), 2);
  EXPECT_EQ(d["objects"][0]["name"].string, "OBJ2");
  EXPECT_EQ(d["objects"][0]["x"].Int(), 100);
  EXPECT_EQ(d["objects"][0]["y"].Int(), 50);
}

TEST_F(Objects, EmptyEntriesOnlyWaitAndIndexesOutsideTheTableDoNothing) {
  struct Case {
    const char* script;
    bool waits;
  } cases[] = {
      {"*obj_set 5,10,10,500\n", true},
      {"*obj_fix 31,10,10,500\n", true},
      {"*obj_load 32,OBJ1\n*obj_set 32,10,10,500\n", false},
      {"*obj_load -1,OBJ1\n*obj_set -1,10,10,500\n", false},
  };
  for (const auto& c : cases) {
    PackScripts(game.Dir(), {{"main", std::string("*gra S444\n") + c.script + "!V001=1\n"}});
    RunResult r = game.Play(ShotLine(game, 40, "s") + DumpLine(game, 40, "d") +
                            DumpLine(game, 600, "late") + At(700, "quit"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json d = Dump(game, "d");
    // The wait (from t = 30, half a second) holds the step: the line after
    // it has not run yet; without one it ran in the same step.
    EXPECT_EQ(V(d, 1) == 0, c.waits) << c.script;
    EXPECT_EQ(V(Dump(game, "late"), 1), 1) << c.script;
    EXPECT_TRUE(d["objects"].array.empty()) << c.script;
    EXPECT_TRUE(AllOf(ReadScreenshot(game.File("s.png")), {0, 0, 800, 600}, kScene)) << c.script;
  }
}

// --- Parts and timed pictures --------------------------------------------------------

TEST_F(Objects, PartsAreCutClippedAndKeyedOnCyan) {
  const Picture parts = PartsSheet();
  struct Case {
    int x1, y1, x2, y2, dx, dy;
  } cases[] = {
      {10, 10, 50, 40, 300, 200},   // cyan block inside
      {0, 0, 100, 60, 760, 570},    // off the bottom right of the screen
      {-20, -10, 30, 20, -5, -8},   // off the sheet and the screen's top left
      {60, 30, 140, 90, 100, 100},  // past the sheet's right and bottom
      {50, 40, 10, 10, 100, 100},   // an inverted rectangle: nothing
  };
  for (const auto& c : cases) {
    const std::string ptset = "*ptset " + std::to_string(c.x1) + "," + std::to_string(c.y1) + "," +
                              std::to_string(c.x2) + "," + std::to_string(c.y2) + "," +
                              std::to_string(c.dx) + "," + std::to_string(c.dy) + "\n";
    const Picture shot = Shots("*gra S444\n*partsload PARTS\n" + ptset, {200})[0];
    Picture expected = SolidPicture(800, 600, kScene);
    for (int y = std::max(c.y1, 0); y < std::min(c.y2, 60); ++y)
      for (int x = std::max(c.x1, 0); x < std::min(c.x2, 100); ++x) {
        const int tx = c.dx + x - c.x1, ty = c.dy + y - c.y1;
        if (tx < 0 || ty < 0 || tx >= 800 || ty >= 600) continue;
        if (parts.PixelAt(x, y) == 0xFFFF00) continue;
        expected.SetPixel(tx, ty, parts.PixelAt(x, y));
      }
    EXPECT_EQ(CountDifferences(shot, expected), 0) << ptset;
  }
}

TEST_F(Objects, TwoPartsSheetsSetS015AndKeepTheScreenCanvas) {
  // The second sheet is laid into the transitions' 800 × 600 canvas; a
  // transition after it still runs (it would be cut to an instant change if
  // the canvas had taken the sheet's size): mid-way through the soft wipe
  // the screen is neither the old scene nor the new one.
  PackScripts(game.Dir(), {{"main", "*gra S444\n*partsload PARTS,SMALL\n*gra S0g0,12\n"}});
  RunResult r = game.Play(DumpLine(game, 45, "d") + ShotLine(game, 1500, "s") + At(3000, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Dump(game, "d")["S"]["15"].Int(), 1);
  const Picture s = ReadScreenshot(game.File("s.png"));
  EXPECT_FALSE(AllOf(s, {0, 0, 800, 600}, kScene));
  EXPECT_FALSE(AllOf(s, {0, 0, 800, 600}, kGreen));
}

TEST_F(Objects, DirectHoldsTheScriptWhileInputStaysLive) {
  // direct from t = 30 to 630; Backspace opens the backlog and closes it
  // again while the picture stands.
  PackScripts(game.Dir(), {{"main", "*gra S444\n*direct PIC,600,100,100\n!V001=1\n"}});
  RunResult r =
      game.Play(ShotLine(game, 100, "s") + At(200, "key Backspace") + DumpLine(game, 250, "held") +
                At(300, "key Backspace") + DumpLine(game, 400, "closed") +
                DumpLine(game, 800, "after") + At(900, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture s = ReadScreenshot(game.File("s.png"));
  EXPECT_TRUE(AllOf(s, {100, 100, 50, 40}, 0x8080FF));
  EXPECT_TRUE(AllOf(s, {150, 100, 10, 40}, kScene));
  const Json held = Dump(game, "held");
  EXPECT_LT(held["time_ms"].Int(), 300);
  EXPECT_FALSE(held["ScriptRunning"].boolean);
  EXPECT_TRUE(held["BacklogOpen"].boolean);
  EXPECT_EQ(V(held, 1), 0);
  const Json closed = Dump(game, "closed");
  EXPECT_FALSE(closed["BacklogOpen"].boolean);
  EXPECT_EQ(V(closed, 1), 0);
  const Json after = Dump(game, "after");
  EXPECT_TRUE(after["ScriptRunning"].boolean);
  EXPECT_EQ(V(after, 1), 1);
}

}  // namespace
}  // namespace e2e
