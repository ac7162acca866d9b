// One frame of the screen cross-fade (every byte of the 800 × 600 screen
// mixed, then the frame copied to the paint box) and one frame of the star
// iris's masked blend, each beside a memcpy of the same 1.44 MB measured in
// the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "graphics/blend_rows.h"
#include "graphics/picture.h"

namespace vellum {
namespace {

constexpr int kWidth = 800, kHeight = 600;

Picture Noise(uint32_t seed) {
  Picture p(kWidth, kHeight);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < p.ByteSize(); ++i) p.Data()[i] = uint8_t(rng());
  return p;
}

struct Screens {
  Picture previous = Noise(1), composed = Noise(2), mask = Noise(3);
  Picture work{kWidth, kHeight}, paintBox{kWidth, kHeight};
};

// The pixel work of one fade step: the mix into the effect work picture and
// the copy onto the paint box.
void BM_CrossFadeFrame(benchmark::State& state) {
  static Screens s;
  Blender blender;
  int level = 0;
  for (auto _ : state) {
    blender.FadeScreen(s.composed, s.previous, level, s.work);
    s.paintBox.CopyFrom(s.work);
    level = (level + 12) & 255;
    benchmark::DoNotOptimize(s.paintBox.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.work.ByteSize()));
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMicrosecond);

void BM_MaskFadeFrame(benchmark::State& state) {
  static Screens s;
  Blender blender;
  for (auto _ : state) {
    blender.MaskFadeScreen(s.previous, s.composed, s.mask, s.work);
    s.paintBox.CopyFrom(s.work);
    benchmark::DoNotOptimize(s.paintBox.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.work.ByteSize()));
}
BENCHMARK(BM_MaskFadeFrame)->Unit(benchmark::kMicrosecond);

// Baseline: one memcpy of a whole frame.
void BM_TransitionFrameMemcpyBaseline(benchmark::State& state) {
  static Screens s;
  for (auto _ : state) {
    std::memcpy(s.paintBox.Data(), s.composed.Data(), s.composed.ByteSize());
    benchmark::DoNotOptimize(s.paintBox.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.composed.ByteSize()));
}
BENCHMARK(BM_TransitionFrameMemcpyBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellum
