// The pixel work of the rolls, free of the engine: the staff roll's zoomed
// cross-fade with its scan lines and its text added over them, and the
// credit column's brightness bands.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/picture.h"

namespace vellum {

// --- The staff roll ---------------------------------------------------------

inline constexpr int kSrollWidth = 800;
inline constexpr int kSrollHeight = 600;
inline constexpr int kSrollTextWidth = 500;
inline constexpr int kSrollTextLineHeight = 36;

// The picture weight and the zoom step `t` ms after the last picture change.
struct SrollMix {
  int weight;  // of picture 1; picture 0 gets 256 minus it
  int zoom;    // added to both pictures' base zooms
};
// The weight reaches 255 after 2 s (inverted while picture 0 is the
// current one); the zoom grows by one every 80 ms up to 199 and falls back
// to 100 once 16 s have passed.
SrollMix SrollMixAt(int64_t t, int current);

// The text level of fade mode `mode`, `h` ms after the fade began: 1 and 2
// rise to 255 (by one every 2 or 8 ms), -1 and -2 fall from it, any other
// mode keeps `level`.
int SrollTextLevel(int mode, int64_t h, int level);

// The source column (or row) shown at `x` of a picture zoomed by `zoom`
// about the centre `centre`: (x − centre)·500 / (zoom + 500) + centre, in
// the integer steps the roll has always used.
int SrollSource(int x, int centre, int zoom);

// One frame of the two pictures into `out` (all 800 × 600): odd rows black,
// even rows the two pictures zoomed about the centre and cross-faded, 1
// weighted `weight`. `every32Rows` (may be empty) runs after each 32 rows,
// where the roll lets pending messages in.
void DrawSrollPictures(const Blender& blender, const Picture& picture0, const Picture& picture1,
                       int zoom0, int zoom1, int weight, Picture& out,
                       const std::function<void()>& every32Rows = {});

// Adds the text picture (500 wide), centred on `out`, scaled by `level`:
// each byte min(255, out + text × level / 256). Sets the shared level.
void AddSrollText(Blender& blender, const Picture& text, int level, Picture& out);

// --- The credit column ------------------------------------------------------

inline constexpr int kEndRollColumnX = 544;  // where the column stands on the screen
inline constexpr int kEndRollColumnWidth = 256;
inline constexpr int kEndRollFirstColumn = 64;  // of the credits bitmap
inline constexpr int kEndRollCreditsWidth = 320;
inline constexpr int kEndRollLineHeight = 32;
inline constexpr int kEndRollTopGap = 600;  // the first credit starts a screen below

// The brightness of a lit pixel on row `row` of the column: rising over
// rows 0-127, falling over rows 352-479 towards row 479, full elsewhere.
int EndRollBrightness(int row);

// The credits as one byte per pixel (non-zero: lit), kEndRollCreditsWidth
// wide.
struct CreditColumn {
  int height = 0;
  std::vector<uint8_t> lit;
  bool Lit(int x, int y) const {
    return y >= 0 && y < height && lit[size_t(y) * kEndRollCreditsWidth + size_t(x)] != 0;
  }
};

// The column at scroll offset `s` into `out` at (kEndRollColumnX, 0):
// credits rows s.. s + 599, columns 64-319; rows past the credits are black.
void DrawEndRollColumn(const CreditColumn& credits, int s, Picture& out);

}  // namespace vellum
