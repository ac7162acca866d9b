/*
 * Owns one read-only mapping and unmaps it on destruction, on reopening or when another is moved
 * in. A null `data_` is the closed state, which makes Close harmless to repeat.
 */
#include "common/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vellum {

MappedFile::~MappedFile() { Close(); }

// The source is left closed, so its destructor does not unmap what now belongs here.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  // On self-assignment, Close would unmap the very mapping about to be taken.
  if (this != &other) {
    Close();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool MappedFile::Open(const std::filesystem::path& path, std::string* why) {
  // The old mapping goes first, so a failed Open leaves the object closed, and pointers from
  // Data() end here either way.
  Close();
  auto fail = [&](const char* what) {
    if (why) *why = path.string() + ": " + what + ": " + std::strerror(errno);
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot open");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
    if (st.st_size <= 0) errno = EINVAL;
    ::close(fd);
    return fail("cannot map");
  }
  void* data = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  // The mapping stays valid once the file is closed.
  ::close(fd);
  // mmap reports failure with MAP_FAILED, which is not null.
  if (data == MAP_FAILED) return fail("cannot map");
  data_ = data;
  size_ = size_t(st.st_size);
  return true;
}

void MappedFile::DropPages() {
  // A private read-only mapping holds no changes, so dropping loses nothing.
  if (data_) ::madvise(data_, size_, MADV_DONTNEED);
}

void MappedFile::Close() {
  if (data_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace vellum
