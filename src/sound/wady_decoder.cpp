#include "sound/wady_decoder.h"

#include <algorithm>
#include <cstring>

namespace vellum {

std::optional<WadyHeader> WadyHeader::Parse(ByteSpan entry) {
  if (entry.size() < kWadyHeaderSize || std::memcmp(entry.data(), "WADY", 4) != 0)
    return std::nullopt;
  const uint8_t* p = entry.data();
  WadyHeader h;
  h.scale = p[5];
  h.channels = LoadLE16(p + 6);
  h.segmentFrames = LoadLE32(p + 8);
  h.codedLength = LoadLE32(p + 12);
  h.frameCount = LoadLE32(p + 16);
  h.decodedSize = LoadLE32(p + 20);
  h.loopStart = LoadLE32(p + 24);
  h.loopPredictor1 = int16_t(LoadLE16(p + 28));
  h.loopPredictor2 = int16_t(LoadLE16(p + 30));
  h.format = PcmFormat::Load(p + 32);
  return h;
}

void WadyHeader::Store(uint8_t* p) const {
  std::memset(p, 0, kWadyHeaderSize);
  std::memcpy(p, "WADY", 4);
  p[5] = scale;
  StoreLE16(p + 6, channels);
  StoreLE32(p + 8, segmentFrames);
  StoreLE32(p + 12, codedLength);
  StoreLE32(p + 16, frameCount);
  StoreLE32(p + 20, decodedSize);
  StoreLE32(p + 24, loopStart);
  StoreLE16(p + 28, uint16_t(loopPredictor1));
  StoreLE16(p + 30, uint16_t(loopPredictor2));
  format.Store(p + 32);
}

size_t DecodeStreamCoded(ByteSpan coded, std::span<int16_t> out, int scale, int16_t& predictor1,
                         int16_t& predictor2, int channels, size_t frames) {
  if (channels != 1 && channels != 2) return 0;
  size_t ch = size_t(channels);
  frames = std::min({frames, coded.size() / ch, out.size() / ch});
  int16_t* predictors[2] = {&predictor1, &predictor2};
  size_t n = frames * ch;
  for (size_t i = 0; i < n; ++i) {
    int16_t& p = *predictors[i % ch];
    uint8_t b = coded[i];
    // Both branches keep only the low 16 bits: a byte of 0x80 or more is an
    // absolute value (its low seven bits, signed, times 512), anything else
    // a scaled delta that wraps around.
    if (b >= 0x80)
      p = int16_t(uint16_t(b * 512));
    else
      p = int16_t(uint16_t(p + scale * kStreamDeltas[b]));
    out[i] = p;
  }
  return frames;
}

bool DecodeBlockCoded(ByteSpan block, std::span<int16_t> out, int stride) {
  if (block.size() < 10 || stride < 1) return false;
  const int64_t count = LoadLE32(block.data() + 4);
  int16_t s = int16_t(LoadLE16(block.data() + 8));
  size_t pos = 10;
  size_t written = 0;  // index into out
  auto emit = [&](int16_t v) {
    if (written >= out.size()) return false;
    out[written] = v;
    written += size_t(stride);
    return true;
  };
  if (!emit(s)) return true;
  for (int64_t i = 0; i < count; ++i) {
    // Once, 300 codes before the end, the running sample restarts from 0.
    if (i == count - kBlockResetDistance) s = 0;
    if (pos >= block.size()) return false;
    uint8_t lo = block[pos];
    if (lo & 1) {
      ++pos;
      unsigned v = (lo >> 1) & 0x7F;
      // Bit 6 set: an absolute value, the low six bits signed, times 1024.
      if (v & 0x40)
        s = int16_t(uint16_t(v * 1024));
      else
        s = int16_t(uint16_t(s + kBlockDeltas[v]));
      if (!emit(s)) return true;
    } else {
      if (pos + 2 > block.size()) return false;
      uint16_t w = LoadLE16(block.data() + pos);
      pos += 2;
      int n = kBlockRunLengths[(w >> 1) & 7];
      int16_t target = int16_t(w & 0xFFF0);
      // The run is interpolated in single precision and each value truncated
      // towards zero, so the steps land exactly where the original's did.
      float step = float(int(target) - int(s)) / float(n);
      float x = float(s);
      for (int k = 0; k < n; ++k) {
        x = x + step;
        if (!emit(int16_t(int32_t(x)))) return true;
      }
      s = target;
    }
  }
  return true;
}

namespace {

bool PlayableChannels(int channels) { return channels == 1 || channels == 2; }

PcmClip ClipFor(const PcmFormat& format, uint32_t decodedSize) {
  PcmClip clip;
  clip.rate = int(format.samplesPerSec);
  clip.channels = format.channels;
  clip.samples.assign(decodedSize / 2, 0);
  return clip;
}

}  // namespace

std::optional<PcmClip> DecodeWadyBlockEntry(ByteSpan entry) {
  auto header = WadyHeader::Parse(entry);
  if (!header || !PlayableChannels(header->format.channels)) return std::nullopt;
  // No block can give more than 256 samples for each two bytes of codes
  // (plus its initial sample): a larger decoded size is not this entry's.
  uint64_t mostSamples =
      uint64_t(header->format.channels) * (1 + 128 * uint64_t(entry.size() - kWadyHeaderSize));
  if (header->decodedSize / 2 > mostSamples) return std::nullopt;
  PcmClip clip = ClipFor(header->format, header->decodedSize);
  std::span<int16_t> out(clip.samples);
  if (header->format.channels == 1) {
    if (!DecodeBlockCoded(entry.subspan(kWadyHeaderSize), out, 1)) return std::nullopt;
    return clip;
  }
  // Stereo: a 32-bit length L at 48, the left block at 52 and the right
  // block at 56 + L.
  if (entry.size() < kWadyHeaderSize + 4) return std::nullopt;
  uint64_t rightStart = 56 + uint64_t(LoadLE32(entry.data() + kWadyHeaderSize));
  if (rightStart > entry.size()) return std::nullopt;
  if (!DecodeBlockCoded(entry.subspan(52), out, 2)) return std::nullopt;
  if (!DecodeBlockCoded(entry.subspan(size_t(rightStart)),
                        out.subspan(std::min<size_t>(1, out.size())), 2))
    return std::nullopt;
  return clip;
}

std::optional<PcmClip> DecodeWadyStreamEntry(ByteSpan entry) {
  auto header = WadyHeader::Parse(entry);
  if (!header || !PlayableChannels(header->channels) || header->channels != header->format.channels)
    return std::nullopt;
  ByteSpan coded = entry.subspan(kWadyHeaderSize);
  // One coded byte per sample: the frames and the decoded size must both be
  // within what the entry holds.
  if (uint64_t(header->frameCount) * header->channels > coded.size() ||
      header->decodedSize / 2 > coded.size())
    return std::nullopt;
  PcmClip clip = ClipFor(header->format, header->decodedSize);
  int16_t p1 = 0, p2 = 0;
  DecodeStreamCoded(coded, clip.samples, header->scale, p1, p2, header->channels,
                    header->frameCount);
  return clip;
}

}  // namespace vellum
