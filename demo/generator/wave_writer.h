// RIFF WAVE files of the demo's voices: plain PCM, and IMA ADPCM for the one
// compressed voice the engine converts on loading.
#pragma once

#include "common/bytes.h"
#include "synth.h"

namespace demo {

vellum::Bytes EncodeWavePcm(const Pcm& pcm);
// Mono only; blocks of kAdpcmBlockAlign bytes.
vellum::Bytes EncodeWaveImaAdpcm(const Pcm& pcm);

constexpr int kAdpcmBlockAlign = 512;
// Each block holds its first sample in the header and two samples a byte.
constexpr int kAdpcmSamplesPerBlock = (kAdpcmBlockAlign - 4) * 2 + 1;

}  // namespace demo
