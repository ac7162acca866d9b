// Fitting the window's picture into a window or a screen of any size: the
// largest whole multiple that fits (sharp pixels), or when that is asked
// for or nothing whole fits, the largest size of the same shape (smooth);
// the rest is black bars. Pointer positions map back to picture pixels.
#pragma once

#include "graphics/picture.h"

namespace vellum {

struct Letterbox {
  Rect box;             // where the picture goes, in output pixels
  bool smooth = false;  // drawn with filtering (not a whole multiple)
  double Scale(int sourceWidth) const {
    return sourceWidth > 0 ? double(box.w) / sourceWidth : 1.0;
  }
};

// A `sourceWidth` × `sourceHeight` picture in an `outWidth` × `outHeight`
// output, centred. `smooth` asks for the filled size even when a whole
// multiple would fit.
Letterbox FitLetterbox(int outWidth, int outHeight, int sourceWidth, int sourceHeight, bool smooth);

// An output pixel to the picture pixel under it (outside the box gives
// coordinates outside 0..size-1; the caller decides).
void OutputToSource(const Letterbox& fit, int sourceWidth, int sourceHeight, int ox, int oy, int& x,
                    int& y);
// The output pixel at the middle of picture pixel (x, y).
void SourceToOutput(const Letterbox& fit, int sourceWidth, int sourceHeight, int x, int y, int& ox,
                    int& oy);

}  // namespace vellum
