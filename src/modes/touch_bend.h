// The bend gesture's drawing: ten nested ellipses over an area, each
// shifting the background inside it by a larger share of the pull, so the
// middle of the area follows the pointer furthest; and the wobble that
// snaps it back.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/picture.h"

namespace vellum {

class BendMask {
 public:
  static constexpr int kFrames = 10;
  static constexpr int kSnapSteps = 22;
  static constexpr int kSnapPeriodMs = 30;

  // Frame i (0..9) of a w × h area: a filled ellipse centred at (w / 2,
  // h / 2) with half-axes w·(12 − i) / 24 and h·(12 − i) / 24. A pixel is
  // inside when its centre is. Rows are kept w rounded up to 8 wide, as the
  // original's one-bit mask was.
  void Build(int width, int height);
  bool Inside(int frame, int x, int y) const {
    return bits_[size_t(frame * height_ + y) * size_t(stride_) + size_t(x)] != 0;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The area of `background` at `area` drawn bent by (dx, dy) into `work`
  // (area-sized): first the area unchanged, then for each frame i the
  // pixels inside ellipse i shifted by (dx / (11 − i), dy / (11 − i));
  // pixels landing outside the area are dropped, and so is what lies
  // outside the background.
  void Draw(const Picture& background, const Rect& area, int dx, int dy, Picture& work) const;

  // The offset of snap-back step s (1..22) from a release offset (dx, dy):
  // (3 − s / 6)·b·d / 400 with b = 100, 60, −60, −100, −60, 60 at s mod 6.
  static std::pair<int, int> SnapOffset(int step, int dx, int dy);

 private:
  int width_ = 0, height_ = 0, stride_ = 0;
  std::vector<uint8_t> bits_;
};

}  // namespace vellum
