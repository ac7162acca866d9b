// Game text stays CP932 (Shift-JIS) inside the engine; these convert at the
// edges (window title, message boxes, dumps, settings file, tools).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellum {

// Exact conversions: nullopt when the text does not convert.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// For display only: bytes that do not convert become U+FFFD.
std::string Cp932ToUtf8Lossy(std::string_view cp932);
// The program's own texts (written in UTF-8 in the source) as the game's
// CP932; empty for a text that has no CP932 form.
std::string Cp932Text(std::string_view utf8);

// The engine's character rule: a byte in 0x20..0x7E is one byte, any other
// byte starts a two-byte character.
inline int Cp932CharLength(unsigned char lead) { return (lead >= 0x20 && lead <= 0x7E) ? 1 : 2; }

// Upper-cases single-byte ASCII letters only; the trail bytes of two-byte
// characters are left alone (the system's ANSI upper-casing for CP932).
std::string Cp932UpperCase(std::string_view s);

// The longest prefix of at most `maxBytes` bytes that does not split a
// character.
std::string_view Cp932Prefix(std::string_view s, size_t maxBytes);

// Well-formed UTF-8 as Unicode defines it: no stray continuation byte, no
// cut sequence, no overlong form, no surrogate, nothing above U+10FFFF.
bool IsWellFormedUtf8(std::string_view text);

}  // namespace vellum
