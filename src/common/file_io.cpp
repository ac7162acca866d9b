/*
 * Reads whole files and replaces files through a temporary sibling. A write fills the temporary
 * file, syncs and closes it, and only then renames it over the target, so each failure before that
 * leaves the old target alone. The temporary name carries the process id, which the cleanup
 * function parses back to decide whether its writer still lives.
 */
#include "common/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#ifdef __EMSCRIPTEN__
// The browser keeps files in memory; the page's program hands each finished
// write to its persistent store (and waits for it) here. The node program
// writes the real disk and does nothing.
extern "C" void vellum_web_file_written(const char* path);
#endif

namespace vellum {

std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  Bytes data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  // fread returns 0 for an error as well as for the end of the file; the stream has to be asked
  // before it is closed.
  bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) {
    if (error) *error = path.string() + ": read error";
    return std::nullopt;
  }
  return data;
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
  std::filesystem::path tmp = path;
  // Appending keeps the file in the target's folder, where rename needs no copy: process 1234
  // writes "a.dat" through "a.dat.tmp1234".
  tmp += ".tmp" + std::to_string(::getpid());
  return tmp;
}

int RemoveAbandonedTemporaryFiles(const std::filesystem::path& dir,
                                  const std::function<bool(const std::string&)>& isTarget) {
  static constexpr std::string_view kMark = ".tmp";
  int removed = 0;
  std::error_code ec;
  // A folder that cannot be opened yields no entries, and the result is 0.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // The last mark counts, so "a.tmp.tmp12" belongs to target "a.tmp"; a name that starts with
    // its mark has no target.
    const size_t mark = name.rfind(kMark);
    if (mark == std::string::npos || mark == 0) continue;
    const char* digits = name.data() + mark + kMark.size();
    const char* end = name.data() + name.size();
    pid_t pid = 0;
    const auto [ptr, error] = std::from_chars(digits, end, pid);
    // Everything after the mark must be one positive number. Zero and negative ids would make kill
    // address process groups instead of one process.
    if (error != std::errc() || ptr != end || digits == end || pid <= 0) continue;
    if (!isTarget(name.substr(0, mark))) continue;
    // ESRCH alone says the writer is gone; EPERM is a process of another
    // user's, still running.
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code kindError;
    if (!entry.is_regular_file(kindError)) continue;
    if (std::filesystem::remove(entry.path(), kindError)) ++removed;
  }
  return removed;
}

bool WriteFileAtomic(const std::filesystem::path& path, ByteSpan data, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = path.string() + ": " + what + ": " + std::strerror(errno);
    return false;
  };
  const std::filesystem::path tmp = TemporaryPathFor(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create");
  size_t done = 0;
  while (done < data.size()) {
    ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      // close and unlink may change errno, which `fail` still has to report.
      int saved = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = saved;
      return fail("cannot write");
    }
    // write may take fewer bytes than asked; the next round continues from here.
    done += size_t(w);
  }
  // Syncing before the rename keeps a power cut from leaving the new name on unfinished data.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot write");
  }
  // rename replaces an existing target in one step, so a reader opens either the old file or the
  // new one.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot rename into place");
  }
#ifdef __EMSCRIPTEN__
  vellum_web_file_written(path.c_str());
#endif
  return true;
}

}  // namespace vellum
