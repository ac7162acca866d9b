// RIFF WAVE voices: the chunk walk, then plain PCM or the converter.
#include <cstddef>
#include <cstdint>

#include "sound/riff_wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellum::DecodeWaveEntry(vellum::ByteSpan(data, size));
  return 0;
}
