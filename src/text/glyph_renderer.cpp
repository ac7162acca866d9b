#include "text/glyph_renderer.h"

#include <algorithm>
#include <cstring>

#include "common/text_encoding.h"
#include "settings/settings.h"
#include "text/font_locator.h"

namespace vellum {

GlyphSettings GlyphSettingsOf(const Settings& settings) {
  return {settings.fontSize, settings.fontBold != 0, settings.fontAA == 0};
}

namespace {

// Rows at or below this screen row are never written: the line below the
// last window line hangs off the picture area and is clipped there.
constexpr int kScreenHeight = 600;

// Decodes one UTF-8 character filling all of `s`; 0 otherwise.
char32_t DecodeSingleUtf8(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](size_t i) { return uint8_t(s[i]); };
  size_t length = b(0) < 0x80           ? 1
                  : (b(0) >> 5) == 0x6  ? 2
                  : (b(0) >> 4) == 0xE  ? 3
                  : (b(0) >> 3) == 0x1E ? 4
                                        : 0;
  if (length == 0 || length != s.size()) return 0;
  if (length == 1) return b(0);
  char32_t cp = b(0) & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  return cp;
}

// The glyph's black box placed into a cell: sample s at cell row
// (ascent − originY + j + 2), column (originX + k), as 0 for 0 and
// min(255, 3·s + 90) otherwise. What falls outside the cell is dropped.
void PlaceGlyph(const GreyGlyph& glyph, int ascent, std::span<uint8_t> cell, int cellWidth,
                int cellHeight) {
  std::fill(cell.begin(), cell.end(), uint8_t(0));
  for (int j = 0; j < glyph.height; ++j) {
    const int row = ascent - glyph.originY + j + 2;
    if (row < 0 || row >= cellHeight) continue;
    for (int k = 0; k < glyph.width; ++k) {
      const int column = glyph.originX + k;
      if (column < 0 || column >= cellWidth) continue;
      const int s = glyph.samples[size_t(j) * glyph.width + k];
      cell[size_t(row) * cellWidth + column] = s == 0 ? 0 : uint8_t(std::min(255, 3 * s + 90));
    }
  }
}

// The drop shadow: the glyph softened by averaging each pixel's four
// neighbours and moved one row down. The border rows and columns stay 0.
void BuildShadow(std::span<const uint8_t> m, std::span<uint8_t> shadow, int w, int h) {
  std::fill(shadow.begin(), shadow.end(), uint8_t(0));
  for (int r = 1; r <= h - 2; ++r) {
    for (int k = 1; k <= w - 2; ++k) {
      const int sum = m[(r - 1) * w + k] + m[r * w + k - 1] + m[r * w + k + 1] + m[(r + 1) * w + k];
      shadow[(r + 1) * w + k] = uint8_t(sum / 4);
    }
  }
}

// Blends a solid colour through a cell's mask at (x, y), per channel
// out = (dst × (255 − m) + colour × m) / 256. Even a zero mask byte takes
// the destination down by 1/256; that is how the cell has always looked.
void BlendCell(Picture& picture, int x, int y, std::span<const uint8_t> mask, int w, int h,
               Colour colour) {
  const int channel[3] = {int(colour >> 16) & 0xFF, int(colour >> 8) & 0xFF, int(colour) & 0xFF};
  const int bottom = std::min(picture.Height(), kScreenHeight);
  const int x0 = std::max(0, -x), x1 = std::min(w, picture.Width() - x);
  for (int r = 0; r < h; ++r) {
    const int py = y + r;
    if (py < 0 || py >= bottom) continue;
    uint8_t* p = picture.Row(py) + (x + x0) * 3;
    const uint8_t* m = mask.data() + size_t(r) * w;
    for (int k = x0; k < x1; ++k, p += 3) {
      const int weight = m[k], keep = 255 - weight;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * keep + channel[c] * weight) >> 8);
    }
  }
}

void DrawCell(Picture& picture, int x, int y, std::span<const uint8_t> glyph,
              std::span<const uint8_t> shadow, int w, int h, Colour colour) {
  BlendCell(picture, x + 1, y, shadow, w, h, 0x000000);
  BlendCell(picture, x, y, glyph, w, h, colour);
}

// The pre-rendered set: hiragana, katakana, full-width digits, then the
// punctuation that fills most lines, in the order they are prepared.
constexpr uint16_t kPreparedPunctuation[] = {0x8140, 0x8175, 0x8176, 0x8169, 0x816A,
                                             0x8163, 0x8142, 0x8141, 0x8145, 0x8149,
                                             0x8148, 0x93FA, 0x8177, 0x8178};
constexpr int kHiragana = 0x82F1 - 0x829F + 1, kKatakana = 0x8396 - 0x8340 + 1,
              kDigits = 0x8258 - 0x824F + 1;
constexpr int kPreparedCount =
    kHiragana + kKatakana + kDigits + int(std::size(kPreparedPunctuation));
static_assert(kPreparedCount == kPreparedGlyphCount);
constexpr std::array<uint16_t, kPreparedCount> kPreparedSet = [] {
  std::array<uint16_t, kPreparedCount> set{};
  int i = 0;
  for (int code = 0x829F; code <= 0x82F1; ++code) set[i++] = uint16_t(code);
  for (int code = 0x8340; code <= 0x8396; ++code) set[i++] = uint16_t(code);
  for (int code = 0x824F; code <= 0x8258; ++code) set[i++] = uint16_t(code);
  for (uint16_t code : kPreparedPunctuation) set[i++] = code;
  return set;
}();

// Where a code stands in the pre-rendered set; -1 when it is not in it.
int PreparedIndex(uint16_t code) {
  if (code >= 0x829F && code <= 0x82F1) return code - 0x829F;
  if (code >= 0x8340 && code <= 0x8396) return kHiragana + code - 0x8340;
  if (code >= 0x824F && code <= 0x8258) return kHiragana + kKatakana + code - 0x824F;
  for (size_t i = 0; i < std::size(kPreparedPunctuation); ++i)
    if (kPreparedPunctuation[i] == code) return kHiragana + kKatakana + kDigits + int(i);
  return -1;
}

}  // namespace

uint16_t GlyphCode(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const uint8_t lead = uint8_t(bytes[0]);
  if (!IsDbcsLeadByte(lead)) return lead;
  const uint8_t trail = bytes.size() >= 2 ? uint8_t(bytes[1]) : 0;
  return uint16_t(lead << 8 | trail);
}

char32_t GlyphCodePoint(uint16_t code) {
  if (code == 0) return 0;
  char buf[2] = {char(code >> 8), char(code & 0xFF)};
  std::string_view bytes = code > 0xFF ? std::string_view(buf, 2) : std::string_view(buf + 1, 1);
  std::optional<std::string> utf8 = Cp932ToUtf8(bytes);
  return utf8 ? DecodeSingleUtf8(*utf8) : 0;
}

GlyphRenderer::GlyphRenderer(std::unique_ptr<GlyphRasteriser> rasteriser,
                             const GlyphSettings& settings)
    : rasteriser_(std::move(rasteriser)) {
  cacheCodes_.reserve(kGlyphCacheCapacity);
  cacheCells_.reserve(kGlyphCacheCapacity);
  PrepareGlyphSet(settings);
  // Both colours once, so that the colour in use is always one of the table.
  SetTextColour(1);
  SetTextColour(0);
}

std::unique_ptr<GlyphRenderer> GlyphRenderer::Create(const FontLocator& locator,
                                                     std::string_view cp932FaceName,
                                                     const GlyphSettings& settings,
                                                     std::string* error, std::string* notice) {
  std::optional<ResolvedFont> font = locator.Resolve(cp932FaceName, error);
  if (!font) return nullptr;
  auto rasteriser =
      FreeTypeRasteriser::Open(font->regular, font->bold ? &*font->bold : nullptr, error);
  if (!rasteriser) return nullptr;
  if (notice) *notice = font->notice;
  return std::make_unique<GlyphRenderer>(std::move(rasteriser), settings);
}

bool GlyphRenderer::SetFace(const FontLocator& locator, std::string_view cp932FaceName,
                            std::string* error) {
  std::optional<ResolvedFont> font = locator.Resolve(cp932FaceName, error);
  if (!font) return false;
  auto rasteriser =
      FreeTypeRasteriser::Open(font->regular, font->bold ? &*font->bold : nullptr, error);
  if (!rasteriser) return false;
  SetRasteriser(std::move(rasteriser));
  return true;
}

void GlyphRenderer::SetRasteriser(std::unique_ptr<GlyphRasteriser> rasteriser) {
  // The set keeps the glyphs of the face it was prepared with.
  if (rasteriser_) FillPendingSet();
  rasteriser_ = std::move(rasteriser);
  ++faceGeneration_;
}

void GlyphRenderer::PrepareGlyphSet(const GlyphSettings& settings) {
  cacheCodes_.clear();
  cacheCells_.clear();
  advances_.clear();
  settings_ = settings;
  ++faceGeneration_;
  plainSize_ = settings.fontSize;
  if (codec_ == TextCodec::Utf8) {
    // A translation's text keeps no prepared set: its characters are
    // rasterised as they come.
    pendingSet_.fill(false);
    pendingCount_ = 0;
    return;
  }
  // Each character of the set is rasterised when it is first asked for
  // (most screens use few of them), the cache keeping room for the whole
  // set meanwhile: the pixels, and what the cache holds, are as if the set
  // had been rasterised here. Only the last one is, so that the cell holds
  // what it would after the whole set.
  pendingSet_.fill(true);
  pendingCount_ = kPreparedCount;
  RasteriseSmallGlyph(kPreparedSet.back());
}

void GlyphRenderer::FillPendingSet() {
  std::array<uint8_t, kSmallCellBytes> cell{};
  for (int i = 0; i < kPreparedCount && pendingCount_ > 0; ++i) {
    if (!pendingSet_[size_t(i)]) continue;
    pendingSet_[size_t(i)] = false;
    --pendingCount_;
    if (RasteriseCell(kPreparedSet[size_t(i)], settings_.fontSize, cell, kSmallCellWidth,
                      kSmallCellHeight)) {
      cacheCodes_.push_back(kPreparedSet[size_t(i)]);
      cacheCells_.push_back(cell);
    }
  }
}

bool GlyphRenderer::RoomForAnother() {
  // The set's characters still to come always have their room.
  if (cacheCodes_.size() + size_t(pendingCount_) < size_t(kGlyphCacheCapacity)) return true;
  // How many of them take room is known once they are rasterised.
  FillPendingSet();
  return cacheCodes_.size() < size_t(kGlyphCacheCapacity);
}

int GlyphRenderer::CachedGlyphCount() {
  FillPendingSet();
  return int(cacheCodes_.size());
}

void GlyphRenderer::SetTextColour(int number) {
  // The colour pictures are solid fills of this value; nothing else to do.
  colour_ = kTextColours[number & 7];
}

bool GlyphRenderer::IsCached(uint16_t code) {
  if (PreparedIndex(code) >= 0) FillPendingSet();
  return std::find(cacheCodes_.begin(), cacheCodes_.end(), code) != cacheCodes_.end();
}

bool GlyphRenderer::RasteriseCell(uint16_t code, int points, std::span<uint8_t> cell, int cellWidth,
                                  int cellHeight) const {
  // The ascent is the one of the font the glyph is drawn with. (Reading it
  // before the new font was attached put the first glyph after a change of
  // font at the old font's height.)
  const int ascent = rasteriser_->Ascent(points, settings_.bold);
  const char32_t codePoint = CodePointOf(code);
  if (codePoint == 0) return false;
  GreyGlyph glyph;
  if (!rasteriser_->Rasterise(codePoint, points, settings_.bold, true, glyph)) return false;
  // An empty bitmap (a space) or one too large for the cell buffer leaves
  // the cell blank.
  const int size = glyph.BufferSize();
  if (size <= 0 || size >= int(cell.size())) return false;
  if (glyph.samples.size() < size_t(glyph.width) * glyph.height) return false;
  PlaceGlyph(glyph, ascent, cell, cellWidth, cellHeight);
  return true;
}

void GlyphRenderer::RasteriseSmallGlyph(uint16_t code) {
  glyphMask_.fill(0);
  shadowMask_.fill(0);
  auto hit = std::find(cacheCodes_.begin(), cacheCodes_.end(), code);
  if (hit != cacheCodes_.end()) {
    glyphMask_ = cacheCells_[hit - cacheCodes_.begin()];
  } else {
    const int setIndex = PreparedIndex(code);
    const bool fromSet = setIndex >= 0 && pendingSet_[size_t(setIndex)];
    if (fromSet) {
      pendingSet_[size_t(setIndex)] = false;
      --pendingCount_;
    }
    if (!RasteriseCell(code, settings_.fontSize, glyphMask_, kSmallCellWidth, kSmallCellHeight)) {
      glyphMask_.fill(0);
      return;
    }
    // Once full, the cache keeps what it holds; later characters are
    // rasterised on every use.
    if (fromSet || RoomForAnother()) {
      cacheCodes_.push_back(code);
      cacheCells_.push_back(glyphMask_);
    }
  }
  BuildShadow(glyphMask_, shadowMask_, kSmallCellWidth, kSmallCellHeight);
}

uint16_t GlyphRenderer::CodeOf(std::string_view bytes) const {
  if (codec_ == TextCodec::Cp932) return GlyphCode(bytes);
  const char32_t codePoint = DecodeUtf8Char(bytes);
  return codePoint <= 0xFFFF ? uint16_t(codePoint) : uint16_t(0xFFFD);
}

char32_t GlyphRenderer::CodePointOf(uint16_t code) const {
  return codec_ == TextCodec::Utf8 ? char32_t(code) : GlyphCodePoint(code);
}

int GlyphRenderer::Advance(std::string_view character) {
  const char32_t codePoint = CodePointOf(CodeOf(character));
  if (codePoint == 0) return 0;
  auto hit = advances_.find(codePoint);
  if (hit != advances_.end()) return hit->second;
  GreyGlyph glyph;
  const int advance =
      rasteriser_->Rasterise(codePoint, settings_.fontSize, settings_.bold, true, glyph)
          ? glyph.advance
          : 0;
  advances_.emplace(codePoint, advance);
  return advance;
}

int GlyphRenderer::Kerning(std::string_view left, std::string_view right) {
  const char32_t a = CodePointOf(CodeOf(left)), b = CodePointOf(CodeOf(right));
  if (a == 0 || b == 0) return 0;
  return rasteriser_->Kerning(a, b, settings_.fontSize, settings_.bold);
}

void GlyphRenderer::PrepareGlyph(std::string_view bytes) {
  const uint16_t code = CodeOf(bytes);
  if (settings_.antiAliased) {
    RasteriseSmallGlyph(code);
  } else {
    plainCode_ = code;
  }
}

void GlyphRenderer::DrawGlyph(Picture& picture, int x, int y) const {
  if (!settings_.antiAliased) {
    DrawPlain(picture, x, y);
    return;
  }
  DrawCell(picture, x, y, glyphMask_, shadowMask_, kSmallCellWidth, kSmallCellHeight, colour_);
}

void GlyphRenderer::DrawPlain(Picture& picture, int x, int y) const {
  // The character drawn as the system draws text: its cell's top-left at
  // (x, y), the baseline one ascent below, solid pixels in the text colour
  // over a clear background.
  const char32_t codePoint = CodePointOf(plainCode_);
  if (codePoint == 0) return;
  GreyGlyph glyph;
  if (!rasteriser_->Rasterise(codePoint, plainSize_, settings_.bold, false, glyph)) return;
  if (glyph.samples.size() < size_t(glyph.width) * glyph.height) return;
  const int top = y + rasteriser_->Ascent(plainSize_, settings_.bold) - glyph.originY;
  for (int j = 0; j < glyph.height; ++j) {
    const int py = top + j;
    if (py < 0 || py >= picture.Height()) continue;
    for (int k = 0; k < glyph.width; ++k) {
      const int px = x + glyph.originX + k;
      if (px < 0 || px >= picture.Width()) continue;
      if (glyph.samples[size_t(j) * glyph.width + k] != 0) picture.SetPixel(px, py, colour_);
    }
  }
}

Rect GlyphRenderer::DrawGlyphToScreen(Picture& composed, std::span<Picture* const> frames,
                                      const Picture& shown, Picture& paintBox, int x, int y) const {
  DrawGlyph(composed, x, y);
  for (Picture* frame : frames) DrawGlyph(*frame, x, y);
  paintBox.CopyFrom(shown, x, y, kSmallCellWidth, kSmallCellHeight, x, y);
  return Intersect({x, y, kSmallCellWidth, kSmallCellHeight}, paintBox.Bounds());
}

void GlyphRenderer::RasteriseLargeGlyph(std::string_view bytes, int points) {
  largeGlyphMask_.fill(0);
  largeShadowMask_.fill(0);
  if (!RasteriseCell(CodeOf(bytes), points, largeGlyphMask_, kLargeCellWidth,
                     kLargeCellHeight)) {
    largeGlyphMask_.fill(0);
    return;
  }
  BuildShadow(largeGlyphMask_, largeShadowMask_, kLargeCellWidth, kLargeCellHeight);
}

void GlyphRenderer::DrawLargeGlyph(Picture& picture, int x, int y) const {
  DrawCell(picture, x, y, largeGlyphMask_, largeShadowMask_, kLargeCellWidth, kLargeCellHeight,
           colour_);
}

Rect GlyphRenderer::DrawLargeGlyphToScreen(Picture& composed, Picture& paintBox, int x,
                                           int y) const {
  DrawLargeGlyph(composed, x, y);
  paintBox.CopyFrom(composed, x, y, kLargeCellWidth, kLargeCellHeight, x, y);
  return Intersect({x, y, kLargeCellWidth, kLargeCellHeight}, paintBox.Bounds());
}

void GlyphRenderer::DrawCentredText(std::string_view text, int centreX, Picture& picture,
                                    int colourNumber, int y) {
  SetTextColour(colourNumber);
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  if (codec_ == TextCodec::Utf8) {
    const int width = SetProportionally(text, 0, [](std::string_view, int) {});
    SetProportionally(text, centreX - width / 2, [&](std::string_view character, int x) {
      PrepareGlyph(character);
      DrawGlyph(picture, x, y);
    });
    return;
  }
  const int n = int(text.size());
  for (int start = 0; start < n;) {
    const int length = IsDbcsLeadByte(uint8_t(text[start])) ? 2 : 1;
    const int i = start + 1;
    const int x = n > 27 ? centreX + 9 * i - 4 * n : centreX + 10 * i - 5 * n;
    PrepareGlyph(text.substr(start, length));
    DrawGlyph(picture, x, y);
    start += length;
  }
}

void GlyphRenderer::ApplyTextFontSize(bool fullScreenText, bool enlargedText) {
  plainSize_ = fullScreenText ? 28 : enlargedText ? 30 : settings_.fontSize;
}

}  // namespace vellum
