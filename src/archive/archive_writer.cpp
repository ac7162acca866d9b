/*
 * Serialises entries into one byte vector: a header, fixed-size index records, then the data
 * blocks in the same order. Both public builders check names first and then share one layout
 * routine, which varies only in header size, name field width and whether data are negated. Empty
 * bytes mean refusal; an archive without entries still has its header.
 */
#include "archive/archive_writer.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "archive/script_text.h"
#include "common/text_encoding.h"

namespace vellum {
namespace {

bool Refuse(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

std::string Quoted(const std::string& cp932Name) {
  return "'" + Cp932ToUtf8Lossy(cp932Name) + "'";
}

// Checks every name against the field and against the others; lookups
// upper-case both sides and take the first match, so a second name equal
// after upper-casing could never be found.
bool CheckNames(const std::vector<ArchiveEntry>& entries, size_t maxBytes, std::string* error) {
  std::set<std::string> seen;
  for (const auto& e : entries) {
    if (e.name.empty()) return Refuse(error, "an entry has an empty name");
    // The index reader ends a name at its first NUL, so such a name would come back shortened.
    if (e.name.find('\0') != std::string::npos)
      return Refuse(error, "entry name " + Quoted(e.name) + " holds a NUL byte");
    if (e.name.size() > maxBytes)
      return Refuse(error, "entry name " + Quoted(e.name) + " is " + std::to_string(e.name.size()) +
                               " bytes long; the limit is " + std::to_string(maxBytes));
    if (!seen.insert(Cp932UpperCase(e.name)).second)
      return Refuse(error, "duplicate entry name " + Quoted(e.name));
  }
  return true;
}

// Lays out index then data; offsets are absolute and 32-bit.
Bytes Build(const std::vector<ArchiveEntry>& entries, size_t headerSize, size_t nameField,
            bool negate, std::string* error) {
  // Summed in 64 bits so that the limit below is tested on the true size. Two entries with 16-byte
  // name fields give 4 + 2 * 24 = 52 bytes before the first data block.
  uint64_t total = headerSize + uint64_t(entries.size()) * (nameField + 8);
  for (const auto& e : entries) total += e.data.size();
  // Passing this test makes the 32-bit casts below lossless. Readers take the count as signed,
  // hence its own limit.
  if (total > UINT32_MAX || entries.size() > INT32_MAX) {
    Refuse(error, "the archive would be larger than 4 GiB");
    return {};
  }
  Bytes out;
  out.reserve(size_t(total));
  AppendLE32(out, uint32_t(entries.size()));
  if (headerSize == 8) AppendLE32(out, uint32_t(nameField));
  uint32_t offset = uint32_t(headerSize + entries.size() * (nameField + 8));
  for (const auto& e : entries) {
    size_t start = out.size();
    // The zero fill supplies both the padding and the ending NUL, as checked names are shorter
    // than the field.
    out.resize(start + nameField, 0);
    std::copy(e.name.begin(), e.name.end(), out.begin() + start);
    AppendLE32(out, offset);
    AppendLE32(out, uint32_t(e.data.size()));
    offset += uint32_t(e.data.size());
  }
  for (const auto& e : entries) {
    size_t start = out.size();
    out.insert(out.end(), e.data.begin(), e.data.end());
    // Negates only the bytes just appended, leaving the caller's entries untouched.
    if (negate) NegateScriptBytes(std::span<uint8_t>(out).subspan(start));
  }
  return out;
}

}  // namespace

Bytes BuildScriptArchive(const std::vector<ArchiveEntry>& entries, std::string* error) {
  if (!CheckNames(entries, kScriptNameMaxBytes, error)) return {};
  return Build(entries, 4, kScriptNameMaxBytes + 1, true, error);
}

Bytes BuildDataArchive(const std::vector<ArchiveEntry>& entries, int nameLength,
                       std::string* error) {
  if (nameLength < 2 || nameLength > kMaxDataNameLength) {
    Refuse(error, "name length " + std::to_string(nameLength) + " is outside 2.." +
                      std::to_string(kMaxDataNameLength));
    return {};
  }
  if (!CheckNames(entries, size_t(nameLength - 1), error)) return {};
  return Build(entries, 8, size_t(nameLength), false, error);
}

}  // namespace vellum
