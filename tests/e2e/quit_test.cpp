// Ending the program always works: SIGTERM, SIGINT and SIGHUP close it at
// once without the question, in the headless mode and in a real window on a
// virtual X display; the instance lock goes with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/harness.h"
#include "platform/instance_lock.h"
#include "support/virtual_display.h"

namespace e2e {
namespace {

// A story that never ends by itself.
const std::map<std::string, std::string> kEndless{{"main", ":top\nいつまでも\n*sleep 60\n*go top\n"}};

TEST(Quit, SignalsEndAHeadlessRunAtOnceWithoutAQuestion) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    Game game(kEndless);
    WriteText(game.File("in.txt"), "");
    RunResult r = RunAndSignal(VELLUM_BIN,
                               {"--headless", "--game-dir", game.Dir().string(), "--config",
                                game.Config().string(), "--input", game.File("in.txt").string(),
                                "--max-ms", "360000000"},
                               {}, signal, 1500);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(r.msAfterSignal, 5000);
    EXPECT_EQ(r.err.find("ゲームを終了しますか？"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(vellum::InstanceLock::LockPathFor(game.Dir())));
  }
}

using testing_support::VirtualDisplay;

TEST(Quit, SignalsCloseTheWindowAtOnceWithoutAQuestion) {
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "no Xvfb";
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    Game game(kEndless);
    RunResult r = RunAndSignal(VELLUM_BIN,
                               {"--game-dir", game.Dir().string(), "--config", game.Config().string(),
                                "--window-scale", "8"},
                               {"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=alsa",
                                // The system's display and session libraries keep memory
                                // to the end; the headless runs watch the program's own.
                                "ASAN_OPTIONS=detect_leaks=0"},
                               signal, 3000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_LT(r.msAfterSignal, 5000);
    EXPECT_EQ(r.err.find("ゲームを終了しますか？"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(vellum::InstanceLock::LockPathFor(game.Dir())));
    // A window eight times larger does not fit a 1280 × 1024 screen.
    EXPECT_NE(r.err.find("--window-scale 8 does not fit the screen; using 1"), std::string::npos)
        << r.err;
    // Without a sound card ALSA's own complaints are kept quiet and one line
    // says what it means.
    if (r.err.find("no audio device") != std::string::npos) {
      EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    }
  }
}

// A program started in the background, its stderr kept in a file.
class Background {
 public:
  Background(const std::vector<std::string>& command, const std::vector<std::string>& env,
             const fs::path& errFile)
      : pid_(Spawn(command, env, "/dev/null", errFile)) {}
  ~Background() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status once the program ends within `ms`, else -1.
  int WaitFor(int ms) {
    for (int waited = 0; pid_ > 0; waited += 20) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return ExitCodeOf(status);
      }
      if (waited >= ms) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

// Asks the window to close the way a window manager's close button does:
// a WM_DELETE_WINDOW message.
const char* kCloseWindow = R"(import sys
from Xlib import display, X, protocol
d = display.Display()
w = d.create_resource_object('window', int(sys.argv[1]))
ev = protocol.event.ClientMessage(window=w, client_type=d.intern_atom('WM_PROTOCOLS'),
    data=(32, [d.intern_atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
w.send_event(ev, event_mask=X.NoEventMask)
d.flush()
)";

TEST(Quit, TheCloseButtonAsksInsideTheWindowAndEnterOrEscAnswer) {
  VirtualDisplay display;
  const std::string xdotool = FindProgram("xdotool");
  if (display.Name().empty() || xdotool.empty() || !fs::exists("/usr/bin/python3"))
    GTEST_SKIP() << "needs Xvfb, xdotool and python3-xlib";
  Game game(kEndless);
  WriteText(game.File("close.py"), kCloseWindow);
  const std::string env = "DISPLAY=" + display.Name();
  Background player({VELLUM_BIN, "--game-dir", game.Dir().string(), "--config", game.Config().string(),
                     "--mute", "--title", "closing"},
                    {env, "ASAN_OPTIONS=detect_leaks=0"}, game.File("err.txt"));
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RunResult found = RunAndSignal(xdotool, {"search", "--name", "closing"}, {env}, 0, 0);
    window = found.out.substr(0, found.out.find('\n'));
  }
  ASSERT_FALSE(window.empty()) << "the window did not appear";
  auto run = [&](const std::string& program, const std::vector<std::string>& args) {
    RunResult r = RunAndSignal(program, args, {env}, 0, 0);
    ASSERT_EQ(r.exitCode, 0) << program << ": " << r.err;
  };
  auto close = [&] { run("/usr/bin/python3", {game.File("close.py").string(), window}); };
  run(xdotool, {"mousemove", "--window", window, "400", "300"});

  close();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  run(xdotool, {"key", "Escape"});
  // Cancelled: the game plays on.
  EXPECT_EQ(player.WaitFor(1500), -1);

  close();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  run(xdotool, {"key", "Return"});
  // OK: the window closes.
  EXPECT_EQ(player.WaitFor(5000), 0) << ReadText(game.File("err.txt"));
}

}  // namespace
}  // namespace e2e
