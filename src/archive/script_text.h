// Script entries hold CP932 lines, each ended by one NUL byte, stored in the
// archive with every byte negated. Authors and translators work on them as
// UTF-8 text files; these convert between the two.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace vellum {

// UTF-8 text (LF or CRLF line ends, an optional byte-order mark) to the
// lines of a script entry: each text line converted to CP932 and ended by
// NUL. A final line end does not start another line. Refused (nullopt,
// `error` names the line) when a line does not convert to CP932 or holds a
// NUL or a CR that does not end it: the entry could not keep it as written.
std::optional<Bytes> ScriptTextToEntry(std::string_view utf8, std::string* error = nullptr);

// The lines of a script entry (already un-negated) back to UTF-8 text, one
// LF-ended text line per NUL-ended line; bytes after the last NUL count as
// one more line. Refused when a line does not convert from CP932 or holds a
// CR or LF byte, which a text line cannot keep.
std::optional<std::string> ScriptEntryToText(ByteSpan lines, std::string* error = nullptr);

// Whether the entry's lines (un-negated) are a translation's UTF-8 script:
// its first line is the declaration ";encoding utf-8".
bool IsUtf8Script(ByteSpan lines);

// CP932 script lines (un-negated) as UTF-8 lines, for a translated game that
// plays a script its patch leaves as it was: what does not convert becomes
// U+FFFD; the NULs that end the lines stay where they were.
Bytes ScriptLinesToUtf8(ByteSpan lines);

// Stored byte = (256 - byte) mod 256; applying it twice gives the bytes back.
void NegateScriptBytes(std::span<uint8_t> bytes);

}  // namespace vellum
