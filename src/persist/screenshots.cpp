/*
 * Turns a picture into a new PNG on disk. ScreenshotFolder finds the place and returns an empty
 * path when there is none, which SaveScreenshot refuses before it touches the disk. SaveScreenshot
 * then makes the folder, asks FreeScreenshotName for an unused name and hands path and picture to
 * WritePng.
 */
#include "persist/screenshots.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "graphics/png_io.h"

namespace vellum {

std::filesystem::path ScreenshotFolder() {
  // XDG_PICTURES_DIR is normally only in user-dirs.dirs, but some sessions
  // export it; an empty or relative value is ignored as the XDG rules ask.
  if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && pictures[0] == '/')
    return std::filesystem::path(pictures) / "vellum";
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
    return std::filesystem::path(home) / "Pictures" / "vellum";
  return {};
}

std::filesystem::path FreeScreenshotName(const std::filesystem::path& folder, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stem[64];
  // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2.
  std::snprintf(stem, sizeof stem, "vellum-%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::filesystem::path path = folder / (std::string(stem) + ".png");
  // With an error code, exists() returns false instead of throwing when the check fails, so the
  // loop ends with the name it has.
  std::error_code ec;
  // Several shots within one second get numbered names.
  for (int n = 2; std::filesystem::exists(path, ec); ++n)
    path = folder / (std::string(stem) + "-" + std::to_string(n) + ".png");
  return path;
}

std::optional<std::filesystem::path> SaveScreenshot(const Picture& picture,
                                                    const std::filesystem::path& folder,
                                                    std::time_t when, std::string* error) {
  if (folder.empty()) {
    if (error) *error = "no folder for screenshots (neither XDG_PICTURES_DIR nor HOME is set)";
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // A folder that already exists sets no error here.
  if (ec) {
    if (error) *error = folder.string() + ": cannot create the folder: " + ec.message();
    return std::nullopt;
  }
  const std::filesystem::path path = FreeScreenshotName(folder, when);
  if (!WritePng(path, picture, error)) return std::nullopt;
  return path;
}

}  // namespace vellum
