// CP932 <-> UTF-8 through tables made from the C library's own converter,
// for C libraries without CP932 (the browser's). They answer as iconv does
// on the desktop, byte for byte: the same code points, the same refusals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellum::cp932tables {

// Exact: nullopt when any character does not convert. Lossy: each
// character that does not convert becomes `replacement` and conversion
// goes on after it (two bytes for a lead byte with a byte after it, else
// one: the engine's character rule).
std::optional<std::string> ToUtf8(std::string_view cp932);
std::string ToUtf8Lossy(std::string_view cp932, std::string_view replacement);
std::optional<std::string> FromUtf8(std::string_view utf8);

}  // namespace vellum::cp932tables
