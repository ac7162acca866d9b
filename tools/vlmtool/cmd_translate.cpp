// The translation kit: translate extract, build and check.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "translate/translation_kit.h"

namespace vlmtool {
namespace {

// Chooses an operation of the translation kit by the first argument and turns its result into
// output and an exit status. A word counts only with its exact number of arguments, so "build"
// with two paths ends at the usage text just as an unknown word does. Notes and warnings go to
// stderr, while the findings of a check are its real output and go to stdout.
constexpr const char* kUsage =
    "translate extract GAME_DIR PO_DIR | build GAME_DIR PO_DIR PATCH.vlm | check GAME_DIR PO_DIR";

void PrintLines(std::FILE* to, const std::vector<std::string>& lines) {
  for (const auto& line : lines) std::fprintf(to, "%s\n", line.c_str());
}

int Translate(const std::vector<std::string>& args) {
  // With no arguments this is empty, which matches no operation and so leads to the usage text and
  // status 2.
  const std::string what = args.empty() ? "" : args[0];
  std::string error;
  if (what == "extract" && args.size() == 3) {
    std::vector<std::string> notes;
    const bool ok = ExtractTranslation(args[1], args[2], &notes, &error);
    // Printed before the result is looked at, so notes gathered ahead of a failure are shown as
    // well.
    for (const auto& note : notes) std::fprintf(stderr, "vlmtool: %s\n", note.c_str());
    return ok ? 0 : Fail(error);
  }
  if (what == "build" && args.size() == 4) {
    std::vector<std::string> warnings;
    const bool ok = BuildTranslation(args[1], args[2], args[3], &warnings, &error);
    PrintLines(stderr, warnings);
    return ok ? 0 : Fail(error);
  }
  if (what == "check" && args.size() == 3) {
    auto findings = CheckTranslation(args[1], args[2], &error);
    if (!findings) return Fail(error);
    PrintLines(stdout, *findings);
    // Status 1 also comes from a check that could not run, but that case prints an error on stderr
    // and no findings.
    return findings->empty() ? 0 : 1;
  }
  std::fprintf(stderr, "vlmtool: usage: vlmtool %s\n", kUsage);
  return 2;
}

}  // namespace

std::vector<Command> TranslateCommands() {
  return {
      {"translate",
       "extract GAME_DIR PO_DIR | build GAME_DIR PO_DIR PATCH.vlm | check GAME_DIR PO_DIR",
       "translations: write a gettext PO file per script of the game (its text lines, speaker "
       "names, answers, click-map labels, titles and title cards, and the texts of the "
       "recollection list, the viewer's scene titles, the branch tree, the rolls and the "
       "credits; kept translations stay), build the patch "
       "archive (vg_data2.vlm) of the translated scripts, or list what is untranslated, fuzzy, "
       "too long or not usable (status 1 when anything is)",
       Translate},
  };
}

}  // namespace vlmtool
