// Reading a Windows bitmap file (any depth SDL's BMP loader takes) into a
// 24-bit picture. Callers outside platform/ reach it through
// Platform::LoadBmp and never see SDL.
#pragma once

#include <filesystem>
#include <string>

#include "graphics/picture.h"

namespace vellum {

// Fills `out` with the file's pixels at the file's own size. False, with
// `out` untouched and `why` (if given) saying what failed, when the file
// is missing or is not a bitmap SDL can read.
bool LoadBmpFile(const std::filesystem::path& path, Picture& out, std::string* why);

}  // namespace vellum
