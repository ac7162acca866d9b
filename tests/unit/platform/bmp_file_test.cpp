/*
 * Checks the bitmap reader against the project's own encoder and against files put together byte
 * by byte. Valid input must give the expected pixels, whatever the row order or colour depth.
 * Refused input must give a reason and leave the caller's picture as it was.
 */
#include "platform/bmp_file.h"

#include <gtest/gtest.h>

#include "graphics/picture_encoder.h"

namespace vellum {
namespace {

// Stores the value lowest byte first, as BMP headers need. The four bytes must already exist,
// since the buffer is not enlarged.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(BmpFile, WrittenBitmapsReadBackWithRowPaddingAndBottomUpRows) {
  // Width 3: each 9-byte row is padded to 12 in the file.
  Picture picture(3, 2);
  // Pixel values are 0xBBGGRR. The two rows differ, so a reader that mixed up their order would
  // fail.
  picture.SetPixel(0, 0, 0x102030);
  picture.SetPixel(2, 0, 0xA0B0C0);
  picture.SetPixel(1, 1, 0x0000FF);
  Picture read;
  std::string why;
  ASSERT_TRUE(DecodeBmp(EncodeBmp(picture), read, &why)) << why;
  EXPECT_EQ(read, picture);
}

TEST(BmpFile, PalettedTopDownBitmapsComeOutIn24Bits) {
  // 2 × 2, 8 bits a pixel, four palette entries (blue, green, red, 0), rows
  // stored top first (negative height).
  Bytes b(54 + 16 + 8, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  // Pixel data starts at 70: 14 bytes of file header, 40 of info header and 16 of palette.
  Put32(b, 10, 54 + 16);
  Put32(b, 14, 40);
  Put32(b, 18, 2);
  // The height field is signed; -2 is stored as 0xFFFFFFFE and means two rows, top one first.
  Put32(b, 22, uint32_t(-2));
  b[26] = 1;
  b[28] = 8;
  Put32(b, 46, 4);
  const uint8_t palette[16] = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0x10, 0x20, 0x30, 0};
  std::copy(std::begin(palette), std::end(palette), b.begin() + 54);
  // Each row is two palette indexes padded to 4 bytes. Index 3 at (1, 0) picks the bytes 10 20 30,
  // giving 0x102030.
  const uint8_t pixels[8] = {0, 3, 0, 0, 2, 1, 0, 0};
  std::copy(std::begin(pixels), std::end(pixels), b.begin() + 70);
  Picture read;
  std::string why;
  ASSERT_TRUE(DecodeBmp(b, read, &why)) << why;
  ASSERT_EQ(read.Width(), 2);
  ASSERT_EQ(read.Height(), 2);
  EXPECT_EQ(read.PixelAt(0, 0), 0xFF0000u);  // blue, as 0xBBGGRR
  EXPECT_EQ(read.PixelAt(1, 0), 0x102030u);
  EXPECT_EQ(read.PixelAt(0, 1), 0x0000FFu);
  EXPECT_EQ(read.PixelAt(1, 1), 0x00FF00u);
}

TEST(BmpFile, RefusesWhatIsNoBitmapOrTooLargeAndLeavesThePicture) {
  Bytes good = EncodeBmp(Picture(4, 4));
  // 40 bytes end inside the 54 bytes of headers.
  Bytes truncated(good.begin(), good.begin() + 40);
  Bytes huge = good;
  Put32(huge, 18, 20000);
  Bytes hugeCore = good;  // the old 12-byte header with 16-bit sides
  // With a header size of 12 the width is the 16-bit number at byte 18, here 65535.
  Put32(hugeCore, 14, 12);
  hugeCore[18] = 0xFF;
  hugeCore[19] = 0xFF;
  Bytes notBmp = good;
  notBmp[0] = 'P';
  const std::pair<const char*, Bytes> cases[] = {{"empty", {}},
                                                 {"truncated", truncated},
                                                 {"too wide", huge},
                                                 {"too wide, core header", hugeCore},
                                                 {"no signature", notBmp}};
  for (const auto& [name, bytes] : cases) {
    Picture kept(1, 1);
    // A marker pixel, to show that a failed decode has not touched the output picture.
    kept.SetPixel(0, 0, 0x123456);
    std::string why;
    EXPECT_FALSE(DecodeBmp(bytes, kept, &why)) << name;
    EXPECT_FALSE(why.empty()) << name;
    EXPECT_EQ(kept.PixelAt(0, 0), 0x123456u) << name;
  }
}

TEST(BmpFile, AMissingFileIsNamedInTheReason) {
  Picture p;
  std::string why;
  EXPECT_FALSE(LoadBmpFile("/nonexistent/vellum/panic.bmp", p, &why));
  EXPECT_NE(why.find("/nonexistent/vellum/panic.bmp"), std::string::npos) << why;
}

}  // namespace
}  // namespace vellum
