/*
 * Computes the centred box a picture fills in an output, and maps pixels both ways through that
 * box. Both mappings need the source size the box was fitted with. An empty box makes them pass
 * coordinates through unchanged.
 */
#include "platform/letterbox.h"

#include <algorithm>
#include <cstdint>

namespace vellum {
namespace {

// Rounds towards minus infinity, so a point left of the box stays outside.
int FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return int(q);
}

}  // namespace

Letterbox FitLetterbox(int outWidth, int outHeight, int sourceWidth, int sourceHeight,
                       bool smooth) {
  Letterbox fit;
  if (outWidth <= 0 || outHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return fit;
  int w = 0, h = 0;
  // 800×600 in 1920×1080 gives min(2, 1) = 1: sharp, a box of 800×600 at (560, 240). Smooth gives
  // 1440×1080 at (240, 0).
  const int whole = std::min(outWidth / sourceWidth, outHeight / sourceHeight);
  if (!smooth && whole >= 1) {
    w = sourceWidth * whole;
    h = sourceHeight * whole;
  } else if (int64_t(outWidth) * sourceHeight <= int64_t(outHeight) * sourceWidth) {
    // The width limits: full width, the height of the same shape.
    w = outWidth;
    h = int((int64_t(outWidth) * sourceHeight + sourceWidth / 2) / sourceWidth);
  } else {
    h = outHeight;
    w = int((int64_t(outHeight) * sourceWidth + sourceHeight / 2) / sourceHeight);
  }
  // Rounding a very thin shape can give 0, which would make the box empty.
  w = std::clamp(w, 1, outWidth);
  h = std::clamp(h, 1, outHeight);
  fit.box = {(outWidth - w) / 2, (outHeight - h) / 2, w, h};
  // Judged by the final size, so a smooth request that lands on exactly 1600×1200 still reports
  // false.
  fit.smooth = w % sourceWidth != 0 || h % sourceHeight != 0 || w / sourceWidth != h / sourceHeight;
  return fit;
}

void OutputToSource(const Letterbox& fit, int sourceWidth, int sourceHeight, int ox, int oy, int& x,
                    int& y) {
  if (fit.box.Empty()) {
    x = ox;
    y = oy;
    return;
  }
  x = FloorDiv(int64_t(ox - fit.box.x) * sourceWidth, fit.box.w);
  y = FloorDiv(int64_t(oy - fit.box.y) * sourceHeight, fit.box.h);
}

void SourceToOutput(const Letterbox& fit, int sourceWidth, int sourceHeight, int x, int y, int& ox,
                    int& oy) {
  if (fit.box.Empty()) {
    ox = x;
    oy = y;
    return;
  }
  // Doubling keeps the half pixel in integers: with a 1440 wide box, x = 1 gives 3 * 1440 / 1600,
  // so 2 past the box's edge.
  ox = fit.box.x + FloorDiv(int64_t(2 * x + 1) * fit.box.w, 2 * int64_t(sourceWidth));
  oy = fit.box.y + FloorDiv(int64_t(2 * y + 1) * fit.box.h, 2 * int64_t(sourceHeight));
}

}  // namespace vellum
