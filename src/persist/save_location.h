// Where saves and system data go when no folder is given: the game folder,
// as the game has always kept them, or a folder of the player's own when
// the game folder cannot be written (a read-only install).
#pragma once

#include <filesystem>
#include <string>

namespace vellum {

// Whether this process may make files in `dir`.
bool CanWriteIn(const std::filesystem::path& dir);
// The game folder when it can be written (or is not there: the start-up
// check reports that); otherwise $XDG_DATA_HOME/vellum/<game folder name>/
// (~/.local/share when unset), made when missing, with `notice` saying so
// for stderr.
std::filesystem::path ChooseSaveDir(const std::filesystem::path& gameDir, bool gameDirWritable,
                                    std::string* notice);

}  // namespace vellum
