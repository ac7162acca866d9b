// Ogg Vorbis voices decoded from memory.
#include <cstddef>
#include <cstdint>

#include "sound/ogg_vorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellum::DecodeOggEntry(vellum::ByteSpan(data, size));
  return 0;
}
