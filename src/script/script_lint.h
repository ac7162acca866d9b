// The script lint: reads every script of a game folder (the patch set
// first, as the engine does) and reports what the engine would quietly skip
// or get wrong at play time — commands and tags it does not know, jumps to
// labels or scripts that are not there, labels nothing jumps to, pictures,
// sounds, voices, music, movies, click maps, effect sections and mini-game
// files named but missing, unbalanced blocks, and expressions that are 0
// because of a syntax error. It uses the engine's own readers for every
// line kind, command argument and expression, so lint and engine agree.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace vellum {

class Archives;

struct LintFinding {
  std::string script;   // the script entry's name (CP932, upper-cased)
  int line = 0;         // 1-based; 0 for a finding about the whole script
  std::string message;  // UTF-8
  std::string text;     // the line (CP932)
};

struct LintReport {
  // False when the game folder or its script archive cannot be read;
  // `problem` then says why.
  bool readable = false;
  std::string problem;
  std::vector<LintFinding> findings;  // by script name, then line
};

// Lints the game in `gameDir`.
LintReport LintGame(const std::filesystem::path& gameDir);
// Lints the scripts of already opened archives; `gameDir` is where the
// mini-game files are looked for.
std::vector<LintFinding> LintScripts(const Archives& archives,
                                     const std::filesystem::path& gameDir);

// Lints scripts given decoded (name -> lines ended by NUL) instead of the
// archives' scripts; names of pictures, sounds and the rest are still
// looked up in `archives`.
std::vector<LintFinding> LintDecodedScripts(const std::map<std::string, Bytes>& scripts,
                                            const Archives& archives,
                                            const std::filesystem::path& gameDir);

// One line of output, UTF-8: "SCRIPT:LINE: message | line text".
std::string FormatFinding(const LintFinding& finding);

}  // namespace vellum
