// A file mapped read-only into memory. Its pages are the system's file
// cache, brought in as they are read: a font of several megabytes of which
// a few glyphs are drawn costs only those pages, and two players share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vellum {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False (with `why`) when the file cannot be opened or mapped; an empty
  // file maps to nothing and fails too.
  bool Open(const std::filesystem::path& path, std::string* why = nullptr);
  void Close();
  // Hands the pages read so far back to the system: the mapping stays, and
  // a later read brings them in again from the file. For a file read in
  // bursts, so that it is not counted as resident in between.
  void DropPages();

  const uint8_t* Data() const { return static_cast<const uint8_t*>(data_); }
  size_t Size() const { return size_; }
  bool IsOpen() const { return data_ != nullptr; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vellum
