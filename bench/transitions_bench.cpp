// One frame of the screen cross-fade (every byte of the 800 × 600 screen
// mixed into the effect work picture, each row copied on to the paint box
// as it is made), one frame of the star iris's masked blend (the same way),
// and one step of each per-pixel transition, each beside a memcpy of the
// same 1.44 MB measured in the same run (the counter vs_memcpy; the label
// names the blend kernels used).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/picture.h"
#include "graphics/transitions.h"
#include "memcpy_ratio.h"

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

// The pixel work of one fade step as the fade does it: the mix into the
// effect work picture and the copy onto the paint box, row by row.
void BM_CrossFadeFrame(benchmark::State& state) {
  static Screens s;
  Blender blender;
  state.SetLabel(blender.Kernels().name);
  int level = 0;
  MemcpyRatio ratio(state, s.work.ByteSize());
  for (auto _ : state) {
    blender.FadeScreen(s.composed, s.previous, level, s.work, &s.paintBox);
    level = (level + 12) & 255;
    benchmark::DoNotOptimize(s.paintBox.Data());
    benchmark::ClobberMemory();
  }
  ratio.Report();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.work.ByteSize()));
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMicrosecond);

void BM_MaskFadeFrame(benchmark::State& state) {
  static Screens s;
  Blender blender;
  state.SetLabel(blender.Kernels().name);
  MemcpyRatio ratio(state, s.work.ByteSize());
  for (auto _ : state) {
    blender.MaskFadeScreen(s.previous, s.composed, s.mask, s.work, &s.paintBox);
    benchmark::DoNotOptimize(s.paintBox.Data());
    benchmark::ClobberMemory();
  }
  ratio.Report();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.work.ByteSize()));
}
BENCHMARK(BM_MaskFadeFrame)->Unit(benchmark::kMicrosecond);

// One step of transition N (the argument) as its loop runs it, mid-way
// through: the step's pixel work into its output picture, then the shown
// area copied onto the paint box (24 copies its rows there itself). 15
// starts from a fresh band each time (restored outside the timing), since
// its steps converge the picture they work on; 17 is a level's first step,
// which also builds the level's table.
void BM_TransitionStep(benchmark::State& state) {
  static Screens s;
  Blender blender;
  Picture mask(kWidth, kHeight);
  std::vector<uint8_t> table(kCheckerboardTableSize);
  const int number = int(state.range(0));
  const Picture pristine = s.previous;
  constexpr int kBandStart = 236;
  // 15 and 17 mix bytes their own way, not through the blend kernels:
  // their label is "none".
  state.SetLabel(number == 15 || number == 17 ? "none" : blender.Kernels().name);
  MemcpyRatio ratio(state, s.work.ByteSize());
  for (auto _ : state) {
    Rect shown;
    const Picture* source = &s.work;
    switch (number) {
      case 6:
        shown = QuickCrossFadeStep(blender, s.previous, s.composed, 128, s.work);
        break;
      case 12:
        shown = SoftWipeStep(blender, s.previous, s.composed, 256, s.work);
        break;
      case 15:
        ratio.Pause();
        s.previous.CopyFrom(pristine, 0, kBandStart, kWidth, 128, 0, kBandStart);
        ratio.Resume();
        shown = ConvergingBandStep(s.composed, kBandStart, s.previous);
        source = &s.previous;
        break;
      case 17:
        FillCheckerboardTable(8, 16, table);
        shown = CheckerboardPhaseStep(s.previous, s.composed, table, 0, s.work);
        break;
      case 21:
        shown = ZoomFadeStep(blender, s.previous, s.composed, 128, s.work);
        break;
      case 22:
      case 23:
        shown = SlideWithFadeStep(blender, s.previous, s.composed, 128, number == 23, s.work);
        break;
      case 24:
        StarIrisStep(blender, s.previous, s.composed, 330, 66, mask, s.work, &s.paintBox);
        source = nullptr;
        break;
    }
    if (source) s.paintBox.CopyFrom(*source, shown.x, shown.y, shown.w, shown.h, shown.x, shown.y);
    benchmark::DoNotOptimize(s.paintBox.Data());
    benchmark::ClobberMemory();
  }
  ratio.Report();
  s.previous = pristine;
}
BENCHMARK(BM_TransitionStep)
    ->ArgName("number")
    ->Arg(6)
    ->Arg(12)
    ->Arg(15)
    ->Arg(17)
    ->Arg(21)
    ->Arg(22)
    ->Arg(23)
    ->Arg(24)
    ->Unit(benchmark::kMicrosecond);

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
