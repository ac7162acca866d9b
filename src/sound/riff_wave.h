// RIFF WAVE voices: the chunk walk that finds the format and the data, and
// their conversion to 16-bit PCM. Also the plain PCM writer the tools use.
#pragma once

#include <optional>

#include "common/bytes.h"
#include "sound/pcm.h"

namespace vellum {

struct RiffWave {
  ByteSpan formatChunk;  // the "fmt " body as stored (at least 14 bytes)
  PcmFormat format;      // its first fields; bits per sample 0 when absent
  ByteSpan data;         // the "data" body
};

// Walks the chunks of a RIFF WAVE entry. The walk is bounded by the RIFF
// size, does not skip a "data" body (a "fmt " after the data is looked for
// inside the data, as the game's player did), and stops once a format and
// a non-empty data chunk are known. Nothing when the entry is not RIFF
// WAVE, a "fmt " chunk is shorter than 14 bytes, the walk ends without
// both, or a chunk it needs runs past the entry.
std::optional<RiffWave> ParseRiffWave(ByteSpan entry);

// 16-bit PCM of one or two channels is taken as it is and 8-bit PCM widened;
// GSM 6.10 and MPEG Layer-3 go to their own decoders (sound/wave_codecs.h);
// everything else goes through the platform's WAVE converter. Nothing when
// it cannot convert.
std::optional<PcmClip> ConvertToPcm(const RiffWave& wave);

// ParseRiffWave then ConvertToPcm.
std::optional<PcmClip> DecodeWaveEntry(ByteSpan entry);

// A canonical 16-bit PCM WAVE file of the clip.
Bytes EncodeWaveFile(const PcmClip& clip);

}  // namespace vellum
