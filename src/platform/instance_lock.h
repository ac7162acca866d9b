// Only one instance uses a save folder at a time: a file lock keyed by the
// folder, held for the life of the process and removed at its end.
#pragma once

#include <filesystem>

namespace vellum {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // The lock file of a folder (in $XDG_RUNTIME_DIR, else the temporary
  // folder), named after a hash of the folder's canonical path.
  static std::filesystem::path LockPathFor(const std::filesystem::path& dir);

  // False when another process holds the lock (or it cannot be made).
  bool Acquire(const std::filesystem::path& dir);
  void Release();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace vellum
