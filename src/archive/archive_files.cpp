/*
 * Turns loose files into archives and archives back into loose files. When packing, file names
 * become upper-cased CP932 entry names, a converter turns each file's bytes into entry data, a
 * builder lays out the archive in memory, and only a complete result is written. Extraction
 * settles which index format the file has, checks all names, and only then creates the folder and
 * writes entries one by one. Failures come back as a false or empty result plus a message; for an
 * index read, an empty message is what marks success.
 */
#include "archive/archive_files.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

#include "archive/archive_writer.h"
#include "archive/script_text.h"
#include "common/file_io.h"
#include "common/text_encoding.h"

namespace vellum {
namespace {

namespace fs = std::filesystem;

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

std::string Display(const fs::path& p) { return p.string(); }

// Reads the files and names their entries, refusing a name that is too long
// for its field or that repeats another file's (after upper-casing).
// `convert` turns a file's bytes into the entry's data.
template <typename Convert>
bool CollectEntries(const std::vector<fs::path>& files, size_t maxNameBytes, Convert convert,
                    std::vector<ArchiveEntry>* entries, std::string* error) {
  if (files.empty()) return Fail(error, "no input files");
  std::map<std::string, fs::path> byName;
  for (const auto& file : files) {
    auto name = EntryNameForFile(file);
    if (!name || name->empty())
      return Fail(error, Display(file) + ": the file name gives no Shift-JIS (CP932) entry name");
    // The limit counts CP932 bytes, not characters: a name of 8 double-byte characters takes 16
    // bytes and fails a limit of 15.
    if (name->size() > maxNameBytes)
      return Fail(error, Display(file) + ": entry name '" + Cp932ToUtf8Lossy(*name) + "' is " +
                             std::to_string(name->size()) + " bytes long; the limit is " +
                             std::to_string(maxNameBytes));
    // The map keeps the path beside the name so that a clash can name both files: a.txt and A.dat
    // both give A, and the second is refused.
    auto [it, inserted] = byName.emplace(*name, file);
    if (!inserted)
      return Fail(error, Display(file) + ": entry name '" + Cp932ToUtf8Lossy(*name) +
                             "' is already taken by " + Display(it->second));
    std::string readError;
    auto bytes = ReadWholeFile(file, &readError);
    if (!bytes) return Fail(error, readError);
    ArchiveEntry entry{*name, {}};
    std::string why;
    if (!convert(std::move(*bytes), &entry.data, &why))
      return Fail(error, Display(file) + ": " + why);
    entries->push_back(std::move(entry));
  }
  return true;
}

bool WriteArchive(const fs::path& out, const Bytes& archive, const std::string& buildError,
                  std::string* error) {
  // A successful build holds at least its 4-byte entry count, even with no entries, so empty bytes
  // can only mean that the builder refused.
  if (archive.empty()) return Fail(error, Display(out) + ": " + buildError);
  std::string writeError;
  if (!WriteFileAtomic(out, archive, &writeError)) return Fail(error, writeError);
  return true;
}

bool StartsWith(const Bytes& data, std::string_view magic) {
  // The size test comes first so that a short entry is not read past its end. The cast matters
  // where char is signed: \xFF would be -1 there and never equal the byte 255.
  return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin(),
                                                   [](char a, uint8_t b) { return uint8_t(a) == b; });
}

// A packed picture has no signature; its header says 3 bytes per pixel and
// holds an LZ length that fits the entry.
bool LooksLikePackedPicture(const Bytes& data) {
  if (data.size() < 16 || data[3] != 3) return false;
  // Held in 64 bits so that adding the 16 header bytes cannot wrap for a huge length. A length of
  // 100 needs an entry of at least 116 bytes.
  uint64_t lzLength = LoadLE32(&data[4]);
  return 16 + lzLength <= data.size() && LoadLE16(&data[12]) > 0 && LoadLE16(&data[14]) > 0;
}

std::string ExtensionFor(const Bytes& data, bool pictureArchive) {
  // Signatures are tried before the kind of archive, so a JPEG inside a picture archive still
  // becomes .jpg.
  if (StartsWith(data, "\xFF\xD8\xFF")) return ".jpg";
  if (StartsWith(data, "RIFF")) return ".wav";
  if (StartsWith(data, "OggS")) return ".ogg";
  if (pictureArchive || LooksLikePackedPicture(data)) return ".pic";
  return ".bin";
}

// The packed-picture archives are vg_gra.vlm, vg_gra2.vlm and vg_gra3.vlm.
bool IsPictureArchiveName(const fs::path& archive) {
  std::string stem = archive.stem().string();
  // tolower is undefined for most negative values, which bytes above 127 would be where char is
  // signed.
  for (char& c : stem) c = char(std::tolower(static_cast<unsigned char>(c)));
  return stem.starts_with("vg_gra");
}

}  // namespace

std::optional<std::string> EntryNameForFile(const fs::path& file) {
  auto cp932 = Utf8ToCp932(file.stem().string());
  if (!cp932) return std::nullopt;
  return Cp932UpperCase(*cp932);
}

bool PackScriptFiles(const fs::path& out, const std::vector<fs::path>& files,
                     std::string* error) {
  std::vector<ArchiveEntry> entries;
  auto convert = [](Bytes text, Bytes* data, std::string* why) {
    auto lines = ScriptTextToEntry(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), why);
    if (!lines) return false;
    *data = std::move(*lines);
    return true;
  };
  if (!CollectEntries(files, kScriptNameMaxBytes, convert, &entries, error)) return false;
  std::string buildError;
  // `buildError` goes in by reference, so WriteArchive sees the text the builder stored, whatever
  // order the arguments are evaluated in.
  return WriteArchive(out, BuildScriptArchive(entries, &buildError), buildError, error);
}

bool PackDataFiles(const fs::path& out, const std::vector<fs::path>& files, int nameLength,
                   std::string* error) {
  // Checked before any file is read, and before nameLength - 1 becomes an unsigned limit, where a
  // length of 0 would give a huge one.
  if (nameLength < 2 || nameLength > kMaxDataNameLength)
    return Fail(error, "name length " + std::to_string(nameLength) + " is outside 2.." +
                           std::to_string(kMaxDataNameLength));
  std::vector<ArchiveEntry> entries;
  auto asIs = [](Bytes bytes, Bytes* data, std::string*) {
    *data = std::move(bytes);
    return true;
  };
  if (!CollectEntries(files, size_t(nameLength - 1), asIs, &entries, error)) return false;
  std::string buildError;
  return WriteArchive(out, BuildDataArchive(entries, nameLength, &buildError), buildError,
                      error);
}

ArchiveSet ReadAnyArchiveIndex(const fs::path& file, IndexFormat* format, std::string* error) {
  std::error_code ec;
  uintmax_t fileSize = fs::file_size(file, ec);
  if (ec) {
    Fail(error, Display(file) + ": " + ec.message());
    return {};
  }
  std::string why;
  ArchiveSet set = ReadArchiveIndex(file, IndexFormat::Script, &why);
  if (why.empty()) {
    // Header of 4 bytes plus 24 per record. A second-format file with one entry A and name length
    // 32 may parse here too, but its supposed offset then comes from bytes 12 to 15 of the name
    // field, which are zero padding; 0 lies below the index end of 28, so the guess is rejected.
    // With no entries there is nothing to test and the first format is taken.
    uint64_t indexEnd = 4 + uint64_t(set.count) * 24;
    bool consistent = true;
    for (size_t i = 0; i < set.names.size() && consistent; ++i) {
      consistent = set.offsets[i] >= indexEnd && uint64_t(set.offsets[i]) + set.sizes[i] <= fileSize;
    }
    if (consistent) {
      if (format) *format = IndexFormat::Script;
      return set;
    }
  }
  // The reader sets `why` only on failure, so text left from the first attempt would make a good
  // second read look failed.
  why.clear();
  set = ReadArchiveIndex(file, IndexFormat::Data, &why);
  if (!why.empty()) {
    Fail(error, Display(file) + ": not an archive: " + why);
    return {};
  }
  if (format) *format = IndexFormat::Data;
  return set;
}

bool ExtractArchive(const fs::path& archive, const fs::path& dir, ExtractReport* report,
                    std::string* error) {
  IndexFormat format = IndexFormat::Data;
  std::string indexError;
  ArchiveSet set = ReadAnyArchiveIndex(archive, &format, &indexError);
  if (!indexError.empty()) return Fail(error, indexError);

  // Every name is checked before anything is written: an entry name comes
  // from the archive and must not reach outside `dir`.
  std::vector<std::string> fileStems(set.names.size());
  std::map<std::string, size_t> firstByName;
  for (size_t i = 0; i < set.names.size(); ++i) {
    auto utf8 = Cp932ToUtf8(set.names[i]);
    std::string shown = Cp932ToUtf8Lossy(set.names[i]);
    if (!utf8)
      return Fail(error, Display(archive) + ": entry " + std::to_string(i) + " '" + shown +
                             "' has a name that does not convert from Shift-JIS (CP932)");
    if (utf8->empty() || *utf8 == "." || *utf8 == ".." || utf8->find('/') != std::string::npos)
      return Fail(error, Display(archive) + ": entry " + std::to_string(i) + " '" + shown +
                             "' has a name that cannot be a file name");
    fileStems[i] = *utf8;
  }

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return Fail(error, Display(dir) + ": " + ec.message());

  bool pictureArchive = format == IndexFormat::Data && IsPictureArchiveName(archive);
  for (size_t i = 0; i < set.names.size(); ++i) {
    // Names arrive upper-cased from the index reader, so equality here matches what FindEntry
    // does. When the name is taken, emplace keeps the earlier index.
    auto [it, first] = firstByName.emplace(set.names[i], i);
    if (!first) {
      if (report)
        report->notes.push_back("entry " + std::to_string(i) + " '" + fileStems[i] +
                                "' skipped: entry " + std::to_string(it->second) +
                                " has the same name and is the one lookups find");
      continue;
    }
    Bytes data;
    if (!set.ReadEntry(int(i), data))
      return Fail(error, Display(archive) + ": entry '" + fileStems[i] +
                             "' lies outside the file or cannot be read");
    fs::path target;
    Bytes contents;
    if (format == IndexFormat::Script) {
      NegateScriptBytes(data);
      std::string why;
      auto text = ScriptEntryToText(data, &why);
      if (!text) return Fail(error, Display(archive) + ": entry '" + fileStems[i] + "': " + why);
      contents.assign(text->begin(), text->end());
      target = dir / (fileStems[i] + ".txt");
    } else {
      // The content has to be inspected before the next line moves it out of `data`.
      target = dir / (fileStems[i] + ExtensionFor(data, pictureArchive));
      contents = std::move(data);
    }
    std::string writeError;
    // A failure here ends the run, leaving the files written so far in place and listed in
    // `report`.
    if (!WriteFileAtomic(target, contents, &writeError)) return Fail(error, writeError);
    if (report) report->written.push_back(target);
  }
  return true;
}

}  // namespace vellum
