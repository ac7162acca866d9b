// Game text stays CP932 (Shift-JIS) inside the engine; these convert at the
// edges (window title, message boxes, dumps, settings file, tools). A
// translated game is the one exception: its text is UTF-8 throughout.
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

// How the game's text is held: CP932, as the original keeps it, or UTF-8 in
// a translated game (whose scripts are all read as UTF-8).
enum class TextCodec { Cp932, Utf8 };

// The length of the UTF-8 character a byte starts; a byte that starts none
// (a stray continuation byte, an invalid byte) counts as one.
int Utf8CharLength(unsigned char lead);
inline int CharLength(TextCodec codec, unsigned char lead) {
  return codec == TextCodec::Utf8 ? Utf8CharLength(lead) : Cp932CharLength(lead);
}
// The code point of the one character `bytes` holds; 0 when they hold no
// single valid character.
char32_t DecodeUtf8Char(std::string_view bytes);
char32_t DecodeChar(TextCodec codec, std::string_view bytes);
// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or one past
// U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);
// Game text as UTF-8 for display: CP932 converted (U+FFFD for what does not
// convert), UTF-8 with its malformed bytes as U+FFFD.
std::string GameTextToUtf8(TextCodec codec, std::string_view text);
// One of the program's own texts (UTF-8 in the source) in the game's
// encoding.
std::string GameTextFrom(TextCodec codec, std::string_view utf8);
// The longest prefix of at most `maxBytes` bytes that does not split a
// character.
std::string_view TextPrefix(TextCodec codec, std::string_view s, size_t maxBytes);

// Upper-cases single-byte ASCII letters only; the trail bytes of two-byte
// characters are left alone (the system's ANSI upper-casing for CP932).
std::string Cp932UpperCase(std::string_view s);
// The same in the game's encoding: in UTF-8 every ASCII letter is one.
std::string GameUpperCase(TextCodec codec, std::string_view s);

// The longest prefix of at most `maxBytes` bytes that does not split a
// character.
std::string_view Cp932Prefix(std::string_view s, size_t maxBytes);

// Well-formed UTF-8 as Unicode defines it: no stray continuation byte, no
// cut sequence, no overlong form, no surrogate, nothing above U+10FFFF.
bool IsWellFormedUtf8(std::string_view text);

}  // namespace vellum
