#include "platform/bmp_file.h"

#include <SDL.h>

#include <cstring>
#include <memory>

namespace vellum {

bool LoadBmpFile(const std::filesystem::path& path, Picture& out, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = path.string() + ": " + reason;
    return false;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail("no such file");
  // SDL_LoadBMP needs no SDL_Init.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(
      SDL_LoadBMP(path.string().c_str()), SDL_FreeSurface);
  if (!loaded) return fail(SDL_GetError());
  // BGR24 is the byte order blue, green, red: the picture's own.
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> converted(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_BGR24, 0), SDL_FreeSurface);
  if (!converted) return fail(SDL_GetError());
  SDL_Surface* s = converted.get();
  if (s->w <= 0 || s->h <= 0) return fail("empty bitmap");
  Picture picture(s->w, s->h);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return fail(SDL_GetError());
  for (int y = 0; y < s->h; ++y)
    std::memcpy(picture.Row(y), static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
                size_t(picture.Stride()));
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  out = std::move(picture);
  return true;
}

}  // namespace vellum
