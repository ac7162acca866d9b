/*
 * Turns a wave's format and data chunks into interleaved 16-bit samples by wrapping them in an
 * in-memory RIFF file, letting SDL decode it, and converting the result when it is not already in
 * that form. The sample rate is kept, and more than two channels are mixed down to stereo.
 * Failures and empty audio both give nullopt.
 */
#include "platform/wave_converter.h"

#include <SDL.h>

#include <cstring>
#include <limits>

namespace vellum {

namespace {

// The size field leaves out the pad byte: a 3-byte body records 3 but takes 12 bytes with its
// header.
void AppendChunk(Bytes& out, const char* id, ByteSpan body) {
  out.insert(out.end(), id, id + 4);
  AppendLE32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) out.push_back(0);  // RIFF chunks are word aligned
}

}  // namespace

std::optional<ConvertedWave> ConvertWaveToPcm16(ByteSpan formatChunk, ByteSpan data) {
  // SDL reads whole files, so the two chunks are put back into one.
  constexpr size_t kLimit = std::numeric_limits<uint32_t>::max() / 2;
  if (formatChunk.size() > kLimit || data.size() > kLimit) return std::nullopt;
  Bytes file;
  file.reserve(formatChunk.size() + data.size() + 32);
  file.insert(file.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
  AppendChunk(file, "fmt ", formatChunk);
  AppendChunk(file, "data", data);
  if (file.size() > std::numeric_limits<int>::max()) return std::nullopt;
  // The RIFF size excludes its own 8-byte header: a 16-byte format and 4 data bytes make a 48-byte
  // file, so 40 is stored.
  StoreLE32(file.data() + 4, uint32_t(file.size() - 8));

  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), int(file.size()));
  if (!rw) return std::nullopt;
  SDL_AudioSpec spec;
  Uint8* audio = nullptr;
  Uint32 audioLength = 0;
  // The 1 makes SDL close `rw` on success and failure alike.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &audio, &audioLength)) return std::nullopt;
  if (audioLength == 0) {  // nothing to play
    SDL_FreeWAV(audio);
    return std::nullopt;
  }

  ConvertedWave result;
  result.rate = spec.freq;
  result.channels = spec.channels > 2 ? 2 : spec.channels;
  SDL_AudioCVT cvt;
  int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB,
                                Uint8(result.channels), spec.freq);
  if (built < 0 || result.channels < 1) {
    SDL_FreeWAV(audio);
    return std::nullopt;
  }
  // Zero means the decoded audio already has the target format, so it is only copied.
  if (built == 0) {
    result.samples.resize(audioLength / 2);
    for (size_t i = 0; i < result.samples.size(); ++i)
      result.samples[i] = int16_t(LoadLE16(audio + 2 * i));
    SDL_FreeWAV(audio);
    return result;
  }
  if (uint64_t(audioLength) * uint64_t(cvt.len_mult) > uint64_t(std::numeric_limits<int>::max())) {
    SDL_FreeWAV(audio);
    return std::nullopt;
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate stage, `len_mult`
  // times the input.
  std::vector<uint8_t> work(size_t(audioLength) * size_t(cvt.len_mult));
  std::memcpy(work.data(), audio, audioLength);
  SDL_FreeWAV(audio);
  cvt.buf = work.data();
  cvt.len = int(audioLength);
  if (SDL_ConvertAudio(&cvt) != 0) return std::nullopt;
  // `len_cvt` is the converted length in bytes, which can be less than the buffer: 2000 bytes give
  // 1000 samples.
  result.samples.resize(size_t(cvt.len_cvt) / 2);
  for (size_t i = 0; i < result.samples.size(); ++i)
    result.samples[i] = int16_t(LoadLE16(work.data() + 2 * i));
  return result;
}

}  // namespace vellum
