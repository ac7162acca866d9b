#include "graphics/picture_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/picture_codec.h"

namespace vellum {
namespace {

Picture Noise(int w, int h, uint32_t seed) {
  Picture p(w, h);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < p.ByteSize(); ++i) p.Data()[i] = uint8_t(rng());
  return p;
}

// A photograph stand-in: smooth colour fields with a little grain.
Picture Photo(int w, int h) {
  Picture p(w, h);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = p.Row(y) + 3 * x;
      px[0] = uint8_t(x * 255 / std::max(1, w - 1) + rng() % 5);
      px[1] = uint8_t((x + y) * 128 / std::max(1, w + h) + rng() % 3);
      px[2] = uint8_t(200 - y * 150 / std::max(1, h) + rng() % 7);
    }
  return p;
}

// Interface art: flat panels, a frame and a few thin lines.
Picture FlatArt(int w, int h) {
  Picture p(w, h);
  p.Fill(0x202830);
  p.FillRect({w / 8, h / 8, w * 3 / 4, h * 3 / 4}, 0xF0E0D0);
  p.FillRect({w / 8 + 2, h / 8 + 2, w * 3 / 4 - 4, 3}, 0x0000FF);
  for (int x = 0; x < w; x += 7) p.FillRect({x, h / 2, 1, h / 4}, 0x00FF00);
  return p;
}

Picture Gradient(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.SetPixel(x, y, Colour(x & 255) << 16 | Colour(y & 255) << 8 | 0x40);
  return p;
}

constexpr uint8_t kAllFlags[] = {
    0, PackedPictureHeader::kFlagDelta, PackedPictureHeader::kFlagRunLength,
    PackedPictureHeader::kFlagRunLength | PackedPictureHeader::kFlagDelta};

TEST(PackedEncoderTest, RoundTripsEveryStageCombination) {
  struct Case {
    std::string name;
    Picture picture;
  };
  std::vector<Case> cases = {
      {"1x1", Noise(1, 1, 1)},
      {"empty", Picture()},
      {"noise", Noise(97, 31, 2)},
      {"odd width noise", Noise(13, 7, 3)},
      {"photo", Photo(203, 77)},
      {"flat art", FlatArt(160, 90)},
      {"gradient", Gradient(301, 40)},
      {"one wide row", FlatArt(9000, 1)},
      {"one tall column", Gradient(1, 2000)},
  };
  for (const auto& c : cases) {
    for (uint8_t flags : kAllFlags) {
      SCOPED_TRACE(c.name + " flags " + std::to_string(flags));
      Bytes entry = EncodePackedPictureWithFlags(c.picture, flags);
      PackedPictureHeader header;
      ASSERT_TRUE(ReadPackedPictureHeader(entry, header));
      EXPECT_EQ(header.flags, flags);
      EXPECT_EQ(header.lzLength + PackedPictureHeader::kSize, entry.size());
      Picture out(1, 1);
      ASSERT_TRUE(DecodePackedPicture(entry, out));
      EXPECT_EQ(out, c.picture);
    }
  }
}

TEST(PackedEncoderTest, PicksTheSmallestStagesAndCompresses) {
  struct Case {
    std::string name;
    Picture picture;
    double maxRatio;  // entry size over raw size
  };
  std::vector<Case> cases = {
      {"flat 800x600", FlatArt(800, 600), 0.02},
      {"gradient", Gradient(256, 256), 0.05},
      {"photo", Photo(400, 300), 0.8},
      {"noise", Noise(64, 64, 9), 1.03},  // literal runs cost 41 bytes per 40
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes best = EncodePackedPicture(c.picture);
    for (uint8_t flags : kAllFlags)
      EXPECT_LE(best.size(), EncodePackedPictureWithFlags(c.picture, flags).size());
    EXPECT_LT(double(best.size()), c.maxRatio * double(c.picture.ByteSize()) + 64);
    Picture out;
    ASSERT_TRUE(DecodePackedPicture(best, out));
    EXPECT_EQ(out, c.picture);
  }
}

TEST(PackedEncoderTest, TooLargeForTheFormat) {
  EXPECT_TRUE(EncodePackedPicture(Picture(65536, 1)).empty());
  EXPECT_FALSE(EncodePackedPicture(Picture(65535, 1)).empty());
}

// Wraps LZ data as a one-row picture so the real decoder reads it.
Bytes DecodeLzAsPicture(const Bytes& data, const Bytes& lz, uint8_t flags = 0,
                        uint32_t runLengthLength = 0) {
  Bytes entry(PackedPictureHeader::kSize, 0);
  entry[2] = flags;
  entry[3] = 3;
  StoreLE32(&entry[4], uint32_t(lz.size()));
  StoreLE32(&entry[8], runLengthLength);
  StoreLE16(&entry[12], uint16_t(data.size() / 3));
  StoreLE16(&entry[14], 1);
  entry.insert(entry.end(), lz.begin(), lz.end());
  Picture p;
  if (!DecodePackedPicture(entry, p)) return {};
  return Bytes(p.Data(), p.Data() + p.ByteSize());
}

TEST(PackedEncoderTest, LzMatchesAtEveryDistanceBoundary) {
  // Random bytes whose only repeat is a copy `distance` bytes back, so the
  // encoder must find that one match and code its distance and length.
  struct Case {
    size_t distance;
    size_t length;
  };
  std::vector<Case> cases = {{1, 2},       {1, 4096},     {1, 4099},    {2, 257},    {3, 1026},
                             {4, 5},       {31, 19},      {32, 4},      {32, 18},    {33, 3},
                             {33, 300},    {1023, 18},    {1024, 1024}, {1025, 256}, {1025, 4},
                             {16383, 255}, {16384, 9000}, {16385, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.distance) + " length " + std::to_string(c.length));
    std::mt19937 rng(uint32_t(c.distance * 31 + c.length));
    Bytes data(c.distance);
    for (auto& b : data) b = uint8_t(rng());
    for (size_t i = 0; i < c.length; ++i) data.push_back(data[data.size() - c.distance]);
    while (data.size() % 3) data.push_back(uint8_t(rng()));
    Bytes lz = CompressLz(data);
    EXPECT_EQ(DecodeLzAsPicture(data, lz), data);
    // A repeat within reach saves most of its bytes; one out of reach none.
    const size_t fresh = data.size() - c.length;
    if (c.distance <= 16384 && c.length >= 64) {
      EXPECT_LT(lz.size(), fresh + fresh / 8 + 16 + c.length / 8);
    }
    if (c.distance > 16384) {
      EXPECT_GT(lz.size(), data.size());
    }
  }
}

TEST(PackedEncoderTest, RunTokensRoundTrip) {
  std::mt19937 rng(5);
  auto unitRun = [&](size_t width, size_t count) {
    Bytes unit(width), out;
    for (auto& b : unit) b = uint8_t(rng());
    for (size_t i = 0; i < count; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
  };
  std::vector<Bytes> inputs;
  for (size_t width = 1; width <= 4; ++width)
    for (size_t count : {2, 3, 8192, 8193, 20000}) inputs.push_back(unitRun(width, count));
  Bytes mixed;
  for (int i = 0; i < 50; ++i) {
    Bytes part = (i % 3) ? unitRun(1 + i % 4, 1 + i * 7) : unitRun(200 + i, 1);
    mixed.insert(mixed.end(), part.begin(), part.end());
  }
  inputs.push_back(mixed);
  for (Bytes data : inputs) {
    while (data.size() % 3) data.push_back(0x5A);
    Bytes runs = EncodeRuns(data);
    EXPECT_EQ(DecodeLzAsPicture(data, CompressLz(runs), PackedPictureHeader::kFlagRunLength,
                                uint32_t(runs.size())),
              data);
  }
  // A flat 24-bit colour becomes a handful of width-3 run tokens.
  Bytes flat = unitRun(3, 30000);
  EXPECT_LE(EncodeRuns(flat).size(), 5u * (30000 / 8192 + 1));
}

// A well-formed entry of a few hundred bytes that expands to a flat picture
// of any size: width-3 runs of 8192 pixels, the last one cut by the decoder.
Bytes FlatBomb(uint16_t width, uint16_t height) {
  const size_t raw = size_t(width) * height * 3;
  Bytes runs;
  for (size_t done = 0; done < raw; done += 8192 * 3)
    runs.insert(runs.end(), {0xDF, 0xFF, 1, 2, 3});
  Bytes lz = CompressLz(runs);
  // The header goes in front of the data (GCC 12 misjudges an append here).
  Bytes entry = lz;
  entry.insert(entry.begin(), PackedPictureHeader::kSize, 0);
  entry[2] = PackedPictureHeader::kFlagRunLength;
  entry[3] = 3;
  StoreLE32(&entry[4], uint32_t(lz.size()));
  StoreLE32(&entry[8], uint32_t(runs.size()));
  StoreLE16(&entry[12], width);
  StoreLE16(&entry[14], height);
  return entry;
}

TEST(PackedEncoderTest, TinyEntriesForHugePicturesStopAtTheSizeLimit) {
  Bytes fits = FlatBomb(4000, 3000);  // 36 MB of pixels
  EXPECT_LT(fits.size(), 1000u);
  Picture p;
  ASSERT_TRUE(DecodePackedPicture(fits, p));
  EXPECT_EQ(p.Width(), 4000);
  EXPECT_EQ(p.PixelAt(3999, 2999), 0x010203u);
  // 10000 × 10000 is 300 MB: refused before anything is allocated.
  Bytes tooBig = FlatBomb(10000, 10000);
  EXPECT_LT(tooBig.size(), 1000u);
  Picture q(1, 1);
  EXPECT_FALSE(DecodePackedPicture(tooBig, q));
  EXPECT_EQ(q.Width(), 1);
}

}  // namespace
}  // namespace vellum
