// Reading a Windows bitmap (any depth SDL's BMP loader takes) into a 24-bit
// picture. Callers outside platform/ reach the file through
// Platform::LoadBmp and never see SDL.
#pragma once

#include <filesystem>
#include <string>

#include "common/bytes.h"
#include "graphics/picture.h"

namespace vellum {

// The largest side a bitmap may declare; larger ones are refused before
// SDL allocates anything for them.
inline constexpr int kMaxBmpSide = 16384;

// Fills `out` with the bitmap's pixels at its own size. False, with `out`
// untouched and `why` (if given) saying what failed, when the bytes are not
// a bitmap SDL can read.
bool DecodeBmp(ByteSpan bytes, Picture& out, std::string* why);
// The same for a file; a missing file is refused like a bad one, and `why`
// names the file.
bool LoadBmpFile(const std::filesystem::path& path, Picture& out, std::string* why);

}  // namespace vellum
