#include "ui/system_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/scene.h"
#include "platform/headless/headless_platform.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "shell/input.h"
#include "support/engine_fixture.h"
#include "text/glyph_renderer.h"
#include "unit/text/fake_rasteriser.h"

namespace vellum {
namespace {

using testing_support::EngineFixture;
using testing_support::FixtureOptions;

// Every pixel different from its neighbours, so a row out of place shows.
Picture Pattern(int seed) {
  Picture p(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      p.SetPixel(x, y, Colour((x * 7 + seed) & 0xFF) << 16 | Colour((y * 3 + x) & 0xFF) << 8 |
                           Colour((x + y * 5 + seed) & 0xFF));
  return p;
}

Picture Rows(const Picture& p, int top, int height) {
  Picture out(p.Width(), height);
  out.CopyFrom(p, 0, top, p.Width(), height, 0, 0);
  return out;
}

// A headless platform that shows each presented frame to the test.
class PresentWatcher : public HeadlessPlatform {
 public:
  PresentWatcher() : HeadlessPlatform(Options()) {}
  void Present() override {
    if (onPresent) onPresent();
  }
  std::function<void()> onPresent;

 private:
  static HeadlessOptions Options() {
    HeadlessOptions options;
    options.maxMs = 1'000'000'000;
    return options;
  }
};

class SystemMenuTest : public ::testing::Test {
 protected:
  void Start(FixtureOptions options = {}, std::unique_ptr<HeadlessPlatform> platform = nullptr) {
    // The title script the prompt's "return to the title" loads.
    options.scripts["MAIN2"] = {0};
    fixture_ = std::make_unique<EngineFixture>(options, std::move(platform));
    // Text draws nothing, so the backdrops can be checked byte for byte.
    auto blank = std::make_unique<test::FakeRasteriser>();
    blank->defaultGlyph = GreyGlyph{};
    E().Glyphs().SetRasteriser(std::move(blank));
  }
  void SetUp() override { Start(); }

  Engine& E() { return fixture_->Engine(); }
  SystemMenu& M() { return E().SystemMenu(); }
  Picture& Composed() { return E().Scene().Composed(); }
  Picture& Box() { return E().Platform().PaintBox(); }
  void ShowPattern() {
    Composed() = Pattern(1);
    Box() = Composed();
  }

  std::unique_ptr<EngineFixture> fixture_;
};

TEST_F(SystemMenuTest, MenuBarFollowsTheRestrictionLevelSavingAndTheLock) {
  using B = std::array<bool, 5>;  // end, load, save, text, settings
  struct Case {
    int before, level, saving;
    bool locked;
    B buttons;
    bool panel;
  };
  const Case cases[] = {
      {0, 0, 1, false, B{1, 1, 1, 1, 1}, true},
      {0, 1, 1, false, B{1, 1, 0, 1, 1}, true},
      {0, 2, 1, false, B{1, 0, 0, 0, 1}, true},
      {0, 3, 1, false, B{1, 0, 0, 0, 1}, true},
      {0, 0, 0, false, B{1, 1, 0, 1, 1}, true},  // S028 = 0 forbids saving at any level
      {2, 7, 1, false, B{1, 0, 0, 0, 1}, true},  // an unknown level keeps the three as they were
      {0, 7, 1, false, B{1, 1, 1, 1, 1}, true},
      {0, 0, 1, true, B{0, 0, 0, 0, 0}, false},
  };
  // At start-up the bar takes the title's level 3 with saving not yet allowed.
  EXPECT_EQ(M().MenuBar().buttonEnabled, (B{1, 0, 0, 0, 1}));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "S000 " << c.before << " then " << c.level << ", S028 "
                                    << c.saving << ", locked " << c.locked);
    E().Vars().SetS(0, c.before);
    E().Vars().SetS(28, 1);
    E().Run().MenuLocked = false;
    M().UpdateMenuBar();
    E().Vars().SetS(0, c.level);
    E().Vars().SetS(28, c.saving);
    E().Run().MenuLocked = c.locked;
    M().UpdateMenuBar();
    EXPECT_EQ(M().MenuBar().buttonEnabled, c.buttons);
    EXPECT_EQ(M().MenuBar().panelEnabled, c.panel);
  }
}

TEST_F(SystemMenuTest, PromptDarkensItsStripExactlyAndTheAnswerPutsItBack) {
  ShowPattern();
  const Picture before = Composed();
  E().Vars().SetS(0, 0);
  E().Vars().SetS(28, 1);
  M().AskYesNo("?", SystemMenu::kPromptReturnToTitle);

  EXPECT_EQ(E().Run().SystemMenuOpen, SystemMenu::kPromptReturnToTitle);
  EXPECT_TRUE(E().Run().MenuLocked);
  EXPECT_FALSE(M().MenuBar().panelEnabled);
  // Rows 150..237: the 16 rows at each edge scaled by (255 − 12·r)/256,
  // counted from that edge, the rows between by 63/256.
  Picture expected = before;
  for (int r = 0; r < 88; ++r) {
    const int fromEdge = std::min(r, 87 - r);
    const int level = fromEdge < 16 ? 255 - 12 * fromEdge : 63;
    uint8_t* row = expected.Row(150 + r);
    for (int i = 0; i < 800 * 3; ++i) row[i] = uint8_t((level * row[i]) >> 8);
  }
  EXPECT_TRUE(Composed() == expected);
  EXPECT_TRUE(Box() == expected);

  E().Input().PBMouseDown(MouseButton::Left, 10, 10);
  EXPECT_EQ(E().Run().SystemMenuOpen, 0);
  EXPECT_FALSE(E().Run().MenuLocked);
  EXPECT_TRUE(M().MenuBar().buttonEnabled[MenuBarState::kSave]);
  EXPECT_TRUE(Composed() == before);
  EXPECT_TRUE(Box() == before);
}

TEST_F(SystemMenuTest, OnlyALeftOrMiddlePressOnTheYesBoxAnswersYes) {
  struct Case {
    MouseButton button;
    std::vector<std::pair<int, int>> moves;
    bool yes;
  };
  const Case cases[] = {
      {MouseButton::Left, {}, false},  // "いいえ" is highlighted until the pointer rests on "はい"
      {MouseButton::Left, {{300, 194}}, true},
      {MouseButton::Left, {{369, 223}}, true},
      {MouseButton::Middle, {{310, 200}}, true},
      {MouseButton::Right, {{310, 200}}, false},  // the right button always says no
      {MouseButton::Left, {{299, 200}}, false},
      {MouseButton::Left, {{370, 200}}, false},
      {MouseButton::Left, {{310, 193}}, false},
      {MouseButton::Left, {{310, 224}}, false},
      {MouseButton::Left, {{310, 200}, {500, 200}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << int(c.button) << ", last move "
                                    << (c.moves.empty() ? -1 : c.moves.back().first) << ","
                                    << (c.moves.empty() ? -1 : c.moves.back().second));
    Start();
    M().AskYesNo("?", SystemMenu::kPromptReturnToTitle);
    for (auto [x, y] : c.moves) E().Input().PBMouseMove(x, y);
    const auto [x, y] = c.moves.empty() ? std::pair{0, 0} : c.moves.back();
    E().Input().PBMouseDown(c.button, x, y);
    EXPECT_EQ(E().Run().SystemMenuOpen, 0);
    EXPECT_EQ(E().Interpreter().ScriptName == "MAIN2", c.yes);
  }
}

TEST_F(SystemMenuTest, HighlightingYesRedrawsOnlyTheScreen) {
  // A glyph that inks, so the answers' colours show.
  auto ink = std::make_unique<test::FakeRasteriser>();
  ink->defaultGlyph = GreyGlyph{8, 8, 0, 18, std::vector<uint8_t>(64, 255), 12};
  E().Glyphs().SetRasteriser(std::move(ink));
  ShowPattern();
  M().AskYesNo("?", SystemMenu::kPromptReturnToTitle);
  const Picture prompt = Composed();
  // The glyphs' top left corners: "はい" at (300, 194), "いいえ" at (390, 194).
  auto colourAt = [&](int x) { return Box().PixelAt(x, 194); };
  EXPECT_EQ(colourAt(300), 0x808080u);
  EXPECT_EQ(colourAt(390), 0x00FFFFu);
  E().Input().PBMouseMove(320, 210);
  EXPECT_TRUE(M().YesHighlighted());
  EXPECT_EQ(colourAt(300), 0x00FFFFu);
  EXPECT_EQ(colourAt(390), 0x808080u);
  EXPECT_TRUE(Composed() == prompt);
}

TEST_F(SystemMenuTest, ReturnToTitleLeavesWhateverWaitedAndLoadsMain2) {
  Variables& v = E().Vars();
  RunState& run = E().Run();
  v.SetS(4, 5);
  v.SetS(151, 2);
  v.SetS(152, 1);
  v.SetS(153, 9);
  run.InputWait = 1;
  run.TextWait = 2;
  E().Interpreter().CallDepth = 3;
  M().ReturnToTitle();
  EXPECT_EQ(E().Interpreter().ScriptName, "MAIN2");
  EXPECT_EQ(E().Interpreter().LoadedName, "MAIN2");
  EXPECT_EQ(E().Interpreter().CallDepth, 0);
  EXPECT_EQ(E().Interpreter().ReadPos, 0);
  EXPECT_EQ(v.S(4), 0);
  EXPECT_EQ(v.S(151), 1);
  EXPECT_EQ(v.S(152), 9);
  EXPECT_EQ(run.InputWait, 0);
  EXPECT_EQ(run.TextWait, 0);
  EXPECT_EQ(run.EngineMode, 0);
}

// The banner fades in over 16 frames of 20 ms, holds, fades out over 16
// more, and leaves the screen as it found it; the composed picture is
// never touched.
TEST_F(SystemMenuTest, NoticeTintsFadesHoldsAndRestoresTheScreenOnly) {
  auto watcher = std::make_unique<PresentWatcher>();
  PresentWatcher* watch = watcher.get();
  Start({}, std::move(watcher));
  Box() = Pattern(1);
  Composed() = Pattern(2);
  const Picture screenBefore = Box();
  const Picture composedBefore = Composed();

  struct Frame {
    uint64_t time;
    Picture strip;
    bool locked;
  };
  std::vector<Frame> frames;
  watch->onPresent = [&] {
    frames.push_back({watch->NowMs(), Rows(Box(), 214, 52), E().Run().MenuLocked});
  };
  M().ShowNotice("", 500);

  const Picture covered = Rows(screenBefore, 214, 52);
  // The tint 0x804000 (blue 0x80, green 0x40, red 0) mixed in at 20·r/256
  // over the 8 edge rows, counted from the edge, and 160/256 between.
  Picture tinted = covered;
  const uint8_t tint[3] = {0x80, 0x40, 0x00};
  for (int r = 0; r < 52; ++r) {
    const int fromEdge = std::min(r, 51 - r);
    const int w = fromEdge < 8 ? 20 * fromEdge : 160;
    uint8_t* row = tinted.Row(r);
    for (int i = 0; i < 800 * 3; ++i) row[i] = uint8_t((row[i] * (256 - w) + tint[i % 3] * w) >> 8);
  }
  auto faded = [&](int a) {
    Picture out = covered;
    for (int r = 0; r < 52; ++r)
      for (int i = 0; i < 800 * 3; ++i)
        out.Row(r)[i] = uint8_t((a * tinted.Row(r)[i] + (256 - a) * covered.Row(r)[i]) >> 8);
    return out;
  };

  ASSERT_EQ(frames.size(), 16u + 1 + 16 + 1);
  EXPECT_TRUE(frames[0].strip == covered);
  EXPECT_TRUE(frames[5].strip == faded(80));
  EXPECT_EQ(frames[5].time - frames[4].time, 20u);
  EXPECT_TRUE(frames[16].strip == tinted);
  EXPECT_EQ(frames[17].time - frames[16].time, 500u);  // the hold
  EXPECT_TRUE(frames[17].strip == faded(240));
  EXPECT_TRUE(frames[32].strip == faded(0));
  for (const Frame& f : frames) EXPECT_TRUE(f.locked);
  EXPECT_FALSE(E().Run().MenuLocked);
  EXPECT_TRUE(Box() == screenBefore);
  EXPECT_TRUE(Composed() == composedBefore);
}

}  // namespace
}  // namespace vellum
