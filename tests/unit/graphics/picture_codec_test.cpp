#include "graphics/picture_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/picture_encoder.h"

namespace vellum {
namespace {

// A packed entry around hand-written LZ data.
Bytes Packed(uint16_t width, uint16_t height, const Bytes& lz, uint8_t flags = 0,
             uint32_t runLengthLength = 0, uint8_t bytesPerPixel = 3) {
  // The header goes in front of the data (GCC 12 misjudges an append here).
  Bytes out = lz;
  out.insert(out.begin(), PackedPictureHeader::kSize, 0);
  out[2] = flags;
  out[3] = bytesPerPixel;
  StoreLE32(&out[4], uint32_t(lz.size()));
  StoreLE32(&out[8], runLengthLength);
  StoreLE16(&out[12], width);
  StoreLE16(&out[14], height);
  return out;
}

// LZ data that is nothing but single literals.
Bytes AllLiterals(const Bytes& data) {
  Bytes lz;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i % 8 == 0) lz.push_back(0);
    lz.push_back(data[i]);
  }
  return lz;
}

Bytes PictureBytes(const Picture& p) { return Bytes(p.Data(), p.Data() + p.ByteSize()); }

Picture Decoded(const Bytes& entry) {
  Picture p;
  EXPECT_TRUE(DecodePackedPicture(entry, p));
  return p;
}

TEST(PackedPictureTest, PlainLiteralsAreBgrRows) {
  // 2 × 2, flags 0: rows top to bottom, blue, green, red per pixel.
  Bytes raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Picture p = Decoded(Packed(2, 2, AllLiterals(raw)));
  ASSERT_EQ(p.Width(), 2);
  ASSERT_EQ(p.Height(), 2);
  EXPECT_EQ(PictureBytes(p), raw);
  EXPECT_EQ(p.PixelAt(1, 1), 0x0A0B0Cu);  // 0xBBGGRR
}

TEST(PackedPictureTest, LzItems) {
  struct Case {
    std::string name;
    uint16_t width;
    Bytes lz;
    Bytes expected;
  };
  auto repeat = [](Bytes head, uint8_t byte, size_t n, Bytes tail) {
    head.insert(head.end(), n, byte);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  std::vector<Case> cases = {
      // literal x, short match distance 1 length 4, literal y
      {"short match repeats", 2, {0x40, 'x', 0x02, 'y'}, {'x', 'x', 'x', 'x', 'x', 'y'}},
      // literal run of 12 (f = 3 << 2 | 3), medium match distance 10 length 3
      {"literal run and medium match",
       5,
       {0xC0, 0x0F, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 0x80, 0x90},
       {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'C', 'D', 'E'}},
      // long match distance 2 (g = 1), length byte 0 → 3
      {"long match", 2, {0x20, 'a', 'b', 0xC0, 0x01, 0x00, 'c'}, {'a', 'b', 'a', 'b', 'a', 'c'}},
      // long match length bytes 0xFC..0xFF: 255, 256, 1024, 4096
      {"long length 0xFC",
       86,
       {0x40, 'a', 0xC0, 0, 0xFC, 'b', 'b'},
       repeat({}, 'a', 256, {'b', 'b'})},
      {"long length 0xFD", 86, {0x40, 'a', 0xC0, 0, 0xFD, 'b'}, repeat({}, 'a', 257, {'b'})},
      {"long length 0xFE", 342, {0x40, 'a', 0xC0, 0, 0xFE, 'b'}, repeat({}, 'a', 1025, {'b'})},
      {"long length 0xFF", 1366, {0x40, 'a', 0xC0, 0, 0xFF, 'b'}, repeat({}, 'a', 4097, {'b'})},
      // nine items: the ninth takes a fresh control byte
      {"second control byte", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // output complete after three items: the other control bits and the
      // trailing bytes of the LZ data are never read
      {"stops at the nominal length", 1, {0xFF & 0x1F, 'r', 'g', 'b', 0xC0, 0xFF}, {'r', 'g', 'b'}},
      // a last item may overshoot the nominal length into the slack
      {"overshoot within the slack", 1, {0x40, 'z', 0xC0, 0x00, 0xFD}, {'z', 'z', 'z'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p = Decoded(Packed(c.width, 1, c.lz));
    EXPECT_EQ(PictureBytes(p), c.expected);
  }
}

TEST(PackedPictureTest, RunLengthStage) {
  struct Case {
    std::string name;
    uint16_t width;
    Bytes runs;
    Bytes expected;
  };
  std::vector<Case> cases = {
      // width-3 run of 5 units in a 3-pixel picture: cut to 3 units
      {"colour run cut to the picture", 3, {0xC0, 0x04, 1, 2, 3}, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
      // 2 literals, then a width-2 run of 10 with 7 bytes left: cut to 3
      // whole units, so a literal token still finishes the picture
      {"cut to whole units",
       3,
       {0x01, 9, 8, 0xA0, 0x09, 5, 6, 0x00, 7},
       {9, 8, 5, 6, 5, 6, 5, 6, 7}},
      // width-1 run with a count over 256: ((k & 0x1F) << 8) + n + 1
      {"long single-byte run", 100, {0x81, 0x2B, 0x44}, Bytes(300, 0x44)},
      // width-4 unit
      {"four-byte unit", 4, {0xE0, 0x02, 1, 2, 3, 4}, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes entry = Packed(c.width, 1, AllLiterals(c.runs), PackedPictureHeader::kFlagRunLength,
                         uint32_t(c.runs.size()));
    EXPECT_EQ(PictureBytes(Decoded(entry)), c.expected);
  }
}

TEST(PackedPictureTest, DeltaRunsOnAcrossRows) {
  // 2 × 2, every stored byte 1: each channel counts 1, 2, 3, 4 through the
  // picture, so the first pixel of row 2 follows the last pixel of row 1.
  Picture p = Decoded(Packed(2, 2, AllLiterals(Bytes(12, 1)), PackedPictureHeader::kFlagDelta));
  EXPECT_EQ(PictureBytes(p), (Bytes{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
  // Sums wrap modulo 256 and the channels stay apart.
  Picture q =
      Decoded(Packed(2, 1, AllLiterals({250, 0, 1, 10, 7, 255}), PackedPictureHeader::kFlagDelta));
  EXPECT_EQ(PictureBytes(q), (Bytes{250, 0, 1, 4, 7, 0}));
}

TEST(PackedPictureTest, WiderPixelsOnlySizeTheRawPicture) {
  // Four bytes per pixel: 8 raw bytes, the rows take the first 6.
  Picture p = Decoded(Packed(2, 1, AllLiterals({1, 2, 3, 4, 5, 6, 7, 8}), 0, 0, 4));
  EXPECT_EQ(PictureBytes(p), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(PackedPictureTest, MalformedEntriesAreRefusedAndLeaveThePicture) {
  struct Case {
    std::string name;
    Bytes entry;
  };
  Bytes valid = Packed(1, 1, AllLiterals({1, 2, 3}));
  Bytes lzTooLong = valid;
  StoreLE32(&lzTooLong[4], 5);
  std::vector<Case> cases = {
      {"shorter than a header", Bytes(15, 0)},
      {"LZ length past the entry", lzTooLong},
      {"two bytes per pixel", Packed(1, 1, AllLiterals({1, 2}), 0, 0, 2)},
      {"no control byte", Packed(1, 1, {})},
      {"literal past the data", Packed(1, 1, {0x00, 1, 2})},
      {"match before the start", Packed(1, 1, {0x80, 0x00})},
      {"short match reaching too far", Packed(2, 1, {0x40, 'a', 0x04})},
      {"medium match reaching too far", Packed(2, 1, {0x40, 'a', 0x80, 0x10})},
      {"medium match cut off", Packed(1, 1, {0x40, 'a', 0x80})},
      {"long match cut off", Packed(1, 1, {0x40, 'a', 0xC0, 0x00})},
      {"literal run cut off", Packed(4, 1, {0x80, 0x03, 1, 2, 3})},
      {"match past the slack", Packed(1, 1, {0x40, 'a', 0xC0, 0x00, 0xFF})},
      {"runs end early",
       Packed(2, 1, AllLiterals({0xC0, 0x00, 1, 2, 3}), PackedPictureHeader::kFlagRunLength, 5)},
      {"run unit cut off",
       Packed(2, 1, AllLiterals({0xC0, 0x04, 1, 2}), PackedPictureHeader::kFlagRunLength, 4)},
      {"runs read past what the LZ stage wrote",
       Packed(1, 1, AllLiterals({0x02, 1, 2}), PackedPictureHeader::kFlagRunLength, 3)},
      {"sizes the data cannot fill", Packed(65535, 65535, {0x80, 0x00, 0x00, 0xFF})},
      {"run-length sizes the data cannot fill",
       Packed(65535, 65535, AllLiterals({0xFF, 0xFF, 0}), PackedPictureHeader::kFlagRunLength, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p(2, 3);
    p.Fill(0x123456);
    const Picture before = p;
    EXPECT_FALSE(DecodePackedPicture(c.entry, p));
    EXPECT_EQ(p, before);
  }
  Picture p;
  EXPECT_TRUE(DecodePackedPicture(valid, p));
}

TEST(PackedPictureTest, EntryPaddingAfterTheDataIsIgnored) {
  Bytes entry = Packed(1, 1, AllLiterals({1, 2, 3}));
  entry.insert(entry.end(), {0xEE, 0xEE});
  EXPECT_EQ(PictureBytes(Decoded(entry)), (Bytes{1, 2, 3}));
}

// A JPEG of the picture.
Bytes MakeJpeg(const Picture& picture, int quality) { return EncodeJpegPicture(picture, quality); }

TEST(JpegPictureTest, DecodesToBgrRows) {
  Picture source(21, 13);
  source.FillRect({0, 0, 21, 6}, 0x0000FF);  // red band on top
  source.FillRect({0, 6, 21, 7}, 0xFF0000);  // blue band below
  Bytes jpeg = MakeJpeg(source, 100);
  ASSERT_TRUE(LooksLikeJpeg(jpeg));
  Picture p;
  ASSERT_TRUE(DecodeJpegPicture(jpeg, p));
  ASSERT_EQ(p.Width(), 21);
  ASSERT_EQ(p.Height(), 13);
  const uint8_t* top = p.Row(1) + 3 * 10;  // blue, green, red
  const uint8_t* bottom = p.Row(11) + 3 * 10;
  EXPECT_LT(top[0], 16);
  EXPECT_GT(top[2], 240);
  EXPECT_GT(bottom[0], 240);
  EXPECT_LT(bottom[2], 16);

  Picture viaEntry;
  ASSERT_TRUE(DecodePictureEntry(jpeg, true, viaEntry));
  EXPECT_EQ(viaEntry, p);
}

TEST(JpegPictureTest, BrokenStreamsAreRefusedAndLeaveThePicture) {
  Picture source(16, 16);
  source.Fill(0x406080);
  Bytes jpeg = MakeJpeg(source, 90);
  Bytes headerOnly(jpeg.begin(), jpeg.begin() + 20);
  Bytes hugeClaim = jpeg;
  // Make the start-of-frame claim 65000 × 65000 pixels.
  for (size_t i = 0; i + 8 < hugeClaim.size(); ++i) {
    if (hugeClaim[i] == 0xFF && hugeClaim[i + 1] == 0xC0) {
      hugeClaim[i + 5] = 0xFD, hugeClaim[i + 6] = 0xE8;
      hugeClaim[i + 7] = 0xFD, hugeClaim[i + 8] = 0xE8;
      break;
    }
  }
  for (const Bytes& entry :
       {Bytes{}, Bytes{0xFF, 0xD8, 0xFF}, headerOnly, Bytes(64, 0x55), hugeClaim}) {
    Picture p(3, 3);
    p.Fill(0x010203);
    const Picture before = p;
    EXPECT_FALSE(DecodeJpegPicture(entry, p));
    EXPECT_EQ(p, before);
  }
}

TEST(JpegPictureTest, AStreamThatEndsEarlyIsRefused) {
  // A picture with detail everywhere, so that every cut below falls inside
  // the entropy-coded data or just before the end marker. libjpeg only
  // warns about these and would fill the rest with grey.
  Picture source(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      source.SetPixel(x, y, Colour((x * 37 + y * 91) * 2654435761u) & 0xFFFFFF);
  const Bytes jpeg = MakeJpeg(source, 90);
  Picture whole;
  ASSERT_TRUE(DecodeJpegPicture(jpeg, whole));
  for (size_t cut : {jpeg.size() / 2, jpeg.size() - 40, jpeg.size() - 2}) {
    const Bytes truncated(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(cut));
    Picture p(3, 3);
    p.Fill(0x010203);
    const Picture before = p;
    EXPECT_FALSE(DecodeJpegPicture(truncated, p)) << cut << " of " << jpeg.size();
    EXPECT_EQ(p, before);
  }
}

}  // namespace
}  // namespace vellum
