/*
 * Converts game text between CP932 and UTF-8 and steps through it a character at a time without
 * cutting one. The three basic conversions come from built-in tables or from iconv, depending on
 * the build, and the code after that choice relies only on their results. Functions that take a
 * TextCodec send CP932 text to the CP932 routine and handle UTF-8 themselves or through the UTF-8
 * helpers. Nothing here keeps state between calls, and malformed input shows up as an empty
 * optional, a 0 code point, U+FFFD or false, depending on the function.
 */
#include "common/text_encoding.h"

#ifdef VELLUM_CP932_TABLES
#include "common/cp932_tables.h"
#else
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>
#endif

namespace vellum {

#ifdef VELLUM_CP932_TABLES
// The C library has no CP932 (the browser's): tables made from the
// desktop's converter give the same answers.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  return cp932tables::ToUtf8(cp932);
}
std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return cp932tables::FromUtf8(utf8);
}
std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  return cp932tables::ToUtf8Lossy(cp932, "\xEF\xBF\xBD");
}
#else
namespace {

// Converts with iconv. When lossy, an unconvertible sequence of the input
// is replaced by `replacement` and conversion goes on after `skip` bytes.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   bool lossy, std::string_view replacement) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open reports failure as -1 cast to the handle type, not as null; no handle exists then,
  // so there is none to close.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::vector<char> buf(in.size() * 4 + 16);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  bool ok = true;
  // Empty input never enters the loop and gives an empty string, which is a success and not
  // nullopt.
  while (inLeft > 0) {
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
    // iconv moves inPtr and inLeft past what it converted even when it fails, so the output so far
    // is appended before the error is looked at. After E2BIG the next pass continues from there
    // with the buffer free again.
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buf.data(), outPtr - buf.data());
    if (r != size_t(-1)) break;
    if (errno == E2BIG) continue;
    if (!lossy) {
      ok = false;
      break;
    }
    // EILSEQ or EINVAL: drop one character of the input (two bytes for a
    // CP932 lead byte when there is a second byte) and mark it.
    size_t skip = 1;
    if (std::string_view(from) == "CP932") {
      unsigned char lead = static_cast<unsigned char>(*inPtr);
      // Cp932CharLength also answers 2 for control bytes, so the test for 0x80 keeps those to one
      // byte. A bad 0x81 with a byte after it drops both for a single mark; as the last byte it
      // drops alone, which keeps inLeft from wrapping below zero.
      if (Cp932CharLength(lead) == 2 && lead >= 0x80 && inLeft >= 2) skip = 2;
    }
    out.append(replacement);
    inPtr += skip;
    inLeft -= skip;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932, false, {});
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  return Convert("CP932", "UTF-8", utf8, false, {});
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  return *Convert("UTF-8", "CP932", cp932, true, "\xEF\xBF\xBD");
}
#endif

std::string Cp932Text(std::string_view utf8) { return Utf8ToCp932(utf8).value_or(std::string()); }

std::string_view Cp932Prefix(std::string_view s, size_t maxBytes) {
  size_t n = 0;
  while (n < s.size()) {
    size_t len = size_t(Cp932CharLength(static_cast<unsigned char>(s[n])));
    // The second test leaves out a character whose trail byte is absent. For 'A', 0x82, 0xA0 and a
    // limit of 2, 'A' fits, the pair would reach 3, and the result is one byte long.
    if (n + len > maxBytes || n + len > s.size()) break;
    n += len;
  }
  return s.substr(0, n);
}

// The result is at least 1 even for invalid bytes, so loops that advance by it always make
// progress.
int Utf8CharLength(unsigned char lead) {
  if (lead < 0xC2) return 1;  // ASCII, a continuation byte, or an overlong lead
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 1;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // The replacement happens before the length is chosen, so a bad value takes the three-byte
  // branch. A valid example there is U+3042, which gives 0xE3, 0x81, 0x82.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// A result of 0 is ambiguous: it means failure but is also the value of a real NUL byte, so
// callers that accept NUL must test for it themselves.
char32_t DecodeUtf8Char(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](size_t i) { return uint8_t(s[i]); };
  const size_t length = b(0) < 0x80 ? 1 : size_t(Utf8CharLength(b(0)));
  // The view must hold exactly one character: extra bytes fail just as a cut sequence does.
  if (length != s.size() || (length == 1 && b(0) >= 0x80)) return 0;
  if (length == 1) return b(0);
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  char32_t cp = b(0) & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // kLeast is indexed by length. 0xE0 0x82 0xA0 decodes to 0xA0, which is below the 0x800 a
  // three-byte form must reach, so it is rejected.
  if (cp < kLeast[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return cp;
}

char32_t DecodeChar(TextCodec codec, std::string_view bytes) {
  if (codec == TextCodec::Utf8) return DecodeUtf8Char(bytes);
  // CP932 bytes that convert to more than one character also give 0, because DecodeUtf8Char
  // accepts only one.
  const std::optional<std::string> utf8 = Cp932ToUtf8(bytes);
  return utf8 ? DecodeUtf8Char(*utf8) : 0;
}

std::string GameTextToUtf8(TextCodec codec, std::string_view text) {
  if (codec == TextCodec::Cp932) return Cp932ToUtf8Lossy(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // The length is capped at the bytes left, so a sequence cut off by the end of the text is
    // taken as one short piece and gives one U+FFFD.
    const size_t length = std::min(size_t(Utf8CharLength(uint8_t(text[i]))), text.size() - i);
    const std::string_view one = text.substr(i, length);
    // NUL decodes to 0 like a failure, so it is compared separately and kept.
    if (DecodeUtf8Char(one) != 0 || one == std::string_view("\0", 1)) {
      out.append(one);
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += length;
  }
  return out;
}

std::string GameTextFrom(TextCodec codec, std::string_view utf8) {
  return codec == TextCodec::Utf8 ? std::string(utf8) : Cp932Text(utf8);
}

std::string_view TextPrefix(TextCodec codec, std::string_view s, size_t maxBytes) {
  if (codec == TextCodec::Cp932) return Cp932Prefix(s, maxBytes);
  size_t n = 0;
  while (n < s.size()) {
    const size_t len = size_t(Utf8CharLength(static_cast<unsigned char>(s[n])));
    // A cut sequence at the end is left out, while a stray byte counts as a character of length
    // one and is kept.
    if (n + len > maxBytes || n + len > s.size()) break;
    n += len;
  }
  return s.substr(0, n);
}

std::string Cp932UpperCase(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // Two-byte characters start with a lead byte 0x81..0x9F or 0xE0..0xFC.
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      // A trail byte can have the value of a lower-case letter: in 0x83 0x61 the second byte
      // equals 'a', and changing it would make another character. Bytes 0xA1..0xDF are stepped
      // over singly here, although Cp932CharLength counts them as two. A lead byte at the very end
      // moves i past the size, which just ends the loop.
      i += 2;
      continue;
    }
    if (c >= 'a' && c <= 'z') out[i] = char(c - 'a' + 'A');
    ++i;
  }
  return out;
}

std::string GameUpperCase(TextCodec codec, std::string_view s) {
  if (codec == TextCodec::Cp932) return Cp932UpperCase(s);
  // Every byte of a UTF-8 sequence is 0x80 or above: no letter hides in one.
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

bool IsWellFormedUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The sequence length and the range its second byte must lie in (the
    // narrower ranges rule out overlong forms, surrogates and values past
    // U+10FFFF).
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      // 0xED 0xA0 0x80 would decode to 0xD800, the first surrogate, so the second byte stops at
      // 0x9F.
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Since i is below the size, the subtraction cannot wrap, and the reads below stay inside the
    // text.
    if (text.size() - i < length) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return false;
    // The second byte is already checked against its narrower range; a two-byte sequence skips
    // this loop.
    for (size_t k = 2; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace vellum
