#include "sound/wave_codecs.h"

#include <gsm.h>
#include <mpg123.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace vellum {

namespace {

constexpr size_t kGsmBlockBytes = 65;
constexpr size_t kGsmBlockSamples = 320;
// The first frame of a block takes 33 bytes; its last nibble is shared
// with the second frame, which reads the remaining 32.
constexpr size_t kGsmSecondFrame = 33;

struct GsmDeleter {
  void operator()(gsm_state* g) const { gsm_destroy(g); }
};

struct Mpg123Deleter {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};

}  // namespace

std::optional<PcmClip> DecodeGsmWave(const PcmFormat& format, ByteSpan data) {
  if (format.channels != 1 || format.blockAlign != kGsmBlockBytes || format.samplesPerSec == 0 ||
      format.samplesPerSec > uint32_t(std::numeric_limits<int>::max()))
    return std::nullopt;
  const size_t blocks = data.size() / kGsmBlockBytes;
  if (blocks == 0) return std::nullopt;
  std::unique_ptr<gsm_state, GsmDeleter> decoder(gsm_create());
  if (!decoder) return std::nullopt;
  // Microsoft's packing: the decoder alternates between the two frames of
  // a block, so every block is decoded as a pair from its start.
  int wav49 = 1;
  gsm_option(decoder.get(), GSM_OPT_WAV49, &wav49);

  PcmClip clip;
  clip.rate = int(format.samplesPerSec);
  clip.channels = 1;
  clip.samples.resize(blocks * kGsmBlockSamples);
  std::array<gsm_byte, kGsmBlockBytes> block;
  for (size_t b = 0; b < blocks; ++b) {
    // The library takes its input as writable bytes; it reads a copy.
    std::memcpy(block.data(), data.data() + b * kGsmBlockBytes, kGsmBlockBytes);
    gsm_signal* out = clip.samples.data() + b * kGsmBlockSamples;
    if (gsm_decode(decoder.get(), block.data(), out) != 0 ||
        gsm_decode(decoder.get(), block.data() + kGsmSecondFrame, out + kGsmBlockSamples / 2) != 0)
      return std::nullopt;
  }
  return clip;
}

std::optional<PcmClip> DecodeMp3Wave(ByteSpan data) {
  if (data.empty() || data.size() > size_t(std::numeric_limits<long>::max())) return std::nullopt;
  mpg123_init();  // a no-op in current versions, required by older ones
  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, Mpg123Deleter> decoder(mpg123_new(nullptr, &error));
  if (!decoder) return std::nullopt;
  mpg123_handle* h = decoder.get();
  // Damaged frames are the data's fault, not worth a line on stderr.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // 16-bit samples at the stream's own rate and channels, never resampled.
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(h) != MPG123_OK) return std::nullopt;

  PcmClip clip;
  std::array<int16_t, 4608> out;  // the largest frame: 1152 samples × 2 channels
  const uint8_t* input = data.data();
  size_t inputSize = data.size();
  for (;;) {
    size_t done = 0;
    // The whole entry goes in with the first call; the library copies it.
    int result = mpg123_decode(h, input, inputSize, reinterpret_cast<unsigned char*>(out.data()),
                               sizeof out, &done);
    input = nullptr;
    inputSize = 0;
    // Samples come in the machine's own byte order, and in the format that
    // held before a change the result may announce.
    const size_t samples = done / sizeof(int16_t);
    clip.samples.insert(clip.samples.end(), out.begin(), out.begin() + ptrdiff_t(samples));
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK ||
          encoding != MPG123_ENC_SIGNED_16 || rate <= 0 || rate > std::numeric_limits<int>::max() ||
          (channels != 1 && channels != 2))
        break;
      // A stream that changes its format part way cannot go on into the
      // same clip: what came before is kept.
      if (clip.channels != 0 && (clip.rate != int(rate) || clip.channels != channels)) break;
      clip.rate = int(rate);
      clip.channels = channels;
    } else if (result != MPG123_OK) {
      break;  // the end of the data, or damage the decoder cannot pass
    }
  }
  // An odd sample at the end of a stereo stream cannot be; drop it.
  if (clip.channels == 2) clip.samples.resize(clip.samples.size() & ~size_t(1));
  if (clip.channels == 0 || clip.samples.empty()) return std::nullopt;
  return clip;
}

}  // namespace vellum
