// The real faces: finding them by name, FreeType's bitmaps in the cell,
// bold, and the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/text_encoding.h"
#include "graphics/picture.h"
#include "shell/engine.h"
#include "support/engine_fixture.h"
#include "text/font_locator.h"
#include "text/glyph_renderer.h"
#include "text/outline_font.h"

namespace vellum {
namespace {

namespace fs = std::filesystem;

const std::string kIpaMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
const std::string kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The file a resolved face really lives in (links resolved).
std::string FileName(const FontFile& file) { return fs::canonical(file.path).filename().string(); }

int Coverage(std::span<const uint8_t> mask) { return std::accumulate(mask.begin(), mask.end(), 0); }

TEST(GlyphFontTest, FaceNamesMapToTheIpaFacesOrFallBackToMincho) {
  struct Case {
    std::string name;  // CP932, as in the settings
    std::string file;
    bool fellBack;
  };
  const Case cases[] = {
      {std::string(kDefaultFaceName), "ipam.ttf", false},                           // ＭＳ 明朝
      {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "ipag.ttf", false},  // ＭＳ ゴシック
      {"\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "ipagp.ttf",
       false},  // ＭＳ Ｐゴシック
      {"\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", "ipamp.ttf", false},  // ＭＳ Ｐ明朝
      {"IPAGothic", "ipag.ttf", false},                            // other names as they stand
      {"IPA\x83\x53\x83\x56\x83\x62\x83\x4E", "ipag.ttf", false},  // IPAゴシック, localised
      {"No Such Face", "ipam.ttf", true},
      {"", "ipam.ttf", true},
      {"\x82", "ipam.ttf", true},  // not CP932
  };
  FontLocator locator;
  for (const Case& c : cases) {
    std::string error;
    std::optional<ResolvedFont> font = locator.Resolve(c.name, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(FileName(font->regular), c.file) << Cp932ToUtf8Lossy(c.name);
    EXPECT_EQ(font->fellBack, c.fellBack) << Cp932ToUtf8Lossy(c.name);
    EXPECT_FALSE(font->bold) << "the IPA faces have no bold of their own";
  }
}

TEST(GlyphFontTest, AMissingFontIsAnErrorNotACrash) {
  FontLocator empty(std::vector<fs::path>{});
  std::string error;
  EXPECT_FALSE(empty.Resolve(kDefaultFaceName, &error));
  EXPECT_NE(error.find("IPAMincho"), std::string::npos) << error;

  error.clear();
  EXPECT_EQ(GlyphRenderer::Create(empty, kDefaultFaceName, {}, &error), nullptr);
  EXPECT_FALSE(error.empty());

  const fs::path notAFont = fs::path(testing::TempDir()) / "not_a_font.ttf";
  ASSERT_TRUE(WriteFileAtomic(notAFont, std::string_view("plain text, no outlines")));
  for (const std::string& path : {std::string("/nonexistent/font.ttf"), notAFont.string()}) {
    error.clear();
    EXPECT_EQ(FreeTypeRasteriser::Open({path, 0}, nullptr, &error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }

  // A face that cannot be found leaves the renderer on its current face.
  FontLocator system;
  auto renderer = GlyphRenderer::Create(system, kDefaultFaceName, {}, &error);
  ASSERT_TRUE(renderer) << error;
  EXPECT_FALSE(renderer->SetFace(empty, "IPAGothic", &error));
  renderer->PrepareGlyph("\x88\xEA");  // 一
  EXPECT_GT(Coverage(renderer->GlyphMask()), 0);
}

TEST(GlyphFontTest, OnlyTheGivenFilesAreSearched) {
  FontLocator locator(std::vector<fs::path>{kIpaGothic});
  std::string error;
  // Mincho is not among the files, so its name falls back to Gothic.
  std::optional<ResolvedFont> mincho = locator.Resolve(kDefaultFaceName, &error);
  ASSERT_TRUE(mincho) << error;
  EXPECT_TRUE(mincho->fellBack);
  EXPECT_EQ(FileName(mincho->regular), "ipag.ttf");
  std::optional<ResolvedFont> gothic = locator.Resolve("IPAGothic", &error);
  ASSERT_TRUE(gothic) << error;
  EXPECT_FALSE(gothic->fellBack);
  EXPECT_EQ(FileName(gothic->regular), "ipag.ttf");
}

// A copy of IPA Mincho under the family "VlmMincho" ("Vlm明朝"): "IPA" is
// rewritten in every string of the face's name table, so fontconfig knows
// it only as a face that covers Japanese, not as an IPA face. (The tables'
// checksums go stale, which neither FreeType nor fontconfig checks.)
fs::path RenamedMincho() {
  const fs::path path = fs::path(testing::TempDir()) / "vlm_mincho.ttf";
  Bytes font = ReadWholeFile(kIpaMincho).value();
  auto be16 = [&](size_t at) { return size_t(font.at(at) << 8 | font.at(at + 1)); };
  auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
  for (size_t table = 0; table < be16(4); ++table) {
    const size_t record = 12 + 16 * table;
    if (std::memcmp(&font.at(record), "name", 4) != 0) continue;
    const size_t start = be32(record + 8), end = start + be32(record + 12);
    const std::string ascii = "IPA", utf16 = std::string("\0I\0P\0A", 6);
    for (const auto& [from, to] :
         {std::pair{ascii, std::string("Vlm")}, std::pair{utf16, std::string("\0V\0l\0m", 6)}}) {
      auto at = std::search(font.begin() + ptrdiff_t(start), font.begin() + ptrdiff_t(end),
                            from.begin(), from.end());
      for (; at != font.begin() + ptrdiff_t(end);
           at = std::search(at, font.begin() + ptrdiff_t(end), from.begin(), from.end()))
        at = std::copy(to.begin(), to.end(), at);
    }
  }
  EXPECT_TRUE(WriteFileAtomic(path, font));
  return path;
}

TEST(GlyphFontTest, WithoutTheIpaFacesAFaceThatCoversJapaneseStandsIn) {
  const fs::path renamed = RenamedMincho();
  // A face with no Japanese at all, listed first: it never stands in.
  const fs::path latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const bool haveLatin = fs::exists(latin);
  std::vector<fs::path> files{renamed};
  if (haveLatin) files.insert(files.begin(), latin);
  FontLocator locator(files);
  std::string error;
  // The face of the settings, or any other missing one, falls back to it;
  // a face that is there is still used as it stands.
  for (std::string name : {std::string(kDefaultFaceName), std::string("No Such Face")}) {
    std::optional<ResolvedFont> font = locator.Resolve(name, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->family, "VlmMincho");
    EXPECT_TRUE(font->fellBack);
    EXPECT_EQ(font->notice, "font '" + Cp932ToUtf8Lossy(name) + "' not found; using 'VlmMincho'");
  }
  std::optional<ResolvedFont> asNamed = locator.Resolve("VlmMincho", &error);
  ASSERT_TRUE(asNamed) << error;
  EXPECT_FALSE(asNamed->fellBack);
  EXPECT_EQ(asNamed->notice, "");

  // It draws what IPA Mincho draws: the same outlines.
  auto standIn = GlyphRenderer::Create(locator, kDefaultFaceName, {}, &error);
  auto ipa = GlyphRenderer::Create(FontLocator(std::vector<fs::path>{kIpaMincho}), kDefaultFaceName,
                                   {}, &error);
  ASSERT_TRUE(standIn && ipa) << error;
  standIn->PrepareGlyph("\x8A\xBF");  // 漢
  ipa->PrepareGlyph("\x8A\xBF");
  EXPECT_GT(Coverage(standIn->GlyphMask()), 0);
  EXPECT_TRUE(std::ranges::equal(standIn->GlyphMask(), ipa->GlyphMask()));

  // An IPA face, even not the Mincho, goes before any other.
  FontLocator withGothic(std::vector<fs::path>{renamed, kIpaGothic});
  std::optional<ResolvedFont> gothic = withGothic.Resolve(kDefaultFaceName, &error);
  ASSERT_TRUE(gothic) << error;
  EXPECT_EQ(gothic->family, "IPAGothic");
  EXPECT_EQ(gothic->notice, "font 'ＭＳ 明朝' not found; using 'IPAGothic'");

  // Faces that cannot draw Japanese are no text font.
  if (!haveLatin) GTEST_SKIP() << "DejaVu Sans is not installed";
  FontLocator latinOnly(std::vector<fs::path>{latin});
  EXPECT_FALSE(latinOnly.Resolve(kDefaultFaceName, &error));
  EXPECT_NE(error.find("covers Japanese"), std::string::npos) << error;
}

TEST(GlyphFontTest, TheProgramSaysWhichFaceStandsIn) {
  testing_support::FixtureOptions options;
  options.fontFiles = {RenamedMincho()};
  testing::internal::CaptureStderr();
  testing_support::EngineFixture fixture(options);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vellum: font 'ＭＳ 明朝' not found; using 'VlmMincho'\n");
  EXPECT_TRUE(fixture.Engine().Messages().empty());
  EXPECT_FALSE(fixture.Engine().Run().QuitRequested);
  fixture.Engine().Glyphs().PrepareGlyph("\x8A\xBF");
  EXPECT_GT(Coverage(fixture.Engine().Glyphs().GlyphMask()), 0);
}

TEST(GlyphFontTest, FreeTypeBitmapsSitInTheCellByTheFontsAscent) {
  // The renderer's cell against the rasteriser's own bitmap: the black box
  // of each character starts at row ascent − top + 2 and column left, and
  // full coverage maps to 255.
  FontLocator locator;
  std::string error;
  std::optional<ResolvedFont> font = locator.Resolve(kDefaultFaceName, &error);
  ASSERT_TRUE(font) << error;
  auto rasteriser = FreeTypeRasteriser::Open(font->regular, nullptr, &error);
  ASSERT_TRUE(rasteriser) << error;
  auto renderer = GlyphRenderer::Create(locator, kDefaultFaceName, {.fontSize = 16}, &error);
  ASSERT_TRUE(renderer) << error;
  const int ascent = rasteriser->Ascent(16, false);
  EXPECT_EQ(PointsToPixels(16), 21);
  EXPECT_GT(ascent, 0);
  for (std::string_view bytes : {"\x88\xEA", "\x8C\xFB", "\x82\xA0", "A", "g"}) {  // 一 口 あ A g
    GreyGlyph glyph;
    ASSERT_TRUE(rasteriser->Rasterise(GlyphCodePoint(GlyphCode(bytes)), 16, false, true, glyph));
    ASSERT_GT(glyph.width, 0);
    EXPECT_LE(*std::max_element(glyph.samples.begin(), glyph.samples.end()), 64);
    // The ink of each, as a box: rows and columns holding a non-zero sample.
    auto inkBox = [](const uint8_t* p, int width, int height, int stride) {
      Rect box{width, height, -1, -1};  // x, y: first; w, h: last
      for (int r = 0; r < height; ++r)
        for (int k = 0; k < width; ++k)
          if (p[r * stride + k]) {
            box.x = std::min(box.x, k), box.w = std::max(box.w, k);
            box.y = std::min(box.y, r), box.h = std::max(box.h, r);
          }
      return box;
    };
    renderer->PrepareGlyph(bytes);
    const Rect cell =
        inkBox(renderer->GlyphMask().data(), kSmallCellWidth, kSmallCellHeight, kSmallCellWidth);
    Rect ink = inkBox(glyph.samples.data(), glyph.width, glyph.height, glyph.width);
    const int row0 = ascent - glyph.originY + 2, column0 = glyph.originX;
    EXPECT_EQ(cell, (Rect{ink.x + column0, ink.y + row0, ink.w + column0, ink.h + row0})) << bytes;
    EXPECT_NE(std::find(renderer->GlyphMask().begin(), renderer->GlyphMask().end(), 255),
              renderer->GlyphMask().end());
  }
  // A half-width character has the same cell but half the ink width.
  renderer->PrepareGlyph("A");
  const int halfWidth = Coverage(renderer->GlyphMask());
  renderer->PrepareGlyph("\x82\x60");  // Ａ
  EXPECT_GT(Coverage(renderer->GlyphMask()), halfWidth);
}

TEST(GlyphFontTest, TheWholePreparedSetFitsTheCellAtEverySize) {
  FontLocator locator;
  std::string error;
  for (int size = 12; size <= 18; ++size) {
    for (bool bold : {false, true}) {
      auto renderer = GlyphRenderer::Create(locator, kDefaultFaceName,
                                            {.fontSize = size, .bold = bold}, &error);
      ASSERT_TRUE(renderer) << error;
      // Every character of the set but the space and 0x837F is drawn.
      EXPECT_EQ(renderer->CachedGlyphCount(), 83 + 86 + 10 + 13) << size << (bold ? " bold" : "");
    }
  }
}

TEST(GlyphFontTest, PointSizesBecomePixelsAt96DotsPerInch) {
  const std::pair<int, int> cases[] = {{12, 16},   {14, 19},    {16, 21}, {18, 24},
                                       {22, 29},   {28, 37},    {30, 40}, {0, 0},
                                       {-16, -21}, {768, 1024}, {769, 0}, {INT_MAX, 0}};
  for (auto [points, pixels] : cases) EXPECT_EQ(PointsToPixels(points), pixels) << points;

  // A size no screen font has draws nothing instead of a giant bitmap.
  FontLocator locator;
  std::string error;
  for (int size : {0, -5, 100000}) {
    auto renderer = GlyphRenderer::Create(locator, kDefaultFaceName, {.fontSize = size}, &error);
    ASSERT_TRUE(renderer) << error;
    EXPECT_EQ(renderer->CachedGlyphCount(), 0) << size;
    renderer->RasteriseLargeGlyph("\x8A\xBF", size);
    EXPECT_EQ(Coverage(renderer->LargeGlyphMask()), 0);
  }
}

TEST(GlyphFontTest, BoldThickensTheStrokes) {
  FontLocator locator;
  std::string error;
  auto regular = GlyphRenderer::Create(locator, kDefaultFaceName, {.fontSize = 16}, &error);
  auto bold =
      GlyphRenderer::Create(locator, kDefaultFaceName, {.fontSize = 16, .bold = true}, &error);
  ASSERT_TRUE(regular && bold) << error;
  for (std::string_view bytes : {"\x90\xEC", "\x8C\xFB", "\x82\xA0"}) {  // 川 口 あ
    regular->PrepareGlyph(bytes);
    bold->PrepareGlyph(bytes);
    EXPECT_GT(Coverage(bold->GlyphMask()), Coverage(regular->GlyphMask()) * 11 / 10) << bytes;
  }
  // The plain path draws bold too.
  Picture plainRegular(40, 40), plainBold(40, 40);
  regular->PrepareGlyphSet({.fontSize = 16, .antiAliased = false});
  bold->PrepareGlyphSet({.fontSize = 16, .bold = true, .antiAliased = false});
  regular->PrepareGlyph("\x8C\xFB");
  bold->PrepareGlyph("\x8C\xFB");
  regular->DrawGlyph(plainRegular, 0, 0);
  bold->DrawGlyph(plainBold, 0, 0);
  EXPECT_GT(Coverage({plainBold.Data(), plainBold.ByteSize()}),
            Coverage({plainRegular.Data(), plainRegular.ByteSize()}));
}

TEST(GlyphFontTest, ARealBoldFaceIsUsedInsteadOfEmboldening) {
  std::string error;
  // Gothic standing in as the bold face of Mincho shows which outlines bold takes.
  const FontFile standIn{kIpaGothic, 0};
  auto pair = FreeTypeRasteriser::Open({kIpaMincho, 0}, &standIn, &error);
  ASSERT_TRUE(pair) << error;
  auto gothic = FreeTypeRasteriser::Open({kIpaGothic, 0}, nullptr, &error);
  ASSERT_TRUE(gothic) << error;
  GreyGlyph fromPair, fromGothic;
  ASSERT_TRUE(pair->Rasterise(U'\u53E3', 16, true, true, fromPair));
  ASSERT_TRUE(gothic->Rasterise(U'\u53E3', 16, false, true, fromGothic));
  EXPECT_EQ(fromPair.samples, fromGothic.samples);

  // The locator offers a family's own bold file when it has one.
  const fs::path sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const fs::path sansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  if (!fs::exists(sans) || !fs::exists(sansBold)) GTEST_SKIP() << "DejaVu Sans is not installed";
  FontLocator locator(std::vector<fs::path>{sans, sansBold, kIpaMincho});
  std::optional<ResolvedFont> font = locator.Resolve("DejaVu Sans", &error);
  ASSERT_TRUE(font && font->bold) << error;
  EXPECT_EQ(FileName(*font->bold), "DejaVuSans-Bold.ttf");
  EXPECT_EQ(FileName(font->regular), "DejaVuSans.ttf");
}

TEST(GlyphFontTest, TheSameGlyphGivesTheSameBytes) {
  FontLocator locator;
  std::string error;
  auto first = GlyphRenderer::Create(locator, kDefaultFaceName, {}, &error);
  auto second = GlyphRenderer::Create(locator, kDefaultFaceName, {}, &error);
  ASSERT_TRUE(first && second) << error;
  // Kana come from the cache, kanji and latin from a first rasterisation.
  for (std::string_view bytes : {"\x82\xA0", "\x8A\xBF", "W", "\x88\xEA"}) {
    Picture a(60, 40), b(60, 40);
    a.Fill(0x336699);
    b.Fill(0x336699);
    first->PrepareGlyph(bytes);
    first->DrawGlyph(a, 3, 4);
    first->PrepareGlyph(bytes);  // again, from the cache where it went
    first->DrawGlyph(a, 30, 4);
    second->PrepareGlyph(bytes);
    second->DrawGlyph(b, 3, 4);
    second->PrepareGlyph(bytes);
    second->DrawGlyph(b, 30, 4);
    EXPECT_TRUE(a == b) << bytes;
    Picture left(27, 40), right(27, 40);
    left.CopyFrom(a, 3, 0, 27, 40, 0, 0);
    right.CopyFrom(a, 30, 0, 27, 40, 0, 0);
    EXPECT_TRUE(left == right) << bytes;
  }
  first->RasteriseLargeGlyph("\x8A\xBF", 28);
  second->RasteriseLargeGlyph("\x8A\xBF", 28);
  EXPECT_TRUE(std::ranges::equal(first->LargeGlyphMask(), second->LargeGlyphMask()));
  EXPECT_GT(Coverage(first->LargeGlyphMask()), 0);
}

}  // namespace
}  // namespace vellum
