// Picture decoding and blending rows, each beside a baseline of the same
// bytes: zlib inflate of the raw picture for the packed decoder, memcpy of a
// full frame and the scalar reference for the blending rows.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/picture_codec.h"
#include "graphics/picture_encoder.h"

namespace vellum {
namespace {

constexpr int kWidth = 800, kHeight = 600;

// A background stand-in: smooth colour fields with grain, and a few flat
// panels like the interface art drawn over scenes.
Picture SceneLikePicture() {
  Picture p(kWidth, kHeight);
  std::mt19937 rng(1);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* px = p.Row(y) + 3 * x;
      px[0] = uint8_t(x * 255 / kWidth + rng() % 4);
      px[1] = uint8_t((x + y) * 200 / (kWidth + kHeight) + rng() % 4);
      px[2] = uint8_t(220 - y * 180 / kHeight + rng() % 4);
    }
  p.FillRect({16, 454, 768, 136}, 0x302010);
  p.FillRect({600, 20, 180, 60}, 0xE0E0E0);
  return p;
}

struct DecodeInputs {
  Picture picture = SceneLikePicture();
  Bytes packed = EncodePackedPicture(picture);
  Bytes zlib;
  DecodeInputs() {
    uLongf size = compressBound(uLong(picture.ByteSize()));
    zlib.resize(size);
    compress2(zlib.data(), &size, picture.Data(), uLong(picture.ByteSize()), Z_DEFAULT_COMPRESSION);
    zlib.resize(size);
  }
};

const DecodeInputs& Inputs() {
  static const DecodeInputs inputs;
  return inputs;
}

void BM_PackedDecode(benchmark::State& state) {
  const auto& in = Inputs();
  Picture out;
  for (auto _ : state) {
    bool ok = DecodePackedPicture(in.packed, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.Data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.picture.ByteSize()));
  state.counters["entry_bytes"] = double(in.packed.size());
}
BENCHMARK(BM_PackedDecode)->Unit(benchmark::kMicrosecond);

void BM_ZlibInflateBaseline(benchmark::State& state) {
  const auto& in = Inputs();
  std::vector<uint8_t> out(in.picture.ByteSize());
  for (auto _ : state) {
    uLongf size = uLongf(out.size());
    int rc = uncompress(out.data(), &size, in.zlib.data(), uLong(in.zlib.size()));
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.picture.ByteSize()));
  state.counters["entry_bytes"] = double(in.zlib.size());
}
BENCHMARK(BM_ZlibInflateBaseline)->Unit(benchmark::kMicrosecond);

void BM_PackedEncode(benchmark::State& state) {
  const auto& in = Inputs();
  for (auto _ : state) benchmark::DoNotOptimize(EncodePackedPicture(in.picture));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.picture.ByteSize()));
}
BENCHMARK(BM_PackedEncode)->Unit(benchmark::kMillisecond);

// --- Blending: one full 800 × 600 frame per iteration, row by row as the
// transitions call it.

struct Frames {
  std::vector<uint8_t> a, b, mask, out;
  Frames() : a(kFrameBytes), b(kFrameBytes), mask(kFrameBytes), out(kFrameBytes) {
    std::mt19937 rng(2);
    for (size_t i = 0; i < kFrameBytes; ++i)
      a[i] = uint8_t(rng()), b[i] = uint8_t(rng()), mask[i] = uint8_t(rng());
  }
  static constexpr size_t kRowBytes = kWidth * 3;
  static constexpr size_t kFrameBytes = kRowBytes * kHeight;
  static constexpr int kGroups = kWidth * 3 / 8;
};

enum Op { kCrossFade, kMaskBlend, kScale, kAddScaled };

const BlendKernels& KernelsFor(int which) {
  return which == 1 && Sse2BlendKernels() ? *Sse2BlendKernels() : ScalarBlendKernels();
}

void BM_Blend(benchmark::State& state) {
  static Frames f;
  const Op op = Op(state.range(0));
  const BlendKernels& k = KernelsFor(int(state.range(1)));
  state.SetLabel(k.name);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const size_t at = size_t(y) * Frames::kRowBytes;
      switch (op) {
        case kCrossFade:
          k.crossFade(&f.a[at], &f.b[at], Frames::kGroups, 100, &f.out[at]);
          break;
        case kMaskBlend:
          k.maskBlend(&f.a[at], &f.b[at], Frames::kGroups, &f.mask[at], &f.out[at]);
          break;
        case kScale:
          k.scale(&f.a[at], Frames::kGroups, 100, &f.out[at]);
          break;
        case kAddScaled:
          k.addScaled(&f.a[at], &f.b[at], Frames::kGroups, 100, &f.out[at]);
          break;
      }
    }
    benchmark::DoNotOptimize(f.out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Frames::kFrameBytes));
}
// Arguments: operation (cross-fade, mask blend, scale, add), kernels (0 scalar, 1 SSE2).
BENCHMARK(BM_Blend)
    ->ArgNames({"op", "sse2"})
    ->ArgsProduct({{kCrossFade, kMaskBlend, kScale, kAddScaled}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpyBaseline(benchmark::State& state) {
  static Frames f;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const size_t at = size_t(y) * Frames::kRowBytes;
      std::memcpy(&f.out[at], &f.a[at], Frames::kRowBytes);
    }
    benchmark::DoNotOptimize(f.out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Frames::kFrameBytes));
}
BENCHMARK(BM_FrameMemcpyBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellum
