// IMA ADPCM WAVE files, for the demo's one compressed voice (the engine
// converts it to PCM on loading). Plain PCM files come from the engine's
// own EncodeWaveFile.
#pragma once

#include "common/bytes.h"
#include "synth.h"

namespace demo {

// Mono only; blocks of kAdpcmBlockAlign bytes.
vellum::Bytes EncodeWaveImaAdpcm(const Pcm& pcm);

constexpr int kAdpcmBlockAlign = 512;
// Each block holds its first sample in the header and two samples a byte.
constexpr int kAdpcmSamplesPerBlock = (kAdpcmBlockAlign - 4) * 2 + 1;

}  // namespace demo
