// Decoded sound as the mixer takes it: interleaved 16-bit signed samples
// with their rate and channel count, plus the WAVEFORMATEX-style format
// block that the game's sound headers carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/bytes.h"

namespace vellum {

// The 16-byte PCM format block stored in sound headers (little-endian):
// format tag, channels, samples per second, average bytes per second,
// block align, bits per sample.
struct PcmFormat {
  uint16_t formatTag = 1;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 16;

  static constexpr size_t kSize = 16;
  // The format of 16-bit PCM with the given channels and rate.
  static PcmFormat Pcm16(int channels, int rate);
  // Reads the 16 bytes at p (the caller checked the bounds).
  static PcmFormat Load(const uint8_t* p);
  void Store(uint8_t* p) const;
};

// A whole decoded sound. `samples` holds frames × channels values,
// interleaved left, right for stereo.
struct PcmClip {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;

  size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

inline PcmFormat PcmFormat::Pcm16(int channels, int rate) {
  PcmFormat f;
  f.formatTag = 1;
  f.channels = uint16_t(channels);
  f.samplesPerSec = uint32_t(rate);
  f.blockAlign = uint16_t(channels * 2);
  f.avgBytesPerSec = uint32_t(rate) * f.blockAlign;
  f.bitsPerSample = 16;
  return f;
}

inline PcmFormat PcmFormat::Load(const uint8_t* p) {
  PcmFormat f;
  f.formatTag = LoadLE16(p);
  f.channels = LoadLE16(p + 2);
  f.samplesPerSec = LoadLE32(p + 4);
  f.avgBytesPerSec = LoadLE32(p + 8);
  f.blockAlign = LoadLE16(p + 12);
  f.bitsPerSample = LoadLE16(p + 14);
  return f;
}

inline void PcmFormat::Store(uint8_t* p) const {
  StoreLE16(p, formatTag);
  StoreLE16(p + 2, channels);
  StoreLE32(p + 4, samplesPerSec);
  StoreLE32(p + 8, avgBytesPerSec);
  StoreLE16(p + 12, blockAlign);
  StoreLE16(p + 14, bitsPerSample);
}

}  // namespace vellum
