// A rasteriser with hand-made glyphs, so the cell arithmetic can be checked
// byte for byte without depending on a font's outlines.
#pragma once

#include <map>
#include <vector>

#include "text/outline_font.h"

namespace vellum::test {

struct RasteriseCall {
  char32_t codePoint;
  int points;
  bool bold;
  bool antiAliased;
};

class FakeRasteriser : public GlyphRasteriser {
 public:
  // Ascent by size; sizes not listed give `defaultAscent`.
  std::map<int, int> ascents;
  int defaultAscent = 18;
  // Glyphs by code point; any other code point gives `defaultGlyph`.
  std::map<char32_t, GreyGlyph> glyphs;
  GreyGlyph defaultGlyph{1, 1, 0, 18, {64}};
  // Code points the face has no bitmap for at all.
  std::vector<char32_t> missing;
  std::vector<RasteriseCall>* calls = nullptr;  // when set, every call is logged

  int Ascent(int points, bool) override {
    auto it = ascents.find(points);
    return it == ascents.end() ? defaultAscent : it->second;
  }
  bool Rasterise(char32_t codePoint, int points, bool bold, bool antiAliased,
                 GreyGlyph& out) override {
    if (calls) calls->push_back({codePoint, points, bold, antiAliased});
    for (char32_t m : missing)
      if (m == codePoint) return false;
    // The ideographic space has an empty black box, as in a real face.
    if (codePoint == U'\u3000' || codePoint == U' ') {
      out = GreyGlyph{};
      return true;
    }
    auto it = glyphs.find(codePoint);
    out = it == glyphs.end() ? defaultGlyph : it->second;
    return true;
  }
};

}  // namespace vellum::test
