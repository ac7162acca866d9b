// Sound decoding and mixing, each beside copying the same number of output
// bytes: a second of 44.1 kHz stereo (176,400 bytes of PCM).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "sound/mixer.h"
#include "sound/wady_decoder.h"
#include "sound/wady_encoder.h"

namespace vellum {
namespace {

constexpr int kRate = 44100;
constexpr size_t kFrames = kRate;  // one second

// Makes one second of interleaved samples, `rate` frames long. Channel 1 runs its first sine at
// twice channel 0's step, so the two sides differ; the peaks add to at most 9000 + 3000 = 12000,
// well inside int16_t.
PcmClip Tone(int channels, int rate) {
  PcmClip c{rate, channels, {}};
  for (size_t i = 0; i < size_t(rate); ++i)
    for (int ch = 0; ch < channels; ++ch)
      c.samples.push_back(
          int16_t(9000 * std::sin(i * 0.031 * (ch + 1)) + 3000 * std::sin(i * 0.29)));
  return c;
}

// Call after the timing loop, when the iteration count is final. A frame is 4 bytes, two channels
// of 16-bit samples, so the benchmarks' rates compare directly.
void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrames * 4));
}

// Baseline: copying one second of stereo PCM.
void BM_CopyPcm(benchmark::State& state) {
  std::vector<int16_t> from(kFrames * 2, 7), to(kFrames * 2);
  for (auto _ : state) {
    // The size counts samples, not bytes: 88,200 samples × 2 = 176,400 bytes.
    std::memcpy(to.data(), from.data(), to.size() * 2);
    benchmark::DoNotOptimize(to.data());
  }
  SetBytes(state);
}

void BM_DecodeStreamCoded(benchmark::State& state) {
  Bytes entry = *EncodeWadyStreamEntry(Tone(2, kRate));
  auto header = WadyHeader::Parse(entry);
  std::vector<int16_t> out(kFrames * 2);
  for (auto _ : state) {
    // Declared inside the loop so that every pass starts from zero, whatever the previous call
    // left in them.
    int16_t p1 = 0, p2 = 0;
    // The header was parsed before the loop, so the span starts just past it and only sample
    // decoding is timed.
    DecodeStreamCoded(ByteSpan(entry).subspan(kWadyHeaderSize), out, header->scale, p1, p2, 2,
                      kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}

void BM_DecodeBlockCodedEntry(benchmark::State& state) {
  Bytes entry = *EncodeWadyBlockEntry(Tone(2, kRate));
  // Takes the whole entry, header included, and no output buffer, unlike the stream benchmark,
  // which reuses `out`.
  for (auto _ : state) benchmark::DoNotOptimize(DecodeWadyBlockEntry(entry));
  SetBytes(state);
}

// Eight channels at 22.05 kHz, converted to the 44.1 kHz output.
void BM_MixEightChannels(benchmark::State& state) {
  Mixer mixer(kRate);
  auto clip = std::make_shared<const PcmClip>(Tone(2, 22050));
  // All channels share one clip and are started once, outside the timing; the same mixer then
  // serves every iteration.
  for (int c = 0; c < Mixer::kChannelCount; ++c) mixer.Play(c, "T", clip, true, -600);
  std::vector<int16_t> out(kFrames * 2);
  for (auto _ : state) {
    mixer.Mix(out.data(), int(kFrames));
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}

BENCHMARK(BM_CopyPcm);
BENCHMARK(BM_DecodeStreamCoded);
BENCHMARK(BM_DecodeBlockCodedEntry);
BENCHMARK(BM_MixEightChannels);

}  // namespace
}  // namespace vellum
