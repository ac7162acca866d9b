// Script entries hold CP932 lines, each ended by one NUL byte, stored in the
// archive with every byte negated. Authors and translators work on them as
// UTF-8 text files; these convert between the two.
//
// A translated script declares itself with its first line, a comment to
// every reader of the CP932 rules: its lines are then UTF-8 and are kept as
// they are in both directions.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace vellum {

// The first line of a script whose lines are UTF-8.
inline constexpr std::string_view kUtf8ScriptDeclaration = ";encoding utf-8";

// Whether an entry's lines (already un-negated) start with the declaration
// line: exactly kUtf8ScriptDeclaration, then NUL or the end of the entry.
bool IsUtf8ScriptEntry(ByteSpan lines);

// The language a declared script names on its second line,
// ";language TAG" (letters, digits, '-' and '_'), or nullopt.
std::optional<std::string> DeclaredLanguage(ByteSpan lines);

// UTF-8 text (LF or CRLF line ends, an optional byte-order mark) to the
// lines of a script entry: each text line converted to CP932 and ended by
// NUL. A final line end does not start another line. Refused (nullopt,
// `error` names the line) when a line does not convert to CP932 or holds a
// NUL or a CR that does not end it: the entry could not keep it as written.
std::optional<Bytes> ScriptTextToEntry(std::string_view utf8, std::string* error = nullptr);

// The lines of a script entry (already un-negated) back to UTF-8 text, one
// LF-ended text line per NUL-ended line; bytes after the last NUL count as
// one more line. Refused when a line does not convert from CP932 or holds a
// CR or LF byte, which a text line cannot keep. An entry that starts with
// the declaration is given back as it is, its lines checked to be UTF-8.
std::optional<std::string> ScriptEntryToText(ByteSpan lines, std::string* error = nullptr);

// CP932 script lines (un-negated) as UTF-8 lines, for a translated game that
// plays a script its patch leaves as it was: what does not convert becomes
// U+FFFD; the NULs that end the lines stay where they were.
Bytes ScriptLinesToUtf8(ByteSpan lines);

// Stored byte = (256 - byte) mod 256; applying it twice gives the bytes back.
void NegateScriptBytes(std::span<uint8_t> bytes);

}  // namespace vellum
