// Text glyphs: one CP932 character at a time onto a 24-bit picture. The
// anti-aliased path rasterises the outline into a small 24 × 28 (or large
// 56 × 64) grey cell and blends it over a soft drop shadow; the plain path
// draws the character straight in the text colour, without a shadow.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text_encoding.h"
#include "graphics/picture.h"
#include "text/outline_font.h"

namespace vellum {

class FontLocator;
struct Settings;

inline constexpr int kSmallCellWidth = 24;
inline constexpr int kSmallCellHeight = 28;
inline constexpr int kSmallCellBytes = kSmallCellWidth * kSmallCellHeight;  // 672
inline constexpr int kLargeCellWidth = 56;
inline constexpr int kLargeCellHeight = 64;
inline constexpr int kLargeCellBytes = kLargeCellWidth * kLargeCellHeight;  // 3,584
inline constexpr int kGlyphCacheCapacity = 1000;
// The characters prepared with every glyph set: kana, digits, punctuation.
inline constexpr int kPreparedGlyphCount = 194;

// The text colours, chosen by colour number AND 7 (0xBBGGRR): white, green,
// red, purple, yellow, blue, aqua, silver.
inline constexpr std::array<Colour, 8> kTextColours{0xFFFFFF, 0x008000, 0x0000FF, 0x800080,
                                                    0x00FFFF, 0xFF0000, 0xFFFF00, 0xC0C0C0};

// A CP932 lead byte (0x81..0x9F, 0xE0..0xFC): the byte starts a
// two-byte character code.
inline bool IsDbcsLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// The character code of the character at the start of `bytes`: lead × 256
// + trail for a two-byte character (a missing trail byte counts as 0), else
// the single byte; 0 for no bytes.
uint16_t GlyphCode(std::string_view bytes);
// The Unicode code point of a character code; 0 when the code is not a
// CP932 character.
char32_t GlyphCodePoint(uint16_t code);

// The font settings the renderer follows (FONTSIZE, FONTBOLD, FONTAA).
struct GlyphSettings {
  int fontSize = 16;        // points
  bool bold = false;        // FONTBOLD non-zero
  bool antiAliased = true;  // FONTAA = 0
};
// The glyph settings the stored settings give.
GlyphSettings GlyphSettingsOf(const Settings& settings);

class GlyphRenderer {
 public:
  // Starts with the given face: prepares the glyph set with `settings` and
  // selects colour 1 then colour 0.
  GlyphRenderer(std::unique_ptr<GlyphRasteriser> rasteriser, const GlyphSettings& settings);
  // The same with the face named in the settings (CP932), found through
  // `locator`. Nullptr with `error` set when no usable face is installed.
  // When another face stands in for it, `notice` (if given) says which.
  static std::unique_ptr<GlyphRenderer> Create(const FontLocator& locator,
                                               std::string_view cp932FaceName,
                                               const GlyphSettings& settings, std::string* error,
                                               std::string* notice = nullptr);

  // A new face; glyphs cached so far stay until the next PrepareGlyphSet.
  // On failure the current face stays and `error` says why.
  bool SetFace(const FontLocator& locator, std::string_view cp932FaceName, std::string* error);
  void SetRasteriser(std::unique_ptr<GlyphRasteriser> rasteriser);
  // Hands the face over (to be wrapped); SetRasteriser must follow.
  std::unique_ptr<GlyphRasteriser> ReleaseRasteriser() { return std::move(rasteriser_); }
  // The face, for text drawn at sizes of its own (ruby, the completion rate).
  GlyphRasteriser& Rasteriser() const { return *rasteriser_; }

  // The encoding of the text handed in: CP932, or UTF-8 in a translated
  // game (whose characters are then cached by code point).
  void SetCodec(TextCodec codec) { codec_ = codec; }
  TextCodec Codec() const { return codec_; }
  // Proportional text (a translation): how far the pen moves on after the
  // character at the text size, and the kerning between two characters.
  int Advance(std::string_view character);
  int Kerning(std::string_view left, std::string_view right);
  // Sets UTF-8 text as a translation's is set from pen position x:
  // visit(character, x) for each character, kerned after the one before;
  // returns where the pen ends.
  template <typename Visit>
  int SetProportionally(std::string_view text, int x, Visit visit) {
    std::string_view previous;
    for (size_t i = 0; i < text.size();) {
      const size_t length = std::min(size_t(Utf8CharLength(uint8_t(text[i]))), text.size() - i);
      const std::string_view character = text.substr(i, length);
      if (!previous.empty()) x += Kerning(previous, character);
      visit(character, x);
      x += Advance(character);
      previous = character;
      i += length;
    }
    return x;
  }

  // Empties the cache, takes the size, weight and drawing method, and
  // rasterises the kana, digits and common punctuation into the cache.
  void PrepareGlyphSet(const GlyphSettings& settings);

  // Selects kTextColours[number AND 7].
  void SetTextColour(int number);
  Colour CurrentColour() const { return colour_; }

  // Makes the character at the start of `bytes` the one DrawGlyph draws.
  void PrepareGlyph(std::string_view bytes);
  // Fills the small glyph and shadow masks for a character code (cache first).
  void RasteriseSmallGlyph(uint16_t code);
  // Draws the prepared character with its top-left corner at (x, y).
  void DrawGlyph(Picture& picture, int x, int y) const;
  // DrawGlyph into the composed screen picture and each running animation
  // frame, then the 24 × 28 area at (x, y) of `shown` (the current frame,
  // or the composed picture) onto the paint box. Returns that area.
  Rect DrawGlyphToScreen(Picture& composed, std::span<Picture* const> frames, const Picture& shown,
                         Picture& paintBox, int x, int y) const;

  // Fills the large cell for the character at the start of `bytes` at
  // `points`; never cached.
  void RasteriseLargeGlyph(std::string_view bytes, int points);
  // Draws the large glyph (always anti-aliased, with its shadow).
  void DrawLargeGlyph(Picture& picture, int x, int y) const;
  // DrawLargeGlyph into the composed picture, then its 56 × 64 area onto
  // the paint box. Returns that area.
  Rect DrawLargeGlyphToScreen(Picture& composed, Picture& paintBox, int x, int y) const;

  // Draws `text` (CP932, up to a NUL) centred on `centreX` at row `y` in
  // colour `colourNumber`: character i (1-based byte position of its first
  // byte) of an n-byte text goes to centreX + 10·i − 5·n, or to
  // centreX + 9·i − 4·n when n > 27. UTF-8 text is set proportionally,
  // centred on its width.
  void DrawCentredText(std::string_view text, int centreX, Picture& picture, int colourNumber,
                       int y);

  // The size the plain path draws at: 28 points in full-screen text mode,
  // else 30 while enlarged text is active, else FONTSIZE.
  void ApplyTextFontSize(bool fullScreenText, bool enlargedText);
  int PlainFontSize() const { return plainSize_; }

  const GlyphSettings& Settings() const { return settings_; }
  // Counts changes of the face and of the glyph set (size, weight), so
  // that text kept as pixels elsewhere knows when it is out of date.
  uint64_t FaceGeneration() const { return faceGeneration_; }
  // The cells as rows of mask bytes (24 × 28 and 56 × 64).
  std::span<const uint8_t> GlyphMask() const { return glyphMask_; }
  std::span<const uint8_t> ShadowMask() const { return shadowMask_; }
  std::span<const uint8_t> LargeGlyphMask() const { return largeGlyphMask_; }
  std::span<const uint8_t> LargeShadowMask() const { return largeShadowMask_; }
  // (Both rasterise what is left of the prepared set to answer.)
  int CachedGlyphCount();
  bool IsCached(uint16_t code);

 private:
  // Rasterises into a cell buffer of cellWidth × cellHeight; false (the
  // cell left blank) when the face gives nothing or too big a bitmap.
  bool RasteriseCell(uint16_t code, int points, std::span<uint8_t> cell, int cellWidth,
                     int cellHeight) const;
  void DrawPlain(Picture& picture, int x, int y) const;
  // The cache's code for a character, and the code point of a code.
  uint16_t CodeOf(std::string_view bytes) const;
  char32_t CodePointOf(uint16_t code) const;
  // Rasterises into the cache the characters of the prepared set not
  // asked for yet.
  void FillPendingSet();
  // Whether one more character outside the prepared set may be cached.
  bool RoomForAnother();

  std::unique_ptr<GlyphRasteriser> rasteriser_;
  TextCodec codec_ = TextCodec::Cp932;
  std::unordered_map<char32_t, int> advances_;  // at the text size
  GlyphSettings settings_;
  int plainSize_ = 16;
  Colour colour_ = kTextColours[0];

  // The cache: codes and their 672-byte cells, in the order they came.
  std::vector<uint16_t> cacheCodes_;
  std::vector<std::array<uint8_t, kSmallCellBytes>> cacheCells_;
  // The characters of the prepared set not rasterised yet.
  std::array<bool, kPreparedGlyphCount> pendingSet_{};
  int pendingCount_ = 0;

  std::array<uint8_t, kSmallCellBytes> glyphMask_{};
  std::array<uint8_t, kSmallCellBytes> shadowMask_{};
  std::array<uint8_t, kLargeCellBytes> largeGlyphMask_{};
  std::array<uint8_t, kLargeCellBytes> largeShadowMask_{};
  uint16_t plainCode_ = 0;  // the character the plain path draws
  uint64_t faceGeneration_ = 0;
};

}  // namespace vellum
