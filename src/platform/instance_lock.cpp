#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vellum {

InstanceLock::~InstanceLock() { Release(); }

std::filesystem::path InstanceLock::LockPathFor(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(dir, ec);
  if (ec) canonical = std::filesystem::absolute(dir);
  // FNV-1a over the path bytes.
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : canonical.string()) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path lockDir =
      runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path();
  char name[64];
  std::snprintf(name, sizeof name, "VELLUMENGINE-%016llx.lock", static_cast<unsigned long long>(hash));
  return lockDir / name;
}

bool InstanceLock::Acquire(const std::filesystem::path& dir) {
  Release();
  std::filesystem::path path = LockPathFor(dir);
  // The holder removes the file when it ends. A lock taken on a file that
  // was removed meanwhile guards nothing, so it is taken again on the file
  // that now has the name.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      fd_ = fd;
      path_ = path;
      return true;
    }
    ::close(fd);
  }
  return false;
}

void InstanceLock::Release() {
  if (fd_ >= 0) {
    // Removed while still held, so no other process can take a lock on a
    // name that is about to vanish.
    ::unlink(path_.c_str());
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    path_.clear();
  }
}

}  // namespace vellum
