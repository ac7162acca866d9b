#include "graphics/picture.h"

#include <algorithm>
#include <cstring>

namespace vellum {

Rect Intersect(const Rect& a, const Rect& b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.Right(), b.Right()), y1 = std::min(a.Bottom(), b.Bottom());
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int x1 = std::max(a.Right(), b.Right()), y1 = std::max(a.Bottom(), b.Bottom());
  return {x0, y0, x1 - x0, y1 - y0};
}

void Picture::Resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.assign(size_t(width_) * height_ * 3, 0);
}

void Picture::FillRect(Rect r, Colour c) {
  r = Intersect(r, Bounds());
  if (r.Empty()) return;
  const uint8_t b = uint8_t(c >> 16), g = uint8_t(c >> 8), red = uint8_t(c);
  for (int y = r.y; y < r.Bottom(); ++y) {
    uint8_t* p = Row(y) + r.x * 3;
    for (int x = 0; x < r.w; ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = red;
    }
  }
}

void Picture::CopyFrom(const Picture& src, int sx, int sy, int w, int h, int dx, int dy) {
  // Clip against the source, then the destination, moving both origins.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  w = std::min({w, src.Width() - sx, Width() - dx});
  h = std::min({h, src.Height() - sy, Height() - dy});
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y)
    std::memmove(Row(dy + y) + dx * 3, src.Row(sy + y) + sx * 3, size_t(w) * 3);
}

}  // namespace vellum
