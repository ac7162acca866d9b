#include "text/plain_text.h"

#include <algorithm>
#include <cstring>

#include "text/glyph_renderer.h"

namespace vellum {
namespace {

// The largest size tried when fitting a cell height; far above any text the
// program draws.
constexpr int kMaxPoints = 200;

// Calls `visit(bytes)` for each character of the text up to a NUL; a lead
// byte at the very end stands alone.
template <typename Visit>
void ForEachCharacter(TextCodec codec, std::string_view text, Visit visit) {
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  for (size_t i = 0; i < text.size();) {
    size_t length = codec == TextCodec::Utf8
                        ? std::min(size_t(Utf8CharLength(uint8_t(text[i]))), text.size() - i)
                    : IsDbcsLeadByte(uint8_t(text[i])) && i + 1 < text.size() ? 2
                                                                              : 1;
    visit(text.substr(i, length));
    i += length;
  }
}

// The key a character is kept under, and its code point: the CP932 code,
// or in UTF-8 the code point itself.
uint32_t KeyOf(TextCodec codec, std::string_view bytes) {
  return codec == TextCodec::Utf8 ? uint32_t(DecodeUtf8Char(bytes)) : GlyphCode(bytes);
}
char32_t CodePointOfKey(TextCodec codec, uint32_t key) {
  return codec == TextCodec::Utf8 ? char32_t(key) : GlyphCodePoint(uint16_t(key));
}

// Places each character of the text as the plain path does: its glyph's
// black box at (pen + originX, baseline − originY), the pen then moving on
// by the advance. `glyphFor(bytes)` gives the glyph, or nullptr for a
// character that draws nothing and leaves the pen where it is; a glyph whose
// samples fall short of its box is not drawn but still moves the pen.
// Returns where the pen ends.
template <typename GlyphFor, typename Visit>
int PlaceGlyphs(TextCodec codec, std::string_view text, int x, int baseline, GlyphFor glyphFor,
                Visit visit) {
  int penX = x;
  ForEachCharacter(codec, text, [&](std::string_view bytes) {
    const GreyGlyph* glyph = glyphFor(bytes);
    if (!glyph) return;
    if (glyph->samples.size() >= size_t(glyph->width) * size_t(glyph->height))
      visit(*glyph, penX + glyph->originX, baseline - glyph->originY);
    penX += glyph->advance;
  });
  return penX;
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
  ForEachCharacter(font.codec, text, [&](std::string_view bytes) {
    const char32_t codePoint = CodePointOfKey(font.codec, KeyOf(font.codec, bytes));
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
  GreyGlyph glyph;
  const auto glyphFor = [&](std::string_view bytes) -> const GreyGlyph* {
    const char32_t codePoint = CodePointOfKey(font.codec, KeyOf(font.codec, bytes));
    glyph = GreyGlyph{};
    if (codePoint == 0 || !font.face->Rasterise(codePoint, font.points, font.bold, false, glyph))
      return nullptr;
    return &glyph;
  };
  const int penX =
      PlaceGlyphs(font.codec, text, x, y + ascent, glyphFor, [&](const GreyGlyph& g, int left, int top) {
        for (int j = 0; j < g.height; ++j) {
          const int py = top + j;
          if (py < 0 || py >= picture.Height()) continue;
          for (int k = 0; k < g.width; ++k) {
            const int px = left + k;
            if (px < 0 || px >= picture.Width()) continue;
            if (g.samples[size_t(j) * g.width + k] != 0) picture.SetPixel(px, py, colour);
          }
        }
        changed = Union(changed, {left, top, g.width, g.height});
      });
  changed = Union(changed, {x, y, penX - x, PlainLineHeight(font)});
  return Intersect(changed, picture.Bounds());
}

void StampInk(Picture& picture, std::span<const InkRun> ink, int x, int y, Colour colour) {
  const uint8_t b = uint8_t(colour >> 16), g = uint8_t(colour >> 8), r = uint8_t(colour);
  const int64_t width = picture.Width();
  for (const InkRun& run : ink) {
    const int64_t py = int64_t(y) + run.dy;
    if (py < 0 || py >= picture.Height()) continue;
    const int64_t from = std::max<int64_t>(0, int64_t(x) + run.dx);
    const int64_t to = std::min<int64_t>(width, int64_t(x) + run.dx + run.length);
    if (from >= to) continue;
    uint8_t* p = picture.Row(int(py)) + from * 3;
    uint8_t* const end = p + (to - from) * 3;
    if (b == g && g == r) {
      std::memset(p, b, size_t(end - p));
      continue;
    }
    for (; p < end; p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}

PlainTextInker::PlainTextInker(const PlainFont& font) : font_(font) {
  if (font_.face) ascent_ = font_.face->Ascent(font_.points, font_.bold);
}

const GreyGlyph* PlainTextInker::Glyph(std::string_view bytes) {
  const uint32_t code = KeyOf(font_.codec, bytes);
  if (auto it = glyphs_.find(code); it != glyphs_.end()) return it->second ? &*it->second : nullptr;
  // The code point only for a character not seen yet: the conversion is
  // dearer than the lookup.
  const char32_t codePoint = CodePointOfKey(font_.codec, code);
  GreyGlyph glyph;
  const bool drawn =
      codePoint != 0 && font_.face->Rasterise(codePoint, font_.points, font_.bold, false, glyph);
  if (glyphs_.size() >= kGlyphCapacity) {
    scratch_ = std::move(glyph);
    return drawn ? &scratch_ : nullptr;
  }
  auto& kept = glyphs_[code];
  if (drawn) kept = std::move(glyph);
  return kept ? &*kept : nullptr;
}

std::vector<InkRun> PlainTextInker::Ink(std::string_view text) {
  std::vector<InkRun> runs;
  if (!font_.face) return runs;
  PlaceGlyphs(
      font_.codec, text, 0, ascent_, [&](std::string_view bytes) { return Glyph(bytes); },
      [&](const GreyGlyph& g, int left, int top) {
        for (int j = 0; j < g.height; ++j) {
          const uint8_t* row = g.samples.data() + size_t(j) * g.width;
          for (int k = 0; k < g.width;) {
            if (row[k] == 0) {
              ++k;
              continue;
            }
            const int start = k;
            while (k < g.width && row[k] != 0) ++k;
            runs.push_back({left + start, top + j, k - start});
          }
        }
      });
  // Neighbouring glyphs may overlap or touch: one run for each stretch.
  std::sort(runs.begin(), runs.end(), [](const InkRun& a, const InkRun& b) {
    return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx;
  });
  std::vector<InkRun> merged;
  merged.reserve(runs.size());
  for (const InkRun& run : runs) {
    InkRun* last = merged.empty() ? nullptr : &merged.back();
    if (last && run.dy == last->dy && run.dx <= last->dx + last->length) {
      last->length = std::max(last->length, run.dx + run.length - last->dx);
    } else {
      merged.push_back(run);
    }
  }
  merged.shrink_to_fit();
  return merged;
}

size_t PlainTextInker::MemoryBytes() const {
  size_t bytes = sizeof(*this);
  for (const auto& [code, glyph] : glyphs_)
    bytes += sizeof(code) + sizeof(glyph) + (glyph ? glyph->samples.capacity() : 0);
  return bytes;
}

}  // namespace vellum
