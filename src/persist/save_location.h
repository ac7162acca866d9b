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
// check reports that); otherwise $XDG_DATA_HOME/vellum/<game folder name>-
// <hash>/ (~/.local/share when unset), made when missing, with `notice`
// saying so for stderr. The hash (eight hex digits of the folder's
// canonical path) keeps two games of the same folder name apart.
std::filesystem::path ChooseSaveDir(const std::filesystem::path& gameDir, bool gameDirWritable,
                                    std::string* notice);
// The save folder a run uses: `saveDir` when one is given (made when
// missing), else the one ChooseSaveDir picks. Says on stderr what the
// player should know (a fallback folder, a folder that cannot be made).
std::filesystem::path PrepareSaveDir(const std::filesystem::path& gameDir,
                                     const std::filesystem::path& saveDir);

// Removes what a write cut short by a kill left behind: the temporary
// files of this program's own files (the system data and the save slots in
// `saveDir`, and the settings file) whose writing process is gone. Another
// process's write still under way is left alone.
void RemoveAbandonedWrites(const std::filesystem::path& saveDir,
                           const std::filesystem::path& settingsFile);

}  // namespace vellum
