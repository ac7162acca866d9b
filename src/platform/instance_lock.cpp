#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vellum {

InstanceLock::~InstanceLock() { Release(); }

std::filesystem::path InstanceLock::LockPathFor(const std::filesystem::path& gameDir) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(gameDir, ec);
  if (ec) canonical = std::filesystem::absolute(gameDir);
  // FNV-1a over the path bytes.
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : canonical.string()) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path dir =
      runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path();
  char name[64];
  std::snprintf(name, sizeof name, "VELLUMENGINE-%016llx.lock", static_cast<unsigned long long>(hash));
  return dir / name;
}

bool InstanceLock::Acquire(const std::filesystem::path& gameDir) {
  Release();
  std::filesystem::path path = LockPathFor(gameDir);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace vellum
