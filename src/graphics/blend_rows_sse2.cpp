// The blend row kernels with SSE2, sixteen bytes a step.
//
// Bytes are widened to 16-bit lanes, where every product and sum of the
// family fits (at most 255 × 256 = 65280), shifted down and packed back.
// Sixteen bytes a step, then the odd 8-byte group on its own.
//
// Cross-fading with one multiply, y + ((x − y) × w >> 8), was tried here
// and is no faster: without pmaddubsw the widening unpacks, not the
// multiplies, set the pace. Working on the even and odd bytes in place
// with 16-bit masks instead of unpacking (for both the cross-fade and the
// masked blend) measured a fifth slower on a Zen 3, where unpacks are cheap
// and the multiplies it leans on are not.
#include "graphics/blend_kernel_math.h"
#include "graphics/blend_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellum {

#if defined(__SSE2__)

namespace {

using blend_detail::ByteCount;
using blend_detail::ClampLevel;

inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i Load8(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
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

}  // namespace

const BlendKernels* Sse2BlendKernels() { return &kSse2Kernels; }

#else

const BlendKernels* Sse2BlendKernels() { return nullptr; }

#endif  // __SSE2__

}  // namespace vellum
