// Movie entries: the header and tables checked against the entry, then
// every frame the tables name played through as a viewer sees it, and the
// doubling of a small frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/movie_entry.h"
#include "graphics/movie_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vellum::ByteSpan entry(data, size);
  vellum::MovieEntry movie;
  // As the player reads it: the first bytes only, with the entry's size
  // from the archive index (here larger than what was read).
  if (size >= 4) vellum::ParseMovieEntry(entry.first(size / 2), size, movie);
  if (!vellum::ParseMovieEntry(entry, size, movie)) return 0;
  // Whatever was accepted names only bytes inside the entry.
  for (const vellum::MovieFrame& f : movie.frames)
    if (uint64_t(f.offset) + f.size > size) std::abort();
  if (movie.header.soundSize != 0 &&
      uint64_t(movie.header.soundOffset) + movie.header.soundSize > size)
    std::abort();
  // Decoding every frame is slow for big frames; the tables are the point.
  if (uint64_t(movie.header.width) * movie.header.height <= 256 * 256 && movie.frames.size() <= 64)
    vellum::RenderMovieFrames(entry, [](int, const vellum::Picture& frame) {
      if (frame.Width() >= 2 && frame.Height() >= 2 && frame.Width() <= 64 &&
          frame.Height() <= 64) {
        vellum::Picture doubled;
        vellum::DoubleFrame(frame, doubled);
      }
    });
  return 0;
}
