// Drawing for the demo game's pictures: anti-aliased shapes given as signed
// distance functions, gradients, glows and a little pixel font, painted into
// a vellum::Picture and, for pictures shown through a mask, into a grey mask
// picture beside it (255 = the picture, 0 = what lies under it).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "graphics/picture.h"

namespace demo {

using vellum::Colour;
using vellum::Picture;

// 0xBBGGRR from the usual red, green, blue order, so that colours read as
// they are written.
constexpr Colour Rgb(int r, int g, int b) {
  return Colour(std::clamp(b, 0, 255)) << 16 | Colour(std::clamp(g, 0, 255)) << 8 |
         Colour(std::clamp(r, 0, 255));
}
constexpr int Red(Colour c) { return int(c & 0xFF); }
constexpr int Green(Colour c) { return int((c >> 8) & 0xFF); }
constexpr int Blue(Colour c) { return int((c >> 16) & 0xFF); }

// a + (b - a) * t per channel, rounded.
Colour Mix(Colour a, Colour b, float t);
// Each channel times f (brighter above 1), clamped.
Colour Scale(Colour c, float f);

struct Point {
  float x = 0, y = 0;
};

// Signed distances in pixels: negative inside the shape.
float SdCircle(Point p, Point centre, float radius);
// Close to the true distance for ellipses that are not too flat, which is
// all anti-aliasing needs.
float SdEllipse(Point p, Point centre, float rx, float ry);
float SdRoundRect(Point p, float x0, float y0, float x1, float y1, float radius);
// A stroke of half width `halfWidth` around the segment a..b.
float SdCapsule(Point p, Point a, Point b, float halfWidth);
// A closed polygon (either winding).
float SdPolygon(Point p, const std::vector<Point>& points);
// A stroke along an open polyline.
float SdPolyline(Point p, const std::vector<Point>& points, float halfWidth);

// Points along a quadratic curve from a through control c to b.
std::vector<Point> QuadCurve(Point a, Point c, Point b, int steps = 16);
// Points along a circular arc, angles in degrees (0 = right, 90 = down).
std::vector<Point> Arc(Point centre, float radius, float fromDeg, float toDeg, int steps = 16);

using Sdf = std::function<float(Point)>;
using Paint = std::function<Colour(Point)>;

Paint Solid(Colour c);
Paint LinearGradient(Point from, Colour c0, Point to, Colour c1);
Paint RadialGradient(Point centre, float radius, Colour inner, Colour outer);

// A hash of integer coordinates to 0..1, for textures and star fields that
// are the same on every build.
float Hash01(int x, int y, uint32_t seed);
// Smooth value noise in 0..1 with features about `cell` pixels across.
float ValueNoise(float x, float y, float cell, uint32_t seed);

class Canvas {
 public:
  // `mask` (same size as `colour`) is painted alongside when given.
  explicit Canvas(Picture& colour, Picture* mask = nullptr) : colour_(colour), mask_(mask) {}

  int Width() const { return colour_.Width(); }
  int Height() const { return colour_.Height(); }

  // Paints `c` at a pixel with coverage `a` (0..1) over what is there. With
  // a mask the colour is kept unpremultiplied, so that a soft edge blended
  // by the engine shows the shape's own colour, not a dark fringe.
  void Blend(int x, int y, Colour c, float a);
  // Adds light: each channel += c * a, saturating (lamps, glows, stars).
  void AddLight(int x, int y, Colour c, float a);

  // Fills a shape: coverage from `sdf` at each pixel centre, over the
  // bounding box [x0, x1) x [y0, y1) (clipped to the picture).
  void Fill(const Sdf& sdf, const Paint& paint, int x0, int y0, int x1, int y1, float alpha = 1);
  // Fills the whole picture with a paint (the mask becomes opaque).
  void FillAll(const Paint& paint);
  // A soft round glow of added light, fading out to `radius`.
  void Glow(Point centre, float radius, Colour c, float strength);

  // The 5 x 7 pixel font, each font pixel drawn as a scale x scale square.
  // Knows A-Z, 0-9 and a few signs; other characters leave a blank.
  void Text(std::string_view text, int x, int y, int scale, Colour c);
  static int TextWidth(std::string_view text, int scale);

 private:
  Picture& colour_;
  Picture* mask_;
};

}  // namespace demo
