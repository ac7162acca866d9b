// Picture decoding and blending rows, each beside a baseline of the same
// bytes: zlib inflate of the raw picture for the packed decoder (a photo-like
// scene and a flat interface picture), memcpy of the decoded frame and the
// inflate of the same raw scene for the JPEG decoder, memcpy of a full frame
// (timed in the same run, as a ratio) and the scalar reference for the
// blending operations.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/picture_codec.h"
#include "graphics/picture_encoder.h"
#include "memcpy_ratio.h"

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

// An interface stand-in: a flat backdrop, framed panels and buttons, round
// marks, and lines of small text-like strokes with a softened edge, the kind
// of picture menus, dialogs and the window frame are drawn from.
Picture FlatInterfacePicture() {
  Picture p(kWidth, kHeight);
  p.Fill(0x5A3A28);
  p.FillRect({0, 0, kWidth, 48}, 0x2A1A10);
  p.FillRect({0, 560, kWidth, 40}, 0x2A1A10);
  const Rect panels[] = {{40, 80, 460, 440}, {530, 80, 230, 200}, {530, 300, 230, 220}};
  for (const Rect& r : panels) {
    p.FillRect(r, 0xC0C0C0);
    p.FillRect({r.x + 2, r.y + 2, r.w - 4, r.h - 4}, 0xF4ECE4);
  }
  for (int i = 0; i < 6; ++i) {
    const Rect button{40 + 120 * i, 566, 110, 28};
    p.FillRect(button, 0xE0E0E0);
    p.FillRect({button.x + 1, button.y + 1, button.w - 2, button.h - 2}, 0x806040);
  }
  // Round marks beside the list entries.
  for (int i = 0; i < 8; ++i) {
    const int cx = 560, cy = 330 + 24 * i;
    for (int y = -8; y <= 8; ++y)
      for (int x = -8; x <= 8; ++x)
        if (x * x + y * y <= 64) p.SetPixel(cx + x, cy + y, i % 2 ? 0x2040C0 : 0x20A040);
  }
  // Lines of 12 × 16 "characters": a few one-pixel strokes each, with a
  // lighter pixel after every stroke pixel as anti-aliasing leaves.
  std::mt19937 rng(3);
  auto textLines = [&](const Rect& area, int lines, Colour ink, Colour edge) {
    for (int line = 0; line < lines; ++line) {
      const int top = area.y + 8 + 22 * line;
      for (int left = area.x + 8; left + 12 <= area.Right() - 8; left += 13) {
        const int strokes = 3 + int(rng() % 3);
        for (int k = 0; k < strokes; ++k) {
          const bool across = rng() % 2;
          const int x0 = left + int(rng() % 10), y0 = top + int(rng() % 14);
          const int length = 4 + int(rng() % 8);
          for (int t = 0; t < length; ++t) {
            const int x = across ? std::min(x0 + t, left + 11) : x0;
            const int y = across ? y0 : std::min(y0 + t, top + 15);
            p.SetPixel(x, y, ink);
            if (x + 1 < left + 12 && p.PixelAt(x + 1, y) != ink) p.SetPixel(x + 1, y, edge);
          }
        }
      }
    }
  };
  textLines(panels[0], 19, 0x202020, 0x909090);
  textLines(panels[1], 8, 0x202020, 0x909090);
  textLines({0, 10, kWidth, 30}, 1, 0xFFFFFF, 0x958070);
  return p;
}

struct DecodeInputs {
  Picture picture;
  Bytes packed;
  Bytes zlib;
  DecodeInputs(Picture source, int zlibLevel) : picture(std::move(source)) {
    packed = EncodePackedPicture(picture);
    uLongf size = compressBound(uLong(picture.ByteSize()));
    zlib.resize(size);
    compress2(zlib.data(), &size, picture.Data(), uLong(picture.ByteSize()), zlibLevel);
    zlib.resize(size);
  }
};

const DecodeInputs& SceneInputs() {
  static const DecodeInputs inputs(SceneLikePicture(), Z_DEFAULT_COMPRESSION);
  return inputs;
}

const DecodeInputs& FlatInputs() {
  static const DecodeInputs inputs(FlatInterfacePicture(), 6);
  return inputs;
}

void PackedDecode(benchmark::State& state, const DecodeInputs& in) {
  Picture out;
  for (auto _ : state) {
    bool ok = DecodePackedPicture(in.packed, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.Data());
  }
  if (out != in.picture) state.SkipWithError("the packed picture did not decode to its source");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.picture.ByteSize()));
  state.counters["entry_bytes"] = double(in.packed.size());
}

void ZlibInflate(benchmark::State& state, const DecodeInputs& in) {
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

void BM_PackedDecode(benchmark::State& state) { PackedDecode(state, SceneInputs()); }
BENCHMARK(BM_PackedDecode)->Unit(benchmark::kMicrosecond);

void BM_ZlibInflateBaseline(benchmark::State& state) { ZlibInflate(state, SceneInputs()); }
BENCHMARK(BM_ZlibInflateBaseline)->Unit(benchmark::kMicrosecond);

void BM_PackedDecodeFlat(benchmark::State& state) { PackedDecode(state, FlatInputs()); }
BENCHMARK(BM_PackedDecodeFlat)->Unit(benchmark::kMicrosecond);

void BM_ZlibInflateFlatBaseline(benchmark::State& state) { ZlibInflate(state, FlatInputs()); }
BENCHMARK(BM_ZlibInflateFlatBaseline)->Unit(benchmark::kMicrosecond);

// A photograph stand-in for the JPEG set: the scene's colour fields with
// texture at several scales and hard-edged panels, so that its quality-90
// encoding is about as large as a background's (the scene picture's fine
// grain alone is smoothed away into a fraction of that).
Picture PhotoLikePicture() {
  Picture p = SceneLikePicture();
  std::mt19937 rng(5);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double texture = 18 * std::sin(x * 0.07 + y * 0.03) * std::sin(y * 0.11) +
                             9 * std::sin(x * 0.53 + y * 0.41) + int(rng() % 25) - 12;
      uint8_t* px = p.Row(y) + 3 * x;
      for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::clamp(px[c] + int(texture), 0, 255));
    }
  return p;
}

// The photo-like picture as a quality-90 JPEG, the way the JPEG set stores
// backgrounds. Baselines: BM_FrameMemcpyBaseline (moving the decoded bytes)
// and BM_ZlibInflateBaseline (inflating a raw scene picture of the same
// size).
Bytes PhotoJpeg() { return EncodeJpegPicture(PhotoLikePicture(), 90); }

void BM_JpegDecode(benchmark::State& state) {
  static const Bytes jpeg = PhotoJpeg();
  Picture out;
  for (auto _ : state) {
    bool ok = DecodeJpegPicture(jpeg, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.Data());
  }
  if (out.Width() != kWidth || out.Height() != kHeight) state.SkipWithError("JPEG not decoded");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.ByteSize()));
  state.counters["entry_bytes"] = double(jpeg.size());
}
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMicrosecond);

void BM_PackedEncode(benchmark::State& state) {
  const auto& in = SceneInputs();
  for (auto _ : state) benchmark::DoNotOptimize(EncodePackedPicture(in.picture));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.picture.ByteSize()));
}
BENCHMARK(BM_PackedEncode)->Unit(benchmark::kMillisecond);

// --- Blending: one full 800 × 600 frame per iteration, through the
// Blender's whole-picture operations (the add row by row, as its callers
// walk it), with every kernel set this machine runs (the label). Each
// figure carries its ratio to a memcpy of the frame timed in the same run
// (vs_memcpy). A copy reads one frame and writes one; the cross-fade and
// the add read two, the masked blend three, so 1.5 and 2 are their floors.

struct Frames {
  Picture a{kWidth, kHeight}, b{kWidth, kHeight}, mask{kWidth, kHeight}, out{kWidth, kHeight};
  Frames() {
    std::mt19937 rng(2);
    for (size_t i = 0; i < kFrameBytes; ++i)
      a.Data()[i] = uint8_t(rng()), b.Data()[i] = uint8_t(rng()), mask.Data()[i] = uint8_t(rng());
  }
  static constexpr size_t kRowBytes = kWidth * 3;
  static constexpr size_t kFrameBytes = kRowBytes * kHeight;
};

enum Op { kCrossFade, kMaskBlend, kScale, kAddScaled };

void BlendFrame(benchmark::State& state, Op op, const BlendKernels* kernels) {
  static Frames f;
  Blender blender(*kernels);
  state.SetLabel(kernels->name);
  int level = 0;
  MemcpyRatio ratio(state, Frames::kFrameBytes);
  for (auto _ : state) {
    switch (op) {
      case kCrossFade:
        blender.FadeScreen(f.a, f.b, level, f.out);
        break;
      case kMaskBlend:
        blender.MaskFadeScreen(f.a, f.b, f.mask, f.out);
        break;
      case kScale:
        blender.ScaleScreen(f.a, f.out, level);
        break;
      case kAddScaled:
        blender.SetFadeLevel(level);
        for (int y = 0; y < kHeight; ++y)
          blender.AddScaledRow(f.a.Row(y), f.b.Row(y), GroupsForPixels(kWidth), f.out.Row(y));
        break;
    }
    // Mid-way levels as a fade steps through them (0 and 256 are copies).
    level = level % 240 + 12;
    benchmark::DoNotOptimize(f.out.Data());
    benchmark::ClobberMemory();
  }
  ratio.Report();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Frames::kFrameBytes));
}

// BM_Blend/<operation>/<kernel set>, for every set this machine runs.
const bool kBlendRegistered = [] {
  const std::pair<Op, const char*> ops[] = {{kCrossFade, "FadeScreen"},
                                            {kMaskBlend, "MaskFadeScreen"},
                                            {kScale, "ScaleScreen"},
                                            {kAddScaled, "AddScaledRow"}};
  for (const auto& [op, name] : ops)
    for (const BlendKernels* k : RunnableBlendKernels())
      benchmark::RegisterBenchmark(
          ("BM_Blend/" + std::string(name) + "/" + k->name).c_str(),
          [op = op, k](benchmark::State& state) { BlendFrame(state, op, k); })
          ->Unit(benchmark::kMicrosecond);
  return true;
}();

// Baseline: 1,440,000 bytes copied row by row.
void BM_FrameMemcpyBaseline(benchmark::State& state) {
  static Frames f;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) std::memcpy(f.out.Row(y), f.a.Row(y), Frames::kRowBytes);
    benchmark::DoNotOptimize(f.out.Data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Frames::kFrameBytes));
}
BENCHMARK(BM_FrameMemcpyBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellum
