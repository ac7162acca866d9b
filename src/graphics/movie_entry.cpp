/*
 * Converts between movie entries (header, per-frame tables, frame data, sound track) and sequences
 * of pictures. Encoding compares each picture with the one before it, stores a whole JPEG, a JPEG
 * of the changed rectangle or nothing, and then lays out the stored frames and sound in one block.
 * Rendering goes the other way: the entry is parsed and range-checked first, then its frames are
 * decoded in order onto a single picture that carries over from frame to frame. The builder and
 * the parser must agree on table order and field widths.
 */
#include "graphics/movie_entry.h"

#include <algorithm>
#include <limits>

#include "graphics/picture_codec.h"
#include "graphics/picture_encoder.h"

namespace vellum {

namespace {

// Returns false in every case, so a check can record its reason and leave the parser in one
// statement; `why` may be null.
bool Refuse(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// A movie frame is doubled to a picture four times its size: the two must
// stay within what any picture may take.
constexpr uint64_t kMaxFrameSide = 65535;

// Whether `size` bytes at `offset` lie inside an entry of `entrySize`.
bool Fits(uint64_t offset, uint64_t size, uint64_t entrySize) {
  // Subtracting instead of adding offset and size means nothing can wrap. With an entry of 100
  // bytes, 10 bytes at 90 fit, 11 do not, and 0 bytes at 100 do.
  return offset <= entrySize && size <= entrySize - offset;
}

}  // namespace

// Decodes only the six little-endian fields and judges none of them; their values are checked in
// ParseMovieEntry.
bool ReadMovieHeader(ByteSpan head, MovieHeader& header) {
  if (head.size() < kMovieHeaderSize) return false;
  const uint8_t* p = head.data();
  header.frameCount = LoadLE32(p);
  header.periodMs = LoadLE32(p + 4);
  header.width = LoadLE32(p + 8);
  header.height = LoadLE32(p + 12);
  header.soundSize = LoadLE32(p + 16);
  header.soundOffset = LoadLE32(p + 20);
  return true;
}

// `head` may be just the start of the entry, as long as it covers the header and tables; frame and
// sound ranges are checked against `entrySize` instead. `out` is written only after every check
// has passed, so a refused entry leaves it as it was.
bool ParseMovieEntry(ByteSpan head, uint64_t entrySize, MovieEntry& out, std::string* why) {
  if (entrySize < kMovieHeaderSize || head.size() < kMovieHeaderSize)
    return Refuse(why, "shorter than a movie header (" + std::to_string(entrySize) + " bytes)");
  MovieHeader header;
  ReadMovieHeader(head, header);
  const uint32_t n = header.frameCount;
  if (n == 0) return Refuse(why, "no frames");
  // The player divides its lateness by the period.
  if (header.periodMs == 0) return Refuse(why, "a frame period of 0 ms");
  // The sides are capped before the product is formed, so the 64-bit multiplication cannot
  // overflow. The factors are 3 bytes a pixel and 4 for the doubled picture.
  if (header.width == 0 || header.height == 0 || header.width > kMaxFrameSide ||
      header.height > kMaxFrameSide ||
      uint64_t(header.width) * header.height * 3 * 4 > kMaxPictureBytes)
    return Refuse(why, "a frame size of " + std::to_string(header.width) + " x " +
                           std::to_string(header.height));
  // Checked before the frame vector is allocated, so a damaged frame count cannot ask for more
  // frames than the entry has room to describe.
  const uint64_t tablesEnd = MovieTablesEnd(n);
  if (tablesEnd > entrySize)
    return Refuse(why, std::to_string(n) + " frames need " + std::to_string(tablesEnd) +
                           " bytes of tables; the entry holds " + std::to_string(entrySize));
  if (head.size() < tablesEnd) return Refuse(why, "the tables were not read whole");
  if (header.soundSize != 0 && !Fits(header.soundOffset, header.soundSize, entrySize))
    return Refuse(why, "the sound track (" + std::to_string(header.soundSize) + " bytes at " +
                           std::to_string(header.soundOffset) + ") runs past the entry's " +
                           std::to_string(entrySize) + " bytes");

  std::vector<MovieFrame> frames(n);
  // Each field has its own array, not one record per frame. For 3 frames the arrays start 0, 6,
  // 12, 18 and 30 bytes after the header.
  const uint8_t* kinds = head.data() + kMovieHeaderSize;
  const uint8_t* xs = kinds + 2 * size_t(n);
  const uint8_t* ys = kinds + 4 * size_t(n);
  const uint8_t* offsets = kinds + 6 * size_t(n);
  const uint8_t* sizes = kinds + 10 * size_t(n);
  for (uint32_t i = 0; i < n; ++i) {
    MovieFrame& f = frames[i];
    f.kind = LoadLE16(kinds + 2 * size_t(i));
    // Positions are signed: a stored 0xFFF0 becomes −16.
    f.x = int16_t(LoadLE16(xs + 2 * size_t(i)));
    f.y = int16_t(LoadLE16(ys + 2 * size_t(i)));
    f.offset = LoadLE32(offsets + 4 * size_t(i));
    f.size = LoadLE32(sizes + 4 * size_t(i));
    // Checked for every kind, so no later choice of what to draw can reach
    // past the entry.
    if (!Fits(f.offset, f.size, entrySize))
      return Refuse(why, "frame " + std::to_string(i) + " (" + std::to_string(f.size) +
                             " bytes at " + std::to_string(f.offset) + ") runs past the entry's " +
                             std::to_string(entrySize) + " bytes");
  }
  out.header = header;
  out.frames = std::move(frames);
  return true;
}

// Returns an empty block on failure, which no successful build can produce, since at least one
// frame is required.
Bytes BuildMovieEntry(uint32_t periodMs, uint32_t width, uint32_t height,
                      const std::vector<StoredMovieFrame>& frames, ByteSpan sound,
                      std::string* error) {
  if (frames.empty()) {
    if (error) *error = "a movie needs at least one frame";
    return {};
  }
  const uint64_t n = frames.size();
  // The count is clamped so that narrowing it cannot wrap; a count that really is too large is
  // refused just below, before any offset is narrowed to 32 bits.
  uint64_t total = MovieTablesEnd(uint32_t(std::min<uint64_t>(n, UINT32_MAX)));
  for (const auto& f : frames) total += f.data.size();
  total += sound.size();
  if (n > UINT32_MAX || total > std::numeric_limits<uint32_t>::max()) {
    if (error) *error = "the movie would pass 4 GiB";
    return {};
  }
  Bytes out;
  out.reserve(size_t(total));
  uint32_t dataOffset = uint32_t(MovieTablesEnd(uint32_t(n)));
  const uint32_t soundOffset = uint32_t(total - sound.size());
  for (uint32_t v : {uint32_t(n), periodMs, width, height, uint32_t(sound.size()),
                     sound.empty() ? 0u : soundOffset})
    AppendLE32(out, v);
  for (const auto& f : frames) AppendLE16(out, uint16_t(f.kind));
  for (const auto& f : frames) AppendLE16(out, uint16_t(f.x));
  for (const auto& f : frames) AppendLE16(out, uint16_t(f.y));
  // Offsets run on from the end of the tables, T. Frames of 100, 0 and 50 bytes get T, 0 and T +
  // 100.
  for (const auto& f : frames) {
    AppendLE32(out, f.data.empty() ? 0 : dataOffset);
    dataOffset += uint32_t(f.data.size());
  }
  for (const auto& f : frames) AppendLE32(out, uint32_t(f.data.size()));
  for (const auto& f : frames) out.insert(out.end(), f.data.begin(), f.data.end());
  out.insert(out.end(), sound.begin(), sound.end());
  return out;
}

// Smallest rectangle holding every differing pixel of the area both pictures share, or an empty
// one if there is none. Differences at (2, 5) and (7, 3) give x 2, y 3, 6 wide and 3 high.
Rect DifferingArea(const Picture& a, const Picture& b) {
  const int w = std::min(a.Width(), b.Width()), h = std::min(a.Height(), b.Height());
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* ra = a.Row(y);
    const uint8_t* rb = b.Row(y);
    for (int x = 0; x < w; ++x) {
      if (ra[3 * x] == rb[3 * x] && ra[3 * x + 1] == rb[3 * x + 1] &&
          ra[3 * x + 2] == rb[3 * x + 2])
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

std::optional<Bytes> EncodeMovie(const std::vector<Picture>& frames, ByteSpan sound,
                                 const MovieEncodeOptions& options, std::string* error) {
  auto fail = [&](const std::string& text) -> std::optional<Bytes> {
    if (error) *error = text;
    return std::nullopt;
  };
  if (frames.empty()) return fail("a movie needs at least one frame");
  if (options.periodMs == 0) return fail("the frame period must be at least 1 ms");
  const int w = frames[0].Width(), h = frames[0].Height();
  // Patch positions are stored as signed 16-bit values, hence 32767 and not the parser's larger
  // limit.
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
    return fail("frames must be 1 to 32767 pixels on each side");
  std::vector<StoredMovieFrame> stored;
  stored.reserve(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    const Picture& frame = frames[i];
    if (frame.Width() != w || frame.Height() != h)
      return fail("frame " + std::to_string(i) + " is " + std::to_string(frame.Width()) + " x " +
                  std::to_string(frame.Height()) + ", the first " + std::to_string(w) + " x " +
                  std::to_string(h));
    StoredMovieFrame s;
    const Rect changed = i == 0 ? frame.Bounds() : DifferingArea(frames[i - 1], frame);
    const bool resync = options.resyncEvery > 0 && i % size_t(options.resyncEvery) == 0;
    // An unchanged frame is stored without data, even where a periodic whole frame would fall due.
    // Otherwise area decides: in 640 x 480, a 400 x 400 change becomes a whole frame (320000 >
    // 307200), a 400 x 300 one a patch (240000).
    if (changed.Empty()) {
      s.kind = MovieFrameKind::Resync;
    } else if (i == 0 || resync || uint64_t(changed.w) * changed.h * 2 > uint64_t(w) * h) {
      // A patch of more than half the frame saves little over a whole one.
      s.kind = MovieFrameKind::Key;
      s.data = EncodeJpegPicture(frame, options.quality);
    } else {
      s.kind = MovieFrameKind::Patch;
      s.x = int16_t(changed.x);
      s.y = int16_t(changed.y);
      Picture part(changed.w, changed.h);
      part.CopyFrom(frame, changed.x, changed.y, changed.w, changed.h, 0, 0);
      s.data = EncodeJpegPicture(part, options.quality);
    }
    // Empty data is normal for an unchanged frame but means a coding failure for the other kinds.
    if (s.kind != MovieFrameKind::Resync && s.data.empty())
      return fail("frame " + std::to_string(i) + " could not be coded as JPEG");
    stored.push_back(std::move(s));
  }
  Bytes entry = BuildMovieEntry(options.periodMs, uint32_t(w), uint32_t(h), stored, sound, error);
  if (entry.empty()) return std::nullopt;
  return entry;
}

// Calls `onFrame` once per frame, in order, with the same picture each time; a callback that wants
// to keep a frame must copy it.
bool RenderMovieFrames(ByteSpan entry, const std::function<void(int, const Picture&)>& onFrame,
                       std::string* why) {
  MovieEntry movie;
  if (!ParseMovieEntry(entry, entry.size(), movie, why)) return false;
  Picture view(int(movie.header.width), int(movie.header.height));
  Picture decoded;
  for (size_t i = 0; i < movie.frames.size(); ++i) {
    const MovieFrame& f = movie.frames[i];
    const bool key = f.Is(MovieFrameKind::Key);
    // The range passed to subspan was checked by the parser against this same entry size. A frame
    // of another kind, or one that fails to decode, leaves the previous view standing and is still
    // reported.
    if ((key || f.Is(MovieFrameKind::Patch)) &&
        DecodeJpegPicture(entry.subspan(f.offset, f.size), decoded)) {
      const int dx = key ? 0 : f.x, dy = key ? 0 : f.y;
      view.CopyFrom(decoded, 0, 0, decoded.Width(), decoded.Height(), dx, dy);
    }
    onFrame(int(i), view);
  }
  return true;
}

}  // namespace vellum
