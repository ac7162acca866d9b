// Text drawn the way the system draws it with a canvas font: whole pixels in
// one colour over a clear background, no shadow. Ruby, the completion rate
// and title cards use it, each at a size of its own.
#pragma once

#include <string_view>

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

}  // namespace vellum
