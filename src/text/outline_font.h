// Glyph outlines through FreeType: the grey bitmap of one character (65
// levels, 0..64), its black box and origin, and the face's ascent. The
// renderer's cell arithmetic was made for exactly these quantities.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vellum {

// One rasterised character. Samples are rows of `width` bytes: grey
// levels 0..64, or 0 and 64 only when rendered without anti-aliasing.
struct GreyGlyph {
  int width = 0, height = 0;     // black box in pixels
  int originX = 0, originY = 0;  // left edge from the pen; top edge above the baseline
  std::vector<uint8_t> samples;  // height rows of width bytes
  int advance = 0;               // how far the pen moves on, in pixels

  // Bytes the outline call asks for this bitmap: rows padded to 4 bytes.
  int BufferSize() const { return ((width + 3) & ~3) * height; }
};

// What the glyph renderer needs from a font. A fake stands in for tests.
class GlyphRasteriser {
 public:
  virtual ~GlyphRasteriser() = default;
  // The face's ascent in pixels at `points` (96 dots per inch).
  virtual int Ascent(int points, bool bold) = 0;
  // The face's descent in pixels at `points`: with the ascent, the height
  // of a line of text.
  virtual int Descent(int /*points*/, bool /*bold*/) { return 0; }
  // False when the face gives no bitmap for the character.
  virtual bool Rasterise(char32_t codePoint, int points, bool bold, bool antiAliased,
                         GreyGlyph& out) = 0;
  // Whether the face has the character at all.
  virtual bool HasGlyph(char32_t /*codePoint*/) { return true; }
  // The pen's adjustment between two characters, in whole pixels.
  virtual int Kerning(char32_t /*left*/, char32_t /*right*/, int /*points*/, bool /*bold*/) {
    return 0;
  }
};

// Where a face lives on disk.
struct FontFile {
  std::string path;
  int index = 0;  // face index inside a collection
  bool operator==(const FontFile&) const = default;
};

// Pixels per em for a size in points at 96 dots per inch, rounded half
// away from zero as the system's font mapper does; 0 (nothing drawn) above
// kMaxFontPixels.
inline constexpr int kMaxFontPixels = 1024;
int PointsToPixels(int points);

// FreeType behind GlyphRasteriser. Bold takes the face's own bold file
// when there is one, else the regular outlines are emboldened.
class FreeTypeRasteriser final : public GlyphRasteriser {
 public:
  // Nullptr with `error` set when a file cannot be opened as a face.
  static std::unique_ptr<FreeTypeRasteriser> Open(const FontFile& regular, const FontFile* bold,
                                                  std::string* error);
  ~FreeTypeRasteriser() override;

  int Ascent(int points, bool bold) override;
  int Descent(int points, bool bold) override;
  bool Rasterise(char32_t codePoint, int points, bool bold, bool antiAliased,
                 GreyGlyph& out) override;
  bool HasGlyph(char32_t codePoint) override;
  int Kerning(char32_t left, char32_t right, int points, bool bold) override;

  bool HasRealBold() const;

 private:
  struct Impl;
  explicit FreeTypeRasteriser(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Text of a translation: a face for its script (Latin, say) first, the
// Japanese face for the characters it lacks (a name left in Japanese).
// Metrics are the first face's, so every glyph sits on one baseline.
class FallbackRasteriser final : public GlyphRasteriser {
 public:
  FallbackRasteriser(std::unique_ptr<GlyphRasteriser> primary,
                     std::unique_ptr<GlyphRasteriser> fallback)
      : primary_(std::move(primary)), fallback_(std::move(fallback)) {}
  int Ascent(int points, bool bold) override { return primary_->Ascent(points, bold); }
  int Descent(int points, bool bold) override { return primary_->Descent(points, bold); }
  bool Rasterise(char32_t codePoint, int points, bool bold, bool antiAliased,
                 GreyGlyph& out) override {
    GlyphRasteriser& face = primary_->HasGlyph(codePoint) ? *primary_ : *fallback_;
    return face.Rasterise(codePoint, points, bold, antiAliased, out);
  }
  bool HasGlyph(char32_t codePoint) override {
    return primary_->HasGlyph(codePoint) || fallback_->HasGlyph(codePoint);
  }
  int Kerning(char32_t left, char32_t right, int points, bool bold) override {
    // Kerning pairs belong to one face.
    if (!primary_->HasGlyph(left) || !primary_->HasGlyph(right)) return 0;
    return primary_->Kerning(left, right, points, bold);
  }

 private:
  std::unique_ptr<GlyphRasteriser> primary_;
  std::unique_ptr<GlyphRasteriser> fallback_;
};

}  // namespace vellum
