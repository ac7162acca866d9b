// The small-glyph cache and the plain drawing path.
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
using test::RasteriseCall;

// Kana (83 + 86, 0x837F being no character), digits (10) and the
// punctuation less the ideographic space, whose bitmap is empty (13).
constexpr int kPreparedCount = 83 + 86 + 10 + 13;

std::unique_ptr<GlyphRenderer> MakeRenderer(FakeRasteriser fake, GlyphSettings settings = {}) {
  return std::make_unique<GlyphRenderer>(std::make_unique<FakeRasteriser>(std::move(fake)),
                                         settings);
}

// Two-byte kanji codes outside the prepared set, in code order.
std::vector<uint16_t> KanjiCodes(size_t count) {
  std::vector<uint16_t> codes;
  for (int code = 0x889F; codes.size() < count && code <= 0x9FFC; ++code)
    if (GlyphCodePoint(uint16_t(code)) != 0) codes.push_back(uint16_t(code));
  return codes;
}

TEST(GlyphCacheTest, HoldsThePreparedSetThenFillsToAThousandWithoutEviction) {
  std::vector<RasteriseCall> calls;
  FakeRasteriser fake;
  fake.calls = &calls;
  auto renderer = MakeRenderer(fake);
  EXPECT_EQ(renderer->CachedGlyphCount(), kPreparedCount);
  EXPECT_TRUE(renderer->IsCached(0x829F));   // ぁ
  EXPECT_TRUE(renderer->IsCached(0x93FA));   // 日
  EXPECT_FALSE(renderer->IsCached(0x8140));  // ideographic space: blank, never stored
  EXPECT_FALSE(renderer->IsCached(0x837F));  // not a character

  // A cached character needs no outline; colour changes keep the cache.
  calls.clear();
  renderer->SetTextColour(3);
  renderer->PrepareGlyph("\x82\xA0");  // あ
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(renderer->GlyphMask()[size_t(2) * kSmallCellWidth], 255);

  const std::vector<uint16_t> kanji = KanjiCodes(kGlyphCacheCapacity - kPreparedCount + 1);
  for (uint16_t code : kanji) renderer->RasteriseSmallGlyph(code);
  EXPECT_EQ(renderer->CachedGlyphCount(), kGlyphCacheCapacity);
  EXPECT_TRUE(renderer->IsCached(kanji[kanji.size() - 2]));
  EXPECT_TRUE(renderer->IsCached(0x829F));  // nothing was evicted

  // The 1001st character is drawn but not kept: every use asks again.
  const uint16_t last = kanji.back();
  EXPECT_FALSE(renderer->IsCached(last));
  for (int use = 0; use < 2; ++use) {
    calls.clear();
    renderer->RasteriseSmallGlyph(last);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(renderer->GlyphMask()[size_t(2) * kSmallCellWidth], 255);
  }
  EXPECT_EQ(renderer->CachedGlyphCount(), kGlyphCacheCapacity);

  // Preparing the set again starts over.
  renderer->PrepareGlyphSet({.fontSize = 18});
  EXPECT_EQ(renderer->CachedGlyphCount(), kPreparedCount);
  EXPECT_FALSE(renderer->IsCached(kanji.front()));
}

TEST(GlyphCacheTest, ThePreparedSetIsRasterisedOnFirstUseAsIfAtPreparation) {
  // Face A puts its ink in cell column 0, face B in column 3.
  std::vector<RasteriseCall> calls;
  FakeRasteriser faceA;
  faceA.calls = &calls;
  FakeRasteriser faceB = faceA;
  faceB.defaultGlyph = GreyGlyph{1, 1, 3, 18, {64}};
  const auto inkAt = [](GlyphRenderer& r, int column) {
    return r.GlyphMask()[size_t(2) * kSmallCellWidth + size_t(column)] == 255;
  };

  // Preparing asks only for the set's last character, whose cell it leaves
  // as preparing the whole set would.
  auto renderer = MakeRenderer(faceA);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].codePoint, U'\u300F');  // 』
  EXPECT_TRUE(inkAt(*renderer, 0));

  // A new face: the set's characters not drawn yet still come from the face
  // the set was prepared with, others from the new one.
  renderer->SetRasteriser(std::make_unique<FakeRasteriser>(faceB));
  renderer->PrepareGlyph("\x82\xA0");  // あ
  EXPECT_TRUE(inkAt(*renderer, 0));
  renderer->PrepareGlyph("\x88\x9F");  // 亜
  EXPECT_TRUE(inkAt(*renderer, 3));

  // With the set left undrawn, the cache still keeps its room: the kanji
  // that would come after a thousand entries are not kept.
  renderer->PrepareGlyphSet({});
  const std::vector<uint16_t> kanji = KanjiCodes(kGlyphCacheCapacity - kPreparedCount + 1);
  for (uint16_t code : kanji) renderer->RasteriseSmallGlyph(code);
  for (size_t i : {kanji.size() - 2, kanji.size() - 1}) {
    calls.clear();
    renderer->RasteriseSmallGlyph(kanji[i]);
    EXPECT_EQ(calls.size(), i == kanji.size() - 1 ? 1u : 0u) << "kanji " << i;
  }
  EXPECT_EQ(renderer->CachedGlyphCount(), kGlyphCacheCapacity);
  EXPECT_TRUE(renderer->IsCached(0x829F));
}

TEST(GlyphCacheTest, CharactersTheFaceCannotDrawAreBlankAndNotCached) {
  std::vector<RasteriseCall> calls;
  FakeRasteriser fake;
  fake.missing = {U'Z'};
  fake.calls = &calls;
  auto renderer = MakeRenderer(fake);
  for (std::string_view bytes : {"Z", "\x81", "\x81\x7F"}) {  // no bitmap, cut short, no character
    renderer->PrepareGlyph(bytes);
    EXPECT_TRUE(std::ranges::all_of(renderer->GlyphMask(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::ranges::all_of(renderer->ShadowMask(), [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(renderer->IsCached(GlyphCode(bytes)));
  }
}

TEST(GlyphCacheTest, CharacterCodesAndTheirCodePoints) {
  struct Case {
    std::string_view bytes;
    uint16_t code;
    char32_t codePoint;
  };
  const Case cases[] = {
      {"A", 0x41, U'A'},
      {"\xB1", 0xB1, U'\uFF71'},        // half-width katakana: one byte
      {"\x82\xA0", 0x82A0, U'\u3042'},  // あ
      {"\xE0\x40", 0xE040, U'\u6F3E'},  // 漾: second lead-byte range
      {"\x81\x40", 0x8140, U'\u3000'},
      {"\x81", 0x8100, 0},  // lead byte without its trail
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphCode(c.bytes), c.code);
    EXPECT_EQ(GlyphCodePoint(c.code), c.codePoint) << std::hex << c.code;
  }
}

TEST(GlyphPlainPathTest, DrawsSolidPixelsAtTheBaselineWithoutShadow) {
  std::vector<RasteriseCall> calls;
  FakeRasteriser fake;
  fake.ascents = {{16, 12}};
  fake.glyphs[U'A'] = GreyGlyph{2, 2, 1, 10, {64, 0, 0, 64}};
  fake.calls = &calls;
  auto renderer = MakeRenderer(fake, {.fontSize = 16, .antiAliased = false});
  renderer->SetTextColour(4);
  renderer->PrepareGlyph("A");
  Picture picture(40, 40);
  picture.Fill(0x808080);
  Picture expected = picture;
  calls.clear();
  renderer->DrawGlyph(picture, 5, 5);
  // Top-left of the character at (5, 5): the baseline at 5 + 12, the black
  // box 10 above it and 1 right of the pen. Nothing else changes.
  expected.SetPixel(6, 7, kTextColours[4]);
  expected.SetPixel(7, 8, kTextColours[4]);
  EXPECT_TRUE(picture == expected);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].antiAliased);
  EXPECT_EQ(calls[0].points, 16);

  // Enlarged glyphs keep their shadow whatever the drawing method.
  renderer->RasteriseLargeGlyph("A", 22);
  EXPECT_TRUE(std::ranges::any_of(renderer->LargeShadowMask(), [](uint8_t b) { return b != 0; }));
  picture.Fill(0xFFFFFF);
  renderer->DrawLargeGlyph(picture, 0, 0);
  // Shadow 63 from the ink at cell (10, 1), one pixel right: 255·192/256
  // = 191, then 191·255/256 = 190 under the glyph pass.
  EXPECT_EQ(picture.PixelAt(2, 10), Colour(0xBEBEBE));
}

TEST(GlyphPlainPathTest, FontSizeFollowsTheTextMode) {
  struct Case {
    bool fullScreen, enlarged;
    int points;
  };
  const Case cases[] = {{false, false, 17}, {false, true, 30}, {true, false, 28}, {true, true, 28}};
  std::vector<RasteriseCall> calls;
  FakeRasteriser fake;
  fake.calls = &calls;
  auto renderer = MakeRenderer(fake, {.fontSize = 17, .antiAliased = false});
  Picture picture(40, 40);
  renderer->PrepareGlyph("A");
  for (const Case& c : cases) {
    renderer->ApplyTextFontSize(c.fullScreen, c.enlarged);
    calls.clear();
    renderer->DrawGlyph(picture, 0, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].points, c.points) << c.fullScreen << c.enlarged;
  }
  // A new glyph set starts again at FONTSIZE.
  renderer->PrepareGlyphSet({.fontSize = 13, .antiAliased = false});
  EXPECT_EQ(renderer->PlainFontSize(), 13);
}

}  // namespace
}  // namespace vellum
