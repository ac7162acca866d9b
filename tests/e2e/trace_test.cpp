// `--trace`: every script line run and every command's result, in order,
// written to a file or to stderr.
#include <gtest/gtest.h>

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
  // Written under a temporary name and renamed into place: nothing else is left.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(game.Dir()))
    files += entry.path().filename().string().starts_with("trace.txt");
  EXPECT_EQ(files, 1);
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
