// Writing packed pictures, for the authoring tools and the demo game: the
// inverse of DecodePackedPicture, with real compression so that repacked
// archives stay close to the sizes the game shipped with.
#pragma once

#include "common/bytes.h"
#include "graphics/picture.h"

namespace vellum {

// Encodes with the stages that give the smallest entry (plain LZ, with the
// delta stage, the run-length stage or both). Empty when the picture is too
// big for the format (a side above 65535 pixels).
Bytes EncodePackedPicture(const Picture& picture);

// A baseline JPEG/JFIF stream of the picture at `quality` (1..100), for the
// JPEG picture set. Deterministic: the same picture gives the same bytes.
Bytes EncodeJpegPicture(const Picture& picture, int quality = 90);

// A Windows bitmap file (24 bits, rows bottom-up): the cover picture is
// an ordinary bitmap the player puts beside the game.
Bytes EncodeBmp(const Picture& picture);

// Encodes with exactly the stages named by `flags` (the header's run-length
// and delta bits; other bits are ignored).
Bytes EncodePackedPictureWithFlags(const Picture& picture, uint8_t flags);

// The stage encoders on their own. CompressLz's output decodes back to
// `data` when the LZ stage is asked for exactly data.size() bytes; EncodeRuns'
// tokens expand back to `data`.
Bytes CompressLz(ByteSpan data);
Bytes EncodeRuns(ByteSpan data);

}  // namespace vellum
