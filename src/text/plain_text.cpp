#include "text/plain_text.h"

#include <algorithm>

#include "text/glyph_renderer.h"

namespace vellum {
namespace {

// The largest size tried when fitting a cell height; far above any text the
// program draws.
constexpr int kMaxPoints = 200;

// Calls `visit(codePoint)` for each character of the text up to a NUL (0
// for bytes that are no character); a lead byte at the very end stands
// alone.
template <typename Visit>
void ForEachCharacter(TextCodec codec, std::string_view text, Visit visit) {
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  for (size_t i = 0; i < text.size();) {
    if (codec == TextCodec::Utf8) {
      const size_t length = std::min(size_t(Utf8CharLength(uint8_t(text[i]))), text.size() - i);
      visit(DecodeUtf8Char(text.substr(i, length)));
      i += length;
      continue;
    }
    size_t length = IsDbcsLeadByte(uint8_t(text[i])) && i + 1 < text.size() ? 2 : 1;
    visit(GlyphCodePoint(GlyphCode(text.substr(i, length))));
    i += length;
  }
}

}  // namespace

int PointsForCellHeight(GlyphRasteriser& face, int cellHeight, bool bold) {
  int best = 1;
  for (int points = 1; points <= kMaxPoints; ++points) {
    if (face.Ascent(points, bold) + face.Descent(points, bold) > cellHeight) break;
    best = points;
  }
  return best;
}

int PlainTextWidth(const PlainFont& font, std::string_view text) {
  if (!font.face) return 0;
  int width = 0;
  ForEachCharacter(font.codec, text, [&](char32_t codePoint) {
    GreyGlyph glyph;
    if (codePoint != 0 && font.face->Rasterise(codePoint, font.points, font.bold, false, glyph))
      width += glyph.advance;
  });
  return width;
}

int PlainLineHeight(const PlainFont& font) {
  if (!font.face) return 0;
  return font.face->Ascent(font.points, font.bold) + font.face->Descent(font.points, font.bold);
}

Rect DrawPlainText(Picture& picture, const PlainFont& font, std::string_view text, int x, int y,
                   Colour colour) {
  if (!font.face) return {};
  const int ascent = font.face->Ascent(font.points, font.bold);
  Rect changed{x, y, 0, PlainLineHeight(font)};
  int penX = x;
  ForEachCharacter(font.codec, text, [&](char32_t codePoint) {
    GreyGlyph glyph;
    if (codePoint == 0 || !font.face->Rasterise(codePoint, font.points, font.bold, false, glyph))
      return;
    if (glyph.samples.size() >= size_t(glyph.width) * size_t(glyph.height)) {
      const int left = penX + glyph.originX;
      const int top = y + ascent - glyph.originY;
      for (int j = 0; j < glyph.height; ++j) {
        const int py = top + j;
        if (py < 0 || py >= picture.Height()) continue;
        for (int k = 0; k < glyph.width; ++k) {
          const int px = left + k;
          if (px < 0 || px >= picture.Width()) continue;
          if (glyph.samples[size_t(j) * glyph.width + k] != 0) picture.SetPixel(px, py, colour);
        }
      }
      changed = Union(changed, {left, top, glyph.width, glyph.height});
    }
    penX += glyph.advance;
  });
  changed = Union(changed, {x, y, penX - x, PlainLineHeight(font)});
  return Intersect(changed, picture.Bounds());
}

}  // namespace vellum
