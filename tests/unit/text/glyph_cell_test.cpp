// The cell arithmetic, shadow, blending and clipping of the glyph renderer,
// checked byte for byte with hand-made glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/picture.h"
#include "text/glyph_renderer.h"
#include "unit/text/fake_rasteriser.h"

namespace vellum {
namespace {

using test::FakeRasteriser;

constexpr uint16_t kCodeA = 0x41;  // 'A', code point U+0041

std::unique_ptr<GlyphRenderer> MakeRenderer(FakeRasteriser fake, GlyphSettings settings = {}) {
  return std::make_unique<GlyphRenderer>(std::make_unique<FakeRasteriser>(std::move(fake)),
                                         settings);
}

// A glyph of full coverage (level 64) whose single pixels land on the given
// cell positions when the ascent is `ascent`.
GreyGlyph SolidGlyph(int width, int height, int cellColumn, int cellRow, int ascent) {
  return GreyGlyph{width, height, cellColumn, ascent + 2 - cellRow,
                   std::vector<uint8_t>(size_t(width) * height, 64)};
}

struct CellPixel {
  int row, column, value;
  bool operator==(const CellPixel&) const = default;
};

std::vector<CellPixel> NonZero(std::span<const uint8_t> cell, int width) {
  std::vector<CellPixel> out;
  for (size_t i = 0; i < cell.size(); ++i)
    if (cell[i]) out.push_back({int(i / width), int(i % width), cell[i]});
  return out;
}

TEST(GlyphCellTest, PlacesSamplesBelowTheAscentWithTheLevelMapping) {
  FakeRasteriser fake;
  fake.defaultAscent = 10;
  // Origin (2, 5): rows start at 10 − 5 + 2 = 7, columns at 2.
  fake.glyphs[U'A'] = GreyGlyph{3, 2, 2, 5, {0, 1, 54, 55, 64, 20}};
  auto renderer = MakeRenderer(fake);
  renderer->RasteriseSmallGlyph(kCodeA);
  // 0 stays 0; otherwise min(255, 3·s + 90).
  std::vector<CellPixel> expected{{7, 3, 93}, {7, 4, 252}, {8, 2, 255}, {8, 3, 255}, {8, 4, 150}};
  EXPECT_EQ(NonZero(renderer->GlyphMask(), kSmallCellWidth), expected);
}

TEST(GlyphCellTest, DropsPixelsOutsideTheCell) {
  struct Case {
    GreyGlyph glyph;
    std::vector<CellPixel> kept;
  };
  const int ascent = 18;
  const Case cases[] = {
      {SolidGlyph(2, 1, -1, 5, ascent), {{5, 0, 255}}},   // left edge
      {SolidGlyph(2, 1, 23, 5, ascent), {{5, 23, 255}}},  // right edge
      {SolidGlyph(1, 2, 4, -1, ascent), {{0, 4, 255}}},   // top edge
      {SolidGlyph(1, 2, 4, 27, ascent), {{27, 4, 255}}},  // bottom edge
      {SolidGlyph(1, 1, 30, 40, ascent), {}},             // wholly outside
  };
  for (const Case& c : cases) {
    FakeRasteriser fake;
    fake.defaultAscent = ascent;
    fake.glyphs[U'A'] = c.glyph;
    auto renderer = MakeRenderer(fake);
    renderer->RasteriseSmallGlyph(kCodeA);
    EXPECT_EQ(NonZero(renderer->GlyphMask(), kSmallCellWidth), c.kept)
        << "origin " << c.glyph.originX << "," << c.glyph.originY;
  }
}

TEST(GlyphCellTest, BitmapsAsLargeAsTheCellBufferStayBlankAndUncached) {
  // The limit counts rows padded to 4 bytes: 672 bytes for the small cell,
  // 3,584 for the large one; an empty bitmap is blank as well.
  struct Case {
    int width, height;
    bool large, drawn;
  };
  const Case cases[] = {
      {24, 27, false, true}, {24, 28, false, false}, {21, 28, false, false},
      {20, 28, false, true}, {0, 0, false, false},   {56, 63, true, true},
      {56, 64, true, false}, {53, 64, true, false},  {52, 64, true, true},
  };
  for (const Case& c : cases) {
    FakeRasteriser fake;
    fake.glyphs[U'A'] = SolidGlyph(c.width, c.height, 0, 0, fake.defaultAscent);
    auto renderer = MakeRenderer(fake);
    std::span<const uint8_t> mask;
    if (c.large) {
      renderer->RasteriseLargeGlyph("A", 16);
      mask = renderer->LargeGlyphMask();
    } else {
      renderer->RasteriseSmallGlyph(kCodeA);
      mask = renderer->GlyphMask();
      EXPECT_EQ(renderer->IsCached(kCodeA), c.drawn);
    }
    EXPECT_EQ(!NonZero(mask, 1).empty(), c.drawn) << c.width << "x" << c.height;
  }
}

TEST(GlyphCellTest, ShadowIsTheFourNeighbourAverageOneRowDown) {
  struct Case {
    int row, column;
    std::vector<CellPixel> shadow;
  };
  // One pixel of 180 (level 30) contributes 45 to the shadow of each of its
  // four neighbours, placed a row lower; only rows 1..26 and columns 1..22
  // are averaged, so pixels near the border cast less.
  const Case small[] = {
      {5, 5, {{5, 5, 45}, {6, 4, 45}, {6, 6, 45}, {7, 5, 45}}},
      {0, 0, {}},
      {26, 22, {{26, 22, 45}, {27, 21, 45}}},
      {5, 23, {{6, 22, 45}}},
  };
  for (const Case& c : small) {
    FakeRasteriser fake;
    fake.glyphs[U'A'] = GreyGlyph{1, 1, c.column, fake.defaultAscent + 2 - c.row, {30}};
    auto renderer = MakeRenderer(fake);
    renderer->RasteriseSmallGlyph(kCodeA);
    EXPECT_EQ(NonZero(renderer->ShadowMask(), kSmallCellWidth), c.shadow)
        << "pixel at " << c.row << "," << c.column;
  }
  // The large cell averages rows 1..62 and columns 1..54 the same way.
  FakeRasteriser fake;
  fake.glyphs[U'A'] = GreyGlyph{1, 1, 55, fake.defaultAscent + 2 - 62, {30}};
  auto renderer = MakeRenderer(fake);
  renderer->RasteriseLargeGlyph("A", 16);
  EXPECT_EQ(NonZero(renderer->LargeShadowMask(), kLargeCellWidth),
            (std::vector<CellPixel>{{63, 54, 45}}));
}

TEST(GlyphCellTest, DrawBlendsShadowThenGlyphOverTheWholeCell) {
  FakeRasteriser fake;
  fake.glyphs[U'A'] = SolidGlyph(1, 1, 10, 10, fake.defaultAscent);
  auto renderer = MakeRenderer(fake);
  renderer->PrepareGlyph("A");
  Picture picture(40, 40);
  picture.Fill(0x808080);
  renderer->DrawGlyph(picture, 5, 5);
  auto grey = [](int v) { return Colour(v) * 0x010101; };
  // Glyph pixel: 128 → 127 under the (empty) shadow, then full white: 254.
  EXPECT_EQ(picture.PixelAt(15, 15), grey(254));
  // Shadow 63 one pixel right: 128·192/256 = 96, then the glyph pass's
  // zero mask still takes it to 96·255/256 = 95.
  EXPECT_EQ(picture.PixelAt(16, 15), grey(95));
  // Even empty parts of the cell lose 1/256 per pass that covers them.
  EXPECT_EQ(picture.PixelAt(5, 5), grey(127));    // glyph pass only
  EXPECT_EQ(picture.PixelAt(6, 5), grey(126));    // both passes
  EXPECT_EQ(picture.PixelAt(29, 32), grey(127));  // shadow pass only
  EXPECT_EQ(picture.PixelAt(4, 5), grey(128));
  EXPECT_EQ(picture.PixelAt(30, 5), grey(128));
  EXPECT_EQ(picture.PixelAt(5, 33), grey(128));

  // The text colour goes through the same mask, per channel.
  renderer->SetTextColour(2);  // red
  picture.Fill(0x000000);
  renderer->DrawGlyph(picture, 5, 5);
  EXPECT_EQ(picture.PixelAt(15, 15), Colour(0x0000FE));
}

TEST(GlyphCellTest, ColourNumbersWrapAtEight) {
  const std::pair<int, Colour> cases[] = {
      {0, 0xFFFFFF}, {1, 0x008000}, {2, 0x0000FF}, {3, 0x800080}, {4, 0x00FFFF},
      {5, 0xFF0000}, {6, 0xFFFF00}, {7, 0xC0C0C0}, {9, 0x008000}, {16, 0xFFFFFF},
  };
  auto renderer = MakeRenderer(FakeRasteriser{});
  EXPECT_EQ(renderer->CurrentColour(), Colour(0xFFFFFF));
  for (auto [number, colour] : cases) {
    renderer->SetTextColour(number);
    EXPECT_EQ(renderer->CurrentColour(), colour) << number;
  }
}

TEST(GlyphCellTest, ClippedDrawsMatchTheSameDrawOnALargerPicture) {
  FakeRasteriser fake;
  // A glyph filling most of the cell, so every edge cuts through ink.
  fake.glyphs[U'A'] = SolidGlyph(22, 24, 1, 2, fake.defaultAscent);
  for (bool large : {false, true}) {
    auto renderer = MakeRenderer(fake);
    renderer->PrepareGlyph("A");
    renderer->RasteriseLargeGlyph("A", 16);
    auto draw = [&](Picture& p, int x, int y) {
      large ? renderer->DrawLargeGlyph(p, x, y) : renderer->DrawGlyph(p, x, y);
    };
    Picture whole(120, 120);
    whole.Fill(0x406080);
    draw(whole, 40, 40);
    // Windows cutting the cell at each side, and one holding it whole.
    const Rect windows[] = {
        {50, 50, 20, 20}, {30, 30, 20, 20}, {30, 60, 70, 10}, {62, 30, 40, 70}, {0, 0, 120, 120}};
    for (const Rect& w : windows) {
      Picture part(w.w, w.h);
      part.Fill(0x406080);
      draw(part, 40 - w.x, 40 - w.y);
      Picture expected(w.w, w.h);
      expected.CopyFrom(whole, w.x, w.y, w.w, w.h, 0, 0);
      EXPECT_TRUE(part == expected) << (large ? "large " : "small ") << w.x << "," << w.y;
    }
  }
}

TEST(GlyphCellTest, RowsFromScreenRowSixHundredDownAreNeverWritten) {
  FakeRasteriser fake;
  fake.glyphs[U'A'] = SolidGlyph(20, 26, 1, 1, fake.defaultAscent);
  auto renderer = MakeRenderer(fake);
  renderer->PrepareGlyph("A");
  renderer->RasteriseLargeGlyph("A", 16);
  Picture picture(100, 680);
  picture.Fill(0xFFFFFF);
  renderer->DrawGlyph(picture, 10, 590);
  renderer->DrawLargeGlyph(picture, 40, 560);
  for (int y = 600; y < 680; ++y)
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(picture.PixelAt(x, y), Colour(0xFFFFFF)) << x << "," << y;
  EXPECT_NE(picture.PixelAt(15, 599), Colour(0xFFFFFF));
  EXPECT_NE(picture.PixelAt(45, 599), Colour(0xFFFFFF));
}

TEST(GlyphCellTest, EveryGlyphTakesTheAscentOfTheFontItIsDrawnWith) {
  // Size 16 has an ascent of 18, size 20 one of 12; a glyph whose top is 10
  // above the baseline starts at cell row ascent − 10 + 2.
  FakeRasteriser fake;
  fake.ascents = {{16, 18}, {20, 12}, {22, 25}, {30, 35}};
  fake.defaultGlyph = GreyGlyph{1, 1, 0, 10, {64}};
  auto renderer = MakeRenderer(fake, {.fontSize = 16});
  renderer->RasteriseSmallGlyph(0x829F);  // ぁ, the first glyph of the prepared set
  EXPECT_EQ(NonZero(renderer->GlyphMask(), kSmallCellWidth),
            (std::vector<CellPixel>{{10, 0, 255}}));

  // After a change of size the prepared set, ぁ first, sits at the new
  // font's height, exactly as in a renderer started at that size.
  renderer->PrepareGlyphSet({.fontSize = 20});
  renderer->RasteriseSmallGlyph(0x829F);
  EXPECT_EQ(NonZero(renderer->GlyphMask(), kSmallCellWidth), (std::vector<CellPixel>{{4, 0, 255}}));
  auto fresh = MakeRenderer(fake, {.fontSize = 20});
  fresh->RasteriseSmallGlyph(0x829F);
  EXPECT_TRUE(std::ranges::equal(renderer->GlyphMask(), fresh->GlyphMask()));

  // Enlarged glyphs likewise take the ascent of the size asked for.
  renderer->RasteriseLargeGlyph("A", 22);
  EXPECT_EQ(NonZero(renderer->LargeGlyphMask(), kLargeCellWidth),
            (std::vector<CellPixel>{{17, 0, 255}}));
  renderer->RasteriseLargeGlyph("A", 30);
  EXPECT_EQ(NonZero(renderer->LargeGlyphMask(), kLargeCellWidth),
            (std::vector<CellPixel>{{27, 0, 255}}));
}

TEST(GlyphCellTest, CentredTextStepsTenPixelsPerByteOrNineFromTwentyEightBytes) {
  // One-pixel glyphs at the pen position show where each character went.
  FakeRasteriser fake;
  fake.defaultGlyph = GreyGlyph{1, 1, 0, fake.defaultAscent, {64}};
  auto renderer = MakeRenderer(fake);
  auto drawnAt = [&](std::string_view text, int centreX) {
    Picture picture(800, 30);
    renderer->DrawCentredText(text, centreX, picture, 0, 0);
    std::vector<int> xs;
    for (int x = 0; x < 800; ++x)
      if (picture.PixelAt(x, 2) == Colour(0xFEFEFE)) xs.push_back(x);
    return xs;
  };
  // "AB亜C": n = 5, first bytes at 1, 2, 3 and 5: x = 300 + 10·i − 25.
  EXPECT_EQ(drawnAt("AB\x88\x9F"
                    "C",
                    300),
            (std::vector<int>{285, 295, 305, 325}));
  // A NUL ends the text.
  EXPECT_EQ(drawnAt(std::string_view("AB\0CD", 5), 300), (std::vector<int>{300, 310}));
  // 27 bytes still step by 10; 28 bytes step by 9: x = 400 + 9·i − 112.
  EXPECT_EQ(drawnAt(std::string(27, 'A'), 400).front(), 400 + 10 - 135);
  std::vector<int> long28 = drawnAt(std::string(28, 'A'), 400);
  ASSERT_EQ(long28.size(), 28u);
  EXPECT_EQ(long28.front(), 400 + 9 - 112);
  EXPECT_EQ(long28.back(), 400 + 9 * 28 - 112);
  // The colour number is selected on the way.
  renderer->DrawCentredText("A", 100, *std::make_unique<Picture>(200, 30), 12, 0);
  EXPECT_EQ(renderer->CurrentColour(), kTextColours[4]);
}

}  // namespace
}  // namespace vellum

namespace vellum {
namespace {

TEST(GlyphCellTest, ScreenDrawsReachEveryFrameAndCopyOnlyTheCell) {
  FakeRasteriser fake;
  fake.glyphs[U'A'] = SolidGlyph(10, 10, 2, 4, fake.defaultAscent);
  auto renderer = MakeRenderer(fake);
  renderer->PrepareGlyph("A");
  renderer->RasteriseLargeGlyph("A", 16);
  Picture composed(800, 600), frame(800, 600), paintBox(800, 600);
  composed.Fill(0x204060);
  frame.Fill(0x605040);
  paintBox.Fill(0x0000FF);
  Picture* frames[] = {&frame};

  // The paint box shows the cell of the current frame.
  EXPECT_EQ(renderer->DrawGlyphToScreen(composed, frames, frame, paintBox, 790, 100),
            (Rect{790, 100, 10, 28}));
  Picture drawnOnFrame(800, 600);
  drawnOnFrame.Fill(0x605040);
  renderer->DrawGlyph(drawnOnFrame, 790, 100);
  EXPECT_TRUE(frame == drawnOnFrame);
  EXPECT_NE(composed.PixelAt(795, 108), Colour(0x204060));
  Picture expectedBox(800, 600);
  expectedBox.Fill(0x0000FF);
  expectedBox.CopyFrom(frame, 790, 100, 10, 28, 790, 100);
  EXPECT_TRUE(paintBox == expectedBox);

  // The enlarged glyph goes into the composed picture alone.
  paintBox.Fill(0x0000FF);
  EXPECT_EQ(renderer->DrawLargeGlyphToScreen(composed, paintBox, 10, 560), (Rect{10, 560, 56, 40}));
  expectedBox.Fill(0x0000FF);
  expectedBox.CopyFrom(composed, 10, 560, 56, 64, 10, 560);
  EXPECT_TRUE(paintBox == expectedBox);
  EXPECT_NE(composed.PixelAt(15, 568), Colour(0x204060));
}

}  // namespace
}  // namespace vellum
