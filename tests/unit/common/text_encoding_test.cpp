#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/random.h"

namespace vellum {
namespace {

TEST(TextEncoding, RoundTripsJapanese) {
  std::string utf8 = "ゲームを終了しますか？";
  auto cp932 = Utf8ToCp932(utf8);
  ASSERT_TRUE(cp932);
  EXPECT_EQ(cp932->size(), 22u);  // eleven two-byte characters
  EXPECT_EQ(Cp932ToUtf8(*cp932), utf8);
}

TEST(TextEncoding, RefusesWhatDoesNotConvert) {
  EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x98\x80"));  // an emoji has no CP932 form
  EXPECT_FALSE(Cp932ToUtf8("\x81"));              // a lone lead byte
  EXPECT_EQ(Cp932ToUtf8Lossy("a\x81"), "a\xEF\xBF\xBD");
}

TEST(TextEncoding, UpperCasesSingleByteLettersOnly) {
  // "ソ" is 0x83 0x5C and "ａ" is 0x82 0x81: trail bytes in the ASCII range
  // must stay as they are.
  std::string s = "sys_tw\x83\x5c" "a\x82\x81z";
  EXPECT_EQ(Cp932UpperCase(s), "SYS_TW\x83\x5c" "A\x82\x81Z");
}

TEST(TextEncoding, PrefixesNeverSplitACharacter) {
  const std::string s = "ab\x82\xa0" "c";  // a, b, あ, c
  const struct {
    size_t max;
    size_t kept;
  } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {9, 5}};
  for (const auto& c : cases) EXPECT_EQ(Cp932Prefix(s, c.max).size(), c.kept) << c.max;
  EXPECT_EQ(Cp932Prefix("a\x82", 5), "a");  // a lead byte without its trail
}

TEST(ByteReader, FailsInsteadOfReadingPastTheEnd) {
  const uint8_t data[] = {1, 0, 0, 0, 2};
  ByteReader r(data);
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.U8(), 0u);  // stays failed
}

TEST(RandomSource, FollowsTheGameSequence) {
  RandomSource r(0);
  EXPECT_EQ(r.Next(100), 0);  // seed 1 -> 1*100 >> 32 = 0
  EXPECT_EQ(r.SeedValue(), 1u);
  r.Next(0);
  EXPECT_EQ(r.SeedValue(), 0x08088406u);
}

}  // namespace
}  // namespace vellum
