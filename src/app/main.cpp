// vellum: plays the game in a folder, in a window or headless.
#include <malloc.h>
#include <unistd.h>

#include <SDL.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "persist/save_location.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "platform/instance_lock.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/termination.h"
#include "platform/text_socket.h"
#include "script/interpreter.h"
#include "script/script_lint.h"
#include "script/script_trace.h"
#include "shell/engine.h"
#include "text/text_out.h"

namespace {

constexpr const char* kUsage =
    "usage: vellum [--game-dir DIR | DIR | --demo] [--config FILE] [--save-dir DIR]\n"
    "              [--title TEXT] [--window-scale N] [--mute] [--verbose] [--trace FILE]\n"
    "              [--text-socket [PORT]] [--text-log FILE]\n"
    "       vellum --headless [--game-dir DIR] [--config FILE] [--save-dir DIR]\n"
    "              [--input FILE] [--seed N] [--max-ms N] [--audio-out FILE.wav] [--mute]\n"
    "              [--trace FILE] [--monkey SEED [--monkey-report FILE]]\n"
    "              [--text-socket [PORT]] [--text-log FILE]\n"
    "       vellum --lint [--game-dir DIR | DIR]\n"
    "       vellum --version | --help\n"
    "The game folder is DIR (default: the current folder); --demo plays the\n"
    "demo game installed with the player (package vellum-demo). See vellum(6).\n"
    "--trace FILE writes every script line run and every command's result (-: stderr)\n"
    "--text-socket [PORT] sends the story's text to WebSocket clients on this machine\n"
    "  (texthooker pages; default port 6677, 0 any free port)\n"
    "--text-log FILE appends every line of text shown, with its script and line\n"
    "--lint checks every script of the game and prints one line per finding\n"
    "--monkey SEED plays at random (never agreeing to quit) for --max-ms (default\n"
    "  ten minutes); --monkey-report FILE gets one line of state and memory a minute\n"
    "exit status: 0 the run ended; 1 the game is already running; 2 bad arguments\n"
    "             or input file; 3 the game cannot start (the reason is printed)\n"
    "             --lint: 0 clean, 1 with findings, 2 the game folder cannot be read\n";

struct CommandLine {
  vellum::EngineOptions engine;
  bool headless = false;
  int windowScale = 0;  // 0: as the display's scale says
  bool mute = false;
  std::string inputPath;
  uint64_t maxMs = 0;
  std::string audioOut;
  bool lint = false;
  std::string tracePath;
  std::string textLogPath;
  std::optional<uint32_t> monkeySeed;
  std::string monkeyReport;
  bool gameDirGiven = false;
  bool demo = false;
  std::string error;  // why the command line was refused
};

int BadArguments(CommandLine& cl, const std::string& message) {
  std::fprintf(stderr, "vellum: %s\n%s", message.c_str(), kUsage);
  cl.error = message;
  return 2;
}

// The demo game installed beside the player: share/vellum/demo under the
// prefix the program runs from (empty when it is not installed).
std::filesystem::path InstalledDemo() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path demo = exe.parent_path().parent_path() / "share" / "vellum" / "demo";
  return std::filesystem::exists(demo / "vg_data.vlm", ec) ? demo : std::filesystem::path();
}

bool HoldsAGame(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "vg_data.vlm") return true;
  }
  return false;
}

// The window of a run with one, opened when first needed: to offer the
// demo, to say why a start cannot go on, or to play.
class Desktop {
 public:
  explicit Desktop(const CommandLine& cl) : cl_(cl) {}

  vellum::SdlPlatform* Window(std::string* error) {
    if (!window_ && !failed_) {
      auto window = std::make_unique<vellum::SdlPlatform>(vellum::SdlOptions{cl_.windowScale, cl_.mute});
      std::string title = cl_.engine.title.empty() ? vellum::Engine::kGameTitle : cl_.engine.title;
      if (window->Open(title, &openError_)) window_ = std::move(window);
      else failed_ = true;
    }
    if (!window_ && error) *error = openError_;
    return window_.get();
  }

  // Started from a desktop entry there is no terminal to read stderr: a
  // start that cannot go on also says why in the window (or, where none
  // can open, in whatever box the system offers).
  void Tell(const std::string& message) {
    if (cl_.headless || cl_.lint || isatty(STDERR_FILENO)) return;
    if (vellum::SdlPlatform* window = Window(nullptr)) {
      window->SetTitle("Vellum");
      window->ShowMessageBox("Vellum", message, vellum::MessageBoxKind::Error,
                             vellum::MessageBoxButtons::Ok);
      return;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vellum", message.c_str(), nullptr);
  }

  // `vellum` alone, in a folder without a game: the installed demo is
  // offered rather than an error about missing data. False when the player
  // declines.
  bool OfferTheDemo(CommandLine& cl) {
    if (cl.gameDirGiven || cl.headless || HoldsAGame(cl.engine.gameDir)) return true;
    const std::filesystem::path demo = InstalledDemo();
    if (demo.empty()) return true;
    vellum::SdlPlatform* window = Window(nullptr);
    if (!window) return true;  // the start fails as it would have, saying why
    const vellum::MessageBoxAnswer answer = window->ShowMessageBox(
        "Vellum", "このフォルダにはゲームがありません。\nプレイヤーに付いているデモゲームを遊びますか？",
        vellum::MessageBoxKind::Question, vellum::MessageBoxButtons::YesNo);
    if (answer != vellum::MessageBoxAnswer::Yes) return false;
    cl.engine.gameDir = demo;
    return true;
  }

 private:
  const CommandLine& cl_;
  std::unique_ptr<vellum::SdlPlatform> window_;
  bool failed_ = false;
  std::string openError_;
};

template <typename T>
bool ParseNumber(const char* s, T& out) {
  const char* end = s + std::strlen(s);
  auto [ptr, ec] = std::from_chars(s, end, out);
  return *s && ec == std::errc() && ptr == end;
}

// --text-log: false (with the usage said) when the file cannot be opened.
bool OpenTextLog(CommandLine& cl, vellum::Engine& engine) {
  if (cl.textLogPath.empty()) return true;
  std::string error;
  if (engine.TextOut().OpenLog(cl.textLogPath, &error)) return true;
  BadArguments(cl, "cannot write the text log: " + error);
  return false;
}

// Returns 0 when the command line is good, else the exit status.
int Parse(int argc, char** argv, CommandLine& cl, bool& helpOnly) {
  helpOnly = false;
  bool& gameDirGiven = cl.gameDirGiven;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char*& out) -> bool {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      helpOnly = true;
      return 0;
    } else if (arg == "--version") {
      std::printf("vellum %s\n", VELLUM_VERSION);
      helpOnly = true;
      return 0;
    } else if (arg == "--headless") {
      cl.headless = true;
    } else if (arg == "--mute") {
      cl.mute = true;
    } else if (arg == "--lint") {
      cl.lint = true;
    } else if (arg == "--demo") {
      cl.demo = true;
    } else if (arg == "--trace") {
      if (!value(v)) return BadArguments(cl, arg + " needs a value");
      cl.tracePath = v;
    } else if (arg == "--text-socket") {
      // The port is optional: a number after the switch is taken as it.
      int port = vellum::TextSocket::kDefaultPort;
      if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') {
        if (!ParseNumber(argv[++i], port) || port < 0 || port > 65535)
          return BadArguments(cl, std::string("bad port for --text-socket: ") + argv[i]);
      }
      cl.engine.textSocketPort = port;
    } else if (arg == "--text-log") {
      if (!value(v)) return BadArguments(cl, arg + " needs a value");
      cl.textLogPath = v;
    } else if (arg == "--verbose") {
      cl.engine.verbose = true;
    } else if (arg == "--game-dir" || arg == "--config" || arg == "--save-dir" || arg == "--title" ||
               arg == "--input" || arg == "--audio-out" || arg == "--seed" || arg == "--max-ms" ||
               arg == "--window-scale" || arg == "--monkey" || arg == "--monkey-report") {
      if (!value(v)) return BadArguments(cl, arg + " needs a value");
      if (arg == "--game-dir") {
        cl.engine.gameDir = v;
        gameDirGiven = true;
      }
      else if (arg == "--config") cl.engine.configPath = v;
      else if (arg == "--save-dir") cl.engine.saveDir = v;
      else if (arg == "--title") cl.engine.title = v;
      else if (arg == "--input") cl.inputPath = v;
      else if (arg == "--audio-out") cl.audioOut = v;
      else if (arg == "--seed") {
        uint32_t seed;
        if (!ParseNumber(v, seed)) return BadArguments(cl, "--seed takes a number from 0 to 4294967295");
        cl.engine.seed = seed;
      } else if (arg == "--max-ms") {
        if (!ParseNumber(v, cl.maxMs) || cl.maxMs == 0) return BadArguments(cl, "--max-ms takes a positive number");
      } else if (arg == "--monkey") {
        uint32_t seed;
        if (!ParseNumber(v, seed)) return BadArguments(cl, "--monkey takes a number from 0 to 4294967295");
        cl.monkeySeed = seed;
      } else if (arg == "--monkey-report") {
        cl.monkeyReport = v;
      } else if (arg == "--window-scale") {
        if (!ParseNumber(v, cl.windowScale) || cl.windowScale < 1 || cl.windowScale > 8)
          return BadArguments(cl, "--window-scale takes a number from 1 to 8");
      }
    } else if (!arg.empty() && arg[0] != '-' && !gameDirGiven) {
      // A folder opened with the player (from a file manager, say).
      cl.engine.gameDir = arg;
      gameDirGiven = true;
    } else {
      return BadArguments(cl, "unknown argument '" + arg + "'");
    }
  }
  if (cl.demo) {
    if (gameDirGiven) return BadArguments(cl, "--demo plays the demo game: give no game folder with it");
    cl.engine.gameDir = InstalledDemo();
    if (cl.engine.gameDir.empty())
      return BadArguments(cl, "the demo game is not installed (package vellum-demo)");
    gameDirGiven = true;
  }
  if (cl.lint) {
    // The lint reports an unreadable game folder itself (status 2).
    return 0;
  }
  if (!cl.headless && (!cl.inputPath.empty() || !cl.audioOut.empty() || cl.maxMs != 0 ||
                       cl.monkeySeed || !cl.monkeyReport.empty()))
    return BadArguments(cl, "--input, --max-ms, --audio-out and --monkey need --headless");
  if (!cl.monkeyReport.empty() && !cl.monkeySeed) return BadArguments(cl, "--monkey-report needs --monkey");
  std::error_code ec;
  if (!std::filesystem::is_directory(cl.engine.gameDir, ec))
    return BadArguments(cl, "game folder '" + cl.engine.gameDir.string() + "' does not exist");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Pictures are large blocks that come and go with the scenes. glibc
  // raises its threshold for mapping such blocks after the first is freed,
  // and from then on keeps their memory after they are freed; a fixed
  // threshold gives every freed picture back to the system.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  CommandLine cl;
  bool helpOnly = false;
  Desktop desktop(cl);
  if (int status = Parse(argc, argv, cl, helpOnly); status != 0 || helpOnly) {
    if (status != 0) desktop.Tell(cl.error);
    return status;
  }

  if (cl.lint) {
    const vellum::LintReport report = vellum::LintGame(cl.engine.gameDir);
    if (!report.readable) {
      std::fprintf(stderr, "vellum: %s\n", report.problem.c_str());
      return 2;
    }
    for (const vellum::LintFinding& finding : report.findings)
      std::printf("%s\n", vellum::FormatFinding(finding).c_str());
    return report.findings.empty() ? 0 : 1;
  }

  // Opened before the engine, closed after it.
  std::unique_ptr<vellum::ScriptTrace> trace;
  if (!cl.tracePath.empty()) {
    std::string error;
    trace = vellum::ScriptTrace::Open(cl.tracePath, &error);
    if (!trace) {
      const int status = BadArguments(cl, "cannot write the trace: " + error);
      desktop.Tell(cl.error);
      return status;
    }
  }

  vellum::HeadlessOptions headless;
  if (cl.headless) {
    if (!cl.inputPath.empty()) {
      std::string error;
      auto text = vellum::ReadWholeFile(cl.inputPath, &error);
      if (!text) return BadArguments(cl, "cannot read the input file: " + error);
      auto script = vellum::ParseInputScript(
          std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), &error);
      if (!script) {
        std::fprintf(stderr, "vellum: %s: %s\n", cl.inputPath.c_str(), error.c_str());
        return 2;
      }
      headless.input = std::move(*script);
    }
    headless.maxMs = cl.maxMs;
    headless.monkeySeed = cl.monkeySeed;
    headless.monkeyReport = cl.monkeyReport;
    if (cl.monkeySeed && headless.maxMs == 0) headless.maxMs = 10 * 60 * 1000;
    headless.audioOut = cl.audioOut;
    headless.mute = cl.mute;
  }

  if (!desktop.OfferTheDemo(cl)) {
    std::fprintf(stderr, "vellum: no game in %s\n",
                 std::filesystem::absolute(cl.engine.gameDir).c_str());
    return vellum::Engine::kExitCannotStart;
  }

  // Ctrl-C, SIGTERM and SIGHUP close the game at once, saving as a close does.
  vellum::InstallTerminationHandlers();
  // A file-size limit fails the write that meets it, as a full disk does,
  // instead of ending the game with the save half made.
  std::signal(SIGXFSZ, SIG_IGN);

  // One player per save folder (what two copies would write over each
  // other's), decided before the game starts.
  cl.engine.saveDir = vellum::PrepareSaveDir(cl.engine.gameDir, cl.engine.saveDir);
  vellum::InstanceLock lock;
  if (!lock.Acquire(cl.engine.saveDir)) {
    std::fprintf(stderr, "vellum: this game is already running (its save folder %s is in use)\n",
                 cl.engine.saveDir.string().c_str());
    desktop.Tell("This game is already running (its save folder " + cl.engine.saveDir.string() +
                 " is in use).");
    return 1;
  }

  if (cl.headless) {
    vellum::HeadlessPlatform platform(std::move(headless));
    int status;
    {
      vellum::Engine engine(platform, cl.engine);
      engine.Interpreter().SetTrace(trace.get());
      if (!OpenTextLog(cl, engine)) return 2;
      engine.Create();
      status = engine.RunMainLoop();
    }
    std::string error;
    if (!platform.FinishAudio(&error) || !platform.FinishMonkeyReport(&error)) {
      std::fprintf(stderr, "vellum: %s\n", error.c_str());
      return 1;
    }
    return status;
  }

  std::string error;
  vellum::SdlPlatform* platform = desktop.Window(&error);
  if (!platform) {
    std::fprintf(stderr, "vellum: %s\n", error.c_str());
    desktop.Tell(error);
    return vellum::Engine::kExitCannotStart;
  }
  vellum::Engine engine(*platform, cl.engine);
  engine.Interpreter().SetTrace(trace.get());
  if (!OpenTextLog(cl, engine)) {
    desktop.Tell(cl.error);
    return 2;
  }
  engine.Create();
  return engine.RunMainLoop();
}
