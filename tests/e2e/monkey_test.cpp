// Random play on the demo: a few virtual minutes of seeded clicks, keys,
// wheel, strip, controller and close-button input. The player must keep
// running, keep taking input, change state every minute and keep its heap
// flat. `make monkey` plays an hour of it on the release build and checks
// the resident memory too.
#include <gtest/gtest.h>

#include <sstream>

#include "e2e/harness.h"

namespace e2e {
namespace {

struct Minute {
  int64_t t = 0, pumps = 0, ticks = 0, events = 0, heapKb = 0;
  bool changed = false;
};

std::vector<Minute> ReadReport(const fs::path& file) {
  std::vector<Minute> minutes;
  std::istringstream lines(ReadText(file));
  for (std::string line; std::getline(lines, line);) {
    Json j = ParseJson(line);
    minutes.push_back({j["t"].Int(), j["pumps"].Int(), j["ticks"].Int(), j["events"].Int(),
                       j["heap_kb"].Int(), j["changed"].boolean});
  }
  return minutes;
}

TEST(Monkey, RandomPlayKeepsThePlayerRunningAndTakingInput) {
  for (const char* seed : {"1", "2"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    TempDir dir;
    fs::copy(VELLUM_DEMO_DIR, dir / "game", fs::copy_options::recursive);
    RunResult r = e2e::Run(VELLUM_BIN, {"--headless", "--game-dir", (dir / "game").string(), "--config",
                                   (dir / "settings.ini").string(), "--save-dir", (dir / "saves").string(),
                                   "--monkey", seed, "--monkey-report", (dir / "report.txt").string(),
                                   "--max-ms", "240000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The monkey never agrees to quit, so the run lasts its whole length.
    const std::vector<Minute> minutes = ReadReport(dir / "report.txt");
    ASSERT_EQ(minutes.size(), 3u) << r.err;
    for (size_t i = 1; i < minutes.size(); ++i) {
      SCOPED_TRACE("minute " + std::to_string(i + 1));
      // The loop ran, the clock ticked, input was delivered and did something.
      EXPECT_GT(minutes[i].pumps, minutes[i - 1].pumps + 1000);
      EXPECT_GT(minutes[i].ticks, minutes[i - 1].ticks + 900);
      EXPECT_GT(minutes[i].events, minutes[i - 1].events + 10);
      EXPECT_TRUE(minutes[i].changed);
      EXPECT_LT(minutes[i].heapKb, minutes[0].heapKb + 16 * 1024);
    }
  }
}

}  // namespace
}  // namespace e2e
