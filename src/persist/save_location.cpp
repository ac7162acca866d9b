#include "persist/save_location.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/file_io.h"

namespace vellum {

namespace {

namespace fs = std::filesystem;

// Eight hex digits of FNV-1a over the path's bytes: enough to keep the
// folders of one player's games apart, short enough to read.
std::string ShortHash(const fs::path& path) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : path.string()) {
    hash ^= c;
    hash *= 16777619u;
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

// "save00.dat" to "save99.dat": the slot files.
bool IsSlotFileName(const std::string& name) {
  return name.size() == 10 && name.starts_with("save") && name.ends_with(".dat") &&
         name[4] >= '0' && name[4] <= '9' && name[5] >= '0' && name[5] <= '9';
}

}  // namespace

bool CanWriteIn(const std::filesystem::path& dir) { return ::access(dir.c_str(), W_OK) == 0; }

std::filesystem::path ChooseSaveDir(const std::filesystem::path& gameDir, bool gameDirWritable,
                                    std::string* notice) {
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
  fs::path canonical = fs::weakly_canonical(gameDir, ec);
  if (ec) canonical = fs::absolute(gameDir, ec).lexically_normal();
  if (canonical.filename().empty()) canonical = canonical.parent_path();
  const std::string name = canonical.filename().empty() ? "game" : canonical.filename().string();
  const fs::path dir = base / "vellum" / (name + "-" + ShortHash(canonical));
  std::string moved;
  // Saves made when the folder was named after the game folder alone come
  // along, the first time, so that nothing the player saved goes missing.
  const fs::path older = base / "vellum" / name;
  if (!fs::exists(dir, ec) && fs::is_directory(older, ec)) {
    fs::rename(older, dir, ec);
    if (!ec) moved = " (moved there from " + older.string() + ")";
  }
  ec.clear();
  fs::create_directories(dir, ec);
  if (notice) {
    *notice = gameDir.string() + " cannot be written: saves go to " + dir.string() + moved;
    if (ec) *notice += " (which cannot be made: " + ec.message() + ")";
  }
  return dir;
}

std::filesystem::path PrepareSaveDir(const std::filesystem::path& gameDir,
                                     const std::filesystem::path& saveDir) {
  if (saveDir.empty()) {
    std::string notice;
    const fs::path chosen = ChooseSaveDir(gameDir, CanWriteIn(gameDir), &notice);
    if (!notice.empty()) std::fprintf(stderr, "vellum: %s\n", notice.c_str());
    return chosen;
  }
  // A save folder asked for by name is made when it is not there yet.
  std::error_code ec;
  fs::create_directories(saveDir, ec);
  if (ec)
    std::fprintf(stderr, "vellum: the save folder %s cannot be made: %s\n",
                 saveDir.string().c_str(), ec.message().c_str());
  return saveDir;
}

void RemoveAbandonedWrites(const std::filesystem::path& saveDir,
                           const std::filesystem::path& settingsFile) {
  RemoveAbandonedTemporaryFiles(
      saveDir, [](const std::string& name) { return name == "save0.dat" || name == "kaiso.dat"; });
  RemoveAbandonedTemporaryFiles(saveDir / "save", IsSlotFileName);
  if (!settingsFile.empty()) {
    const std::string settingsName = settingsFile.filename().string();
    RemoveAbandonedTemporaryFiles(
        settingsFile.parent_path().empty() ? fs::path(".") : settingsFile.parent_path(),
        [&](const std::string& name) { return name == settingsName; });
  }
}

}  // namespace vellum
