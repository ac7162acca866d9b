// Small builders for hand-made sound entries and test signals.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/bytes.h"
#include "sound/pcm.h"
#include "sound/wady_decoder.h"

namespace vellum::test {

// A 48-byte WADY header with the given fields (16-bit PCM format).
inline Bytes WadyHeaderBytes(WadyHeader h) {
  Bytes b(kWadyHeaderSize);
  h.Store(b.data());
  return b;
}

// A channel block: four unread bytes, the code count, the initial sample,
// then the code bytes.
inline Bytes ChannelBlock(uint32_t codeCount, int16_t initial, const Bytes& codes) {
  Bytes b = {0xEE, 0xEE, 0xEE, 0xEE};
  AppendLE32(b, codeCount);
  AppendLE16(b, uint16_t(initial));
  b.insert(b.end(), codes.begin(), codes.end());
  return b;
}

// A one-byte block code adding kBlockDeltas[v] (v < 0x40) or, for v with
// bit 6 set, an absolute value.
inline uint8_t OneByteCode(unsigned v) { return uint8_t((v << 1) | 1); }

// A two-byte run code: run-length index r, target (low four bits dropped).
inline void AppendRunCode(Bytes& b, int r, int16_t target) {
  AppendLE16(b, uint16_t((uint16_t(target) & 0xFFF0) | (r << 1)));
}

inline PcmClip Clip(int channels, int rate, std::vector<int16_t> samples) {
  return PcmClip{rate, channels, std::move(samples)};
}

// A sine (with a second, slower sine on the right for stereo).
inline PcmClip Sine(int channels, int rate, size_t frames, double hz, double amplitude) {
  PcmClip c{rate, channels, {}};
  for (size_t i = 0; i < frames; ++i) {
    double t = double(i) / rate;
    c.samples.push_back(int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * t))));
    if (channels == 2)
      c.samples.push_back(int16_t(std::lround(amplitude * 0.7 * std::sin(2 * M_PI * hz / 3 * t))));
  }
  return c;
}

inline double RmsError(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double sum = 0;
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) sum += double(a[i] - b[i]) * double(a[i] - b[i]);
  return n ? std::sqrt(sum / double(n)) : 0;
}

}  // namespace vellum::test
