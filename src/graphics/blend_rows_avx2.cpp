// The blend row kernels with AVX2, thirty-two bytes a step.
//
// Only the functions marked VELLUM_AVX2 use AVX2, and they are reached only
// through Avx2BlendKernels(), which asks the processor first; the file needs
// no special compiler flags, so nothing else in the program (not even an
// inline function from a header) is built for the wider instructions.
//
// Cross-fade and masked blend use pmaddubsw, which multiplies unsigned
// bytes by signed bytes and adds neighbouring pairs into 16-bit lanes: one
// instruction for both products of a byte. The weights go in as the
// unsigned bytes and the pixels as the signed ones, biased by −128 (their
// top bit flipped), and the bias comes off after the shift:
//
//   cross-fade:   w·(x − 128) + (256 − w)·(y − 128) = x·w + y·(256 − w) − 32768
//                 in [−32768, 32512] for w in 1..255 (levels 0 and 256 are
//                 plain copies), so the sum never saturates;
//   masked blend: (255 − m)·(d − 128) + m·(s − 128) = d·(255 − m) + s·m − 32640
//                 in [−32640, 32385].
//
// Over whole screens these run at the speed of the memory they move: a
// kernel doing a single average instead of the arithmetic measures the
// same, and so did one multiply on the even and odd bytes in place of the
// unpacks, and two steps a loop. What counts is that the rows start on
// cache lines (see Picture).
//
// A row's last 8, 16 or 24 bytes go through a 32-byte copy on the stack,
// so every step is the same whole-register step and nothing past the row's
// last group is read or written.
#include <cstring>

#include "graphics/blend_kernel_math.h"
#include "graphics/blend_rows.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VELLUM_HAVE_AVX2_KERNELS 1
#include <immintrin.h>
#endif

namespace vellum {

#if defined(VELLUM_HAVE_AVX2_KERNELS)

namespace {

using blend_detail::ByteCount;
using blend_detail::ClampLevel;

#define VELLUM_AVX2 __attribute__((target("avx2")))

VELLUM_AVX2 inline __m256i Load(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
VELLUM_AVX2 inline void Store(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The last n (< 32) bytes of up to three input rows, copied out so that a
// whole-register step can run on them; Put writes back only those n bytes.
struct Tail {
  explicit Tail(size_t count) : n(count) {}
  const uint8_t* Take(int which, const uint8_t* from) {
    std::memcpy(in[which], from, n);
    return in[which];
  }
  void Put(uint8_t* to) const { std::memcpy(to, out, n); }
  size_t n;
  uint8_t in[3][32] = {};
  uint8_t out[32];
};

VELLUM_AVX2 inline __m256i CrossFade32(__m256i x, __m256i y, __m256i weights) {
  const __m256i bias = _mm256_set1_epi8(-128);
  x = _mm256_xor_si256(x, bias);
  y = _mm256_xor_si256(y, bias);
  // Arithmetic shifts: the biased result −128..127 is the true one − 128.
  const __m256i lo =
      _mm256_srai_epi16(_mm256_maddubs_epi16(weights, _mm256_unpacklo_epi8(x, y)), 8);
  const __m256i hi =
      _mm256_srai_epi16(_mm256_maddubs_epi16(weights, _mm256_unpackhi_epi8(x, y)), 8);
  return _mm256_xor_si256(_mm256_packs_epi16(lo, hi), bias);
}

VELLUM_AVX2 void CrossFadeAvx2(const uint8_t* a, const uint8_t* b, int groups, int level,
                               uint8_t* out) {
  const size_t n = ByteCount(groups);
  const int w = ClampLevel(level);
  // A weight of 256 does not fit a byte; the ends are copies anyway.
  if (w == 0 || w == 256) {
    if (n > 0) std::memmove(out, w == 0 ? b : a, n);
    return;
  }
  // Each 16-bit lane holds the byte pair (w, 256 − w), matching (a, b).
  const __m256i weights = _mm256_set1_epi16(short(w | (256 - w) << 8));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) Store(out + i, CrossFade32(Load(a + i), Load(b + i), weights));
  if (i < n) {
    Tail t(n - i);
    Store(t.out, CrossFade32(Load(t.Take(0, a + i)), Load(t.Take(1, b + i)), weights));
    t.Put(out + i);
  }
}

VELLUM_AVX2 inline __m256i MaskBlend32(__m256i d, __m256i s, __m256i m) {
  const __m256i bias = _mm256_set1_epi8(-128);
  // The bias taken back off, 255 × 128, before the (logical) shift.
  const __m256i unbias = _mm256_set1_epi16(32640);
  d = _mm256_xor_si256(d, bias);
  s = _mm256_xor_si256(s, bias);
  const __m256i inverse = _mm256_xor_si256(m, _mm256_set1_epi8(-1));  // 255 − m
  const __m256i lo =
      _mm256_maddubs_epi16(_mm256_unpacklo_epi8(inverse, m), _mm256_unpacklo_epi8(d, s));
  const __m256i hi =
      _mm256_maddubs_epi16(_mm256_unpackhi_epi8(inverse, m), _mm256_unpackhi_epi8(d, s));
  return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, unbias), 8),
                             _mm256_srli_epi16(_mm256_add_epi16(hi, unbias), 8));
}

VELLUM_AVX2 void MaskBlendAvx2(const uint8_t* d, const uint8_t* s, int groups, const uint8_t* mask,
                               uint8_t* out) {
  const size_t n = ByteCount(groups);
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    Store(out + i, MaskBlend32(Load(d + i), Load(s + i), Load(mask + i)));
  if (i < n) {
    Tail t(n - i);
    Store(t.out,
          MaskBlend32(Load(t.Take(0, d + i)), Load(t.Take(1, s + i)), Load(t.Take(2, mask + i))));
    t.Put(out + i);
  }
}

// a × w >> 8 as the high half of (a << 8) × w: widening a byte into the high
// half of its lane is the shift, and the product needs no separate shift.
// w = 256 fits a 16-bit lane, so every level takes this path.
VELLUM_AVX2 inline __m256i Scale32(__m256i a, __m256i w) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, a), w),
                             _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, a), w));
}

VELLUM_AVX2 void ScaleAvx2(const uint8_t* a, int groups, int level, uint8_t* out) {
  const size_t n = ByteCount(groups);
  const __m256i w = _mm256_set1_epi16(short(ClampLevel(level)));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) Store(out + i, Scale32(Load(a + i), w));
  if (i < n) {
    Tail t(n - i);
    Store(t.out, Scale32(Load(t.Take(0, a + i)), w));
    t.Put(out + i);
  }
}

VELLUM_AVX2 void AddScaledAvx2(const uint8_t* p, const uint8_t* q, int groups, int level,
                               uint8_t* out) {
  const size_t n = ByteCount(groups);
  const __m256i w = _mm256_set1_epi16(short(ClampLevel(level)));
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    Store(out + i, _mm256_adds_epu8(Scale32(Load(p + i), w), Load(q + i)));
  if (i < n) {
    Tail t(n - i);
    Store(t.out, _mm256_adds_epu8(Scale32(Load(t.Take(0, p + i)), w), Load(t.Take(1, q + i))));
    t.Put(out + i);
  }
}

#undef VELLUM_AVX2

constexpr BlendKernels kAvx2Kernels = {"avx2", CrossFadeAvx2, MaskBlendAvx2, ScaleAvx2,
                                       AddScaledAvx2};

}  // namespace

const BlendKernels* Avx2BlendKernels() {
  // The compiler's check also asks whether the system saves the wide
  // registers, not only whether the processor has the instructions.
  // Initialised first in case this runs before the program's constructors.
  static const bool supported = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return supported ? &kAvx2Kernels : nullptr;
}

#else

const BlendKernels* Avx2BlendKernels() { return nullptr; }

#endif  // VELLUM_HAVE_AVX2_KERNELS

}  // namespace vellum
