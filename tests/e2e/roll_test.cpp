// The staff roll (`sroll`), the slide-show roll (`roll`) and the credit
// column (`special 5`), played headless: frames checked against pixels
// computed here from the rolls' arithmetic at the times the dumps report.
//
// Timing: the step at t = 30 runs "main"'s first line, so a roll that
// starts there takes t = 30 as its start and its first picture change.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"

namespace e2e {
namespace {

using vellum::Colour;
using vellum::Picture;

constexpr int kStart = 30;

// A picture whose every pixel tells where it came from; never pure white,
// so that white text stands out on it.
Colour Pattern(int x, int y) {
  return Colour((x * 7) % 256) << 16 | Colour((y * 3) % 256) << 8 | 0x40;
}
Picture PatternPicture() {
  Picture p(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) p.SetPixel(x, y, Pattern(x, y));
  return p;
}

Colour Scale(Colour c, int w) {
  auto ch = [&](int shift) { return ((c >> shift & 0xFF) * Colour(w) / 256) << shift; };
  return ch(0) | ch(8) | ch(16);
}

// The staff roll's pixel at (x, r) `t` ms after its picture 1 (the
// pattern) came in over a black picture 0.
Colour SrollPixel(int x, int r, int64_t t) {
  if (r % 2 == 1) return 0;
  const int a = t > 2047 ? 255 : int(t / 8);
  const int zoom = t > 15999 ? 100 : int(t / 80);
  const int sx = int((int64_t(x) * 128000 - 51200000) / (zoom + 500) / 256) + 400;
  const int sy = int((int64_t(r) * 128000 - 38400000) / (zoom + 500) / 256) + 300;
  return Scale(Pattern(sx, sy), a);
}

void ExpectSrollFrame(const Picture& shot, int64_t t) {
  for (auto [x, y] : {std::pair{0, 0}, {799, 598}, {123, 40}, {700, 500}, {400, 300}, {5, 7}})
    EXPECT_EQ(shot.PixelAt(x, y), SrollPixel(x, y, t)) << x << "," << y << " at t " << t;
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(StaffRoll, FramesZoomAndFadeOnTheTimerAndWaitsCountFromTheStart) {
  Game game({{"main", "*sroll SR\n!V001=1\n"},
             {"SR", Lines({"@GRA P1", "@WAIT 30", "@WAIT 20", "@WAIT 125", "@END"})}});
  game.AddPictures({{"P1", PatternPicture()}});
  RunResult r =
      game.Play(DumpLine(game, 1000, "a") + ShotLine(game, 1000, "a") + DumpLine(game, 5020, "b") +
                DumpLine(game, 5040, "c") + DumpLine(game, 17100, "d") +
                ShotLine(game, 17100, "d") + DumpLine(game, 17600, "e") + At(17700, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const Json a = Dump(game, "a");
  EXPECT_EQ(a["EngineMode"].Int(), 3);
  EXPECT_TRUE(a["MenuLocked"].boolean);
  for (const auto& [caption, enabled] : a["menu_bar"].object)
    EXPECT_FALSE(enabled.boolean) << caption;
  EXPECT_EQ(a["roll"]["kind"].string, "sroll");
  EXPECT_EQ(a["roll"]["line"].Int(), 2);
  // A frame on each 55 ms tick.
  EXPECT_GE(a["roll"]["frame"].Int(), 16);
  const int64_t frameA = a["roll"]["frame_ms"].Int();
  EXPECT_GT(frameA, 1000 - 55);
  ExpectSrollFrame(ReadScreenshot(game.File("a.png")), frameA - kStart);

  // The second wait ends 5 s after the start, not 5 s after the first one.
  EXPECT_EQ(Dump(game, "b")["roll"]["line"].Int(), 3);
  EXPECT_EQ(Dump(game, "c")["roll"]["line"].Int(), 4);

  // After 16 s the zoom is back at 100.
  const int64_t frameD = Dump(game, "d")["roll"]["frame_ms"].Int();
  EXPECT_GT(frameD - kStart, 16000);
  ExpectSrollFrame(ReadScreenshot(game.File("d.png")), frameD - kStart);

  const Json e = Dump(game, "e");
  EXPECT_TRUE(e["roll"].type == Json::Type::Null);
  EXPECT_EQ(e["EngineMode"].Int(), 0);
  EXPECT_FALSE(e["MenuLocked"].boolean);
  EXPECT_EQ(V(e, 1), 1);
}

TEST(StaffRoll, TextModeZeroShowsThenHidesAndAClickEndsTheRoll) {
  Game game({{"main", "*sroll SR\n!V001=1\n"},
             {"SR", Lines({"{", "ＳＴＡＦＦ", "}", "@MOJ 0", "@WAIT 10", "@MOJ 0", "@WAIT 600",
                           "@END"})}});
  RunResult r = game.Play(ShotLine(game, 800, "shown") + ShotLine(game, 1600, "hidden") +
                          At(2000, "click 400 300") + DumpLine(game, 2100, "after") +
                          ShotLine(game, 2100, "after") + At(2200, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Level 255 over black pictures: white text adds 255 × 255 / 256 = 254,
  // centred in the 500-pixel text band, one 36-pixel line high.
  const vellum::Rect text = Extent(ReadScreenshot(game.File("shown.png")), 0xFEFEFE);
  ASSERT_FALSE(text.Empty());
  EXPECT_GE(text.x, 150);
  EXPECT_LE(text.Right(), 650);
  EXPECT_GE(text.y, 282);
  EXPECT_LE(text.Bottom(), 318);
  EXPECT_TRUE(Extent(ReadScreenshot(game.File("hidden.png")), 0xFEFEFE).Empty());

  // The click ended the roll long before its wait: the menu bar is free
  // again, the script went on, the last frame stays.
  const Json after = Dump(game, "after");
  EXPECT_TRUE(after["roll"].type == Json::Type::Null);
  EXPECT_EQ(after["EngineMode"].Int(), 0);
  EXPECT_FALSE(after["MenuLocked"].boolean);
  EXPECT_EQ(V(after, 1), 1);
  EXPECT_TRUE(Extent(ReadScreenshot(game.File("after.png")), 0xFEFEFE).Empty());
}

TEST(StaffRoll, TheCloseQuestionHoldsARollAndEndsItOnQuit) {
  const std::map<std::string, std::string> scripts{
      {"main", "*roll R\n!V001=1\n"},
      {"R", Lines({"*RESET", "*WAIT 30", "*GRA P1,0", "*RESET", "*WAIT 10"})}};
  {
    // Cancel: the roll waits out the question, then goes on to its end.
    Game game(scripts);
    game.AddPictures({{"P1", PatternPicture()}});
    RunResult r =
        game.Play(At(1000, "close") + DumpLine(game, 2000, "asking") + At(5000, "answer cancel") +
                  DumpLine(game, 5100, "answered") + DumpLine(game, 6500, "done") +
                  ShotLine(game, 6500, "done") + At(6600, "quit"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json asking = Dump(game, "asking");
    ASSERT_EQ(asking["messages"].array.size(), 1u);
    EXPECT_EQ(asking["messages"][0]["text"].string, "ゲームを終了しますか？");
    EXPECT_EQ(asking["roll"]["kind"].string, "roll");
    EXPECT_EQ(asking["roll"]["line"].Int(), 2);
    EXPECT_FALSE(asking["ScriptRunning"].boolean);
    // The wait's time passed behind the question: the roll goes on at once.
    const Json answered = Dump(game, "answered");
    EXPECT_EQ(answered["roll"]["line"].Int(), 5);
    EXPECT_TRUE(answered["ScriptRunning"].boolean);
    const Json done = Dump(game, "done");
    EXPECT_TRUE(done["roll"].type == Json::Type::Null);
    EXPECT_EQ(V(done, 1), 1);
    EXPECT_EQ(ReadScreenshot(game.File("done.png")), PatternPicture());
  }
  {
    // OK: the roll ends and the program closes without showing its picture.
    Game game(scripts);
    game.AddPictures({{"P1", PatternPicture()}});
    RunResult r =
        game.Play(At(1000, "close") + At(1500, "answer ok") + DumpLine(game, 4000, "never"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(game.File("never.json")));
  }
}

TEST(SlideShow, WindowsFadeInAndOutAndPicturesCrossFade) {
  Picture second(800, 600);
  second.Fill(0x2060A0);
  Game game({{"main", "*roll R\n!V001=1\n"},
             {"R", Lines({"*WAIT 50", "*GRA P1,0", "*WIN 200,200,600,400", "*CENTER", "ＡＢＣ",
                          "*PUT 0", "*RESET", "*WAIT 10", "*CENTER XY", "ＸＹＺ", "*PUT 1",
                          "*ERA 1", "*HOOK", "*WAIT 10", "*GRA P2", "*WAIT 10"})}});
  game.AddPictures({{"P1", PatternPicture()}, {"P2", second}});
  // PUT 1 fades from t = 1030 for 32 frames of 30 ms and shows the window
  // whole at 1990, where ERA 1 begins (the shot at 1995 sees it so); ERA 1
  // ends at 2950, the time base is set there and the picture fades from
  // 3950.
  RunResult r = game.Play(DumpLine(game, 100, "top") + ShotLine(game, 500, "top") +
                          ShotLine(game, 1995, "centred") + ShotLine(game, 3500, "erased") +
                          ShotLine(game, 4200, "crossing") + DumpLine(game, 5600, "end") +
                          ShotLine(game, 5600, "end") + At(5700, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // A wait before any RESET or HOOK does not hold the roll.
  EXPECT_GE(Dump(game, "top")["roll"]["line"].Int(), 8);

  // CENTER without letters: the text at the window's left and top.
  const vellum::Rect left = Extent(ReadScreenshot(game.File("top.png")), 0xFFFFFF);
  ASSERT_FALSE(left.Empty());
  EXPECT_GE(left.x, 200);
  EXPECT_LT(left.x, 210);
  EXPECT_GE(left.y, 200);
  EXPECT_LT(left.Bottom(), 236);

  // CENTER XY: the new block (the first text after a command) centred both
  // ways in the 400 × 200 window; the old line is gone.
  const vellum::Rect centred = Extent(ReadScreenshot(game.File("centred.png")), 0xFFFFFF);
  ASSERT_FALSE(centred.Empty());
  EXPECT_NEAR(centred.x + centred.w / 2, 400, 3);
  EXPECT_GE(centred.y, 284);
  EXPECT_LE(centred.Bottom(), 318);

  // Faded in, faded out: the window is empty again, the picture whole.
  EXPECT_EQ(ReadScreenshot(game.File("erased.png")), PatternPicture());

  // Mid cross-fade every pixel is the two pictures at one weight, a
  // multiple of 16.
  const Picture crossing = ReadScreenshot(game.File("crossing.png"));
  int weight = -1;
  for (int w = 16; w < 256 && weight < 0; w += 16) {
    bool all = true;
    for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {321, 123}, {650, 20}}) {
      auto mix = [&](int shift) {
        const Colour a = Pattern(x, y) >> shift & 0xFF, b = 0x2060A0u >> shift & 0xFF;
        return ((b * Colour(w) + a * Colour(256 - w)) / 256) << shift;
      };
      all &= crossing.PixelAt(x, y) == (mix(0) | mix(8) | mix(16));
    }
    if (all) weight = w;
  }
  EXPECT_GT(weight, 0);
  EXPECT_EQ(ReadScreenshot(game.File("end.png")).PixelAt(400, 300), 0x2060A0u);
  const Json end = Dump(game, "end");
  EXPECT_TRUE(end["roll"].type == Json::Type::Null);
  EXPECT_EQ(end["EngineMode"].Int(), 0);
  EXPECT_EQ(V(end, 1), 1);
}

TEST(EndRoll, CreditsScrollUpTheRightColumnBesideTheFadingPanel) {
  Picture second(800, 600);
  second.Fill(0x80C040);
  std::string endroll = "30\nP1,0\nP2,2\n*\n";
  for (int i = 0; i < 10; ++i) endroll += "　　　ＡＢＣＤＥ\n";
  endroll += "*\n";
  Game game({{"main", "*special 5\n!V001=1\n"}, {"endroll", endroll}});
  game.AddPictures({{"P1", PatternPicture()}, {"P2", second}});
  RunResult r =
      game.Play(DumpLine(game, 1000, "early") + ShotLine(game, 1000, "early") +
                DumpLine(game, 8000, "late") + ShotLine(game, 8000, "late") +
                DumpLine(game, 14000, "end") + ShotLine(game, 14000, "end") + At(14100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // The panel: P1 fades in over the black screen for 33 frames; at row 2
  // (offset 64, frame 32) the change to P2 begins with the next frame: P1
  // fades out over 65 frames, P2 in over 65.
  auto panel = [&](int64_t frames, int x, int y) -> Colour {
    const int64_t k = frames - 1;
    if (k <= 32) return Scale(Pattern(x, y), int(4 * k));
    if (k < 98) return Scale(Pattern(x, y), int(4 * (64 - (k - 33))));
    if (k < 163) return Scale(0x80C040, int(4 * (k - 98)));
    return 0x80C040;
  };
  auto columnIsBanded = [](const Picture& shot) {
    int lit = 0;
    for (int y = 0; y < 600; ++y) {
      const int level = y < 128 ? 2 * y : (y >= 352 && y <= 479) ? 2 * (479 - y) : 255;
      for (int x = 544; x < 800; ++x) {
        const Colour c = shot.PixelAt(x, y);
        if (c == 0) continue;
        EXPECT_EQ(c, Colour(level) * 0x010101u) << x << "," << y;
        if (c != Colour(level) * 0x010101u) return -1;
        ++lit;
      }
    }
    return lit;
  };
  for (const char* name : {"early", "late"}) {
    const Json d = Dump(game, name);
    EXPECT_EQ(d["roll"]["kind"].string, "endroll");
    EXPECT_EQ(d["EngineMode"].Int(), 0);
    const int64_t frames = d["roll"]["frame"].Int();
    EXPECT_EQ(d["roll"]["offset"].Int(), 2 * (frames - 1));
    const Picture shot = ReadScreenshot(game.File(std::string(name) + ".png"));
    for (auto [x, y] : {std::pair{0, 0}, {543, 599}, {200, 300}})
      EXPECT_EQ(shot.PixelAt(x, y), panel(frames, x, y)) << name << " " << x << "," << y;
    EXPECT_GT(columnIsBanded(shot), 0) << name;
  }
  // 10 lines: offsets 0 to 918, one frame of 30 ms each.
  const Json end = Dump(game, "end");
  EXPECT_TRUE(end["roll"].type == Json::Type::Null);
  EXPECT_EQ(V(end, 1), 1);
  EXPECT_EQ(ReadScreenshot(game.File("end.png")).PixelAt(300, 300), 0x80C040u);
}

// The credits hold the game as every blocking effect does: a right click,
// Backspace, the wheel and W do nothing. The close button still counts: the
// question comes at once, the roll waiting behind it; OK ends the run.
TEST(EndRoll, HoldsInputAndAsksTheCloseQuestionWhileItWaits) {
  std::string endroll = "30\nP1,0\n*\n";
  for (int i = 0; i < 10; ++i) endroll += "ＡＢＣＤＥ\n";
  endroll += "*\n";
  Game game({{"main", "*special 5\n!V001=1\n"}, {"endroll", endroll}});
  game.AddPictures({{"P1", PatternPicture()}});
  RunResult r =
      game.Play(At(1000, "click 400 300 right") + At(1100, "key Backspace") + At(1200, "wheel 1") +
                At(1300, "key w") + DumpLine(game, 1500, "held") + At(2000, "close") +
                DumpLine(game, 2200, "asking") + DumpLine(game, 2500, "still") +
                At(2600, "answer ok") + DumpLine(game, 5000, "never"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json held = Dump(game, "held");
  EXPECT_EQ(held["roll"]["kind"].string, "endroll");
  EXPECT_TRUE(held["Busy"].boolean);
  EXPECT_EQ(held["popup"].string, "");
  EXPECT_FALSE(held["BacklogOpen"].boolean);
  EXPECT_EQ(held["EngineMode"].Int(), 0);
  const Json asking = Dump(game, "asking");
  ASSERT_EQ(asking["messages"].array.size(), 1u);
  EXPECT_EQ(asking["messages"][0]["text"].string, "ゲームを終了しますか？");
  EXPECT_EQ(asking["roll"]["frame"].Int(), Dump(game, "still")["roll"]["frame"].Int());
  EXPECT_FALSE(fs::exists(game.File("never.json")));
}

}  // namespace
}  // namespace e2e
