// The pointer under a controller's left stick: the stick's lean is a speed,
// so a small lean places the pointer finely and a full one crosses the
// picture in about a second. Both front ends glide the pointer with it, in
// their own time (real or virtual).
#pragma once

#include <cstdint>

namespace vellum {

class PadPointer {
 public:
  // Leans inside this part of the travel count as none (sticks rarely
  // rest exactly at the centre).
  static constexpr double kDeadZone = 0.25;
  // Picture pixels per second at full lean.
  static constexpr double kFullSpeed = 800.0;

  // The stick's position, each axis -1 (left, up) .. 1 (right, down).
  void SetStick(double x, double y);
  // Whether the stick leans out of its dead zone.
  bool Leaning() const;
  // Moves the pointer at (x, y) for the time from the last call to `nowMs`
  // and keeps it inside the picture; true when it moved by a whole pixel.
  // The pointer's fractions are kept between calls, so a slow lean still
  // moves it.
  bool Advance(uint64_t nowMs, int& x, int& y);

 private:
  double stickX_ = 0, stickY_ = 0;
  double x_ = 0, y_ = 0;      // where the glide has the pointer
  int lastX_ = -1, lastY_ = -1;  // where it put it last (else it was moved)
  uint64_t lastMs_ = 0;
  bool gliding_ = false;
};

// The speed along one axis for a lean of `axis` (-1..1): none inside the
// dead zone, then growing with the square of the lean beyond it.
double PadAxisSpeed(double axis);

}  // namespace vellum
