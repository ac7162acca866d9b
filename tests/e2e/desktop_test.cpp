// Started from a desktop entry the player has no terminal: a start that
// cannot go on says why in a window of its own, and the exit status is the
// one a terminal would see.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "e2e/harness.h"
#include "support/virtual_display.h"

namespace e2e {
namespace {

using testing_support::VirtualDisplay;

TEST(Desktop, AStartThatCannotGoOnShowsItsReasonInAWindow) {
  VirtualDisplay display;
  const std::string xdotool = FindProgram("xdotool");
  if (display.Name().empty() || xdotool.empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
  TempDir dir;
  const std::string env = "DISPLAY=" + display.Name();
  // stderr goes to a file, as from a desktop entry: no terminal.
  const pid_t pid = Spawn({VELLUM_BIN, "--game-dir", (dir / "nowhere").string()},
                          {env, "ASAN_OPTIONS=detect_leaks=0"}, dir / "out.txt", dir / "err.txt");
  ASSERT_GT(pid, 0);
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RunResult found = RunAndSignal(xdotool, {"search", "--name", "^Vellum$"}, {env}, 0, 0);
    window = found.out.substr(0, found.out.find('\n'));
  }
  int status = 0;
  int exitCode = -1;
  if (!window.empty()) {
    // Enter takes the box's only button; the program then ends as it would have.
    RunAndSignal(xdotool, {"windowfocus", "--sync", window}, {env}, 0, 0);
    RunAndSignal(xdotool, {"key", "Return"}, {env}, 0, 0);
    for (int i = 0; i < 100 && exitCode < 0; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) exitCode = ExitCodeOf(status);
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  if (exitCode < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_FALSE(window.empty()) << "no window said why: " << ReadText(dir / "err.txt");
  EXPECT_EQ(exitCode, 2) << ReadText(dir / "err.txt");
  EXPECT_NE(ReadText(dir / "err.txt").find("does not exist"), std::string::npos);
}

// Where no window can open, the reason is on stderr and the run does not
// wait for a window that never comes.
TEST(Desktop, WithoutADisplayTheReasonIsOnStderrAlone) {
  RunResult r = RunAndSignal(VELLUM_BIN, {"--game-dir", "/nonexistent/folder"},
                             {"DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"}, 0, 0);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace e2e
