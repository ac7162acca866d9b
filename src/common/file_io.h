// Whole-file reads and atomic writes. Every file the program writes goes to
// a temporary file beside the target and is renamed into place, so a crash
// or a full disk never leaves a half-written file behind.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/bytes.h"

namespace vellum {

std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path, std::string* error = nullptr);

bool WriteFileAtomic(const std::filesystem::path& path, ByteSpan data, std::string* error = nullptr);
inline bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text,
                            std::string* error = nullptr) {
  return WriteFileAtomic(
      path, ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

// The temporary file WriteFileAtomic writes `path` through before renaming
// it into place: the name with ".tmp" and the writing process's id added.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);

// Removes the temporary files in `dir` (not below it) that a write of a
// file named as `isTarget` says was cut short (a kill, a power cut), when
// the process that wrote each is gone: a live one may still rename it into
// place. Returns how many went.
int RemoveAbandonedTemporaryFiles(const std::filesystem::path& dir,
                                  const std::function<bool(const std::string&)>& isTarget);

// The first failed write of a run, held until the player has been told.
// Later failures are not held: they would only say the same again.
class FirstWriteFailure {
 public:
  // True for the first failure only.
  bool Note(const std::string& error) {
    if (noted_) return false;
    noted_ = true;
    pending_ = error;
    return true;
  }
  // The failure not yet told, once.
  std::optional<std::string> Take() { return std::exchange(pending_, std::nullopt); }

 private:
  bool noted_ = false;
  std::optional<std::string> pending_;
};

}  // namespace vellum
