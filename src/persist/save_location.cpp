#include "persist/save_location.h"

#include <unistd.h>

#include <cstdlib>

namespace vellum {

bool CanWriteIn(const std::filesystem::path& dir) { return ::access(dir.c_str(), W_OK) == 0; }

std::filesystem::path ChooseSaveDir(const std::filesystem::path& gameDir, bool gameDirWritable,
                                    std::string* notice) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (gameDirWritable || !fs::is_directory(gameDir, ec)) return gameDir;

  fs::path base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    return gameDir;
  }
  fs::path name = fs::absolute(gameDir, ec).lexically_normal();
  if (name.filename().empty()) name = name.parent_path();
  const fs::path dir = base / "vellum" / (name.filename().empty() ? "game" : name.filename());
  fs::create_directories(dir, ec);
  if (notice) {
    *notice = gameDir.string() + " cannot be written: saves go to " + dir.string();
    if (ec) *notice += " (which cannot be made: " + ec.message() + ")";
  }
  return dir;
}

}  // namespace vellum
