// The strings of a script a translator translates, and the translated script
// made from them. A script entry holds CP932 lines; a translated one holds
// UTF-8 lines under the declaration line, the same lines in the same order,
// each string replaced by its translation with the rest of its line kept
// (the ">" of a name, the condition of an answer, a label's corners, the
// fields of a data script's line).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace vlmtool {

enum class StringKind {
  Text,     // a line of message text, inline markup and marks included
  Name,     // a speaker name (">" line)
  Choice,   // an answer of a choice list or a click map ("{" line)
  Label,    // a click-map label in the data script "map"
  Title,    // the text of a `title` command (it names save slots)
  Card1,    // the first line of a `subtitle` title card (before its comma)
  Card2,    // its second line
  Scene,    // a scene's text in the recollection list "sys_flashbak"
  Heading,  // a heading ("*" line) of the recollection list
  Caption,  // a scene replay's title in the viewer's script "view"
  Branch,   // an entry of the branch tree "seltree"
  Roll,     // a text line of a staff roll (a script `sroll` names)
  Slide,    // a text line of a slide show (a script `roll` names)
  Credit,   // a line of the credit column "endroll", without its indent
};

// "text", "name", "choice", "label", "title", "card1", "card2", "scene",
// "heading", "caption", "branch", "roll", "slide", "credit": the PO
// entries' context.
std::string_view KindName(StringKind kind);

// How a script's lines are read: as scenario lines, as the click-map
// definitions of the data script "map", as one of the data scripts of the
// modes, or not at all (the effects, the town map's control script).
enum class ScriptRole {
  Scenario,
  ClickMaps,
  RecollectionList,
  Viewer,
  BranchTree,
  StaffRoll,
  SlideShow,
  CreditColumn,
  Data,
};

// A script entry's lines (un-negated), in CP932 and in UTF-8.
struct DecodedScript {
  std::vector<std::string> cp932;
  std::vector<std::string> utf8;
};

// Splits an entry into its NUL-ended lines (bytes after the last NUL make
// one more line) and converts each to UTF-8. Nullopt, with `error` naming
// the line, when a line does not convert: such a script cannot be written
// as UTF-8 and so cannot be translated.
std::optional<DecodedScript> DecodeScript(vellum::ByteSpan entry, std::string* error = nullptr);

struct ScriptString {
  int line = 0;  // 1-based
  StringKind kind = StringKind::Text;
  std::string text;    // UTF-8, as the PO file's msgid
  std::string before;  // UTF-8: what stays in front of a translation
  std::string after;   // UTF-8: what stays behind it
};

// The strings of a script, in line order. A line holds one string, or two
// (a title card's lines), whose `before`, text and `after` then make up the
// line in turn.
std::vector<ScriptString> FindScriptStrings(const DecodedScript& script, ScriptRole role);

// The translated script's lines: the declaration line, then every line of
// the script, with the strings of each line whose `translation` (by the
// index of `strings`) is set replaced by it, and every other line as the
// original converted to UTF-8 (as is a line whose translations all equal
// their strings). Each line is ended by NUL.
vellum::Bytes BuildTranslatedScript(const DecodedScript& script,
                                    const std::vector<ScriptString>& strings,
                                    const std::vector<std::optional<std::string>>& translation);

// What is wrong with a translation. An unusable one would change what the
// line is (another kind of line, a condition, a cut label) and is never put
// in; the others are put in, and the player cuts or shows them as written.
struct TranslationProblem {
  bool unusable = false;
  std::string text;
};
// `original` is the string as FindScriptStrings gives it (its line's rest
// in `before` and `after`).
std::vector<TranslationProblem> AssessTranslation(const ScriptString& original,
                                                  std::string_view translation);

// The byte limits the player keeps (UTF-8 bytes of the translation).
inline constexpr size_t kMaxNameBytes = 86;       // the speaker name buffer
inline constexpr size_t kMaxSavedNameBytes = 19;  // the name field of a save slot
inline constexpr size_t kMaxChoiceBytes = 64;     // a choice box row, a click-map label
inline constexpr size_t kMaxTitleBytes = 63;      // the title a save slot shows
// A title card looks for the comma between its lines in the first 50
// bytes: a first line with a second after it has 49 at most.
inline constexpr size_t kMaxCardBytes = 50;
// The modes read at most this many bytes of a data script's line.
inline constexpr size_t kMaxDataLineBytes = 2047;

// The markup of a text line that a translation keeps: waits ("%" with its
// digits), inline tags as written ("[col 4]", "[voice KOH_001" to the end of
// the line), the page and click marks ▼ ▽ 〓 and the name marks ＄ with the
// character after it, sorted. Ruby is a reading aid and not counted.
std::vector<std::string> TextMarkup(std::string_view utf8Line);

}  // namespace vlmtool
