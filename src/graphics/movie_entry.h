// The movie entries of the animation archives: a header, five tables of one
// cell per frame, then the frames' JPEG streams and an optional sound track.
//
//   0   frame count N            4   frame period in ms
//   8   frame width              12  frame height
//   16  sound track size (0: none)  20  sound track offset
//   24        N × 16-bit  frame kinds (0 key frame, 1 patch, 2 resync point)
//   24 + 2N   N × 16-bit  patch x (signed)
//   24 + 4N   N × 16-bit  patch y (signed)
//   24 + 6N   N × 32-bit  frame data offset
//   24 + 10N  N × 32-bit  frame data size
//
// Every field is little-endian, and every offset counts from the start of
// the entry, so an entry can move between archives unchanged. Entries are
// untrusted: each count, offset and size is checked against the entry's
// own size before anything is read or allocated for it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "graphics/picture.h"

namespace vellum {

constexpr size_t kMovieHeaderSize = 24;
// Table bytes per frame: kind, patch x and y (16 bits each), data offset
// and data size (32 bits each).
constexpr size_t kMovieTableBytesPerFrame = 14;

enum class MovieFrameKind : uint16_t {
  Key = 0,     // a whole frame
  Patch = 1,   // a rectangle drawn over the previous frame
  Resync = 2,  // the previous frame held; no picture of its own
};

struct MovieHeader {
  uint32_t frameCount = 0;
  uint32_t periodMs = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t soundSize = 0;
  uint32_t soundOffset = 0;
};

struct MovieFrame {
  uint16_t kind = 0;  // a MovieFrameKind; other values draw nothing
  int16_t x = 0;      // where a patch goes in the frame
  int16_t y = 0;
  uint32_t offset = 0;  // of the JPEG stream, from the entry's start
  uint32_t size = 0;

  bool Is(MovieFrameKind k) const { return kind == uint16_t(k); }
};

struct MovieEntry {
  MovieHeader header;
  std::vector<MovieFrame> frames;
};

// The header and tables end here for a movie of `frameCount` frames.
constexpr uint64_t MovieTablesEnd(uint32_t frameCount) {
  return kMovieHeaderSize + uint64_t(kMovieTableBytesPerFrame) * frameCount;
}

// Reads the 24-byte header; false when `head` is shorter.
bool ReadMovieHeader(ByteSpan head, MovieHeader& header);

// Reads the header and tables from `head` (the entry's first bytes, at
// least up to the tables' end) of an entry `entrySize` bytes long. Refused,
// with `why` naming the fault, when the entry has no frames or a period of
// 0, when the frame size is 0 or too big, when the tables run past the
// entry, or when a frame's data or the sound track lie outside it.
bool ParseMovieEntry(ByteSpan head, uint64_t entrySize, MovieEntry& out,
                     std::string* why = nullptr);

// --- Writing -----------------------------------------------------------------

// One frame as stored: its kind, patch position and JPEG stream.
struct StoredMovieFrame {
  MovieFrameKind kind = MovieFrameKind::Key;
  int16_t x = 0, y = 0;
  Bytes data;
};

// Lays the entry out: header, tables, frame data in order, then the sound
// track. Empty (with `error`) when there are no frames or the entry would
// pass 4 GiB.
Bytes BuildMovieEntry(uint32_t periodMs, uint32_t width, uint32_t height,
                      const std::vector<StoredMovieFrame>& frames, ByteSpan sound,
                      std::string* error = nullptr);

struct MovieEncodeOptions {
  uint32_t periodMs = 33;
  // Every resyncEvery-th frame (0: none) that would be a patch is stored
  // whole, so a player that had to skip patches gets the whole picture back
  // there.
  int resyncEvery = 0;
  int quality = 90;  // JPEG quality
};

// Encodes frames of one size: the first and every frame that differs from
// the previous one over most of its area as a key frame; a frame that
// differs only inside a smaller rectangle as a patch of that rectangle; a
// frame equal to the previous one as a resynchronisation point. `sound` is
// a stream-coded WADY entry or empty.
std::optional<Bytes> EncodeMovie(const std::vector<Picture>& frames, ByteSpan sound,
                                 const MovieEncodeOptions& options, std::string* error = nullptr);

// Plays a whole entry through without skipping, handing every frame as the
// viewer sees it (width × height from the header) to `onFrame`. A frame
// whose data do not decode leaves the picture as it was. False (with `why`)
// when the entry is refused.
bool RenderMovieFrames(ByteSpan entry, const std::function<void(int, const Picture&)>& onFrame,
                       std::string* why = nullptr);

// The smallest rectangle holding every pixel where a and b differ (same
// size assumed; empty when equal).
Rect DifferingArea(const Picture& a, const Picture& b);

}  // namespace vellum
