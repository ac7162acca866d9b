// The system-data readers on arbitrary files: save0.dat merged into marks,
// kaiso.dat into the recollection slots. The first byte picks the file.
#include <cstddef>
#include <cstdint>

#include "persist/system_data.h"
#include "script/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  vellum::ByteSpan file(data + 1, size - 1);
  if (data[0] & 1) {
    vellum::RecollectionSlots slots;
    vellum::ReadRecollectionFile(file, slots);
    if (vellum::RecollectionFileOf(slots).size() != vellum::kRecollectionFileSize) __builtin_trap();
  } else {
    vellum::Variables vars;
    vellum::SystemImage tail{};
    vellum::SystemImage image = vellum::ImageOf(vars, tail);
    vellum::MergeSystemFile(file, image);
    vellum::ApplyImage(image, vars, tail);
    // The union is what memory now holds, byte for byte.
    if (vellum::ImageOf(vars, tail) != image) __builtin_trap();
  }
  return 0;
}
