// The system data shared by every save and every run: the event flags, the
// CG seen marks, the recollection marks and the read marks in save0.dat;
// the recollection slots in kaiso.dat; G0..G9 in the settings (GV00..GV09).
// save0.dat only ever grows: each synchronisation ORs the file into memory
// and writes the union back, so a mark once set is never lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/bytes.h"
#include "common/file_io.h"

namespace vellum {

class Engine;
class Variables;

// save0.dat: event flags (128 bytes), CG seen marks (256), recollection
// marks (256), read marks (10,240), in that order.
inline constexpr size_t kSystemFileSize = 128 + 256 + 256 + 10240;
// kaiso.dat: ten slots of 50 little-endian 32-bit entries, then ten 64-byte names.
inline constexpr size_t kRecollectionFileSize = 10 * 50 * 4 + 10 * 64;

struct RecollectionSlots {
  std::array<std::array<int32_t, 50>, 10> entries{};
  std::array<std::array<uint8_t, 64>, 10> names{};  // zero-terminated CP932
};

// The four mark arrays as save0.dat lays them out.
using SystemImage = std::array<uint8_t, kSystemFileSize>;

// The in-memory marks laid over `base`, as a file image. The CG and
// recollection blocks hold 2,048 bits of which the engine numbers 2,000;
// the last bytes of those blocks stay as `base` has them.
SystemImage ImageOf(const Variables& vars, const SystemImage& base);
// Puts an image into the marks; `base` becomes the image.
void ApplyImage(const SystemImage& image, Variables& vars, SystemImage& base);
// ORs a save0.dat's bytes into an image. Bytes past the file's end count as
// zero; bytes past the layout are ignored.
void MergeSystemFile(ByteSpan file, SystemImage& image);

// Reads kaiso.dat into the slots. A short file leaves the unread part as it
// was; bytes past the layout are ignored.
void ReadRecollectionFile(ByteSpan file, RecollectionSlots& slots);
Bytes RecollectionFileOf(const RecollectionSlots& slots);

class SystemData {
 public:
  explicit SystemData(Engine& engine) : engine_(engine) {}

  // Start-up: kaiso.dat (made of zeros when missing) read, then a
  // synchronisation. G0..G9 come with the settings.
  void Load();
  // Merges save0.dat into memory and writes the union back, writes G0..G9
  // to GV00..GV09 and rewrites kaiso.dat. False (said on stderr) when a
  // file could not be written; the old file is then left as it was.
  bool Sync();
  // The close and the game-clear command synchronise.
  void Save() { Sync(); }
  // Damage is marked by E992 (the scripts set it). When set: the message,
  // the E flags and the CG and recollection marks cleared, and save0.dat
  // moved aside as save0.dat.damaged (kept, not deleted), so the next start
  // begins afresh; true, and the program must end.
  bool CheckDamage();

  // The first write that failed this run (save0.dat or kaiso.dat), for the
  // player to be told once. Memory keeps every mark, so the next write that
  // succeeds stores them all.
  std::optional<std::string> TakeWriteFailure() { return writeFailure_.Take(); }

  RecollectionSlots& Slots() { return slots_; }
  std::filesystem::path SystemFile() const;
  std::filesystem::path RecollectionFile() const;

 private:
  Engine& engine_;
  RecollectionSlots slots_;
  // The image last synchronised. Memory is laid over it, so the CG and
  // recollection bits no one numbers (2000..2047) keep what the file had.
  SystemImage lastImage_{};
  // kaiso.dat as last written, so that an unchanged file is not rewritten.
  Bytes lastRecollectionFile_;
  FirstWriteFailure writeFailure_;

  void WriteFailed(const std::string& error);
};

}  // namespace vellum
