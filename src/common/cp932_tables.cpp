/*
 * Converts CP932 to UTF-8 by table lookup, and back by a binary search over packed entries.
 * Decoding classifies a byte as a character, a lead byte or invalid, and only a lead byte goes on
 * to the pair table. Exact and lossy decoding share one loop and differ only where a character has
 * no code point. Encoding first checks the UTF-8 form itself, so malformed input is refused before
 * any search.
 */
#include "common/cp932_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/text_encoding.h"

namespace vellum::cp932tables {
namespace {

#include "common/cp932_tables.inc"

// Both markers are Unicode noncharacters, so they cannot be mistaken for a real character's table
// value.
constexpr uint16_t kCp932Invalid = 0xFFFF;
constexpr uint16_t kCp932Lead = 0xFFFE;

// Row of kCp932Pairs for a lead byte, or -1.
constexpr auto kLeadRows = [] {
  // Signed 16-bit elements hold -1 as well as every row number a byte can lead to.
  std::array<int16_t, 256> rows{};
  rows.fill(-1);
  for (size_t i = 0; i < std::size(kCp932Leads); ++i) rows[kCp932Leads[i]] = int16_t(i);
  return rows;
}();

// Converts the character at `pos`: its code point and length, or nullopt
// where iconv stops (an invalid byte or pair, or a lead byte at the end).
std::optional<std::pair<uint32_t, size_t>> DecodeAt(std::string_view in, size_t pos) {
  const auto b = static_cast<unsigned char>(in[pos]);
  const uint16_t single = kCp932Single[b];
  if (single == kCp932Invalid) return std::nullopt;
  if (single != kCp932Lead) return std::pair<uint32_t, size_t>{single, 1};
  if (pos + 1 >= in.size()) return std::nullopt;
  // Every byte marked as a lead in kCp932Single needs a row in kCp932Leads; otherwise the index
  // here would be -1.
  const uint16_t cp = kCp932Pairs[kLeadRows[b]][static_cast<unsigned char>(in[pos + 1])];
  if (cp == kCp932Invalid) return std::nullopt;
  return std::pair<uint32_t, size_t>{cp, 2};
}

std::optional<std::string> Decode(std::string_view in, bool lossy, std::string_view replacement) {
  std::string out;
  out.reserve(in.size() * 2);
  for (size_t pos = 0; pos < in.size();) {
    if (auto ch = DecodeAt(in, pos)) {
      AppendUtf8(out, ch->first);
      pos += ch->second;
      continue;
    }
    if (!lossy) return std::nullopt;
    const auto lead = static_cast<unsigned char>(in[pos]);
    // With one byte left the step is 1, so `pos` never passes the end.
    const size_t skip =
        (Cp932CharLength(lead) == 2 && lead >= 0x80 && in.size() - pos >= 2) ? 2 : 1;
    out.append(replacement);
    pos += skip;
  }
  return out;
}

// One code point of well-formed UTF-8 at `pos` (the forms glibc accepts:
// shortest form, no surrogates, at most U+10FFFF), or nullopt.
std::optional<std::pair<uint32_t, size_t>> Utf8At(std::string_view in, size_t pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data()) + pos;
  const size_t left = in.size() - pos;
  uint32_t cp;
  size_t len;
  if (p[0] < 0x80) return std::pair<uint32_t, size_t>{p[0], 1};
  // 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 could only start overlong forms.
  if (p[0] >= 0xC2 && p[0] <= 0xDF)
    cp = p[0] & 0x1F, len = 2;
  else if (p[0] >= 0xE0 && p[0] <= 0xEF)
    cp = p[0] & 0x0F, len = 3;
  else if (p[0] >= 0xF0 && p[0] <= 0xF4)
    cp = p[0] & 0x07, len = 4;
  else
    return std::nullopt;
  if (left < len) return std::nullopt;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 is an overlong zero, and F4 90 80 80
  // lies past U+10FFFF.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return std::nullopt;
  return std::pair<uint32_t, size_t>{cp, len};
}

}  // namespace

std::optional<std::string> ToUtf8(std::string_view cp932) { return Decode(cp932, false, {}); }

std::string ToUtf8Lossy(std::string_view cp932, std::string_view replacement) {
  // The dereference holds because Decode returns nullopt only when `lossy` is false.
  return *Decode(cp932, true, replacement);
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    auto ch = Utf8At(utf8, pos);
    if (!ch) return std::nullopt;
    // Advancing comes before the tag test, whose `continue` would otherwise loop on the same
    // character.
    pos += ch->second;
    const uint32_t cp = ch->first;
    // Tag characters are dropped, as glibc's converters do.
    if (cp >= 0xE0000 && cp <= 0xE007F) continue;
    const auto* end = std::end(kCp932Encode);
    // Entries must be sorted by code point, held in the upper 16 bits with the CP932 bytes below:
    // 0x304282A0 would turn U+3042 into 82 A0. A code point above 0xFFFF exceeds every key and is
    // refused.
    const auto* it = std::lower_bound(std::begin(kCp932Encode), end, cp,
                                      [](uint32_t entry, uint32_t c) { return (entry >> 16) < c; });
    if (it == end || (*it >> 16) != cp) return std::nullopt;
    const uint32_t bytes = *it & 0xFFFF;
    if (bytes > 0xFF) out += char(bytes >> 8);
    out += char(bytes & 0xFF);
  }
  return out;
}

}  // namespace vellum::cp932tables
