/*
 * Mixes rows of picture bytes through a table of kernel functions, with plain scalar loops as the
 * reference set and the last runnable set as the default. Blender's row methods pass their
 * pointers straight on, while its picture methods first work out an area that fits the pictures
 * involved and then call a kernel row by row. The cross-fade kernel weights its first row by the
 * level, so the order of arguments decides which picture grows stronger. The one value kept
 * between calls is the fade level, which FadeRowGroups or SetFadeLevel must set before
 * FadeRowShared and AddScaledRow use it.
 */
#include "graphics/blend_rows.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend_kernel_math.h"

namespace vellum {
namespace {

using blend_detail::ByteCount;
using blend_detail::ClampLevel;

// --- Scalar reference ------------------------------------------------------
//
// The rules written out one byte at a time; the vector sets in
// blend_rows_<set>.cpp are held to these bytes.

void CrossFadeScalar(const uint8_t* a, const uint8_t* b, int groups, int level, uint8_t* out) {
  // The weights add up to 256, so level 256 gives a exactly and level 0 gives b. With a = 200, b =
  // 100 and level 64 the result is (12800 + 19200) >> 8 = 125.
  const unsigned w = unsigned(ClampLevel(level)), v = 256 - w;
  for (size_t i = 0, n = ByteCount(groups); i < n; ++i)
    out[i] = uint8_t((a[i] * w + b[i] * v) >> 8);
}

void MaskBlendScalar(const uint8_t* d, const uint8_t* s, int groups, const uint8_t* mask,
                     uint8_t* out) {
  // The weights add up to 255 but the sum is divided by 256, so even mask 0 lowers a nonzero
  // destination byte by one: 200 × 255 >> 8 = 199. The other sets must give the same bytes, so the
  // rounding cannot change here alone.
  for (size_t i = 0, n = ByteCount(groups); i < n; ++i)
    out[i] = uint8_t((d[i] * unsigned(255 - mask[i]) + s[i] * unsigned(mask[i])) >> 8);
}

void ScaleScalar(const uint8_t* a, int groups, int level, uint8_t* out) {
  const unsigned w = unsigned(ClampLevel(level));
  for (size_t i = 0, n = ByteCount(groups); i < n; ++i) out[i] = uint8_t((a[i] * w) >> 8);
}

void AddScaledScalar(const uint8_t* p, const uint8_t* q, int groups, int level, uint8_t* out) {
  const unsigned w = unsigned(ClampLevel(level));
  // Only p is scaled, and the sum is capped before it is narrowed to a byte: p = 200 at level 128
  // gives 100, and with q = 180 the 280 becomes 255 instead of wrapping to 24.
  for (size_t i = 0, n = ByteCount(groups); i < n; ++i)
    out[i] = uint8_t(std::min(255u, ((p[i] * w) >> 8) + q[i]));
}

constexpr BlendKernels kScalarKernels = {"scalar", CrossFadeScalar, MaskBlendScalar, ScaleScalar,
                                         AddScaledScalar};

// The area every picture of an operation covers.
int CommonWidth(std::initializer_list<const Picture*> pictures) {
  // The first picture starts the minimum, so the list must not be empty.
  int w = pictures.begin()[0]->Width();
  for (const Picture* p : pictures) w = std::min(w, p->Width());
  return w;
}
int CommonHeight(std::initializer_list<const Picture*> pictures) {
  int h = pictures.begin()[0]->Height();
  for (const Picture* p : pictures) h = std::min(h, p->Height());
  return h;
}

}  // namespace

const BlendKernels& ScalarBlendKernels() { return kScalarKernels; }

std::vector<const BlendKernels*> RunnableBlendKernels() {
  std::vector<const BlendKernels*> sets = {&kScalarKernels};
  // The order matters, as BestBlendKernels takes the last entry: AVX2 has to come after SSE2. Sets
  // that cannot run here are null and left out.
  for (const BlendKernels* k : {Sse2BlendKernels(), Avx2BlendKernels(), NeonBlendKernels()})
    if (k) sets.push_back(k);
  return sets;
}

// Chosen once: the processor does not change under a running program.
const BlendKernels& BestBlendKernels() {
  // The scalar set is always in the list, so back() has an element. The reference is to the kernel
  // set itself and not to the temporary vector, which is gone after this line.
  static const BlendKernels& best = *RunnableBlendKernels().back();
  return best;
}

void Blender::FadeRow(const uint8_t* p, const uint8_t* q, int pixels, int level,
                      uint8_t* out) const {
  // The rows are swapped because crossFade weights its first row by the level: level 0 shows p,
  // level 256 shows q.
  kernels_->crossFade(q, p, GroupsForPixels(pixels), level, out);
}

void Blender::FadeRowGroups(const uint8_t* p, const uint8_t* q, int groups, int level,
                            uint8_t* out) {
  // The level is stored as given and clamped only inside the kernels, so FadeLevel() can return a
  // value outside 0..256.
  fadeLevel_ = level;
  kernels_->crossFade(q, p, groups, level, out);
}

void Blender::FadeRowShared(const uint8_t* p, const uint8_t* q, int groups, uint8_t* out) const {
  kernels_->crossFade(q, p, groups, fadeLevel_, out);
}

void Blender::MaskBlendRow(const uint8_t* d, const uint8_t* s, int groups, const uint8_t* mask,
                           uint8_t* out) const {
  kernels_->maskBlend(d, s, groups, mask, out);
}

void Blender::AddScaledRow(const uint8_t* p, const uint8_t* q, int groups, uint8_t* out) const {
  kernels_->addScaled(p, q, groups, fadeLevel_, out);
}

void Blender::FadeScreen(const Picture& newer, const Picture& older, int level, Picture& out,
                         Picture* copy) const {
  // Without a copy, out stands in for it, which leaves the common area unchanged; with one, the
  // copy's size limits the area too, so the memcpy below stays inside it.
  const Picture& area = copy ? *copy : out;
  const int width = CommonWidth({&newer, &older, &out, &area});
  const int height = CommonHeight({&newer, &older, &out, &area});
  const int groups = GroupsForPixels(width);
  for (int y = 0; y < height; ++y) {
    kernels_->crossFade(newer.Row(y), older.Row(y), groups, level, out.Row(y));
    // The whole pixel width is copied, including bytes after the last group that the kernel did
    // not write. At 203 pixels the kernel covers 76 groups, or 608 bytes, of 609, and the last
    // byte passes on what out held before.
    if (copy) std::memcpy(copy->Row(y), out.Row(y), size_t(width) * 3);
  }
}

// b is handed to the kernel first, so a rising level moves the result from a to b.
void Blender::FadePictures(const Picture& a, const Picture& b, int level, Picture& out) const {
  const int width = CommonWidth({&a, &b, &out});
  const int height = CommonHeight({&a, &b, &out});
  const int groups = GroupsForPixels(width);
  for (int y = 0; y < height; ++y)
    kernels_->crossFade(b.Row(y), a.Row(y), groups, level, out.Row(y));
}

void Blender::FadeBlock(const Picture& previous, const Picture& composed, int x, int y, int level,
                        Picture& work) const {
  constexpr int kBlockWidth = 80, kBlockHeight = 60;
  constexpr int kGroups = kBlockWidth * 3 / 8;  // 30
  const int width = CommonWidth({&previous, &composed, &work});
  const int height = CommonHeight({&previous, &composed, &work});
  // Subtracting the block size keeps a large x or y from overflowing. A picture smaller than the
  // block makes the limit negative, and then every position is skipped.
  if (x < 0 || y < 0 || x > width - kBlockWidth || y > height - kBlockHeight) return;
  const size_t offset = size_t(x) * 3;
  // All three pictures are read and written at the same offset. 80 pixels are 240 bytes, exactly
  // 30 groups, so no column of the block is left over.
  for (int r = y; r < y + kBlockHeight; ++r)
    kernels_->crossFade(previous.Row(r) + offset, composed.Row(r) + offset, kGroups, level,
                        work.Row(r) + offset);
}

void Blender::MaskFadeScreen(const Picture& previous, const Picture& composed, const Picture& mask,
                             Picture& work, Picture* copy) const {
  const Picture& area = copy ? *copy : work;
  const int width = CommonWidth({&previous, &composed, &mask, &work, &area});
  const int height = CommonHeight({&previous, &composed, &mask, &work, &area});
  const int groups = GroupsForPixels(width);
  for (int y = 0; y < height; ++y) {
    // Mask bytes near 255 bring in composed and those near 0 keep previous; each colour byte has a
    // mask byte of its own.
    kernels_->maskBlend(previous.Row(y), composed.Row(y), groups, mask.Row(y), work.Row(y));
    if (copy) std::memcpy(copy->Row(y), work.Row(y), size_t(width) * 3);
  }
}

void Blender::ScaleScreen(const Picture& source, Picture& destination, int level) const {
  const int width = CommonWidth({&source, &destination});
  const int height = CommonHeight({&source, &destination});
  const int groups = GroupsForPixels(width);
  for (int y = 0; y < height; ++y)
    kernels_->scale(source.Row(y), groups, level, destination.Row(y));
}

void Blender::DrawMasked(Picture& destination, const Picture& colour, const Picture& mask, int x,
                         int y) const {
  // 64-bit so that positions far off either edge cannot overflow.
  int64_t left = x, top = y;
  int64_t width = std::min(colour.Width(), mask.Width());
  int64_t height = std::min(colour.Height(), mask.Height());
  int64_t sourceX = 0, sourceY = 0;
  // What lies left of the destination is cut from the width and skipped in the source: x = -10
  // with 40 columns leaves 30, read from column 10 and drawn at 0. The rows are cut the same way
  // below.
  if (left < 0) {
    width += left;
    sourceX = -left;
    left = 0;
  }
  if (top < 0) {
    height += top;
    sourceY = -top;
    top = 0;
  }
  // This must come before the limits below: a start past the right or bottom edge would make them
  // negative.
  if (left >= destination.Width() || top >= destination.Height() || width <= 0 || height <= 0)
    return;
  width = std::min<int64_t>(width, destination.Width() - left);
  height = std::min<int64_t>(height, destination.Height() - top);
  // Whole 8-pixel steps only: the rightmost width % 8 columns are not drawn.
  const int groups = int(width / 8 * 3);
  // The rounding follows the clipping, so it applies to the visible width. 203 visible columns
  // give 25 steps, 75 groups and 200 pixels, whereas GroupsForPixels would give 76 groups and end
  // inside a pixel.
  for (int64_t r = 0; r < height; ++r) {
    uint8_t* row = destination.Row(int(top + r)) + size_t(left) * 3;
    kernels_->maskBlend(row, colour.Row(int(sourceY + r)) + size_t(sourceX) * 3, groups,
                        mask.Row(int(sourceY + r)) + size_t(sourceX) * 3, row);
  }
}

void Blender::DrawSheetSideBySide(Picture& destination, int x, int y, const Picture& sheet) const {
  const int half = sheet.Width() / 2, rows = sheet.Height();
  // The sum is done in 64 bits so that a large x cannot wrap around and pass the test.
  if (x < 0 || y < 0 || destination.Width() < int64_t(half) + x ||
      destination.Height() < int64_t(rows) + y)
    return;
  const int groups = GroupsForPixels(half);
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = destination.Row(y + r) + size_t(x) * 3;
    // The mask starts half × 3 bytes into the same sheet row. With an odd width such as 101, half
    // is 50, the mask is columns 50 to 99 and the last column is unused. The destination row is
    // both input and output.
    kernels_->maskBlend(row, sheet.Row(r), groups, sheet.Row(r) + size_t(half) * 3, row);
  }
}

void Blender::DrawSheetStacked(Picture& destination, int x, int y, const Picture& sheet) const {
  const int width = sheet.Width(), half = sheet.Height() / 2;
  if (x < 0 || y < 0 || destination.Width() < int64_t(width) + x ||
      destination.Height() < int64_t(half) + y)
    return;
  const int groups = GroupsForPixels(width);
  for (int r = 0; r < half; ++r) {
    uint8_t* row = destination.Row(y + r) + size_t(x) * 3;
    // Colour row r pairs with mask row half + r, so an odd sheet height leaves its last row
    // unused.
    kernels_->maskBlend(row, sheet.Row(r), groups, sheet.Row(half + r), row);
  }
}

}  // namespace vellum
