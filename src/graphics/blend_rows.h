// The byte-wise mixing operations every effect is built from: cross-fades,
// blends through a per-byte mask, brightness scaling and saturating adds.
//
// They work on rows of blue, green, red bytes without regard to pixel
// boundaries, in whole groups of 8 bytes: a row of w pixels is ⌊3w / 8⌋
// groups, and the bytes after the last whole group are left as they were.
// That rounding is part of the look (a 203-pixel character is drawn 200
// pixels wide), so it is kept exactly.
//
// Arithmetic per byte, rounded down:
//   cross-fade      (a × w + b × (256 − w)) / 256, level w 0..256
//   masked blend    (d × (255 − M) + s × M) / 256, mask byte M
//   scale           a × w / 256
//   saturating add  min(255, a + b)
// Levels outside 0..256 are taken as the nearest end.
//
// An output row may be the very row of an input, but must not overlap one
// at another offset.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/picture.h"

namespace vellum {

// The row kernels behind Blender, one set per instruction set. All sets give
// the same bytes for every input; tests hold them to it.
struct BlendKernels {
  const char* name;
  // out = (a × w + b × (256 − w)) / 256
  void (*crossFade)(const uint8_t* a, const uint8_t* b, int groups, int level, uint8_t* out);
  // out = (d × (255 − m) + s × m) / 256
  void (*maskBlend)(const uint8_t* d, const uint8_t* s, int groups, const uint8_t* mask,
                    uint8_t* out);
  // out = a × w / 256
  void (*scale)(const uint8_t* a, int groups, int level, uint8_t* out);
  // out = min(255, p × w / 256 + q)
  void (*addScaled)(const uint8_t* p, const uint8_t* q, int groups, int level, uint8_t* out);
};

// Plain loops, one byte at a time: the reference.
const BlendKernels& ScalarBlendKernels();
// SSE2 (16 bytes a step); null when the build has no SSE2.
const BlendKernels* Sse2BlendKernels();
// AVX2 (32 bytes a step); null unless built for x86 and this processor has
// AVX2. The rest of the program stays baseline x86-64: only these kernels
// use the wider instructions, and only after the check.
const BlendKernels* Avx2BlendKernels();
// NEON (16 bytes a step); null unless built for arm64, where every
// processor has it.
const BlendKernels* NeonBlendKernels();
// Every set this machine runs, the scalar reference first and the fastest
// last.
std::vector<const BlendKernels*> RunnableBlendKernels();
// The fastest set this machine runs.
const BlendKernels& BestBlendKernels();

// ⌊3 × pixels / 8⌋: the groups a row of that many pixels is handled in.
constexpr int GroupsForPixels(int pixels) { return pixels > 0 ? pixels * 3 / 8 : 0; }

// The blending operations, holding the one piece of state the family has:
// the shared fade level used by FadeRowShared and AddScaledRow (0 at start).
//
// The whole-picture operations here only compute; showing the result (and
// the frame clock some of them restart) is the caller's job. Pictures that
// should be the same size are handled over the area they all cover, so a
// wrong-sized picture can never be read or written past its end.
class Blender {
 public:
  explicit Blender(const BlendKernels& kernels = BestBlendKernels()) : kernels_(&kernels) {}

  const BlendKernels& Kernels() const { return *kernels_; }

  void SetFadeLevel(int level) { fadeLevel_ = level; }
  int FadeLevel() const { return fadeLevel_; }

  // Row p weighted 256 − w, row q weighted w, over ⌊3 × pixels / 8⌋ groups.
  void FadeRow(const uint8_t* p, const uint8_t* q, int pixels, int level, uint8_t* out) const;
  // As FadeRow with a group count; also makes `level` the shared level.
  void FadeRowGroups(const uint8_t* p, const uint8_t* q, int groups, int level, uint8_t* out);
  // Row q weighted by the shared level, p by 256 minus it.
  void FadeRowShared(const uint8_t* p, const uint8_t* q, int groups, uint8_t* out) const;
  // Destination row d, colour row s, mask row: mask 255 shows the colour.
  void MaskBlendRow(const uint8_t* d, const uint8_t* s, int groups, const uint8_t* mask,
                    uint8_t* out) const;
  // out = min(255, p × shared level / 256 + q).
  void AddScaledRow(const uint8_t* p, const uint8_t* q, int groups, uint8_t* out) const;

  // out = newer weighted w, older weighted 256 − w, every row (the pixel
  // work of a screen fade step).
  //
  // With `copy` (and in MaskFadeScreen), each row of out is also copied
  // into it, at the same place and over the area all the pictures cover,
  // right after it is mixed and still in the cache: a step and showing it
  // in the paint box in one pass over the pictures instead of two. `copy`
  // must be another picture than out.
  void FadeScreen(const Picture& newer, const Picture& older, int level, Picture& out,
                  Picture* copy = nullptr) const;
  // out = b weighted w, a weighted 256 − w, over a's width and height.
  void FadePictures(const Picture& a, const Picture& b, int level, Picture& out) const;
  // The 80 × 60 block at (x, y) of work = previous weighted w, composed
  // weighted 256 − w. A block not wholly inside the three pictures is
  // skipped.
  void FadeBlock(const Picture& previous, const Picture& composed, int x, int y, int level,
                 Picture& work) const;
  // work = previous as destination, composed as colour, through the mask
  // picture's bytes; `copy` as in FadeScreen.
  void MaskFadeScreen(const Picture& previous, const Picture& composed, const Picture& mask,
                      Picture& work, Picture* copy = nullptr) const;
  // destination = source × w / 256 (256 copies, 128 halves the brightness).
  void ScaleScreen(const Picture& source, Picture& destination, int level) const;

  // Blends `colour` through `mask` (same size) into `destination` at (x, y),
  // clipped to the destination; the drawn width is the clipped width rounded
  // down to a multiple of 8 pixels. A mask of another size limits the draw
  // to the area both cover.
  void DrawMasked(Picture& destination, const Picture& colour, const Picture& mask, int x,
                  int y) const;
  // A sheet with the colour in its left half and the mask in its right half.
  // Not clipped: a sheet that does not fit wholly, or a negative position,
  // skips the draw.
  void DrawSheetSideBySide(Picture& destination, int x, int y, const Picture& sheet) const;
  // A sheet with the colour in its top half and the mask in its bottom half;
  // skipped like DrawSheetSideBySide.
  void DrawSheetStacked(Picture& destination, int x, int y, const Picture& sheet) const;

 private:
  const BlendKernels* kernels_;
  int fadeLevel_ = 0;
};

}  // namespace vellum
