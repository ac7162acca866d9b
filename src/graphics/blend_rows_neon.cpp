// The blend row kernels with NEON (arm64), sixteen bytes a step.
//
// NEON multiplies bytes into 16-bit lanes directly (umull, umlal), and
// narrows with a shift in one instruction (shrn), so no widening unpacks
// are needed. The cross-fade uses one multiply:
//
//   x·w + y·(256 − w) = 256·y + (x − y)·w
//
// The result (that sum >> 8) is below 256, so only bits 8..15 of the sum
// matter, and 16-bit arithmetic that wraps keeps those bits exactly: the
// negative difference x − y and a product past 65535 do no harm. That also
// takes w = 256, which does not fit a byte.
//
// A row's odd last 8-byte group goes through a 16-byte copy on the stack.
#include <cstring>

#include "graphics/blend_kernel_math.h"
#include "graphics/blend_rows.h"

#if defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace vellum {

#if defined(__aarch64__)

namespace {

using blend_detail::ByteCount;
using blend_detail::ClampLevel;

// The last 8 bytes of up to three input rows, copied out so that a whole
// 16-byte step can run on them; Put writes back only those 8 bytes.
struct Tail {
  const uint8_t* Take(int which, const uint8_t* from) {
    std::memcpy(in[which], from, 8);
    return in[which];
  }
  void Put(uint8_t* to) const { std::memcpy(to, out, 8); }
  uint8_t in[3][16] = {};
  uint8_t out[16];
};

inline uint8x16_t CrossFade16(uint8x16_t x, uint8x16_t y, uint16_t w) {
  // (y << 8) + (x − y) × w, wrapping, then its high bytes.
  const uint16x8_t lo =
      vmlaq_n_u16(vshll_n_u8(vget_low_u8(y), 8), vsubl_u8(vget_low_u8(x), vget_low_u8(y)), w);
  const uint16x8_t hi = vmlaq_n_u16(vshll_high_n_u8(y, 8), vsubl_high_u8(x, y), w);
  return vshrn_high_n_u16(vshrn_n_u16(lo, 8), hi, 8);
}

void CrossFadeNeon(const uint8_t* a, const uint8_t* b, int groups, int level, uint8_t* out) {
  const size_t n = ByteCount(groups);
  const uint16_t w = uint16_t(ClampLevel(level));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) vst1q_u8(out + i, CrossFade16(vld1q_u8(a + i), vld1q_u8(b + i), w));
  if (i < n) {
    Tail t;
    vst1q_u8(t.out, CrossFade16(vld1q_u8(t.Take(0, a + i)), vld1q_u8(t.Take(1, b + i)), w));
    t.Put(out + i);
  }
}

// d × (255 − m) + s × m is at most 65025: it fits a 16-bit lane as it is.
inline uint8x16_t MaskBlend16(uint8x16_t d, uint8x16_t s, uint8x16_t m) {
  const uint8x16_t inverse = vmvnq_u8(m);  // 255 − m
  const uint16x8_t lo =
      vmlal_u8(vmull_u8(vget_low_u8(d), vget_low_u8(inverse)), vget_low_u8(s), vget_low_u8(m));
  const uint16x8_t hi = vmlal_high_u8(vmull_high_u8(d, inverse), s, m);
  return vshrn_high_n_u16(vshrn_n_u16(lo, 8), hi, 8);
}

void MaskBlendNeon(const uint8_t* d, const uint8_t* s, int groups, const uint8_t* mask,
                   uint8_t* out) {
  const size_t n = ByteCount(groups);
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    vst1q_u8(out + i, MaskBlend16(vld1q_u8(d + i), vld1q_u8(s + i), vld1q_u8(mask + i)));
  if (i < n) {
    Tail t;
    vst1q_u8(t.out, MaskBlend16(vld1q_u8(t.Take(0, d + i)), vld1q_u8(t.Take(1, s + i)),
                                vld1q_u8(t.Take(2, mask + i))));
    t.Put(out + i);
  }
}

// a × w for w up to 256 is at most 65280: widened to 16 bits first, since
// 256 does not fit the byte operand of umull.
inline uint8x16_t Scale16(uint8x16_t a, uint16_t w) {
  const uint16x8_t lo = vmulq_n_u16(vmovl_u8(vget_low_u8(a)), w);
  const uint16x8_t hi = vmulq_n_u16(vmovl_high_u8(a), w);
  return vshrn_high_n_u16(vshrn_n_u16(lo, 8), hi, 8);
}

void ScaleNeon(const uint8_t* a, int groups, int level, uint8_t* out) {
  const size_t n = ByteCount(groups);
  const uint16_t w = uint16_t(ClampLevel(level));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) vst1q_u8(out + i, Scale16(vld1q_u8(a + i), w));
  if (i < n) {
    Tail t;
    vst1q_u8(t.out, Scale16(vld1q_u8(t.Take(0, a + i)), w));
    t.Put(out + i);
  }
}

void AddScaledNeon(const uint8_t* p, const uint8_t* q, int groups, int level, uint8_t* out) {
  const size_t n = ByteCount(groups);
  const uint16_t w = uint16_t(ClampLevel(level));
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    vst1q_u8(out + i, vqaddq_u8(Scale16(vld1q_u8(p + i), w), vld1q_u8(q + i)));
  if (i < n) {
    Tail t;
    vst1q_u8(t.out, vqaddq_u8(Scale16(vld1q_u8(t.Take(0, p + i)), w), vld1q_u8(t.Take(1, q + i))));
    t.Put(out + i);
  }
}

constexpr BlendKernels kNeonKernels = {"neon", CrossFadeNeon, MaskBlendNeon, ScaleNeon,
                                       AddScaledNeon};

}  // namespace

const BlendKernels* NeonBlendKernels() { return &kNeonKernels; }

#else

const BlendKernels* NeonBlendKernels() { return nullptr; }

#endif  // __aarch64__

}  // namespace vellum
