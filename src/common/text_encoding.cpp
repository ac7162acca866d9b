#include "common/text_encoding.h"

#ifdef VELLUM_CP932_TABLES
#include "common/cp932_tables.h"
#else
#include <iconv.h>

#include <cerrno>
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
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::vector<char> buf(in.size() * 4 + 16);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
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
      i += 2;
      continue;
    }
    if (c >= 'a' && c <= 'z') out[i] = char(c - 'a' + 'A');
    ++i;
  }
  return out;
}

}  // namespace vellum
