// The player's own words (the strip's menus, prompts, notices, dialog
// captions and buttons) are Japanese, as the original's. A translation may
// replace them: its patch archive holds a script entry named MESSAGES,
// UTF-8 like its scripts, with one replacement per line:
//
//   ;encoding utf-8
//   # a comment
//   セーブしました<TAB>Saved
//   ゲームを終了しますか？<TAB>Quit the game?
//
// The Japanese text, one tab, its replacement. "\n" in either stands for a
// line break and "\\" for a backslash. A line the player has no text for is
// skipped (and named with --verbose); a text without a line stays Japanese.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

// The entry of the patch archive that holds the table.
inline constexpr std::string_view kPlayerTextEntry = "MESSAGES";

// Every text of the player's own that a table may replace (UTF-8), in the
// order a translator meets them.
std::span<const char* const> PlayerTexts();

// The replacements of a table's text (without its declaration line, which
// the caller has checked). Each line that cannot be used is described in
// `problems` ("line N: ..."), and left out.
std::map<std::string, std::string> ParsePlayerTextTable(std::string_view text,
                                                        std::vector<std::string>* problems);

// The table's text of a set of replacements: the declaration line, the
// language's line when one is given ("fr"), then a line per replacement.
std::string FormatPlayerTextTable(const std::map<std::string, std::string>& replacements,
                                  std::string_view language = {});

// Puts a table in use for the rest of the run (empty: the Japanese stand).
// Set at start-up, before anything is shown.
void SetPlayerTextTable(std::map<std::string, std::string> replacements);

// The words to show for one of PlayerTexts() (UTF-8): its replacement when
// the table has one, else the text itself. The pointer stays valid until
// the table is set again.
const char* PlayerText(const char* japanese);
std::string PlayerText(const std::string& japanese);

}  // namespace vellum
