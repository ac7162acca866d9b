// A movie frame's work, beside the baseline of copying the same frame onto
// the paint box: a 640 × 480 key frame decoded and shown (`anim`), and a
// 320 × 240 key frame decoded, doubled and shown (`animq`, which puts the
// same 640 × 480 on screen). The goal is 5 ms or less for each.
#include <benchmark/benchmark.h>

#include <random>

#include "graphics/movie_player.h"
#include "graphics/picture_codec.h"
#include "graphics/picture_encoder.h"

namespace vellum {
namespace {

// A film-like frame: smooth colour fields with grain and a few sharp
// shapes, coded at the quality the movie tool uses.
Picture FilmFrame(int w, int h) {
  Picture p(w, h);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = p.Row(y) + 3 * x;
      px[0] = uint8_t(60 + x * 150 / w + rng() % 6);
      px[1] = uint8_t(40 + (x + y) * 120 / (w + h) + rng() % 6);
      px[2] = uint8_t(200 - y * 160 / h + rng() % 6);
    }
  p.FillRect({w / 5, h / 4, w / 6, h / 3}, 0xF0E8D0);
  p.FillRect({w / 2, h / 2, w / 4, h / 8}, 0x202830);
  return p;
}

Picture& PaintBox() {
  static Picture box(800, 600);
  return box;
}

void BM_MovieKeyFrame640(benchmark::State& state) {
  const Bytes jpeg = EncodeJpegPicture(FilmFrame(640, 480), 90);
  Picture& box = PaintBox();
  Picture decoded;
  for (auto _ : state) {
    DecodeJpegPicture(jpeg, decoded);
    box.CopyFrom(decoded, 0, 0, decoded.Width(), decoded.Height(), 80, 60);
    benchmark::DoNotOptimize(box.Data());
  }
  state.counters["entry_bytes"] = double(jpeg.size());
}
BENCHMARK(BM_MovieKeyFrame640)->Unit(benchmark::kMicrosecond);

void BM_MovieDoubledFrame320(benchmark::State& state) {
  const Bytes jpeg = EncodeJpegPicture(FilmFrame(320, 240), 90);
  Picture& box = PaintBox();
  Picture decoded, frame(320, 240), doubled;
  for (auto _ : state) {
    DecodeJpegPicture(jpeg, decoded);
    frame.CopyFrom(decoded, 0, 0, decoded.Width(), decoded.Height(), 0, 0);
    DoubleFrame(frame, doubled);
    box.CopyFrom(doubled, 0, 0, doubled.Width(), doubled.Height(), 80, 60);
    benchmark::DoNotOptimize(box.Data());
  }
  state.counters["entry_bytes"] = double(jpeg.size());
}
BENCHMARK(BM_MovieDoubledFrame320)->Unit(benchmark::kMicrosecond);

// The doubling alone, to see its share of the doubled frame.
void BM_MovieDoubleOnly320(benchmark::State& state) {
  const Picture frame = FilmFrame(320, 240);
  Picture doubled;
  for (auto _ : state) {
    DoubleFrame(frame, doubled);
    benchmark::DoNotOptimize(doubled.Data());
  }
}
BENCHMARK(BM_MovieDoubleOnly320)->Unit(benchmark::kMicrosecond);

void BM_MovieFrameCopyBaseline(benchmark::State& state) {
  const Picture frame = FilmFrame(640, 480);
  Picture& box = PaintBox();
  for (auto _ : state) {
    box.CopyFrom(frame, 0, 0, frame.Width(), frame.Height(), 80, 60);
    benchmark::DoNotOptimize(box.Data());
  }
}
BENCHMARK(BM_MovieFrameCopyBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellum
