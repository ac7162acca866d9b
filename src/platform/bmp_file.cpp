/*
 * Decodes a BMP, from memory or from a file, into a Picture of blue-green-red rows. DecodeBmp
 * checks the signature and the sides itself, then lets SDL parse the file and convert the pixels.
 * LoadBmpFile reads the whole file, passes it on and puts the path before the reason for a
 * failure.
 */
#include "platform/bmp_file.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/file_io.h"

namespace vellum {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Little-endian; the caller must make sure that `at` + 3 is inside `bytes`. The 26-byte check in
// DecodeBmp covers the last read, bytes 22 to 25.
int32_t ReadInt32(ByteSpan bytes, size_t at) {
  return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                 uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24);
}

}  // namespace

bool DecodeBmp(ByteSpan bytes, Picture& out, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // The file header (14 bytes) and the info header's size, width and height.
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return fail("not a bitmap file");
  // (The old core header holds 16-bit sides, the others 32-bit ones.)
  const bool coreHeader = ReadInt32(bytes, 14) == 12;
  // 64 bits let llabs below take a side of -2147483648, whose absolute value does not fit in 32
  // bits.
  const int64_t width = coreHeader ? int64_t(bytes[18] | bytes[19] << 8) : ReadInt32(bytes, 18);
  const int64_t height = coreHeader ? int64_t(bytes[20] | bytes[21] << 8) : ReadInt32(bytes, 22);
  // Checked before SDL makes a surface of this size. A height may be negative, which marks rows
  // stored top first.
  if (std::llabs(width) > kMaxBmpSide || std::llabs(height) > kMaxBmpSide)
    return fail("bitmap too large");
  SDL_RWops* source =
      SDL_RWFromConstMem(bytes.data(), int(std::min<size_t>(bytes.size(), INT32_MAX)));
  if (!source) return fail(SDL_GetError());
  // SDL_LoadBMP_RW needs no SDL_Init; it closes the source (the 1).
  SurfacePtr loaded(SDL_LoadBMP_RW(source, 1), SDL_FreeSurface);
  if (!loaded) return fail(SDL_GetError());
  // BGR24 keeps the bytes in the order blue, green, red: the picture's own.
  SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_BGR24, 0),
                       SDL_FreeSurface);
  if (!converted) return fail(SDL_GetError());
  SDL_Surface* s = converted.get();
  if (s->w <= 0 || s->h <= 0) return fail("empty bitmap");
  Picture picture(s->w, s->h);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return fail(SDL_GetError());
  // Rows are copied singly because SDL may pad them: 5 pixels take 15 bytes, but the pitch is 16.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(picture.Row(y),
                static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
                size_t(picture.Stride()));
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  // `out` is set only here, so a failure leaves the caller's picture as it was.
  out = std::move(picture);
  return true;
}

bool LoadBmpFile(const std::filesystem::path& path, Picture& out, std::string* why) {
  std::string error;
  std::optional<Bytes> bytes = ReadWholeFile(path, &error);
  if (!bytes) {
    if (why) *why = error.empty() ? path.string() + ": cannot be read" : error;
    return false;
  }
  if (!DecodeBmp(*bytes, out, why)) {
    if (why) *why = path.string() + ": " + *why;
    return false;
  }
  return true;
}

}  // namespace vellum
