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

  // Bytes the outline call asks for this bitmap: rows padded to 4 bytes.
  int BufferSize() const { return ((width + 3) & ~3) * height; }
};

// What the glyph renderer needs from a font. A fake stands in for tests.
class GlyphRasteriser {
 public:
  virtual ~GlyphRasteriser() = default;
  // The face's ascent in pixels at `points` (96 dots per inch).
  virtual int Ascent(int points, bool bold) = 0;
  // False when the face gives no bitmap for the character.
  virtual bool Rasterise(char32_t codePoint, int points, bool bold, bool antiAliased,
                         GreyGlyph& out) = 0;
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
  bool Rasterise(char32_t codePoint, int points, bool bold, bool antiAliased,
                 GreyGlyph& out) override;

  bool HasRealBold() const;

 private:
  struct Impl;
  explicit FreeTypeRasteriser(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vellum
