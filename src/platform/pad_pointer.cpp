#include "platform/pad_pointer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/platform.h"

namespace vellum {

double PadAxisSpeed(double axis) {
  const double lean = std::min(std::fabs(axis), 1.0);
  if (lean <= PadPointer::kDeadZone) return 0;
  const double t = (lean - PadPointer::kDeadZone) / (1.0 - PadPointer::kDeadZone);
  return std::copysign(t * t * PadPointer::kFullSpeed, axis);
}

void PadPointer::SetStick(double x, double y) {
  stickX_ = x;
  stickY_ = y;
}

bool PadPointer::Leaning() const { return PadAxisSpeed(stickX_) != 0 || PadAxisSpeed(stickY_) != 0; }

bool PadPointer::Advance(uint64_t nowMs, int& x, int& y) {
  if (!Leaning()) {
    gliding_ = false;
    return false;
  }
  // A glide starts where the pointer is; so does one whose pointer the
  // mouse (or a choice row) moved meanwhile. A pixel or two of difference is
  // the window's scale rounding the glide's own move back to the picture.
  if (!gliding_ || std::abs(x - lastX_) > 2 || std::abs(y - lastY_) > 2) {
    x_ = x;
    y_ = y;
    lastMs_ = nowMs;
    gliding_ = true;
  }
  // A long pause (a dialog, a slow frame) moves no further than a frame's worth.
  const double seconds = double(std::min<uint64_t>(nowMs - lastMs_, 100)) / 1000.0;
  lastMs_ = nowMs;
  x_ = std::clamp(x_ + PadAxisSpeed(stickX_) * seconds, 0.0, double(Platform::kPictureWidth - 1));
  y_ = std::clamp(y_ + PadAxisSpeed(stickY_) * seconds, 0.0, double(Platform::kPictureHeight - 1));
  const int nx = int(std::lround(x_)), ny = int(std::lround(y_));
  lastX_ = nx;
  lastY_ = ny;
  if (nx == x && ny == y) return false;
  x = nx;
  y = ny;
  return true;
}

}  // namespace vellum
