// The rolls' pixel arithmetic.
#include "modes/roll_frames.h"

#include <gtest/gtest.h>

namespace vellum {
namespace {

TEST(RollFrames, WeightAndZoomByTimeSinceTheChange) {
  const struct {
    int64_t t;
    int current, weight, zoom;
  } cases[] = {
      {0, 1, 0, 0},
      {800, 1, 100, 10},
      {2047, 1, 255, 25},
      {2048, 1, 255, 25},
      {800, 0, 155, 10},
      {5000, 0, 0, 62},
      {15999, 1, 255, 199},
      // Past 16 s the zoom falls back to 100 and stays there.
      {16000, 1, 255, 100},
      {17000, 1, 255, 100},
  };
  for (const auto& c : cases) {
    const SrollMix mix = SrollMixAt(c.t, c.current);
    EXPECT_EQ(mix.weight, c.weight) << c.t;
    EXPECT_EQ(mix.zoom, c.zoom) << c.t;
  }
}

TEST(RollFrames, TextLevelByFadeMode) {
  const struct {
    int mode;
    int64_t h;
    int level, expected;
  } cases[] = {
      {1, 100, 0, 50}, {1, 1000, 0, 255}, {2, 100, 0, 12},    {2, 4000, 0, 255}, {-1, 100, 0, 205},
      {-1, 600, 9, 0}, {-2, 800, 0, 155}, {0, 500, 255, 255}, {0, 500, 0, 0},    {7, 500, 42, 42},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SrollTextLevel(c.mode, c.h, c.level), c.expected) << c.mode << " " << c.h;
}

TEST(RollFrames, ZoomedSourceTruncatesTowardTheCentre) {
  EXPECT_EQ(SrollSource(0, 400, 0), 0);
  EXPECT_EQ(SrollSource(799, 400, 0), 799);
  // (0 − 400)·500 / 600 = −333.3: column 67; (799 − 400)·500/600 = 332.5: 732.
  EXPECT_EQ(SrollSource(0, 400, 100), 67);
  EXPECT_EQ(SrollSource(799, 400, 100), 732);
  // Just left of the centre the step rounds toward it, not down.
  EXPECT_EQ(SrollSource(399, 400, 100), 400);
  EXPECT_EQ(SrollSource(0, 300, 199), 86);
}

TEST(RollFrames, PicturesZoomedCrossFadedUnderScanLines) {
  Picture p0(800, 600), p1(800, 600), out(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      p0.SetPixel(x, y, 0x102030);
      p1.SetPixel(x, y, Colour(x % 256) << 16 | Colour(y % 256) << 8 | 0xC8);
    }
  out.Fill(0x777777);
  int pumps = 0;
  Blender blender;
  DrawSrollPictures(blender, p0, p1, 0, 100, 64, out, [&] { ++pumps; });
  EXPECT_EQ(pumps, 300 / 16);
  // Picture 1 at zoom 100, weight 64 of 256: (64·p1 + 192·p0) / 256.
  auto mix = [](int a, int b) { return (64 * a + 192 * b) / 256; };
  // (0, 0) shows p1's (67, 50); (798, 598) shows (731, 548).
  EXPECT_EQ(out.PixelAt(0, 0),
            Colour(mix(67, 0x10)) << 16 | Colour(mix(50, 0x20)) << 8 | mix(0xC8, 0x30));
  EXPECT_EQ(out.PixelAt(798, 598), Colour(mix(731 % 256, 0x10)) << 16 |
                                       Colour(mix(548 % 256, 0x20)) << 8 | mix(0xC8, 0x30));
  for (int x : {0, 400, 799}) {
    EXPECT_EQ(out.PixelAt(x, 1), 0u);
    EXPECT_EQ(out.PixelAt(x, 599), 0u);
  }
}

TEST(RollFrames, TextAddedCentredAndSaturating) {
  Picture out(800, 600), text(500, 36);
  out.Fill(0x808080);
  text.Fill(0xFFFFFF);
  text.SetPixel(0, 0, 0x000000);
  Blender blender;
  AddSrollText(blender, text, 128, out);
  EXPECT_EQ(blender.FadeLevel(), 128);
  // 255 × 128 / 256 = 127 added to 128: 255; the text stands at x 150,
  // y (600 − 36) / 2 = 282.
  EXPECT_EQ(out.PixelAt(151, 282), 0xFFFFFFu);
  EXPECT_EQ(out.PixelAt(150, 282), 0x808080u);
  EXPECT_EQ(out.PixelAt(149, 290), 0x808080u);
  EXPECT_EQ(out.PixelAt(400, 281), 0x808080u);
  EXPECT_EQ(out.PixelAt(400, 318), 0x808080u);
  // 500 pixels are 187 whole groups (1,496 bytes): the last pixel but one
  // gets its blue and green only, the last nothing.
  EXPECT_EQ(out.PixelAt(647, 300), 0xFFFFFFu);
  EXPECT_EQ(out.PixelAt(648, 300), 0xFFFF80u);
  EXPECT_EQ(out.PixelAt(649, 300), 0x808080u);
}

TEST(RollFrames, CreditColumnBands) {
  const struct {
    int row, brightness;
  } cases[] = {{0, 0},     {64, 128}, {127, 254}, {128, 255}, {351, 255},
               {352, 254}, {479, 0},  {480, 255}, {599, 255}};
  for (const auto& c : cases) EXPECT_EQ(EndRollBrightness(c.row), c.brightness) << c.row;

  CreditColumn credits;
  credits.height = 700;
  credits.lit.assign(size_t(credits.height) * kEndRollCreditsWidth, 1);
  credits.lit[size_t(610) * kEndRollCreditsWidth + 63] = 0;  // left of the shown columns
  credits.lit[size_t(610) * kEndRollCreditsWidth + 64] = 0;
  Picture out(800, 600);
  out.Fill(0x123456);
  DrawEndRollColumn(credits, 600, out);
  EXPECT_EQ(out.PixelAt(543, 0), 0x123456u);
  EXPECT_EQ(out.PixelAt(544, 10), 0u);  // the unlit pixel
  EXPECT_EQ(out.PixelAt(545, 10), 0x141414u);
  EXPECT_EQ(out.PixelAt(799, 99), 0xC6C6C6u);
  // Rows past the credits' end are black.
  EXPECT_EQ(out.PixelAt(600, 100), 0u);
  EXPECT_EQ(out.PixelAt(600, 599), 0u);
}

}  // namespace
}  // namespace vellum
