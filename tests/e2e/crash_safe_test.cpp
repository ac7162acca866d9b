// Files the player owns survive anything: the player killed outright in the
// middle of a loop of saves, system-data syncs and settings writes leaves
// every file either as it was or as it became, whole; a write that cannot be
// made (a full disk) says so and keeps the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "persist/save_slots.h"
#include "persist/system_data.h"
#include "settings/settings_store.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

Scripts Pages() {
  std::string main = "!S000=0\n!S028=1\n";
  for (int i = 0; i < 50; ++i) main += "ページ" + std::to_string(i) + "\n\\\n";
  return {{"main", main}};
}

std::vector<std::string> Args(const Game& game, const fs::path& input) {
  return {"--headless", "--game-dir", game.Dir().string(), "--config", game.Config().string(),
          "--save-dir", (game.Dir() / "saves").string(), "--input", input.string(), "--max-ms",
          "600000"};
}

// Whole files of their formats, or no file at all.
void ExpectWhole(const Game& game) {
  const fs::path saves = game.Dir() / "saves";
  std::string why;
  if (auto slot = vellum::ReadWholeFile(saves / "save" / "save99.dat", &why)) {
    EXPECT_TRUE(vellum::DecodeSlot(*slot, &why).has_value()) << why;
  }
  if (auto system = vellum::ReadWholeFile(saves / "save0.dat", &why))
    EXPECT_EQ(system->size(), vellum::kSystemFileSize);
  if (auto slots = vellum::ReadWholeFile(saves / "kaiso.dat", &why))
    EXPECT_EQ(slots->size(), vellum::kRecollectionFileSize);
  if (fs::exists(game.Config())) {
    const std::string text = ReadText(game.Config());
    vellum::SettingsStore store;
    store.Parse(text);
    // Complete: the last line ended, and a screen mode once written is whole.
    EXPECT_FALSE(text.empty());
    if (!text.empty()) EXPECT_EQ(text.back(), '\n');
    const int mode = store.ReadInt("SMode", -1);
    EXPECT_TRUE(mode >= -1 && mode <= 1) << text;
  }
}

TEST(CrashSafety, AKillAtAnyMomentLeavesEveryFileOldOrNewAndWhole) {
  Game game(Pages());
  // Quick saves (a slot and the system data) and full-screen switches (the
  // settings file), as fast as the keys can go.
  std::string input;
  for (int t = 300; t < 60000; t += 40) input += At(t, t % 80 == 60 ? "key q" : "key F11");
  WriteText(game.File("in.txt"), input);
  // Kills spread over the first seconds of real time, after the start-up.
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    RunAndSignal(VELLUM_BIN, Args(game, game.File("in.txt")), {}, SIGKILL, 500 + 97 * i % 1500);
    ExpectWhole(game);
  }
  EXPECT_TRUE(fs::exists(game.Dir() / "saves" / "save" / "save99.dat"));
  // The next start takes what was left as it is: nothing damaged.
  WriteText(game.File("quiet.txt"), At(1000, "quit"));
  RunResult next = e2e::Run(VELLUM_BIN, Args(game, game.File("quiet.txt")));
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(next.err.find("damaged"), std::string::npos) << next.err;
}

// A limit on the size of files the player may write stands in for a full
// disk: a slot (145 KB) no longer fits, the small files still do.
TEST(CrashSafety, ASaveThatCannotBeWrittenSaysSoAndKeepsTheOldFile) {
  Game game(Pages());
  WriteText(game.File("save.txt"), At(500, "key q") + At(1500, "quit"));
  RunResult first = e2e::Run(VELLUM_BIN, Args(game, game.File("save.txt")));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const fs::path slot = game.Dir() / "saves" / "save" / "save99.dat";
  const std::string before = ReadText(slot);
  ASSERT_EQ(before.size(), vellum::slot_layout::kFileSize);

  WriteText(game.File("again.txt"), At(500, "key Enter") + At(900, "key q") + At(1200, "answer ok") +
                                        At(1500, "dump " + game.File("d.json").string()) + At(1600, "quit"));
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 100 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  RunResult full = e2e::Run(VELLUM_BIN, Args(game, game.File("again.txt")));
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_EQ(full.exitCode, 0) << full.err;
  EXPECT_NE(full.err.find("セーブできませんでした。"), std::string::npos) << full.err;
  EXPECT_EQ(ReadText(slot), before);
  // No half-written file is left beside it.
  for (const auto& entry : fs::directory_iterator(slot.parent_path()))
    EXPECT_EQ(entry.path().filename(), "save99.dat");
  ExpectWhole(game);
}

}  // namespace
}  // namespace e2e
