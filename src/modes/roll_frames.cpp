/*
 * Computes frames of the rolls from a time or a scroll offset given by the caller, keeping no
 * state of its own. For the staff roll, the elapsed time gives a weight and a zoom, the zoom gives
 * the source columns and rows, and two gathered rows are faded into each even output row before
 * the text is added on top. The credit column instead copies a window of a bitmap with one byte
 * per pixel, shaded by screen row.
 */
#include "modes/roll_frames.h"

#include <algorithm>
#include <cstring>

namespace vellum {

SrollMix SrollMixAt(int64_t t, int current) {
  t = std::max<int64_t>(t, 0);
  // 2047 / 8 is already 255, so the cap causes no jump. At 1000 ms the weight is 125, or 130 while
  // picture 0 is the current one.
  int weight = t > 2047 ? 255 : int(t / 8);
  if (current == 0) weight = 255 - weight;
  // The zoom counts on to 199, then drops back to 100 for good: the jump
  // the roll always had.
  const int zoom = t > 15999 ? 100 : int(t / 80);
  return {weight, zoom};
}

int SrollTextLevel(int mode, int64_t h, int level) {
  h = std::max<int64_t>(h, 0);
  switch (mode) {
    case 1:
      return int(std::min<int64_t>(h / 2, 255));
    case 2:
      return int(std::min<int64_t>(h / 8, 255));
    case -1:
      return 255 - int(std::min<int64_t>(h / 2, 255));
    case -2:
      return 255 - int(std::min<int64_t>(h / 8, 255));
    default:
      return level;
  }
}

int SrollSource(int x, int centre, int zoom) {
  // 128000 = 500 × 256: the division by (zoom + 500) is done in 1/256ths
  // and then brought down, each step truncating toward zero.
  const int64_t scaled = (int64_t(x) * 128000 - int64_t(centre) * 128000) / (zoom + 500);
  return int(scaled / 256) + centre;
}

namespace {

// Source byte offsets of every column of a row zoomed by `zoom`.
void ColumnOffsets(int zoom, int width, int* offsets) {
  for (int x = 0; x < kSrollWidth; ++x)
    offsets[x] = std::clamp(SrollSource(x, kSrollWidth / 2, zoom), 0, width - 1) * 3;
}

void GatherRow(const Picture& picture, int row, int zoom, const int* columns, uint8_t* out) {
  const int y = std::clamp(SrollSource(row, kSrollHeight / 2, zoom), 0, picture.Height() - 1);
  const uint8_t* src = picture.Row(y);
  for (int x = 0; x < kSrollWidth; ++x) {
    const uint8_t* p = src + columns[x];
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out += 3;
  }
}

bool FullScreen(const Picture& p) { return p.Width() == kSrollWidth && p.Height() == kSrollHeight; }

}  // namespace

void DrawSrollPictures(const Blender& blender, const Picture& picture0, const Picture& picture1,
                       int zoom0, int zoom1, int weight, Picture& out,
                       const std::function<void()>& every32Rows) {
  // The roll keeps its pictures at the screen's size; anything else is not
  // drawn rather than read past.
  if (!FullScreen(picture0) || !FullScreen(picture1) || !FullScreen(out)) return;
  // A negative zoom could bring the divisor zoom + 500 in SrollSource down to 0.
  zoom0 = std::max(zoom0, 0);
  zoom1 = std::max(zoom1, 0);
  int columns0[kSrollWidth], columns1[kSrollWidth];
  ColumnOffsets(zoom0, picture0.Width(), columns0);
  ColumnOffsets(zoom1, picture1.Width(), columns1);
  uint8_t row0[kSrollWidth * 3], row1[kSrollWidth * 3];
  for (int r = 0; r < kSrollHeight; r += 2) {
    GatherRow(picture0, r, zoom0, columns0, row0);
    GatherRow(picture1, r, zoom1, columns1, row1);
    blender.FadeRow(row0, row1, kSrollWidth, weight, out.Row(r));
    std::memset(out.Row(r + 1), 0, size_t(out.Stride()));
    // r + 2 is the number of rows finished, so the first call comes after r = 30 and the last of
    // the 18 after r = 574, with `out` still partly drawn.
    if ((r + 2) % 32 == 0 && every32Rows) every32Rows();
  }
}

void AddSrollText(Blender& blender, const Picture& text, int level, Picture& out) {
  // Set before the size check, so the blender's level changes even when the text is not drawn.
  blender.SetFadeLevel(level);
  const int x = (out.Width() - kSrollTextWidth) / 2;
  const int y = (out.Height() - text.Height()) / 2;
  if (text.Width() != kSrollTextWidth || x < 0) return;
  const int groups = GroupsForPixels(kSrollTextWidth);
  for (int r = 0; r < text.Height(); ++r) {
    const int row = y + r;
    // A text taller than `out` starts at a negative y and is cropped at both top and bottom.
    if (row < 0 || row >= out.Height()) continue;
    uint8_t* dest = out.Row(row) + x * 3;
    blender.AddScaledRow(text.Row(r), dest, groups, dest);
  }
}

int EndRollBrightness(int row) {
  if (row < 128) return 2 * row;
  // Row 352 gives 254 and row 479 gives 0; from row 480 the level is back at 255.
  if (row >= 352 && row <= 479) return 2 * (479 - row);
  return 255;
}

void DrawEndRollColumn(const CreditColumn& credits, int s, Picture& out) {
  if (out.Width() < kEndRollColumnX + kEndRollColumnWidth) return;
  const int rows = std::min(out.Height(), kSrollHeight);
  for (int r = 0; r < rows; ++r) {
    uint8_t* dest = out.Row(r) + kEndRollColumnX * 3;
    const int y = s + r;
    const uint8_t level = uint8_t(EndRollBrightness(r));
    if (y < 0 || y >= credits.height) {
      std::memset(dest, 0, kEndRollColumnWidth * 3);
      continue;
    }
    // `lit` must hold height × 320 bytes. Columns 64 to 319 are read, up to the very end of the
    // bitmap's row.
    const uint8_t* src =
        credits.lit.data() + size_t(y) * kEndRollCreditsWidth + kEndRollFirstColumn;
    for (int x = 0; x < kEndRollColumnWidth; ++x) {
      const uint8_t v = src[x] ? level : 0;
      dest[0] = v;
      dest[1] = v;
      dest[2] = v;
      dest += 3;
    }
  }
}

}  // namespace vellum
