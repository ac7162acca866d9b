#include "graphics/transitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/scene.h"
#include "platform/headless/input_script.h"
#include "support/engine_fixture.h"

namespace vellum {
namespace {

using testing_support::EngineFixture;

// A headless platform that lets a test look at the paint box whenever the
// engine sleeps or pumps messages. Every step of a transition shows its
// frame and then sleeps once, so the k-th sleep of a run sees frame k.
class WatchingPlatform : public HeadlessPlatform {
 public:
  explicit WatchingPlatform(InputScript input) : HeadlessPlatform(Options(std::move(input))) {}

  void SleepUntil(uint64_t t) override {
    if (onSleep) onSleep(sleeps);
    ++sleeps;
    HeadlessPlatform::SleepUntil(t);
  }
  void PumpMessages() override {
    if (onPump) onPump(pumps);
    ++pumps;
    HeadlessPlatform::PumpMessages();
  }
  // Moves virtual time without counting a sleep (a slow machine's step).
  void Stall(uint64_t ms) { HeadlessPlatform::SleepUntil(NowMs() + ms); }

  std::function<void(int)> onSleep, onPump;
  int sleeps = 0, pumps = 0;

 private:
  static HeadlessOptions Options(InputScript input) {
    HeadlessOptions options;
    options.input = std::move(input);
    options.maxMs = 1'000'000'000;  // never ends on its own
    return options;
  }
};

InputScript Script(const std::string& text) {
  std::string error;
  auto script = ParseInputScript(text, &error);
  EXPECT_TRUE(script) << error;
  return script ? *script : InputScript{};
}

// Pictures whose every pixel tells where it came from: blue and green the
// low bits of x and y, red a tag for the picture and their high bits.
Colour PatternAt(int x, int y, int tag) {
  return Colour(x & 0xFF) << 16 | Colour(y & 0xFF) << 8 | Colour(tag | x >> 8 | (y >> 8) << 2);
}
Colour OldAt(int x, int y) { return PatternAt(x, y, 0x40); }
Colour NewAt(int x, int y) { return PatternAt(x, y, 0x80); }
Picture Pattern(Colour (*at)(int, int)) {
  Picture p(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) p.SetPixel(x, y, at(x, y));
  return p;
}

// Per byte: a weighted w, b weighted 256 − w.
Colour Mix(Colour a, Colour b, int w) {
  Colour out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((a >> shift & 0xFF) * w + (b >> shift & 0xFF) * (256 - w)) >> 8 << shift;
  return out;
}
// Per byte: destination d weighted 255 − m, source s weighted m.
Colour MaskMix(Colour d, Colour s, int m) {
  Colour out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((d >> shift & 0xFF) * (255 - m) + (s >> shift & 0xFF) * m) >> 8 << shift;
  return out;
}

constexpr Colour kOld = 0x102030, kNew = 0xE0D0C0;

class TransitionsTest : public ::testing::Test {
 protected:
  explicit TransitionsTest(const std::string& input = "")
      : watch(new WatchingPlatform(Script(input))),
        fixture(testing_support::FixtureOptions{}, std::unique_ptr<HeadlessPlatform>(watch)) {}

  Engine& engine() { return fixture.Engine(); }
  Scene& scene() { return engine().Scene(); }
  Picture& box() { return watch->PaintBox(); }

  // What was shown before, what must be shown now.
  void Prepare(const Picture& previous, const Picture& composed) {
    scene().Previous() = previous;
    scene().Composed() = composed;
    box() = previous;
  }
  void PrepareSolid() {
    Prepare(EngineFixture::Solid(800, 600, kOld), EngineFixture::Solid(800, 600, kNew));
  }
  void PreparePatterns() { Prepare(Pattern(OldAt), Pattern(NewAt)); }

  struct Result {
    uint64_t ms = 0;                // virtual time the run took
    int sleeps = 0;                 // steps that waited
    std::map<int, Picture> frames;  // the paint box at the asked sleeps
  };
  // Runs transition `number`, keeping the paint box at the given sleeps.
  // `interruptAt` posts EffectInterrupt = 1 during that sleep.
  Result Run(int number, const std::set<int>& framesAt = {}, int interruptAt = -1) {
    Result result;
    const int first = watch->sleeps;
    watch->onSleep = [&](int k) {
      k -= first;
      if (framesAt.count(k)) result.frames[k] = box();
      if (k == interruptAt) engine().Run().EffectInterrupt = 1;
    };
    const uint64_t start = watch->NowMs();
    engine().Transitions().RunTransition(number);
    watch->onSleep = nullptr;
    result.ms = watch->NowMs() - start;
    result.sleeps = watch->sleeps - first;
    return result;
  }

  WatchingPlatform* watch;  // owned by the fixture
  EngineFixture fixture;
};

TEST(FrameClockTest, ReportsThePeriodsThatPassedAndKeepsTheBeat) {
  HeadlessOptions options;
  options.maxMs = 1'000'000;
  HeadlessPlatform platform(options);
  FrameClock clock(platform);
  clock.Start();
  struct Case {
    uint64_t workMs;  // time the step itself took
    int expected;     // periods WaitFrame reports
    uint64_t after;   // the time it returns at
  } cases[] = {
      {0, 1, 20},    // on time: sleeps the whole period
      {5, 1, 40},    // sleeps only the rest of it
      {55, 3, 100},  // late: two periods dropped, back on the beat
      {20, 2, 140},  // exactly one period of work counts as late
      {19, 1, 160},
  };
  for (const Case& c : cases) {
    platform.SleepUntil(platform.NowMs() + c.workMs);
    EXPECT_EQ(clock.WaitFrame(20), c.expected) << c.workMs;
    EXPECT_EQ(platform.NowMs(), c.after) << c.workMs;
    EXPECT_EQ(clock.Mark(), c.after);
  }
  // A tick already past costs nothing; one ahead is slept to.
  clock.WaitUntilTick(100);
  EXPECT_EQ(platform.NowMs(), 160u);
  clock.WaitUntilTick(175);
  EXPECT_EQ(platform.NowMs(), 175u);
}

// Each transition's length in virtual time pins its step count and pacing;
// every one ends with the composed picture shown and the run state clear.
TEST_F(TransitionsTest, EveryTransitionEndsOnTheComposedPictureInItsTime) {
  const uint64_t kMs[] = {0,    240,  320, 1400, 1500, 2320, 130, 900,  800, 880, 1710, 1770, 2700,
                          6450, 1000, 0,   1410, 3200, 480,  600, 1600, 465, 465, 465,  5240};
  const Picture newPicture = Pattern(NewAt);
  for (int n = 0; n <= Transitions::kLastNumber; ++n) {
    PreparePatterns();
    const Result r = Run(n);
    EXPECT_EQ(r.ms, kMs[n]) << "transition " << n;
    EXPECT_TRUE(box() == newPicture) << "transition " << n;
    EXPECT_FALSE(engine().Run().Busy) << n;
    EXPECT_FALSE(engine().Run().EffectRunning) << n;
    EXPECT_EQ(engine().Vars().S(19), 0) << n;
  }
  // Past the last number nothing is drawn.
  PreparePatterns();
  engine().Run().Busy = true;
  EXPECT_EQ(Run(25).ms, 0u);
  EXPECT_TRUE(box() == Pattern(OldAt));
  EXPECT_FALSE(engine().Run().Busy);
}

TEST_F(TransitionsTest, GModeSkipAndNegativeNumbersShowAtOnce) {
  struct Case {
    int gMode, skip, number;
  } cases[] = {{1, 0, 13}, {0, 1, 24}, {0, 3, 5}, {0, 0, -7}};
  for (const Case& c : cases) {
    PrepareSolid();
    engine().Settings().gMode = c.gMode;
    engine().Run().SkipActive = c.skip;
    const Result r = Run(c.number);
    EXPECT_EQ(r.ms, 0u) << c.number;
    EXPECT_EQ(box().PixelAt(123, 456), kNew) << c.number;
  }
  // Full-screen text mode: the next transition starts from what is shown.
  engine().Settings().gMode = 0;
  engine().Run().SkipActive = 0;
  engine().Vars().SetS(150, 1);
  PrepareSolid();
  Run(1);
  EXPECT_TRUE(scene().Previous() == scene().Composed());
}

TEST_F(TransitionsTest, FadeKindsChooseTheLevelStepAndPeriod) {
  struct Case {
    int kind;
    uint64_t ms;
  } cases[] = {{1, 440}, {3, 2600}, {4, 6450}, {0, 880}, {7, 880}};
  for (const Case& c : cases) {
    PrepareSolid();
    const uint64_t start = watch->NowMs();
    engine().Transitions().Fade(c.kind);
    EXPECT_EQ(watch->NowMs() - start, c.ms) << c.kind;
    EXPECT_EQ(box().PixelAt(799, 599), kNew) << c.kind;
    EXPECT_FALSE(engine().Run().Busy) << c.kind;
  }
}

// Chosen pixels of chosen frames (frame k is what the k-th step shows).
TEST_F(TransitionsTest, FramesShowThePiecesEachStepBrings) {
  struct Case {
    int number, frame, x, y;
    Colour expected;
  };
  const Case cases[] = {
      // 1: column k of each 16-pixel strip.
      {1, 0, 0, 5, NewAt(0, 5)},
      {1, 0, 1, 5, OldAt(1, 5)},
      {1, 0, 784, 5, NewAt(784, 5)},
      {1, 3, 2, 100, NewAt(2, 100)},
      {1, 3, 3, 100, NewAt(3, 100)},
      {1, 3, 4, 100, OldAt(4, 100)},
      // 2: row k of each 16-row strip.
      {2, 3, 5, 3, NewAt(5, 3)},
      {2, 3, 5, 19, NewAt(5, 19)},
      {2, 3, 5, 4, OldAt(5, 4)},
      {2, 3, 5, 595, NewAt(5, 595)},
      {2, 3, 5, 596, OldAt(5, 596)},
      // 3: in step 20 band 20 has 1 column, band 10 has 11, band 4 is full.
      {3, 20, 320, 9, NewAt(320, 9)},
      {3, 20, 321, 9, OldAt(321, 9)},
      {3, 20, 170, 9, NewAt(170, 9)},
      {3, 20, 171, 9, OldAt(171, 9)},
      {3, 20, 79, 9, NewAt(79, 9)},
      {3, 20, 95, 9, NewAt(95, 9)},
      // 6: the shared level starts at 48 and ends at 240.
      {6, 0, 123, 45, Mix(NewAt(123, 45), OldAt(123, 45), 48)},
      {6, 12, 799, 599, Mix(NewAt(799, 599), OldAt(799, 599), 240)},
      // 7: even rows from the top, odd rows from the bottom, five pairs a step.
      {7, 0, 3, 8, NewAt(3, 8)},
      {7, 0, 3, 10, OldAt(3, 10)},
      {7, 0, 3, 591, NewAt(3, 591)},
      {7, 0, 3, 589, OldAt(3, 589)},
      {7, 0, 3, 1, OldAt(3, 1)},
      // 8: the same with columns.
      {8, 0, 8, 3, NewAt(8, 3)},
      {8, 0, 10, 3, OldAt(10, 3)},
      {8, 0, 791, 3, NewAt(791, 3)},
      {8, 0, 789, 3, OldAt(789, 3)},
      // 9: level 0 is the old picture, then 12 a step.
      {9, 0, 50, 60, OldAt(50, 60)},
      {9, 1, 50, 60, Mix(NewAt(50, 60), OldAt(50, 60), 12)},
      // 10: frame 32: cell (0,0) whole, cell (1,0) half side 31, cell (2,0) 30.
      {10, 32, 0, 0, NewAt(0, 0)},
      {10, 32, 63, 63, NewAt(63, 63)},
      {10, 32, 64, 32, OldAt(64, 32)},
      {10, 32, 65, 32, NewAt(65, 32)},
      {10, 32, 126, 32, NewAt(126, 32)},
      {10, 32, 127, 32, OldAt(127, 32)},
      {10, 32, 96, 0, OldAt(96, 0)},
      {10, 32, 96, 1, NewAt(96, 1)},
      {10, 32, 129, 32, OldAt(129, 32)},
      {10, 32, 130, 32, NewAt(130, 32)},
      // 11: frame 15: cell (0,0) whole, cell (1,0) half side 15.
      {11, 15, 31, 31, NewAt(31, 31)},
      {11, 15, 32, 16, OldAt(32, 16)},
      {11, 15, 33, 16, NewAt(33, 16)},
      {11, 15, 62, 16, NewAt(62, 16)},
      {11, 15, 63, 16, OldAt(63, 16)},
      // 12: at p = −280 the band's last 8 pixels (mask 248..255); at p = 0
      // 32 pixels of mask 0, then the ramp.
      {12, 0, 0, 7, MaskMix(NewAt(0, 7), OldAt(0, 7), 248)},
      {12, 0, 7, 7, MaskMix(NewAt(7, 7), OldAt(7, 7), 255)},
      {12, 0, 8, 7, OldAt(8, 7)},
      {12, 35, 0, 7, MaskMix(NewAt(0, 7), OldAt(0, 7), 0)},
      {12, 35, 32, 7, MaskMix(NewAt(32, 7), OldAt(32, 7), 0)},
      {12, 35, 100, 7, MaskMix(NewAt(100, 7), OldAt(100, 7), 68)},
      {12, 35, 287, 7, MaskMix(NewAt(287, 7), OldAt(287, 7), 255)},
      {12, 35, 288, 7, OldAt(288, 7)},
      // 16: after steps 0 and 1 the first two slanted columns have begun.
      {16, 0, 0, 0, NewAt(0, 0)},
      {16, 0, 1, 0, NewAt(1, 0)},
      {16, 0, 2, 0, OldAt(2, 0)},
      {16, 0, 0, 1, NewAt(0, 1)},
      {16, 0, 1, 1, OldAt(1, 1)},
      {16, 0, 20, 0, NewAt(20, 0)},
      {16, 0, 19, 0, OldAt(19, 0)},
      {16, 0, 21, 0, OldAt(21, 0)},
      {16, 0, 10, 10, NewAt(10, 10)},
      {16, 0, 0, 20, NewAt(0, 20)},
      {16, 0, 0, 21, OldAt(0, 21)},
      // 18: w = 32: the middle of the picture at both edges.
      {18, 0, 0, 5, NewAt(368, 5)},
      {18, 0, 31, 5, NewAt(399, 5)},
      {18, 0, 32, 5, OldAt(32, 5)},
      {18, 0, 767, 5, OldAt(767, 5)},
      {18, 0, 768, 5, NewAt(400, 5)},
      {18, 0, 799, 5, NewAt(431, 5)},
      // 19: p = 0 shows the old picture; p = 20 pushes it right.
      {19, 0, 0, 5, OldAt(0, 5)},
      {19, 1, 0, 5, NewAt(780, 5)},
      {19, 1, 19, 5, NewAt(799, 5)},
      {19, 1, 20, 5, OldAt(0, 5)},
      {19, 1, 799, 5, OldAt(779, 5)},
      // 20: blocks of 2, then 12 of the old picture; 40, then 2 of the new.
      {20, 0, 3, 5, OldAt(2, 4)},
      {20, 5, 13, 25, OldAt(12, 24)},
      {20, 5, 799, 599, OldAt(792, 588)},
      {20, 10, 799, 599, NewAt(760, 560)},
      {20, 19, 3, 5, NewAt(2, 4)},
      // 21: a = 8: output (0,0) reads old (11, 8); (799,599) reads (788, 591).
      {21, 0, 0, 0, Mix(NewAt(0, 0), OldAt(11, 8), 8)},
      {21, 0, 799, 599, Mix(NewAt(799, 599), OldAt(788, 591), 8)},
      {21, 0, 400, 300, Mix(NewAt(400, 300), OldAt(400, 300), 8)},
      // 22 and 23: a = 8, black beyond either picture's edge.
      {22, 0, 0, 5, Mix(0, OldAt(8, 5), 8)},
      {22, 0, 300, 5, Mix(NewAt(52, 5), OldAt(308, 5), 8)},
      {22, 0, 795, 5, Mix(NewAt(547, 5), 0, 8)},
      {23, 0, 5, 5, Mix(NewAt(253, 5), 0, 8)},
      {23, 0, 300, 5, Mix(NewAt(548, 5), OldAt(292, 5), 8)},
      {23, 0, 795, 5, Mix(0, OldAt(787, 5), 8)},
      // 24: frame 20 (s = 105, a = 60): grey 52 inside the star, 0 outside.
      {24, 20, 400, 300, MaskMix(OldAt(400, 300), NewAt(400, 300), 52)},
      {24, 20, 410, 310, MaskMix(OldAt(410, 310), NewAt(410, 310), 52)},
      {24, 20, 400, 180, MaskMix(OldAt(400, 180), NewAt(400, 180), 0)},
      {24, 20, 0, 0, MaskMix(OldAt(0, 0), NewAt(0, 0), 0)},
  };
  std::map<int, std::set<int>> framesOf;
  for (const Case& c : cases) framesOf[c.number].insert(c.frame);
  for (const auto& [number, frames] : framesOf) {
    PreparePatterns();
    const Result r = Run(number, frames);
    for (const Case& c : cases) {
      if (c.number != number) continue;
      ASSERT_TRUE(r.frames.count(c.frame)) << number << " frame " << c.frame;
      EXPECT_EQ(r.frames.at(c.frame).PixelAt(c.x, c.y), c.expected)
          << "transition " << number << " frame " << c.frame << " at " << c.x << "," << c.y;
    }
  }
}

TEST_F(TransitionsTest, IrisRadiusLimitFollowsTheReferencePoint) {
  engine().Vars().SetS(20, 400);
  engine().Vars().SetS(21, 300);
  PreparePatterns();
  const Result r = Run(4, {0, 1, 49});
  // Radii 5, 15 … 495: fifty steps of 20 ms.
  EXPECT_EQ(r.ms, 1000u);
  const Picture& first = r.frames.at(0);
  struct {
    int x, y;
    bool isNew;
  } radius5[] = {{395, 300, true}, {394, 300, false}, {404, 300, true}, {405, 300, false},
                 {397, 295, true}, {396, 295, false}, {402, 295, true}, {403, 295, false},
                 {396, 296, true}, {400, 294, false}, {400, 305, true}, {400, 306, false}};
  for (const auto& p : radius5)
    EXPECT_EQ(first.PixelAt(p.x, p.y), p.isNew ? NewAt(p.x, p.y) : OldAt(p.x, p.y))
        << p.x << "," << p.y;
  // Radius 15: the walk's x steps inward where its error term turns negative.
  const Picture& second = r.frames.at(1);
  struct {
    int x, y;
    bool isNew;
  } radius15[] = {{390, 288, true},  {389, 288, false}, {409, 288, true},
                  {410, 288, false}, {395, 285, true},  {394, 285, false},
                  {400, 284, false}, {389, 311, true},  {388, 311, false}};
  for (const auto& p : radius15)
    EXPECT_EQ(second.PixelAt(p.x, p.y), p.isNew ? NewAt(p.x, p.y) : OldAt(p.x, p.y))
        << p.x << "," << p.y;
  // The last radius never reaches the corners; the end shows them anyway.
  EXPECT_EQ(r.frames.at(49).PixelAt(0, 0), OldAt(0, 0));
  EXPECT_EQ(r.frames.at(49).PixelAt(400, 0), NewAt(400, 0));
  EXPECT_EQ(box().PixelAt(0, 0), NewAt(0, 0));
}

TEST_F(TransitionsTest, TileDissolveFadesOneTileInPerStep) {
  PrepareSolid();
  const Result r = Run(5, {16});
  // Step 16: the first tile of the order is done, the next fifteen stand at
  // levels 240 … 16 of the old picture, the rest are untouched.
  std::map<Colour, int> tiles;
  for (int t = 0; t < 100; ++t) ++tiles[r.frames.at(16).PixelAt(t % 10 * 80 + 7, t / 10 * 60 + 5)];
  std::map<Colour, int> expected{{kNew, 1}, {kOld, 84}};
  for (int k = 1; k < 16; ++k) ++expected[Mix(kOld, kNew, 16 * k)];
  EXPECT_EQ(tiles, expected);
}

TEST_F(TransitionsTest, RandomHalfLinesCopyTwentyFourHalvesAStep) {
  PrepareSolid();
  const Result r = Run(14, {0, 1});
  for (int frame : {0, 1}) {
    int halves = 0;
    for (int y = 0; y < 600; ++y) {
      const Picture& f = r.frames.at(frame);
      const bool left = f.PixelAt(0, y) == kNew, right = f.PixelAt(799, y) == kNew;
      halves += left + right;
      if (left == right) continue;
      // One half of the row: the split lies in 20 .. 619.
      int x = 0;
      while (x < 800 && (f.PixelAt(x, y) == kNew) == left) ++x;
      EXPECT_GE(x, 20) << y;
      EXPECT_LE(x, 619) << y;
      for (int rest = x; rest < 800; ++rest) ASSERT_EQ(f.PixelAt(rest, y) == kNew, right) << y;
    }
    EXPECT_EQ(halves, 24 * (frame + 1));
  }
}

TEST_F(TransitionsTest, ConvergingBandMovesTheOldPictureOntoTheNew) {
  PrepareSolid();
  Picture firstStep;
  watch->onPump = [&](int) {
    if (firstStep.Empty()) firstStep = box();
  };
  const Result r = Run(15);
  watch->onPump = nullptr;
  // The band starts at row −124: rows 0..3 move 16 toward the new bytes.
  EXPECT_EQ(firstStep.PixelAt(9, 3), 0x203040u);
  EXPECT_EQ(firstStep.PixelAt(9, 4), kOld);
  // No waiting, and the old picture itself ends equal to the new.
  EXPECT_EQ(r.ms, 0u);
  EXPECT_TRUE(scene().Previous() == scene().Composed());
}

TEST_F(TransitionsTest, CheckerboardFadeLevelsComeFromS016) {
  struct Case {
    int s016;
    uint64_t ms;
  } cases[] = {{0, 3200}, {200, 3200}, {1, 200}, {2, 400}, {128, 25600}};
  for (const Case& c : cases) {
    engine().Vars().SetS(16, c.s016);
    PrepareSolid();
    EXPECT_EQ(Run(17).ms, c.ms) << c.s016;
    EXPECT_EQ(box().PixelAt(1, 0), kNew) << c.s016;
  }
  // Two levels: the half-way table, laid down in four phases.
  engine().Vars().SetS(16, 2);
  PrepareSolid();
  const Colour half = 0x787878;  // (0x10 + 0xE0) / 2, …
  const Result r = Run(17, {0, 1, 3});
  EXPECT_EQ(r.frames.at(0).PixelAt(0, 0), half);
  EXPECT_EQ(r.frames.at(0).PixelAt(1, 0), kOld);
  EXPECT_EQ(r.frames.at(0).PixelAt(1, 1), kOld);
  EXPECT_EQ(r.frames.at(1).PixelAt(1, 1), half);
  EXPECT_EQ(r.frames.at(1).PixelAt(0, 1), kOld);
  EXPECT_EQ(r.frames.at(3).PixelAt(0, 1), half);
}

// A click posted during a step ends the transition after the next frame is
// shown, with the composed picture drawn; only the fades leave S019 alone,
// and the quick cross-fade only looks after its last step.
TEST_F(TransitionsTest, AnInterruptCutsTheTransitionShort) {
  struct Case {
    int number, sleeps, s019;
  } cases[] = {{1, 3, 1},  {4, 3, 1},  {5, 3, 1},  {6, 13, 1}, {9, 3, 0},  {12, 3, 1},
               {13, 3, 0}, {14, 3, 1}, {16, 3, 1}, {17, 3, 1}, {20, 3, 1}, {24, 3, 1}};
  for (const Case& c : cases) {
    PreparePatterns();
    const Result r = Run(c.number, {}, 2);
    EXPECT_EQ(r.sleeps, c.sleeps) << c.number;
    EXPECT_EQ(engine().Vars().S(19), c.s019) << c.number;
    EXPECT_TRUE(box() == scene().Composed()) << c.number;
    EXPECT_FALSE(engine().Run().Busy) << c.number;
    EXPECT_FALSE(engine().Run().EffectRunning) << c.number;
    // The interrupt stays posted for the command that started the update.
    EXPECT_EQ(engine().Run().EffectInterrupt, 1) << c.number;
  }
}

TEST_F(TransitionsTest, SlowStepsAreDroppedOnlyWhereTheFrameClockPaces) {
  struct Case {
    int number, sleeps;
    uint64_t ms;
  } cases[] = {
      {19, 37, 600},  // frame clock: three 15 ms steps dropped, same length
      {1, 16, 285},   // paced by each step's start: 45 ms later
  };
  for (const Case& c : cases) {
    PreparePatterns();
    watch->onPump = [&, first = watch->pumps](int k) {
      if (k - first == 2) watch->Stall(45);
    };
    const Result r = Run(c.number);
    watch->onPump = nullptr;
    EXPECT_EQ(r.sleeps, c.sleeps) << c.number;
    EXPECT_EQ(r.ms, c.ms) << c.number;
    EXPECT_TRUE(box() == scene().Composed()) << c.number;
  }
}

class ClickedTransitionsTest : public TransitionsTest {
 protected:
  ClickedTransitionsTest()
      : TransitionsTest(
            "0 answer cancel\n100 click 400 300\n300 close\n600 answer ok\n900 close\n") {}
};

// Real input through the headless platform: a click ends the long fade at
// once; the close button ends a transition and the question follows.
TEST_F(ClickedTransitionsTest, ClicksAndTheCloseButtonReachTheRunningTransition) {
  Transitions& transitions = engine().Transitions();
  PrepareSolid();
  Result r = Run(13);  // 6.45 s uncut
  EXPECT_EQ(r.ms, 100u);
  EXPECT_EQ(box().PixelAt(5, 5), kNew);
  EXPECT_EQ(engine().Vars().S(19), 0);
  EXPECT_EQ(transitions.AskAfterInterruptedClose(), 1);
  EXPECT_EQ(engine().Run().EffectInterrupt, 0);
  EXPECT_TRUE(engine().Messages().empty());

  // The close button during transition 3: refused while it runs, then the
  // question; Cancel keeps the game going and the screen as it was.
  PrepareSolid();
  Run(3);
  EXPECT_EQ(engine().Run().EffectInterrupt, 2);
  EXPECT_EQ(engine().Vars().S(19), 1);
  EXPECT_EQ(transitions.AskAfterInterruptedClose(), 1);
  ASSERT_EQ(engine().Messages().size(), 1u);
  EXPECT_EQ(engine().Messages()[0].caption, "確認");
  EXPECT_EQ(engine().Messages()[0].text, "ゲームを終了しますか？");
  EXPECT_FALSE(engine().Run().QuitRequested);
  EXPECT_TRUE(engine().Run().ScriptRunning);
  EXPECT_EQ(box().PixelAt(5, 5), kNew);

  // OK asks the program to end.
  PrepareSolid();
  Run(12);
  EXPECT_EQ(transitions.AskAfterInterruptedClose(), 1);
  EXPECT_TRUE(engine().Run().QuitRequested);
  EXPECT_EQ(engine().Run().EffectInterrupt, 0);

  // A transition that ran to its end.
  PrepareSolid();
  Run(1);
  EXPECT_EQ(transitions.AskAfterInterruptedClose(), 0);
}

TEST(FillPolygonTest, FillsThePixelsWhoseCentresAreInside) {
  Picture p(10, 10);
  // A square from (2,2) to (6,6): pixels 2..5 both ways.
  const PolygonPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
  FillPolygon(p, square, 4, 9);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(p.PixelAt(x, y), (x >= 2 && x < 6 && y >= 2 && y < 6) ? 0x090909u : 0u) << x << y;
  // Far off the picture: clipped, not written past the edges.
  Picture q(4, 4);
  const PolygonPoint huge[] = {{-1000, -1000}, {1000, -1000}, {0, 1000}};
  FillPolygon(q, huge, 3, 255);
  EXPECT_EQ(q.PixelAt(0, 0), 0xFFFFFFu);
  EXPECT_EQ(q.PixelAt(3, 3), 0xFFFFFFu);
}

// Each byte in the band moves 16 toward its new value, stopping on it, from
// either side.
TEST(TransitionStepTest, ConvergingBandMovesEachByteSixteenAtMost) {
  const struct {
    uint8_t old, next, expected;
  } cases[] = {{0x10, 0xE0, 0x20}, {0xE0, 0x10, 0xD0}, {0x50, 0x58, 0x58}, {0x58, 0x50, 0x50},
               {0x77, 0x77, 0x77}, {0, 255, 16},       {255, 0, 239},      {0x0F, 0x10, 0x10}};
  Picture previous(800, 600), composed(800, 600);
  for (size_t i = 0; i < std::size(cases); ++i) {
    previous.Row(127)[i] = cases[i].old;
    composed.Row(127)[i] = cases[i].next;
  }
  EXPECT_EQ(ConvergingBandStep(composed, 0, previous), (Rect{0, 0, 800, 128}));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(previous.Row(127)[i], cases[i].expected)
        << int(cases[i].old) << " to " << int(cases[i].next);
}

// The steps index whole screen rows: any picture of another size, or a
// band wholly off the screen, draws nothing and reports nothing to show.
TEST(TransitionStepTest, StepsRefuseWhatIsNotOnAWholeScreen) {
  Blender blender;
  const Picture screen(800, 600), small(80, 60);
  Picture work(800, 600), mask(800, 600), shortWork(800, 599);
  std::vector<uint8_t> table(kCheckerboardTableSize);
  FillCheckerboardTable(1, 16, table);
  const std::vector<uint8_t> shortTable(1000);
  const struct {
    const char* what;
    std::function<Rect()> step;
  } cases[] = {
      {"6 small", [&] { return QuickCrossFadeStep(blender, small, screen, 48, work); }},
      {"12 short work", [&] { return SoftWipeStep(blender, screen, screen, 0, shortWork); }},
      {"12 before the screen", [&] { return SoftWipeStep(blender, screen, screen, -288, work); }},
      {"12 past the screen", [&] { return SoftWipeStep(blender, screen, screen, 800, work); }},
      {"15 small", [&] { return ConvergingBandStep(small, 0, work); }},
      {"15 below the screen", [&] { return ConvergingBandStep(screen, 600, work); }},
      {"17 short table",
       [&] { return CheckerboardPhaseStep(screen, screen, shortTable, 0, work); }},
      {"17 phase 4", [&] { return CheckerboardPhaseStep(screen, screen, table, 4, work); }},
      {"17 short work", [&] { return CheckerboardPhaseStep(screen, screen, table, 0, shortWork); }},
      {"21 small", [&] { return ZoomFadeStep(blender, screen, small, 8, work); }},
      {"22 short work",
       [&] { return SlideWithFadeStep(blender, screen, screen, 8, false, shortWork); }},
      {"24 small mask",
       [&] {
         Picture smallMask(80, 60);
         return StarIrisStep(blender, screen, screen, 5, 0, smallMask, work);
       }},
  };
  for (const auto& c : cases) {
    work.Fill(0x123456);
    EXPECT_TRUE(c.step().Empty()) << c.what;
    EXPECT_EQ(work.PixelAt(0, 0), 0x123456u) << c.what;
  }
  // A whole screen is drawn and shown: 15's band clipped at the top.
  EXPECT_EQ(ConvergingBandStep(screen, -124, work), (Rect{0, 0, 800, 4}));
  EXPECT_EQ(StarIrisStep(blender, screen, screen, 5, 0, mask, work), work.Bounds());
}

}  // namespace
}  // namespace vellum
