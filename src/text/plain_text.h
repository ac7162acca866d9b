// Text drawn the way the system draws it with a canvas font: whole pixels in
// one colour over a clear background, no shadow. Ruby, the completion rate
// and title cards use it, each at a size of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text_encoding.h"
#include "graphics/picture.h"
#include "text/outline_font.h"

namespace vellum {

struct PlainFont {
  GlyphRasteriser* face = nullptr;
  int points = 16;
  bool bold = false;
  TextCodec codec = TextCodec::Cp932;  // of the text handed in
};

// The size in points of a font asked for by the height of its character
// cell (ascent plus descent) in pixels, as the system's font mapper picks
// it: the largest size whose cell is no taller, else the smallest size.
int PointsForCellHeight(GlyphRasteriser& face, int cellHeight, bool bold);

// The width of the text (up to a NUL) in pixels: the sum of the advances.
int PlainTextWidth(const PlainFont& font, std::string_view text);
// The height of a line: ascent plus descent.
int PlainLineHeight(const PlainFont& font);

// Draws the text with the top-left corner of its first character cell at
// (x, y), clipped to the picture. Returns the area that may have changed
// (the cells and any ink outside them), clipped to the picture.
Rect DrawPlainText(Picture& picture, const PlainFont& font, std::string_view text, int x, int y,
                   Colour colour);

// One horizontal run of ink: `length` pixels from (dx, dy), relative to the
// point the text is drawn at.
struct InkRun {
  int32_t dx = 0, dy = 0, length = 0;
  bool operator==(const InkRun&) const = default;
};

// Sets the ink's pixels to `colour` with the text's point at (x, y),
// clipped to the picture.
void StampInk(Picture& picture, std::span<const InkRun> ink, int x, int y, Colour colour);

// Plain text drawn again and again, as the backlog's rows are on every
// scroll step: each character's glyph is kept by its character code, and a
// text becomes runs of ink that StampInk puts down as exactly the pixels
// DrawPlainText would set. The glyphs stay valid only as long as the face
// and the size do.
class PlainTextInker {
 public:
  // Glyphs kept at most; characters past these are rasterised on each use.
  static constexpr size_t kGlyphCapacity = 512;

  explicit PlainTextInker(const PlainFont& font);

  // The pixels of `text` drawn at (0, 0), unclipped, in rows from the top
  // and left to right, no two runs touching.
  std::vector<InkRun> Ink(std::string_view text);

  const PlainFont& Font() const { return font_; }
  size_t GlyphCount() const { return glyphs_.size(); }
  // The bytes the kept glyphs hold, roughly.
  size_t MemoryBytes() const;

 private:
  // The glyph of the character at the start of `bytes`; nullptr when the
  // character draws nothing at all.
  const GreyGlyph* Glyph(std::string_view bytes);

  PlainFont font_;
  int ascent_ = 0;
  std::unordered_map<uint32_t, std::optional<GreyGlyph>> glyphs_;  // by KeyOf
  GreyGlyph scratch_;  // for characters past the capacity
};

}  // namespace vellum
