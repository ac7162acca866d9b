// The scenario's variable store: one array of 32-bit values (V, the unnamed
// cells reachable through P, S and G), the flag sets, the read marks and the
// name table whose first ten entries are the string variables $0..$9.
// Sizes are fixed by the save-slot and system-data file layouts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/text_encoding.h"

namespace vellum {

enum class FlagSet {
  F,             // scenario flags F000..: save slots
  E,             // event flags E000..: system data
  T,             // large set T0000..T9999: save slots
  Cg,            // CG unlock flags: system data
  Recollection,  // recollection unlock flags: system data
  ReadMarks,     // lines already read, set by `mark`
};

class Variables {
 public:
  // Value array partition.
  static constexpr int kValueCount = 3010;
  static constexpr int kFirstV = 0;
  static constexpr int kFirstS = 2000;
  static constexpr int kFirstG = 3000;
  static constexpr int kVCount = 1000;
  static constexpr int kSCount = 1000;
  static constexpr int kGCount = 10;

  // Name table: 20 entries of 32 bytes, NUL-terminated CP932.
  static constexpr int kNameEntries = 20;
  static constexpr int kNameEntrySize = 32;
  static constexpr int kNameTableSize = kNameEntries * kNameEntrySize;
  // `title` writes up to 63 bytes plus NUL from entry 9 on.
  static constexpr int kTitleEntry = 9;
  static constexpr int kTitleMaxBytes = 63;

  // Stored size in bits of a set (the file layouts), and how many bits a
  // script or the engine may address; bits at or beyond that are ignored.
  static constexpr int StoredBits(FlagSet set);
  static constexpr int AddressableBits(FlagSet set);

  Variables() { Clear(); }

  // Everything to zero: values, every flag set, read marks, name table.
  void Clear();
  // V000..V999 only (`gameinit`, `rec`).
  void ClearV();
  void ClearFlags(FlagSet set);

  // Any cell by index; outside 0..3009 reads 0 and ignores writes.
  int32_t Value(int cell) const;
  void SetValue(int cell, int32_t value);

  // By script name; an index outside the space reads 0 and ignores writes.
  int32_t V(int index) const { return InSpace(index, kVCount) ? values_[kFirstV + index] : 0; }
  int32_t S(int index) const { return InSpace(index, kSCount) ? values_[kFirstS + index] : 0; }
  int32_t G(int index) const { return InSpace(index, kGCount) ? values_[kFirstG + index] : 0; }
  void SetV(int index, int32_t value) {
    if (InSpace(index, kVCount)) values_[kFirstV + index] = value;
  }
  void SetS(int index, int32_t value) {
    if (InSpace(index, kSCount)) values_[kFirstS + index] = value;
  }
  void SetG(int index, int32_t value) {
    if (InSpace(index, kGCount)) values_[kFirstG + index] = value;
  }

  // Flag primitives: a bit outside 0 .. AddressableBits-1 is ignored and
  // tests false.
  void SetFlag(FlagSet set, int bit);
  void ClearFlag(FlagSet set, int bit);
  bool TestFlag(FlagSet set, int bit) const;

  // String variable or name-table entry `entry`: the bytes from the entry's
  // start up to the first NUL. A long title deliberately runs from $9 into
  // entry 10, so the read is bounded by the table's end, not the entry's.
  std::string Name(int entry) const;
  // Stores at most 31 bytes plus NUL, the rest of the entry zeroed.
  void SetName(int entry, std::string_view text);
  // The encoding of the text the names hold (UTF-8 in a translated game).
  void SetCodec(TextCodec codec) { codec_ = codec; }
  // The scene title: at most 63 bytes plus NUL from entry 9 on.
  void SetTitle(std::string_view text);

  // Raw storage for the save-slot and system-data files.
  std::span<int32_t, kValueCount> Values() { return values_; }
  std::span<const int32_t, kValueCount> Values() const { return values_; }
  std::span<uint8_t> FlagBytes(FlagSet set);
  std::span<const uint8_t> FlagBytes(FlagSet set) const;
  std::span<uint8_t, kNameTableSize> NameTable() { return names_; }
  std::span<const uint8_t, kNameTableSize> NameTable() const { return names_; }

 private:
  static bool InSpace(int index, int count) { return index >= 0 && index < count; }

  std::array<int32_t, kValueCount> values_;
  std::array<uint8_t, 1024 / 8> f_;
  std::array<uint8_t, 1024 / 8> e_;
  std::array<uint8_t, 10000 / 8> t_;
  std::array<uint8_t, 2000 / 8> cg_;
  std::array<uint8_t, 2000 / 8> recollection_;
  std::array<uint8_t, 81920 / 8> readMarks_;
  std::array<uint8_t, kNameTableSize> names_;
  TextCodec codec_ = TextCodec::Cp932;
};

constexpr int Variables::StoredBits(FlagSet set) {
  switch (set) {
    case FlagSet::F:
    case FlagSet::E:
      return 1024;
    case FlagSet::T:
      return 10000;
    case FlagSet::Cg:
    case FlagSet::Recollection:
      return 2000;
    case FlagSet::ReadMarks:
      return 81920;
  }
  return 0;
}

constexpr int Variables::AddressableBits(FlagSet set) {
  // Read marks are stored in 81,920 bits but numbered only 0..80,000.
  return set == FlagSet::ReadMarks ? 80001 : StoredBits(set);
}

}  // namespace vellum
