// A 24-bit picture: rows of blue, green, red bytes, top row first, no row
// padding. Every part draws into one of these, and so does the platform's
// paint box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vellum {

// Colours are 0xBBGGRR values wherever a colour is stored or computed.
using Colour = uint32_t;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  int Right() const { return x + w; }
  int Bottom() const { return y + h; }
  bool operator==(const Rect&) const = default;
};

// The intersection of two rectangles (empty when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);
// The smallest rectangle holding both (an empty one adds nothing).
Rect Union(const Rect& a, const Rect& b);

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height) { Resize(width, height); }
  Picture(const Picture& other);
  Picture(Picture&& other) noexcept;
  Picture& operator=(const Picture& other);
  Picture& operator=(Picture&& other) noexcept;
  ~Picture() = default;

  // New size, every byte zero (black).
  void Resize(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return width_ * 3; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  uint8_t* Row(int y) { return pixels_ + size_t(y) * Stride(); }
  const uint8_t* Row(int y) const { return pixels_ + size_t(y) * Stride(); }
  uint8_t* Data() { return pixels_; }
  const uint8_t* Data() const { return pixels_; }
  size_t ByteSize() const { return size_; }

  Colour PixelAt(int x, int y) const {
    const uint8_t* p = Row(y) + x * 3;
    return Colour(p[0]) << 16 | Colour(p[1]) << 8 | p[2];
  }
  void SetPixel(int x, int y, Colour c) {
    uint8_t* p = Row(y) + x * 3;
    p[0] = uint8_t(c >> 16);
    p[1] = uint8_t(c >> 8);
    p[2] = uint8_t(c);
  }

  void Fill(Colour c) { FillRect(Bounds(), c); }
  // Clipped to the picture.
  void FillRect(Rect r, Colour c);
  // Copies src's rectangle (sx, sy, w, h) to (dx, dy), clipped on both sides.
  void CopyFrom(const Picture& src, int sx, int sy, int w, int h, int dx, int dy);
  void CopyFrom(const Picture& src) { CopyFrom(src, 0, 0, src.Width(), src.Height(), 0, 0); }

  bool operator==(const Picture& other) const;

 private:
  // The pixels start on a 64-byte boundary. The blends walk three or four
  // whole pictures at once and are bound by memory, not arithmetic; with
  // every picture starting on a cache line (and a screen row being 2400
  // bytes, every row on a 32-byte boundary), no 32-byte load or store of
  // theirs straddles two lines. Left where the allocator puts them (16
  // bytes past a page), half of them did, and whole-screen blends ran a
  // quarter slower.
  static constexpr size_t kAlignment = 64;

  struct FreeBytes {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // A block for `bytes` pixel bytes; zero bytes when `zeroed`.
  void Allocate(size_t bytes, bool zeroed);

  int width_ = 0;
  int height_ = 0;
  size_t size_ = 0;      // width × height × 3
  size_t capacity_ = 0;  // pixel bytes the block holds
  // A block from calloc, not a value-initialised vector: a large block then
  // comes from the system already zero, and its pages are only touched (and
  // only count) once something draws there. The screen pictures made at
  // start-up that the first screens never use cost nothing.
  std::unique_ptr<uint8_t[], FreeBytes> block_;
  uint8_t* pixels_ = nullptr;  // the block's first 64-byte boundary
};

}  // namespace vellum
