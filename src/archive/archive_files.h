// Archive files on disk for vlmtool: packing text scripts and data files,
// reading an index of either format, extracting entries to files. Every
// failure is one line that names the file or entry at fault.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archives.h"

namespace vellum {

// The entry name for a file: its base name without extension, in CP932,
// upper-cased as lookups see it. Nullopt when the name has no CP932 form.
std::optional<std::string> EntryNameForFile(const std::filesystem::path& file);

// UTF-8 script texts to a first-format archive written atomically at `out`.
bool PackScriptFiles(const std::filesystem::path& out,
                     const std::vector<std::filesystem::path>& files, std::string* error);

// Files as they are to a second-format archive written atomically at `out`.
bool PackDataFiles(const std::filesystem::path& out,
                   const std::vector<std::filesystem::path>& files, int nameLength,
                   std::string* error);

// Reads the index of an archive of either format. The first format is taken
// only when it is self-consistent (its index fits and every entry lies after
// it, inside the file), since a second-format file often parses as one.
// On failure the set is empty and `error` says why.
ArchiveSet ReadAnyArchiveIndex(const std::filesystem::path& file, IndexFormat* format,
                               std::string* error);

struct ExtractReport {
  std::vector<std::filesystem::path> written;
  std::vector<std::string> notes;  // entries skipped, and why
};

// Writes every entry of `archive` into `dir` (created when missing): script
// entries as UTF-8 text NAME.txt; others as NAME.jpg, .wav, .ogg or .pic
// when their content says so, else NAME.bin. A later entry with a name
// already written is skipped (lookups would never reach it) and noted.
bool ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& dir,
                    ExtractReport* report, std::string* error);

}  // namespace vellum
