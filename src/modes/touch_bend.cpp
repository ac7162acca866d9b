/*
 * Builds the nested masks of the bend gesture and paints an area through them. Build must run
 * before Draw, which takes its size and ellipses from it. SnapOffset keeps no state: it computes
 * the pull to hand to Draw while the area swings back.
 */
#include "modes/touch_bend.h"

#include <algorithm>

namespace vellum {

void BendMask::Build(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  stride_ = (width_ + 7) / 8 * 8;
  bits_.assign(size_t(stride_) * size_t(height_) * kFrames, 0);
  // Twice the coordinates, so that pixel centres and the centre point are
  // whole numbers: (2x + 1 − 2cx)² / (2a)² + (2y + 1 − 2cy)² / (2b)² ≤ 1.
  const int64_t cx2 = (width_ / 2) * 2, cy2 = (height_ / 2) * 2;
  for (int i = 0; i < kFrames; ++i) {
    const int64_t a2 = int64_t(width_) * (12 - i) / 24 * 2;
    const int64_t b2 = int64_t(height_) * (12 - i) / 24 * 2;
    if (a2 == 0 || b2 == 0) continue;
    for (int y = 0; y < height_; ++y) {
      const int64_t ey = 2 * y + 1 - cy2;
      for (int x = 0; x < width_; ++x) {
        const int64_t ex = 2 * x + 1 - cx2;
        // The ellipse equation multiplied out by a²b², so the test needs no division.
        if (ex * ex * b2 * b2 + ey * ey * a2 * a2 <= a2 * a2 * b2 * b2)
          bits_[size_t(i * height_ + y) * size_t(stride_) + size_t(x)] = 1;
      }
    }
  }
}

void BendMask::Draw(const Picture& background, const Rect& area, int dx, int dy,
                    Picture& work) const {
  work.Resize(width_, height_);
  work.CopyFrom(background, area.x, area.y, width_, height_, 0, 0);
  for (int i = 0; i < kFrames; ++i) {
    // A pull of 110 moves the outermost ellipse by 10 and the innermost by 55. Later frames paint
    // over earlier ones; as pixels come from the background, not from `work`, shifts do not add
    // up.
    const int sx = dx / (11 - i), sy = dy / (11 - i);
    for (int y = 0; y < height_; ++y) {
      const int by = area.y + y, ty = y + sy;
      if (by < 0 || by >= background.Height() || ty < 0 || ty >= height_) continue;
      const uint8_t* from = background.Row(by);
      uint8_t* to = work.Row(ty);
      for (int x = 0; x < width_; ++x) {
        const int bx = area.x + x, tx = x + sx;
        if (!Inside(i, x, y) || bx < 0 || bx >= background.Width() || tx < 0 || tx >= width_)
          continue;
        std::copy_n(from + bx * 3, 3, to + tx * 3);
      }
    }
  }
}

std::pair<int, int> BendMask::SnapOffset(int step, int dx, int dy) {
  static constexpr int kSwing[6] = {100, 60, -60, -100, -60, 60};
  // Step 6 with a pull of 40: (3 − 1) · 100 = 200, giving 20. From step 18 on the factor is 0.
  const int64_t k = int64_t(3 - step / 6) * kSwing[step % 6];
  return {int(k * dx / 400), int(k * dy / 400)};
}

}  // namespace vellum
