// The tables the browser build converts with must answer as the desktop's
// iconv does on every input it can meet: each byte, each two-byte sequence,
// each code point, malformed UTF-8, and the lossy form's replacements.
#include "common/cp932_tables.h"

#include <gtest/gtest.h>

#include "common/random.h"
#include "common/text_encoding.h"

namespace vellum {
namespace {

std::string Utf8Of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
  return s;
}

TEST(Cp932Tables, DecodeEverySequenceAsIconvDoes) {
  int differences = 0;
  auto check = [&](const std::string& in) {
    if (cp932tables::ToUtf8(in) != Cp932ToUtf8(in) ||
        cp932tables::ToUtf8Lossy(in, "\xEF\xBF\xBD") != Cp932ToUtf8Lossy(in)) {
      if (++differences <= 10) ADD_FAILURE() << "differs on " << testing::PrintToString(in);
    }
  };
  for (int a = 0; a < 256; ++a) {
    check(std::string(1, char(a)));
    for (int b = 0; b < 256; ++b) check(std::string{char(a), char(b)});
  }
  // Longer texts mixing good characters, bad ones and cut-off ends.
  RandomSource random(7);
  const std::string pieces[] = {"a",        "\x82\xA0", "\x81", "\x80",     "\xFD",
                                "\xA0",     "\x82\x20", "\xB1", "\x87\x40", "\xEF\x40",
                                "\xFA\x40", "\x5C",     "\x7E", "\x00"};
  for (int n = 0; n < 20000; ++n) {
    std::string in;
    const int parts = 1 + int(random.Next(8));
    for (int k = 0; k < parts; ++k) in += pieces[random.Next(int(std::size(pieces)))];
    check(in);
  }
  EXPECT_EQ(differences, 0);
}

TEST(Cp932Tables, EncodeEveryCodePointAsIconvDoes) {
  int differences = 0;
  auto check = [&](const std::string& in) {
    if (cp932tables::FromUtf8(in) != Utf8ToCp932(in) && ++differences <= 10)
      ADD_FAILURE() << "differs on " << testing::PrintToString(in);
  };
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) check(Utf8Of(cp));  // surrogates included
  // Malformed UTF-8: overlong forms, cut-off sequences, stray continuation
  // bytes, lead bytes no code point starts with, beyond U+10FFFF.
  const char* const malformed[] = {"\xC0\x80",
                                   "\xC1\xBF",
                                   "\xE0\x80\x80",
                                   "\xF0\x80\x80\x80",
                                   "\xE3\x81",
                                   "\xE3",
                                   "\x80",
                                   "\xBF",
                                   "\xF5\x80\x80\x80",
                                   "\xF4\x90\x80\x80",
                                   "\xF8\x88\x80\x80\x80",
                                   "\xFE",
                                   "\xFF",
                                   "a\xE3\x81"
                                   "b",
                                   "\xE3\x81\x82\x80"};
  for (const char* m : malformed) check(m);
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace vellum
