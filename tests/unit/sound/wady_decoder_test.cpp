#include "sound/wady_decoder.h"

#include <gtest/gtest.h>

#include "unit/sound/sound_fixtures.h"

namespace vellum {
namespace {

using test::AppendRunCode;
using test::ChannelBlock;
using test::OneByteCode;
using test::WadyHeaderBytes;

TEST(StreamCoding, EachByteSetsThePredictor) {
  struct Case {
    int16_t start;
    int scale;
    uint8_t byte;
    int16_t expected;
  };
  const Case cases[] = {
      {1234, 1, 0xFF, -512},  // absolute: low seven bits signed, times 512
      {1234, 1, 0x80, 0},     {1234, 1, 0xC0, -32768},
      {1234, 1, 0xBF, 32256}, {1234, 7, 64, 1234},  // entry 64 is 0
      {0, 1, 63, 1000},       {0, 2, 127, -2000},   // 64 + 63: the negative of entry 63
      {32000, 1, 63, -32536},                       // the sum wraps at 16 bits
      {0, 255, 63, -7144},                          // 255 000 wraps too
  };
  for (const Case& c : cases) {
    Bytes coded = {c.byte};
    int16_t out = 0, p1 = c.start, p2 = 0;
    ASSERT_EQ(DecodeStreamCoded(coded, std::span(&out, 1), c.scale, p1, p2, 1, 1), 1u);
    EXPECT_EQ(out, c.expected) << "byte " << int(c.byte) << " from " << c.start;
    EXPECT_EQ(p1, c.expected);
  }
}

TEST(StreamCoding, StereoKeepsTwoPredictorsAcrossCalls) {
  int16_t p1 = 0, p2 = 0;
  std::vector<int16_t> out(4);
  Bytes first = {0x81, 0x82, 1, 65};  // L = 512, R = 1024, L += 2·3, R -= 2·3
  ASSERT_EQ(DecodeStreamCoded(first, out, 3, p1, p2, 2, 2), 2u);
  EXPECT_EQ(out, (std::vector<int16_t>{512, 1024, 518, 1018}));
  Bytes second = {2, 64};
  ASSERT_EQ(DecodeStreamCoded(second, std::span(out).first(2), 3, p1, p2, 2, 1), 1u);
  EXPECT_EQ(out[0], 530);
  EXPECT_EQ(out[1], 1018);
  // Too few coded bytes or too little room: only whole frames that fit.
  EXPECT_EQ(DecodeStreamCoded(Bytes{1, 2, 3}, out, 1, p1, p2, 2, 5), 1u);
}

std::vector<int16_t> DecodeBlock(const Bytes& block, size_t room) {
  std::vector<int16_t> out(room, 0x5555);
  EXPECT_TRUE(DecodeBlockCoded(block, out, 1));
  return out;
}

TEST(BlockCoding, OneByteCodes) {
  struct Case {
    int16_t initial;
    unsigned v;
    int16_t expected;
  };
  const Case cases[] = {
      {500, 0x40, 0},       // low byte 0x81: absolute, 0 × 1024
      {500, 0x7F, -1024},   // low byte 0xFF: six bits of -1
      {500, 0x5F, 31744},   // 31 × 1024
      {100, 3, 112},        // + table[3]
      {100, 35, 88},        // 32 + 3: - table[3]
      {30000, 31, -27536},  // 30000 + 8000 wraps at 16 bits
  };
  for (const Case& c : cases) {
    auto out = DecodeBlock(ChannelBlock(1, c.initial, {OneByteCode(c.v)}), 2);
    EXPECT_EQ(out, (std::vector<int16_t>{c.initial, c.expected})) << "v = " << c.v;
  }
}

TEST(BlockCoding, RunsInterpolateInSinglePrecision) {
  // From -3000 to -4096 in three steps of -365.33334f: the float sum lands on
  // -4095.9998, truncated to -4095 (exact or double arithmetic gives -4096).
  // The next code then starts from the target itself.
  Bytes codes;
  AppendRunCode(codes, 0, -4096);
  codes.push_back(OneByteCode(0));
  auto out = DecodeBlock(ChannelBlock(2, -3000, codes), 5);
  EXPECT_EQ(out, (std::vector<int16_t>{-3000, -3365, -3730, -4095, -4096}));

  // The low four bits of the word carry the run index, not the target.
  codes.clear();
  AppendRunCode(codes, 7, 0x1238);
  auto longRun = DecodeBlock(ChannelBlock(1, 0, codes), 258);
  EXPECT_EQ(longRun[256], 0x1230);  // 256 samples after the initial one
  EXPECT_EQ(longRun[257], 0x5555);  // and no more
  EXPECT_EQ(longRun[128], 0x1230 / 2);
}

TEST(BlockCoding, RestartsFromZero300CodesBeforeTheEnd) {
  // Every code adds 4 to a sample that starts at 1000.
  struct Case {
    uint32_t codes;
    int resetAt;  // output index of the first sample after the reset; -1 none
  };
  for (Case c : {Case{299, -1}, Case{300, 1}, Case{301, 2}, Case{700, 401}}) {
    Bytes codes(c.codes, OneByteCode(1));
    auto out = DecodeBlock(ChannelBlock(c.codes, 1000, codes), c.codes + 1);
    for (int i = 1; i <= int(c.codes); ++i) {
      int expected = c.resetAt < 0 || i < c.resetAt ? 1000 + 4 * i : 4 * (i - c.resetAt + 1);
      ASSERT_EQ(out[size_t(i)], expected) << c.codes << " codes, sample " << i;
    }
  }
}

TEST(BlockCoding, StopsAtTheEndOfTheOutputAndRefusesShortBlocks) {
  Bytes codes;
  AppendRunCode(codes, 7, 0x4000);
  std::vector<int16_t> out(4, 0x5555);
  EXPECT_TRUE(DecodeBlockCoded(ChannelBlock(1, 0, codes), std::span(out).first(3), 1));
  EXPECT_EQ(out[3], 0x5555);

  EXPECT_FALSE(DecodeBlockCoded(ChannelBlock(3, 0, {OneByteCode(1), OneByteCode(1)}), out, 1));
  EXPECT_FALSE(DecodeBlockCoded(ChannelBlock(1, 0, {0x10}), out, 1));  // half a two-byte code
  EXPECT_FALSE(DecodeBlockCoded(Bytes(9, 0), out, 1));                 // no room for the header
}

Bytes BlockEntry(uint16_t channels, uint32_t decodedSize, const Bytes& body) {
  WadyHeader h;
  h.decodedSize = decodedSize;
  h.format = PcmFormat::Pcm16(channels, 22050);
  const Bytes header = WadyHeaderBytes(h);
  Bytes e = body;
  e.insert(e.begin(), header.begin(), header.end());
  return e;
}

Bytes StereoBody(const Bytes& left, const Bytes& right, uint32_t l) {
  // Sized once and filled in place (GCC 12 misjudges growing appends here).
  Bytes body(4 + left.size() + 4 + right.size(), 0xEE);
  StoreLE32(body.data(), l);
  std::copy(left.begin(), left.end(), body.begin() + 4);
  std::copy(right.begin(), right.end(), body.end() - ptrdiff_t(right.size()));
  return body;
}

TEST(WadyBlockEntry, DecodesMonoAndInterleavesStereo) {
  auto mono = DecodeWadyBlockEntry(BlockEntry(1, 6, ChannelBlock(1, 7, {OneByteCode(1)})));
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->rate, 22050);
  EXPECT_EQ(mono->channels, 1);
  EXPECT_EQ(mono->samples, (std::vector<int16_t>{7, 11, 0}));  // the rest stays silent

  Bytes left = ChannelBlock(1, 100, {OneByteCode(1)});
  Bytes right = ChannelBlock(2, -100, {OneByteCode(33), OneByteCode(33)});
  auto stereo = DecodeWadyBlockEntry(BlockEntry(2, 8, StereoBody(left, right, left.size())));
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->channels, 2);
  // The right block's third sample has no room: the decoded size rules.
  EXPECT_EQ(stereo->samples, (std::vector<int16_t>{100, -100, 104, -104}));
}

TEST(WadyBlockEntry, RefusesWhatDoesNotFit) {
  Bytes good = ChannelBlock(1, 7, {OneByteCode(1)});
  Bytes noMagic = BlockEntry(1, 4, good);
  noMagic[0] = 'X';
  Bytes rightPastEnd = BlockEntry(2, 8, StereoBody(good, good, 1000));
  Bytes codesPastEnd = BlockEntry(1, 8, ChannelBlock(5, 7, {OneByteCode(1)}));
  // 11 bytes after the header cannot give more than 1 + 128 × 11 samples.
  Bytes hugeDecodedSize = BlockEntry(1, 2 * 1410, good);
  const Bytes cases[] = {noMagic,      BlockEntry(0, 4, good), BlockEntry(3, 4, good), rightPastEnd,
                         codesPastEnd, Bytes(40, 0),           hugeDecodedSize};
  EXPECT_TRUE(DecodeWadyBlockEntry(BlockEntry(1, 2 * 1409, good)));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_FALSE(DecodeWadyBlockEntry(cases[i])) << "case " << i;
}

Bytes StreamEntry(uint16_t channels, uint16_t formatChannels, uint32_t frames, uint32_t decoded,
                  const Bytes& coded) {
  WadyHeader h;
  h.scale = 2;
  h.channels = channels;
  h.frameCount = frames;
  h.decodedSize = decoded;
  h.format = PcmFormat::Pcm16(formatChannels, 11025);
  Bytes e = WadyHeaderBytes(h);
  e.insert(e.end(), coded.begin(), coded.end());
  return e;
}

TEST(WadyStreamEntry, DecodesTheFrameCountIntoTheDecodedSize) {
  auto clip = DecodeWadyStreamEntry(StreamEntry(1, 1, 3, 6, {1, 1, 0x81, 9}));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->rate, 11025);
  EXPECT_EQ(clip->samples, (std::vector<int16_t>{4, 8, 512}));
  auto truncated = DecodeWadyStreamEntry(StreamEntry(1, 1, 3, 4, {1, 1, 0x81}));
  ASSERT_TRUE(truncated);
  EXPECT_EQ(truncated->samples, (std::vector<int16_t>{4, 8}));

  EXPECT_FALSE(DecodeWadyStreamEntry(StreamEntry(1, 1, 4, 8, {1, 1, 1})));  // coded bytes short
  EXPECT_FALSE(DecodeWadyStreamEntry(StreamEntry(1, 1, 2, 8, {1, 1, 1})));  // decoded size too
  EXPECT_FALSE(DecodeWadyStreamEntry(StreamEntry(2, 1, 1, 4, {1, 1})));     // channels disagree
  EXPECT_FALSE(DecodeWadyStreamEntry(StreamEntry(0, 0, 1, 4, {1, 1})));
}

}  // namespace
}  // namespace vellum
