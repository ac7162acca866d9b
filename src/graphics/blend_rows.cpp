#include "graphics/blend_rows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellum {
namespace {

constexpr int ClampLevel(int level) { return level < 0 ? 0 : level > 256 ? 256 : level; }
constexpr size_t ByteCount(int groups) { return groups > 0 ? size_t(groups) * 8 : 0; }

// --- Scalar reference ------------------------------------------------------

void CrossFadeScalar(const uint8_t* a, const uint8_t* b, int groups, int level, uint8_t* out) {
  const unsigned w = unsigned(ClampLevel(level)), v = 256 - w;
  for (size_t i = 0, n = ByteCount(groups); i < n; ++i)
    out[i] = uint8_t((a[i] * w + b[i] * v) >> 8);
}

void MaskBlendScalar(const uint8_t* d, const uint8_t* s, int groups, const uint8_t* mask,
                     uint8_t* out) {
  for (size_t i = 0, n = ByteCount(groups); i < n; ++i)
    out[i] = uint8_t((d[i] * unsigned(255 - mask[i]) + s[i] * unsigned(mask[i])) >> 8);
}

void ScaleScalar(const uint8_t* a, int groups, int level, uint8_t* out) {
  const unsigned w = unsigned(ClampLevel(level));
  for (size_t i = 0, n = ByteCount(groups); i < n; ++i) out[i] = uint8_t((a[i] * w) >> 8);
}

void AddScaledScalar(const uint8_t* p, const uint8_t* q, int groups, int level, uint8_t* out) {
  const unsigned w = unsigned(ClampLevel(level));
  for (size_t i = 0, n = ByteCount(groups); i < n; ++i)
    out[i] = uint8_t(std::min(255u, ((p[i] * w) >> 8) + q[i]));
}

constexpr BlendKernels kScalarKernels = {"scalar", CrossFadeScalar, MaskBlendScalar, ScaleScalar,
                                         AddScaledScalar};

// --- SSE2 ------------------------------------------------------------------
//
// Bytes are widened to 16-bit lanes, where every product and sum of the
// family fits (at most 255 × 256 = 65280), shifted down and packed back.
// Sixteen bytes a step, then the odd 8-byte group on its own.

#if defined(__SSE2__)

inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void Store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// (x × wx + y × wy) >> 8 on eight 16-bit lanes of widened bytes.
inline __m128i Mix16(__m128i x, __m128i y, __m128i wx, __m128i wy) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, wx), _mm_mullo_epi16(y, wy)), 8);
}

void CrossFadeSse2(const uint8_t* a, const uint8_t* b, int groups, int level, uint8_t* out) {
  const int w = ClampLevel(level);
  const __m128i wa = _mm_set1_epi16(short(w)), wb = _mm_set1_epi16(short(256 - w));
  const __m128i zero = _mm_setzero_si128();
  const size_t n = ByteCount(groups);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i va = Load16(a + i), vb = Load16(b + i);
    const __m128i lo = Mix16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), wa, wb);
    const __m128i hi = Mix16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero), wa, wb);
    Store16(out + i, _mm_packus_epi16(lo, hi));
  }
  if (i < n) {
    const __m128i lo =
        Mix16(_mm_unpacklo_epi8(Load8(a + i), zero), _mm_unpacklo_epi8(Load8(b + i), zero), wa, wb);
    Store8(out + i, _mm_packus_epi16(lo, lo));
  }
}

void MaskBlendSse2(const uint8_t* d, const uint8_t* s, int groups, const uint8_t* mask,
                   uint8_t* out) {
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
  const size_t n = ByteCount(groups);
  size_t i = 0;
  // 255 − m is m with every bit flipped.
  for (; i + 16 <= n; i += 16) {
    const __m128i vd = Load16(d + i), vs = Load16(s + i), vm = Load16(mask + i);
    const __m128i vi = _mm_xor_si128(vm, ones);
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(vd, zero), _mm_unpacklo_epi8(vi, zero)),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(vs, zero), _mm_unpacklo_epi8(vm, zero))),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(vd, zero), _mm_unpackhi_epi8(vi, zero)),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(vs, zero), _mm_unpackhi_epi8(vm, zero))),
        8);
    Store16(out + i, _mm_packus_epi16(lo, hi));
  }
  if (i < n) {
    const __m128i vm = Load8(mask + i);
    const __m128i vi = _mm_xor_si128(vm, ones);
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(
            _mm_mullo_epi16(_mm_unpacklo_epi8(Load8(d + i), zero), _mm_unpacklo_epi8(vi, zero)),
            _mm_mullo_epi16(_mm_unpacklo_epi8(Load8(s + i), zero), _mm_unpacklo_epi8(vm, zero))),
        8);
    Store8(out + i, _mm_packus_epi16(lo, lo));
  }
}

// a × w >> 8 as the high half of (a << 8) × w: widening a byte into the high
// half of its lane is the shift, and the product needs no separate shift.
inline __m128i Scale16(__m128i bytesInHighHalf, __m128i w) {
  return _mm_mulhi_epu16(bytesInHighHalf, w);
}

void ScaleSse2(const uint8_t* a, int groups, int level, uint8_t* out) {
  const __m128i w = _mm_set1_epi16(short(ClampLevel(level)));
  const __m128i zero = _mm_setzero_si128();
  const size_t n = ByteCount(groups);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i va = Load16(a + i);
    const __m128i lo = Scale16(_mm_unpacklo_epi8(zero, va), w);
    const __m128i hi = Scale16(_mm_unpackhi_epi8(zero, va), w);
    Store16(out + i, _mm_packus_epi16(lo, hi));
  }
  if (i < n) {
    const __m128i lo = Scale16(_mm_unpacklo_epi8(zero, Load8(a + i)), w);
    Store8(out + i, _mm_packus_epi16(lo, lo));
  }
}

void AddScaledSse2(const uint8_t* p, const uint8_t* q, int groups, int level, uint8_t* out) {
  const __m128i w = _mm_set1_epi16(short(ClampLevel(level)));
  const __m128i zero = _mm_setzero_si128();
  const size_t n = ByteCount(groups);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i vp = Load16(p + i);
    const __m128i lo = Scale16(_mm_unpacklo_epi8(zero, vp), w);
    const __m128i hi = Scale16(_mm_unpackhi_epi8(zero, vp), w);
    Store16(out + i, _mm_adds_epu8(_mm_packus_epi16(lo, hi), Load16(q + i)));
  }
  if (i < n) {
    const __m128i lo = Scale16(_mm_unpacklo_epi8(zero, Load8(p + i)), w);
    Store8(out + i, _mm_adds_epu8(_mm_packus_epi16(lo, lo), Load8(q + i)));
  }
}

constexpr BlendKernels kSse2Kernels = {"sse2", CrossFadeSse2, MaskBlendSse2, ScaleSse2,
                                       AddScaledSse2};

#endif  // __SSE2__

// The area every picture of an operation covers.
int CommonWidth(std::initializer_list<const Picture*> pictures) {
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

const BlendKernels* Sse2BlendKernels() {
#if defined(__SSE2__)
  return &kSse2Kernels;
#else
  return nullptr;
#endif
}

const BlendKernels& BestBlendKernels() {
  const BlendKernels* sse2 = Sse2BlendKernels();
  return sse2 ? *sse2 : kScalarKernels;
}

void Blender::FadeRow(const uint8_t* p, const uint8_t* q, int pixels, int level,
                      uint8_t* out) const {
  kernels_->crossFade(q, p, GroupsForPixels(pixels), level, out);
}

void Blender::FadeRowGroups(const uint8_t* p, const uint8_t* q, int groups, int level,
                            uint8_t* out) {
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

void Blender::FadeScreen(const Picture& newer, const Picture& older, int level,
                         Picture& out) const {
  const int width = CommonWidth({&newer, &older, &out});
  const int height = CommonHeight({&newer, &older, &out});
  const int groups = GroupsForPixels(width);
  for (int y = 0; y < height; ++y)
    kernels_->crossFade(newer.Row(y), older.Row(y), groups, level, out.Row(y));
}

void Blender::FadePictures(const Picture& a, const Picture& b, int level, Picture& out) const {
  const int width = CommonWidth({&a, &b, &out});
  const int height = CommonHeight({&a, &b, &out});
  const int groups = GroupsForPixels(width);
  for (int y = 0; y < height; ++y) kernels_->crossFade(b.Row(y), a.Row(y), groups, level, out.Row(y));
}

void Blender::FadeBlock(const Picture& previous, const Picture& composed, int x, int y, int level,
                        Picture& work) const {
  constexpr int kBlockWidth = 80, kBlockHeight = 60;
  constexpr int kGroups = kBlockWidth * 3 / 8;  // 30
  const int width = CommonWidth({&previous, &composed, &work});
  const int height = CommonHeight({&previous, &composed, &work});
  if (x < 0 || y < 0 || x > width - kBlockWidth || y > height - kBlockHeight) return;
  const size_t offset = size_t(x) * 3;
  for (int r = y; r < y + kBlockHeight; ++r)
    kernels_->crossFade(previous.Row(r) + offset, composed.Row(r) + offset, kGroups, level,
                        work.Row(r) + offset);
}

void Blender::MaskFadeScreen(const Picture& previous, const Picture& composed, const Picture& mask,
                             Picture& work) const {
  const int width = CommonWidth({&previous, &composed, &mask, &work});
  const int height = CommonHeight({&previous, &composed, &mask, &work});
  const int groups = GroupsForPixels(width);
  for (int y = 0; y < height; ++y)
    kernels_->maskBlend(previous.Row(y), composed.Row(y), groups, mask.Row(y), work.Row(y));
}

void Blender::ScaleScreen(const Picture& source, Picture& destination, int level) const {
  const int width = CommonWidth({&source, &destination});
  const int height = CommonHeight({&source, &destination});
  const int groups = GroupsForPixels(width);
  for (int y = 0; y < height; ++y) kernels_->scale(source.Row(y), groups, level, destination.Row(y));
}

void Blender::DrawMasked(Picture& destination, const Picture& colour, const Picture& mask, int x,
                         int y) const {
  // 64-bit so that positions far off either edge cannot overflow.
  int64_t left = x, top = y;
  int64_t width = std::min(colour.Width(), mask.Width());
  int64_t height = std::min(colour.Height(), mask.Height());
  int64_t sourceX = 0, sourceY = 0;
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
  if (left >= destination.Width() || top >= destination.Height() || width <= 0 || height <= 0)
    return;
  width = std::min<int64_t>(width, destination.Width() - left);
  height = std::min<int64_t>(height, destination.Height() - top);
  // Whole 8-pixel steps only: the rightmost width % 8 columns are not drawn.
  const int groups = int(width / 8 * 3);
  for (int64_t r = 0; r < height; ++r) {
    uint8_t* row = destination.Row(int(top + r)) + size_t(left) * 3;
    kernels_->maskBlend(row, colour.Row(int(sourceY + r)) + size_t(sourceX) * 3, groups,
                        mask.Row(int(sourceY + r)) + size_t(sourceX) * 3, row);
  }
}

void Blender::DrawSheetSideBySide(Picture& destination, int x, int y, const Picture& sheet) const {
  const int half = sheet.Width() / 2, rows = sheet.Height();
  if (x < 0 || y < 0 || destination.Width() < int64_t(half) + x ||
      destination.Height() < int64_t(rows) + y)
    return;
  const int groups = GroupsForPixels(half);
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = destination.Row(y + r) + size_t(x) * 3;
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
    kernels_->maskBlend(row, sheet.Row(r), groups, sheet.Row(half + r), row);
  }
}

}  // namespace vellum
