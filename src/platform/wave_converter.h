// Turns a RIFF WAVE payload that is not plain 16-bit PCM (MS ADPCM, IMA
// ADPCM, A-law, mu-law, IEEE float, 8/24/32-bit PCM, more than two
// channels) into 16-bit PCM, through SDL's WAVE loader and audio converter.
// Needs no SDL_Init; callers outside platform/ never see SDL.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/bytes.h"

namespace vellum {

struct ConvertedWave {
  int rate = 0;
  int channels = 0;              // 1 or 2: more are mixed down to two
  std::vector<int16_t> samples;  // interleaved
};

// `formatChunk` is the body of the "fmt " chunk as stored, `data` the body
// of the "data" chunk. Nothing when the format is unknown or the data does
// not decode.
std::optional<ConvertedWave> ConvertWaveToPcm16(ByteSpan formatChunk, ByteSpan data);

}  // namespace vellum
