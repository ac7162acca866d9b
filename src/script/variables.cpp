/*
 * Holds the scenario's numbers, flags and names in fixed arrays and checks indexes before touching
 * them. The flag methods test the bit against AddressableBits, then reach its byte through
 * FlagBytes, which maps a set to its array. Names and the title share one byte table, and codec_
 * decides how text too long for it is cut.
 */
#include "script/variables.h"

#include <algorithm>
#include <cstring>

namespace vellum {

// codec_ is not reset, so the encoding chosen with SetCodec survives.
void Variables::Clear() {
  values_.fill(0);
  f_.fill(0);
  e_.fill(0);
  t_.fill(0);
  cg_.fill(0);
  recollection_.fill(0);
  readMarks_.fill(0);
  names_.fill(0);
}

void Variables::ClearV() { std::fill_n(values_.begin() + kFirstV, kVCount, 0); }

// Works on whole stored bytes, so it also clears read-mark bits above 80000, which ClearFlag
// ignores.
void Variables::ClearFlags(FlagSet set) {
  auto bytes = FlagBytes(set);
  std::fill(bytes.begin(), bytes.end(), uint8_t{0});
}

int32_t Variables::Value(int cell) const { return InSpace(cell, kValueCount) ? values_[cell] : 0; }

void Variables::SetValue(int cell, int32_t value) {
  if (InSpace(cell, kValueCount)) values_[cell] = value;
}

std::span<uint8_t> Variables::FlagBytes(FlagSet set) {
  switch (set) {
    case FlagSet::F:
      return f_;
    case FlagSet::E:
      return e_;
    case FlagSet::T:
      return t_;
    case FlagSet::Cg:
      return cg_;
    case FlagSet::Recollection:
      return recollection_;
    case FlagSet::ReadMarks:
      return readMarks_;
  }
  return {};
}

std::span<const uint8_t> Variables::FlagBytes(FlagSet set) const {
  // The cast is harmless: the other overload only picks an array, and the result is const again.
  return const_cast<Variables*>(this)->FlagBytes(set);
}

void Variables::SetFlag(FlagSet set, int bit) {
  if (!InSpace(bit, AddressableBits(set))) return;
  // Lowest bit first: bit 13 is byte 1, mask 0x20.
  FlagBytes(set)[bit / 8] |= uint8_t(1u << (bit % 8));
}

void Variables::ClearFlag(FlagSet set, int bit) {
  if (!InSpace(bit, AddressableBits(set))) return;
  FlagBytes(set)[bit / 8] &= uint8_t(~(1u << (bit % 8)));
}

bool Variables::TestFlag(FlagSet set, int bit) const {
  if (!InSpace(bit, AddressableBits(set))) return false;
  return (FlagBytes(set)[bit / 8] >> (bit % 8)) & 1;
}

std::string Variables::Name(int entry) const {
  if (!InSpace(entry, kNameEntries)) return {};
  const size_t start = size_t(entry) * kNameEntrySize;
  // A 40-byte title starts at byte 288 and ends before 328, so Name(9) returns all 40 bytes and
  // Name(10) its last 8.
  size_t end = start;
  while (end < names_.size() && names_[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(names_.data()) + start, end - start);
}

void Variables::SetName(int entry, std::string_view text) {
  if (!InSpace(entry, kNameEntries)) return;
  uint8_t* dst = names_.data() + size_t(entry) * kNameEntrySize;
  std::memset(dst, 0, kNameEntrySize);
  // A translation's UTF-8 is cut on a character boundary.
  if (codec_ == TextCodec::Utf8) text = TextPrefix(codec_, text, kNameEntrySize - 1);
  // The last byte of the entry stays zero from the memset, the NUL at which Name stops.
  std::memcpy(dst, text.data(), std::min<size_t>(text.size(), kNameEntrySize - 1));
}

// Clears 64 bytes, entries 9 and 10 whole, so even a short title erases the name in entry 10.
void Variables::SetTitle(std::string_view text) {
  uint8_t* dst = names_.data() + size_t(kTitleEntry) * kNameEntrySize;
  std::memset(dst, 0, kTitleMaxBytes + 1);
  if (codec_ == TextCodec::Utf8) text = TextPrefix(codec_, text, kTitleMaxBytes);
  std::memcpy(dst, text.data(), std::min<size_t>(text.size(), kTitleMaxBytes));
}

}  // namespace vellum
