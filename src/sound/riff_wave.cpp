/*
 * Finds the format and data chunks of a RIFF WAVE entry and turns them into 16-bit samples, and
 * writes such samples back out as a file. DecodeWaveEntry chains ParseRiffWave, which yields
 * subspans of the entry rather than copies, to ConvertToPcm, which picks a decoder from the format
 * tag. The entry's bytes therefore have to stay alive until the conversion is done.
 */
#include "sound/riff_wave.h"

#include <cstring>

#include "platform/wave_converter.h"
#include "sound/wave_codecs.h"

namespace vellum {

namespace {

bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

std::optional<RiffWave> ParseRiffWave(ByteSpan entry) {
  if (entry.size() < 12 || !IdIs(entry.data(), "RIFF") || !IdIs(entry.data() + 8, "WAVE"))
    return std::nullopt;
  // The size field leaves out the eight bytes up to and including itself, so a field of 36 means a
  // walk up to offset 44. The sum is 64-bit so that a huge field cannot wrap.
  const uint64_t limit = uint64_t(LoadLE32(entry.data() + 4)) + 8;
  RiffWave wave;
  bool haveFormat = false, haveData = false;
  uint64_t dataSize = 0;
  size_t dataStart = 0;
  uint64_t pos = 12;
  // A data chunk of size 0 does not end the walk; a later one replaces it.
  while (pos < limit && !(haveFormat && haveData && dataSize != 0)) {
    // The RIFF size may exceed the entry, so the real bound is checked here. This also keeps body
    // within the entry, which the subtractions from entry.size() rely on.
    if (pos + 8 > entry.size()) return std::nullopt;
    const uint8_t* header = entry.data() + pos;
    uint64_t size = LoadLE32(header + 4);
    uint64_t body = pos + 8;
    if (IdIs(header, "fmt ")) {
      if (size < 14 || size > entry.size() - body) return std::nullopt;
      wave.formatChunk = entry.subspan(size_t(body), size_t(size));
      wave.format = PcmFormat{};
      wave.format.formatTag = LoadLE16(&wave.formatChunk[0]);
      wave.format.channels = LoadLE16(&wave.formatChunk[2]);
      wave.format.samplesPerSec = LoadLE32(&wave.formatChunk[4]);
      wave.format.avgBytesPerSec = LoadLE32(&wave.formatChunk[8]);
      wave.format.blockAlign = LoadLE16(&wave.formatChunk[12]);
      wave.format.bitsPerSample = size >= 16 ? LoadLE16(&wave.formatChunk[14]) : 0;
      haveFormat = true;
      pos = body + size;
    } else if (IdIs(header, "data")) {
      // The data's body is not skipped: whatever follows its header is
      // read as the next chunk.
      haveData = true;
      dataStart = size_t(body);
      dataSize = size;
      pos = body;
    } else {
      pos = body + size;
    }
  }
  if (!(haveFormat && haveData && dataSize != 0)) return std::nullopt;
  if (dataSize > entry.size() - dataStart) return std::nullopt;
  wave.data = entry.subspan(dataStart, size_t(dataSize));
  return wave;
}

std::optional<PcmClip> ConvertToPcm(const RiffWave& wave) {
  PcmClip clip;
  const PcmFormat& f = wave.format;
  if (f.formatTag == 1 && f.bitsPerSample == 16 && (f.channels == 1 || f.channels == 2)) {
    clip.rate = int(f.samplesPerSec);
    clip.channels = f.channels;
    // An odd last byte is dropped: 5 bytes give 2 samples.
    clip.samples.resize(wave.data.size() / 2);
    for (size_t i = 0; i < clip.samples.size(); ++i)
      clip.samples[i] = int16_t(LoadLE16(&wave.data[2 * i]));
    return clip;
  }
  if (f.formatTag == 1 && f.bitsPerSample == 8 && (f.channels == 1 || f.channels == 2)) {
    // Unsigned 8-bit widens by a shift, as the sound card took it.
    clip.rate = int(f.samplesPerSec);
    clip.channels = f.channels;
    clip.samples.resize(wave.data.size());
    // Silence is 128 in the input: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (size_t i = 0; i < clip.samples.size(); ++i)
      clip.samples[i] = int16_t((int(wave.data[i]) - 128) * 256);
    return clip;
  }
  // The two codings SDL's loader lacks have decoders of their own.
  if (f.formatTag == kWaveFormatGsm610) return DecodeGsmWave(f, wave.data);
  if (f.formatTag == kWaveFormatMpegLayer3) return DecodeMp3Wave(wave.data);
  // The whole stored chunk is passed, not the parsed fields, so the converter also gets any bytes
  // that follow them.
  auto converted = ConvertWaveToPcm16(wave.formatChunk, wave.data);
  if (!converted) return std::nullopt;
  clip.rate = converted->rate;
  clip.channels = converted->channels;
  clip.samples = std::move(converted->samples);
  return clip;
}

std::optional<PcmClip> DecodeWaveEntry(ByteSpan entry) {
  auto wave = ParseRiffWave(entry);
  if (!wave) return std::nullopt;
  return ConvertToPcm(*wave);
}

Bytes EncodeWaveFile(const PcmClip& clip) {
  // The 44-byte header is stored at fixed offsets into a buffer sized once
  // (appending it piece by piece made GCC 12 see overflows that cannot be).
  constexpr size_t kHeaderSize = 44;
  const uint32_t dataBytes = uint32_t(clip.samples.size() * 2);
  Bytes out(kHeaderSize + dataBytes);
  uint8_t* p = out.data();
  std::memcpy(p, "RIFF", 4);
  // The RIFF size leaves out the first eight bytes: 100 samples make 200 data bytes, a field of
  // 236 and a file of 244.
  StoreLE32(p + 4, uint32_t(kHeaderSize - 8) + dataBytes);
  std::memcpy(p + 8, "WAVEfmt ", 8);
  StoreLE32(p + 16, PcmFormat::kSize);
  PcmFormat::Pcm16(clip.channels, clip.rate).Store(p + 20);
  std::memcpy(p + 36, "data", 4);
  StoreLE32(p + 40, dataBytes);
  for (size_t i = 0; i < clip.samples.size(); ++i)
    StoreLE16(p + kHeaderSize + 2 * i, uint16_t(clip.samples[i]));
  return out;
}

}  // namespace vellum
