/*
 * Runs the engine's first idle pass and checks how it deals with damaged system data and with the
 * window settings. Flags, files, settings and screen width all have to be in place before
 * IdlePass(), since that one call does the work under test. A recording platform shows where the
 * window was put.
 */
#include <gtest/gtest.h>

#include "common/file_io.h"
#include "support/engine_fixture.h"

namespace vellum {
namespace {

using testing_support::EngineFixture;

TEST(OpeningStep, DamagedSystemDataAreStartedAfreshAndKeptAside) {
  EngineFixture fixture;
  Engine& engine = fixture.Engine();
  WriteFileAtomic(fixture.Dir() / "save0.dat", std::string_view("damaged"));
  // The system data reader marks damage with E992.
  engine.Vars().SetFlag(FlagSet::E, 992);
  // These two flags, from different sets, are here to show that the fresh start clears them.
  engine.Vars().SetFlag(FlagSet::E, 5);
  engine.Vars().SetFlag(FlagSet::Cg, 7);
  engine.IdlePass();  // the opening step
  ASSERT_EQ(engine.Messages().size(), 1u);
  EXPECT_EQ(engine.Messages()[0].text, "セーブデータが壊れています。\nセーブデータを初期化します。");
  EXPECT_FALSE(engine.Vars().TestFlag(FlagSet::E, 5));
  EXPECT_FALSE(engine.Vars().TestFlag(FlagSet::Cg, 7));
  EXPECT_FALSE(std::filesystem::exists(fixture.Dir() / "save0.dat"));
  EXPECT_TRUE(std::filesystem::exists(fixture.Dir() / "save0.dat.damaged"));
  EXPECT_TRUE(fixture.Platform().Finished());  // closed without the quit question
}

// A headless platform with a screen of a chosen width that records where
// the window was put.
class ScreenOf final : public HeadlessPlatform {
 public:
  explicit ScreenOf(int width) : HeadlessPlatform({}), width_(width) {}
  int ScreenWidth() const override { return width_; }
  bool PlaceWindow(int x, int y) override {
    placed.emplace_back(x, y);
    return true;
  }
  std::vector<std::pair<int, int>> placed;

 private:
  int width_;
};

TEST(OpeningStep, ANarrowScreenTakesTheBorderlessWindowAndLeftTopPlaceTheWindow) {
  struct Case {
    int screenWidth;
    const char* settings;
    DisplayMode mode;
    std::vector<std::pair<int, int>> placed;
  };
  // 600 and 601 sit on either side of the limit for the borderless window. Without Left and Top
  // the window is never placed, so the list stays empty.
  const Case cases[] = {
      {600, "[FARSTEAD]\nSMode=0\n", DisplayMode::Borderless, {}},
      {601, "[FARSTEAD]\nSMode=0\n", DisplayMode::Window, {}},
      {1024, "[FARSTEAD]\nLeft=100\nTop=50\n", DisplayMode::Window, {{100, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    testing_support::FixtureOptions options;
    options.settings = c.settings;
    auto platform = std::make_unique<ScreenOf>(c.screenWidth);
    // The reference must be taken before the move below, which leaves the pointer null.
    ScreenOf& screen = *platform;
    EngineFixture fixture(options, std::move(platform));
    fixture.Engine().IdlePass();  // the opening step
    EXPECT_EQ(screen.CurrentDisplayMode(), c.mode);
    EXPECT_EQ(screen.placed, c.placed);
  }
}

}  // namespace
}  // namespace vellum
