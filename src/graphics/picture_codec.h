// Decoding the two kinds of picture entry the game's archives hold: the
// engine's own packed pictures (an LZ stage, an optional run-length stage and
// an optional per-channel delta stage over 24-bit rows) and JPEG streams.
//
// Entries are untrusted. Every read and copy is bounds-checked; a malformed
// entry makes the decoder return false and leaves the output picture as it
// was.
#pragma once

#include "common/bytes.h"
#include "graphics/picture.h"

namespace vellum {

// The fixed header in front of a packed picture's LZ data.
struct PackedPictureHeader {
  static constexpr size_t kSize = 16;
  static constexpr uint8_t kFlagRunLength = 0x40;
  static constexpr uint8_t kFlagDelta = 0x80;

  uint8_t flags = 0;
  uint8_t bytesPerPixel = 3;
  uint32_t lzLength = 0;         // bytes of LZ data after the header
  uint32_t runLengthLength = 0;  // the LZ stage's output when kFlagRunLength is set
  uint16_t width = 0;
  uint16_t height = 0;
};

// The largest decoded picture either decoder accepts, in bytes (pixels ×
// 3; for a packed picture also each stage's output). Far above anything
// the game shows, it keeps a few hostile header bytes from claiming
// gigabytes.
constexpr uint64_t kMaxPictureBytes = uint64_t(256) << 20;

// Reads the header fields; false when the entry is shorter than a header.
bool ReadPackedPictureHeader(ByteSpan entry, PackedPictureHeader& header);

// Decodes a packed picture starting at the entry's first byte. Trailing bytes
// after the LZ data are ignored (archive entries may be padded).
bool DecodePackedPicture(ByteSpan entry, Picture& out);

// Decodes a complete JPEG/JFIF stream into blue, green, red rows.
bool DecodeJpegPicture(ByteSpan entry, Picture& out);

// The entry of a picture archive: the JPEG set holds JPEG streams, the other
// sets packed pictures.
bool DecodePictureEntry(ByteSpan entry, bool fromJpegSet, Picture& out);

// True when the bytes start with a JPEG start-of-image marker.
bool LooksLikeJpeg(ByteSpan data);

}  // namespace vellum
