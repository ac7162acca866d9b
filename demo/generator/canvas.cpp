/*
 * Turns shapes into pixels. A distance function says how far a point lies from an edge and a paint
 * says which colour it has there; Canvas::Fill samples both at pixel centres, makes coverage from
 * the distance and hands the result to Blend, which writes the colour picture and, when there is
 * one, the mask. Text goes through Blend as well, while Glow goes through AddLight, which leaves
 * the mask alone. Later calls paint over earlier ones, so call order is stacking order.
 */
#include "canvas.h"

#include <array>

namespace demo {

namespace {

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Rounds before clamping, so 254.6 gives 255 and -3 gives 0; without the clamp a value past 255
// would wrap round in the byte.
uint8_t ToByte(float v) { return uint8_t(std::clamp(int(std::lround(v)), 0, 255)); }

// The pixel font: 5 columns by 7 rows a character, '#' = ink.
struct FontGlyph {
  char ch;
  std::array<const char*, 7> rows;
};

constexpr FontGlyph kFont[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
};

// Folds lower case to upper, as the table has no small letters. A character without an entry, the
// space included, gives nullptr, which Text treats as a blank cell.
const FontGlyph* FindGlyph(char ch) {
  if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  for (const auto& g : kFont) {
    if (g.ch == ch) return &g;
  }
  return nullptr;
}

}  // namespace

Colour Mix(Colour a, Colour b, float t) {
  auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return Rgb(lerp(Red(a), Red(b)), lerp(Green(a), Green(b)), lerp(Blue(a), Blue(b)));
}

Colour Scale(Colour c, float f) {
  return Rgb(int(std::lround(Red(c) * f)), int(std::lround(Green(c) * f)),
             int(std::lround(Blue(c) * f)));
}

float SdCircle(Point p, Point centre, float radius) {
  return Length(p.x - centre.x, p.y - centre.y) - radius;
}

// k0 is 1 on the outline and k1 turns the excess into pixels. With rx = 4, ry = 2 and a point 6
// right of the centre, the result is 1.5 * 0.5 / 0.375 = 2. Both radii must be above zero.
float SdEllipse(Point p, Point centre, float rx, float ry) {
  float x = p.x - centre.x, y = p.y - centre.y;
  float k0 = Length(x / rx, y / ry);
  float k1 = Length(x / (rx * rx), y / (ry * ry));
  // At the very centre the division would be 0 / 0; the nearest edge there is the shorter radius
  // away.
  if (k1 == 0) return -std::min(rx, ry);
  return k0 * (k0 - 1) / k1;
}

// Mirrors the point into one quarter, measures to a box shrunk by the radius, then takes the
// radius off again, which rounds the corners. The radius must not exceed half the shorter side.
float SdRoundRect(Point p, float x0, float y0, float x1, float y1, float radius) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  float qx = std::abs(p.x - cx) - hx, qy = std::abs(p.y - cy) - hy;
  return Length(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
}

float SdCapsule(Point p, Point a, Point b, float halfWidth) {
  float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
  float len2 = bx * bx + by * by;
  // h is how far along the segment the nearest point lies, held to the ends, which makes round
  // caps. When a equals b it stays 0 and the stroke becomes a circle.
  float h = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.f, 1.f) : 0.f;
  return Length(px - bx * h, py - by * h) - halfWidth;
}

float SdPolygon(Point p, const std::vector<Point>& v) {
  if (v.size() < 3) return 1e9f;
  float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
  float s = 1;
  // j trails i and starts at the last vertex, so the closing edge is measured too.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    float wx = p.x - v[i].x, wy = p.y - v[i].y;
    float len2 = ex * ex + ey * ey;
    float h = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.f, 1.f) : 0.f;
    float bx = wx - ex * h, by = wy - ey * h;
    d = std::min(d, bx * bx + by * by);
    // An edge can flip the sign only if it spans the point's row. Using >= at one end and < at the
    // other keeps a shared vertex from counting twice, and a horizontal edge never counts. An odd
    // number of flips means inside.
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = ex * wy> ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float SdPolyline(Point p, const std::vector<Point>& points, float halfWidth) {
  float d = 1e9f;
  for (size_t i = 1; i < points.size(); ++i) {
    d = std::min(d, SdCapsule(p, points[i - 1], points[i], halfWidth));
  }
  return d;
}

// Gives steps + 1 points, both ends included, so steps must be above zero. The curve is pulled
// towards c without reaching it.
std::vector<Point> QuadCurve(Point a, Point c, Point b, int steps) {
  std::vector<Point> out;
  for (int i = 0; i <= steps; ++i) {
    float t = float(i) / steps, u = 1 - t;
    out.push_back(
        {u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y});
  }
  return out;
}

std::vector<Point> Arc(Point centre, float radius, float fromDeg, float toDeg, int steps) {
  std::vector<Point> out;
  for (int i = 0; i <= steps; ++i) {
    float a = (fromDeg + (toDeg - fromDeg) * float(i) / steps) * 3.14159265f / 180;
    out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return out;
}

Paint Solid(Colour c) {
  return [c](Point) { return c; };
}

Paint LinearGradient(Point from, Colour c0, Point to, Colour c1) {
  float dx = to.x - from.x, dy = to.y - from.y;
  float len2 = dx * dx + dy * dy;
  // Projects the point on the line between the ends, so colour is constant across it. Equal ends
  // give c0 everywhere.
  return [=](Point p) {
    float t = len2 > 0 ? ((p.x - from.x) * dx + (p.y - from.y) * dy) / len2 : 0;
    return Mix(c0, c1, std::clamp(t, 0.f, 1.f));
  };
}

Paint RadialGradient(Point centre, float radius, Colour inner, Colour outer) {
  return [=](Point p) {
    float t = Length(p.x - centre.x, p.y - centre.y) / radius;
    return Mix(inner, outer, std::clamp(t, 0.f, 1.f));
  };
}

float Hash01(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return float(h & 0xFFFFFF) / float(0x1000000);
}

float ValueNoise(float x, float y, float cell, uint32_t seed) {
  float fx = x / cell, fy = y / cell;
  // Floor, not a plain cast, keeps the fraction in 0..1 for negative input: x = -3 with cell 8
  // gives ix = -1 and tx = 0.625.
  int ix = int(std::floor(fx)), iy = int(std::floor(fy));
  float tx = fx - ix, ty = fy - iy;
  // Eases the fraction so that the slope is zero at cell borders and no creases show there.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
  float c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

void Canvas::Blend(int x, int y, Colour c, float a) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height() || a <= 0) return;
  a = std::min(a, 1.f);
  uint8_t* px = colour_.Row(y) + x * 3;
  const float src[3] = {float(Blue(c)), float(Green(c)), float(Red(c))};
  if (!mask_) {
    for (int i = 0; i < 3; ++i) px[i] = ToByte(px[i] + (src[i] - px[i]) * a);
    return;
  }
  uint8_t* m = mask_->Row(y) + x * 3;
  float old = m[0] / 255.f;
  // Coverage after painting a over old: 0.5 over 0.5 gives 0.75. It is above zero because a is, so
  // the division below is sound. With those numbers, 200 over 100 gives (100 + 25) / 0.75, rounded
  // to 167; on an uncovered pixel the source colour comes out unchanged.
  float cover = a + old * (1 - a);
  for (int i = 0; i < 3; ++i) {
    px[i] = ToByte((src[i] * a + px[i] * old * (1 - a)) / cover);
    m[i] = ToByte(cover * 255);
  }
}

void Canvas::AddLight(int x, int y, Colour c, float a) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height() || a <= 0) return;
  uint8_t* px = colour_.Row(y) + x * 3;
  const float src[3] = {float(Blue(c)), float(Green(c)), float(Red(c))};
  for (int i = 0; i < 3; ++i) px[i] = ToByte(px[i] + src[i] * a);
}

void Canvas::Fill(const Sdf& sdf, const Paint& paint, int x0, int y0, int x1, int y1, float alpha) {
  // Widens the box by a pixel because a soft edge reaches half a pixel outside the shape.
  x0 = std::max(x0 - 1, 0);
  y0 = std::max(y0 - 1, 0);
  x1 = std::min(x1 + 1, Width());
  y1 = std::min(y1 + 1, Height());
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      Point p{x + 0.5f, y + 0.5f};
      // An edge through the pixel centre gives half coverage; half a pixel further in gives full,
      // half a pixel further out none.
      float cover = std::clamp(0.5f - sdf(p), 0.f, 1.f);
      if (cover > 0) Blend(x, y, paint(p), cover * alpha);
    }
  }
}

void Canvas::FillAll(const Paint& paint) {
  for (int y = 0; y < Height(); ++y) {
    for (int x = 0; x < Width(); ++x) {
      colour_.SetPixel(x, y, paint({x + 0.5f, y + 0.5f}));
    }
  }
  if (mask_) mask_->Fill(0xFFFFFF);
}

void Canvas::Glow(Point centre, float radius, Colour c, float strength) {
  int x0 = int(centre.x - radius), x1 = int(centre.x + radius) + 1;
  int y0 = int(centre.y - radius), y1 = int(centre.y + radius) + 1;
  for (int y = std::max(y0, 0); y < std::min(y1, Height()); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, Width()); ++x) {
      float t = Length(x + 0.5f - centre.x, y + 0.5f - centre.y) / radius;
      // Squared falloff: halfway to the radius a quarter of the strength is left.
      if (t < 1) AddLight(x, y, c, strength * (1 - t) * (1 - t));
    }
  }
}

void Canvas::Text(std::string_view text, int x, int y, int scale, Colour c) {
  for (char ch : text) {
    if (const FontGlyph* g = FindGlyph(ch)) {
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (g->rows[size_t(row)][col] != '#') continue;
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              Blend(x + col * scale + dx, y + row * scale + dy, c, 1);
            }
          }
        }
      }
    }
    // Five columns and one of gap. It stands outside the glyph test so that unknown characters
    // still take up their cell.
    x += 6 * scale;
  }
}

int Canvas::TextWidth(std::string_view text, int scale) {
  // Leaves off the gap after the last character: three characters at scale 2 give 3 * 12 - 2 = 34.
  return text.empty() ? 0 : int(text.size()) * 6 * scale - scale;
}

}  // namespace demo
