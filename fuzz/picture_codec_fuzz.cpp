// Feeds arbitrary bytes to both picture decoders. A packed picture that
// decodes must also survive the encoder: re-encoded, it decodes to the same
// pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/picture_codec.h"
#include "graphics/picture_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vellum::ByteSpan entry(data, size);
  vellum::Picture picture;
  if (vellum::DecodePackedPicture(entry, picture) && picture.ByteSize() <= 1 << 16) {
    vellum::Picture again;
    if (!vellum::DecodePackedPicture(vellum::EncodePackedPicture(picture), again) ||
        !(again == picture))
      std::abort();
  }
  vellum::Picture jpeg;
  vellum::DecodeJpegPicture(entry, jpeg);
  return 0;
}
