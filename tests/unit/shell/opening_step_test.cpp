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

}  // namespace
}  // namespace vellum
