// Screenshots the player takes with a key: PNG files of the picture area in
// the desktop's pictures folder, one new file each time.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "graphics/picture.h"

namespace vellum {

// $XDG_PICTURES_DIR/vellum, else ~/Pictures/vellum (empty when neither
// variable is set).
std::filesystem::path ScreenshotFolder();

// A name in `folder` for a shot taken at `when` (local time) that no file
// holds yet: "vellum-YYYYMMDD-HHMMSS.png", then "-2", "-3"... before ".png".
std::filesystem::path FreeScreenshotName(const std::filesystem::path& folder, std::time_t when);

// Writes `picture` into `folder` (made when missing) under a free name,
// atomically. The path written, or nullopt with `error` saying why.
std::optional<std::filesystem::path> SaveScreenshot(const Picture& picture,
                                                    const std::filesystem::path& folder,
                                                    std::time_t when, std::string* error);

}  // namespace vellum
