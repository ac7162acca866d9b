#include "graphics/picture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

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

Picture::Picture(const Picture& other) { *this = other; }

Picture::Picture(Picture&& other) noexcept { *this = std::move(other); }

Picture& Picture::operator=(const Picture& other) {
  if (this == &other) return *this;
  if (capacity_ < other.size_) Allocate(other.size_, false);
  width_ = other.width_;
  height_ = other.height_;
  size_ = other.size_;
  if (size_) std::memcpy(pixels_, other.pixels_, size_);
  return *this;
}

Picture& Picture::operator=(Picture&& other) noexcept {
  if (this == &other) return *this;
  block_ = std::move(other.block_);
  pixels_ = std::exchange(other.pixels_, nullptr);
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

bool Picture::operator==(const Picture& other) const {
  return width_ == other.width_ && height_ == other.height_ &&
         (size_ == 0 || std::memcmp(pixels_, other.pixels_, size_) == 0);
}

void Picture::Resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  size_ = size_t(width_) * size_t(height_) * 3;
  if (capacity_ >= size_ && pixels_) {
    // The block in hand is already in memory: clearing it is cheaper than
    // asking for a new one.
    std::memset(pixels_, 0, size_);
    return;
  }
  Allocate(size_, true);
}

void Picture::Allocate(size_t bytes, bool zeroed) {
  // Room to move the start up to the next boundary; never a null block,
  // even for an empty picture.
  const size_t blockBytes = std::max<size_t>(bytes, 1) + kAlignment - 1;
  block_.reset(
      static_cast<uint8_t*>(zeroed ? std::calloc(blockBytes, 1) : std::malloc(blockBytes)));
  if (!block_) throw std::bad_alloc();
  pixels_ = block_.get() + (-reinterpret_cast<uintptr_t>(block_.get()) & (kAlignment - 1));
  capacity_ = bytes;
}

void Picture::FillRect(Rect r, Colour c) {
  r = Intersect(r, Bounds());
  if (r.Empty()) return;
  const uint8_t b = uint8_t(c >> 16), g = uint8_t(c >> 8), red = uint8_t(c);
  const size_t bytes = size_t(r.w) * 3;
  uint8_t* first = Row(r.y) + size_t(r.x) * 3;
  // Whole screens are filled every frame by some effects (a mask cleared,
  // a flash colour): a row at a time, not a pixel at a time.
  if (b == g && g == red) {
    for (int y = r.y; y < r.Bottom(); ++y) std::memset(Row(y) + size_t(r.x) * 3, b, bytes);
    return;
  }
  for (uint8_t* p = first; p < first + bytes; p += 3) {
    p[0] = b;
    p[1] = g;
    p[2] = red;
  }
  for (int y = r.y + 1; y < r.Bottom(); ++y) std::memcpy(Row(y) + size_t(r.x) * 3, first, bytes);
}

void Picture::CopyFrom(const Picture& src, int sx, int sy, int w, int h, int dx, int dy) {
  // Clip against the source, then the destination, moving both origins.
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  w = std::min({w, src.Width() - sx, Width() - dx});
  h = std::min({h, src.Height() - sy, Height() - dy});
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y)
    std::memmove(Row(dy + y) + dx * 3, src.Row(sy + y) + sx * 3, size_t(w) * 3);
}

}  // namespace vellum
