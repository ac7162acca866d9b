// The cover picture: the header check, then SDL's bitmap reader and the
// conversion to 24 bits.
#include <cstddef>
#include <cstdint>

#include "platform/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellum::Picture picture;
  vellum::DecodeBmp(vellum::ByteSpan(data, size), picture, nullptr);
  return 0;
}
