/*
 * Brings the marks in memory and in save0.dat to their union, and stores the recollection slots
 * and G values. In Sync, ImageOf lays memory over lastImage_, MergeSystemFile ORs in the file,
 * ApplyImage puts the result back into memory, and the file is written last. Load must run before
 * any other Sync, because Sync writes slots_ out and would replace kaiso.dat with zeros if they
 * had not been read.
 */
#include "persist/system_data.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/file_io.h"
#include "script/variables.h"
#include "settings/settings.h"
#include "shell/engine.h"
#include "text/player_text.h"

namespace vellum {
namespace {

// Ties a flag set to its place in the image. Each offset is the sum of the sizes before it (128 +
// 256 + 256 = 640 for the read marks), and the last block ends at 10880, kSystemFileSize.
struct Block {
  FlagSet set;
  size_t offset, size;
};
// In file order.
constexpr Block kBlocks[] = {
    {FlagSet::E, 0, 128},
    {FlagSet::Cg, 128, 256},
    {FlagSet::Recollection, 384, 256},
    {FlagSet::ReadMarks, 640, 10240},
};

}  // namespace

SystemImage ImageOf(const Variables& vars, const SystemImage& base) {
  SystemImage image = base;
  for (const Block& b : kBlocks) {
    std::span<const uint8_t> bytes = vars.FlagBytes(b.set);
    // The smaller size bounds the copy, so a flag array shorter than its block leaves the block's
    // tail as `base` has it.
    const size_t n = std::min(bytes.size(), b.size);
    std::copy_n(bytes.begin(), n, image.begin() + ptrdiff_t(b.offset));
  }
  return image;
}

void ApplyImage(const SystemImage& image, Variables& vars, SystemImage& base) {
  base = image;
  for (const Block& b : kBlocks) {
    std::span<uint8_t> bytes = vars.FlagBytes(b.set);
    const size_t n = std::min(bytes.size(), b.size);
    std::copy_n(image.begin() + ptrdiff_t(b.offset), n, bytes.begin());
  }
}

void MergeSystemFile(ByteSpan file, SystemImage& image) {
  const size_t n = std::min(file.size(), image.size());
  // OR can only add bits: 0x05 in the image and 0x02 in the file give 0x07.
  for (size_t i = 0; i < n; ++i) image[i] |= file[i];
}

void ReadRecollectionFile(ByteSpan file, RecollectionSlots& slots) {
  ByteReader r(file);
  for (auto& slot : slots.entries)
    for (int32_t& entry : slot) {
      if (!r.Has(4)) return;
      entry = r.I32();
    }
  for (auto& name : slots.names) {
    // A name is copied whole or not at all: when too few bytes are left, reading stops and the old
    // name stays.
    ByteSpan field = r.Take(name.size());
    if (!r.Ok()) return;
    std::copy(field.begin(), field.end(), name.begin());
  }
}

Bytes RecollectionFileOf(const RecollectionSlots& slots) {
  Bytes out;
  out.reserve(kRecollectionFileSize);
  for (const auto& slot : slots.entries)
    for (int32_t entry : slot) AppendLE32(out, uint32_t(entry));
  for (const auto& name : slots.names) out.insert(out.end(), name.begin(), name.end());
  return out;
}

std::filesystem::path SystemData::SystemFile() const { return engine_.Options().saveDir / "save0.dat"; }
std::filesystem::path SystemData::RecollectionFile() const {
  return engine_.Options().saveDir / "kaiso.dat";
}

void SystemData::Load() {
  std::error_code ec;
  if (!std::filesystem::exists(RecollectionFile(), ec)) {
    std::string error;
    if (!WriteFileAtomic(RecollectionFile(), RecollectionFileOf(RecollectionSlots{}), &error))
      WriteFailed(error);
  }
  // If the file could be neither made nor read, lastRecollectionFile_ stays empty, so the
  // comparison in Sync differs and the write is tried again.
  if (auto bytes = ReadWholeFile(RecollectionFile())) {
    ReadRecollectionFile(*bytes, slots_);
    lastRecollectionFile_ = std::move(*bytes);
  }
  Sync();
}

bool SystemData::Sync() {
  Variables& vars = engine_.Vars();
  std::error_code ec;
  const bool fileMissing = !std::filesystem::exists(SystemFile(), ec);
  // No file: the read marks start again from nothing (the other marks are
  // written out as memory holds them).
  if (fileMissing) vars.ClearFlags(FlagSet::ReadMarks);
  SystemImage image = ImageOf(vars, lastImage_);
  std::optional<Bytes> onDisk;
  if (!fileMissing) onDisk = ReadWholeFile(SystemFile());
  if (onDisk) MergeSystemFile(*onDisk, image);
  ApplyImage(image, vars, lastImage_);

  // A file that already holds the union is left alone: every save and
  // load synchronises, and most add no mark.
  bool ok = true;
  std::string error;
  // This form of equal also compares lengths, so a shorter or longer file is rewritten at the
  // layout's size.
  const bool same = onDisk && std::equal(onDisk->begin(), onDisk->end(), image.begin(), image.end());
  if (!same && !WriteFileAtomic(SystemFile(), ByteSpan(image.data(), image.size()), &error)) {
    WriteFailed(error);
    ok = false;
  }
  // Only the values that changed reach the settings file.
  SettingsStore& store = engine_.Store();
  for (int i = 0; i < Variables::kGCount; ++i) {
    const std::string name = NumberedName("GV%02d", i);
    if (store.ReadInt(name, 0) != vars.G(i)) store.WriteInt(name, vars.G(i));
  }
  const Bytes recollection = RecollectionFileOf(slots_);
  // The second test makes the file again if it was removed during the run, although the slots are
  // unchanged.
  if (recollection != lastRecollectionFile_ || !std::filesystem::exists(RecollectionFile(), ec)) {
    if (WriteFileAtomic(RecollectionFile(), recollection, &error)) {
      lastRecollectionFile_ = recollection;
    } else {
      WriteFailed(error);
      ok = false;
    }
  }
  return ok;
}

void SystemData::WriteFailed(const std::string& error) {
  std::fprintf(stderr, "vellum: %s\n", error.c_str());
  writeFailure_.Note(error);
}

bool SystemData::CheckDamage() {
  Variables& vars = engine_.Vars();
  if (!vars.TestFlag(FlagSet::E, 992)) return false;
  engine_.ShowMessage("Error!",
                      PlayerText("セーブデータが壊れています。\nセーブデータを初期化します。"),
                      MessageBoxKind::Error);
  // Clearing memory alone would not last: the next Sync would OR the bits in save0.dat back in.
  // Once the file is moved aside, that Sync finds none and clears the read marks as well.
  vars.ClearFlags(FlagSet::E);
  vars.ClearFlags(FlagSet::Cg);
  vars.ClearFlags(FlagSet::Recollection);
  std::error_code ec;
  const std::filesystem::path file = SystemFile();
  std::filesystem::path aside = file;
  aside += ".damaged";
  if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, aside, ec);
  std::fprintf(stderr, "vellum: %s: damaged; kept as %s, the next start begins afresh\n", file.c_str(),
               aside.filename().c_str());
  return true;
}

}  // namespace vellum
