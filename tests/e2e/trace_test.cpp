// `--trace`: every script line run and every command's result, in order,
// written to a file or to stderr.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

// The trace's lines without their leading time, which must be a number.
std::vector<std::string> Untimed(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || blank == 0 || line.find_first_not_of("0123456789") != blank)
      continue;  // not a trace line (stderr holds other messages too)
    lines.push_back(line.substr(blank + 1));
  }
  return lines;
}

const Scripts kShortGame{
    {"main",
     "!V001=2\n"               // offset 0
     "*if (V001=2) *go two\n"  // 8
     ":one\n"                  // 29
     ":two\n"                  // 34
     "*chain s2\n"},           // 39
    {"s2",
     "*nosuch\n"  // 0
     "*end\n"},   // 8
};

// Lines, rewritten `if` actions and results, as the interpreter ran them;
// the jump skips the label lines.
const std::vector<std::string> kExpected{
    "main@0 !V001=2",
    "main@8 *if (V001=2) *go two",
    "main@8 -> 2 again",
    "main@8 *go two",
    "main@8 -> 0 next",
    "main@39 *chain s2",
    "main@39 -> 1 stop",
    "s2@0 *nosuch",
    "s2@0 -> skipped: no such command",
    "s2@8 *end",
    "s2@8 -> 1 stop",
};

TEST(ScriptTrace, AFileHoldsEveryLineRunAndEveryCommandsResult) {
  Game game(kShortGame);
  const fs::path trace = game.File("trace.txt");
  const RunResult r = game.Play(At(1000, "quit"), {"--trace", trace.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string text = ReadText(trace);
  EXPECT_EQ(Untimed(text), kExpected) << text;
  // The pass at t = 0 loads "main"; each later one, 30 ms apart, is a step:
  // the chain ends the first, and the second runs "s2".
  EXPECT_EQ(text.rfind("30 main@0 !V001=2\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n60 s2@0 *nosuch\n"), std::string::npos) << text;
  // Written where it is named: nothing else is left.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(game.Dir()))
    files += entry.path().filename().string().starts_with("trace.txt");
  EXPECT_EQ(files, 1);
}

// A trace is a log: its lines are in the file while the game still runs,
// so `tail -f` follows it.
TEST(ScriptTrace, LinesReachTheFileWhileTheGameRuns) {
  Game game(Scripts{{"main", "!V001=2\n*sleep 0\n"}});
  const fs::path trace = game.File("trace.txt");
  const pid_t pid = Spawn({VELLUM_BIN, "--headless", "--game-dir", game.Dir().string(), "--config",
                           game.Config().string(), "--trace", trace.string(), "--max-ms",
                           "360000000"},
                          {}, game.File("out.txt"), game.File("err.txt"));
  ASSERT_GT(pid, 0);
  // The sleep holds the story until a click that never comes: the run goes
  // on for hours of virtual time.
  std::string text;
  for (int i = 0; i < 1000 && text.find("main@8 -> ") == std::string::npos; ++i) {
    usleep(10000);
    text = fs::exists(trace) ? ReadText(trace) : "";
  }
  const bool running = kill(pid, 0) == 0;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(running) << "the run ended before its trace was looked at";
  EXPECT_NE(text.find("main@0 !V001=2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("main@8 *sleep 0\n"), std::string::npos) << text;
}

TEST(ScriptTrace, ADashWritesToStderr) {
  Game game(kShortGame);
  const RunResult r = game.Play(At(1000, "quit"), {"--trace", "-"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Untimed(r.err), kExpected) << r.err;
}

TEST(ScriptTrace, AnUnwritableTraceIsABadArgument) {
  Game game(kShortGame);
  const RunResult r =
      game.Play(At(1000, "quit"), {"--trace", (game.Dir() / "no" / "such" / "t.txt").string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("cannot write the trace"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace e2e
