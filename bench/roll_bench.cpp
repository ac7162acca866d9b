// One staff-roll frame (both pictures zoomed and cross-faded under the scan
// lines, a block of text added, the frame copied to the paint box) beside
// a plain copy of the screen measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "graphics/blend_rows.h"
#include "graphics/picture.h"
#include "modes/roll_frames.h"

namespace vellum {
namespace {

Picture RollNoise(int width, int height, uint32_t seed) {
  Picture p(width, height);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < p.ByteSize(); ++i) p.Data()[i] = uint8_t(rng());
  return p;
}

struct RollScreens {
  Picture picture0 = RollNoise(800, 600, 11), picture1 = RollNoise(800, 600, 12);
  Picture text = RollNoise(kSrollTextWidth, 4 * kSrollTextLineHeight, 13);
  Picture composed{800, 600}, paintBox{800, 600};
};

// The baseline: the composed screen copied to the paint box.
void BM_RollScreenCopy(benchmark::State& state) {
  static RollScreens s;
  for (auto _ : state) {
    std::memcpy(s.paintBox.Data(), s.picture0.Data(), s.paintBox.ByteSize());
    benchmark::DoNotOptimize(s.paintBox.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.paintBox.ByteSize()));
}
BENCHMARK(BM_RollScreenCopy)->Unit(benchmark::kMicrosecond);

// A frame mid cross-fade, both pictures zoomed (the outgoing one further).
void BM_StaffRollFrame(benchmark::State& state) {
  static RollScreens s;
  Blender blender;
  state.SetLabel(blender.Kernels().name);
  int t = 0;
  for (auto _ : state) {
    const SrollMix mix = SrollMixAt(1000 + t, 1);
    DrawSrollPictures(blender, s.picture0, s.picture1, 120 + mix.zoom, mix.zoom, mix.weight,
                      s.composed);
    AddSrollText(blender, s.text, 200, s.composed);
    s.paintBox.CopyFrom(s.composed);
    t = (t + 55) % 1000;
    benchmark::DoNotOptimize(s.paintBox.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.paintBox.ByteSize()));
}
BENCHMARK(BM_StaffRollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellum
