// gettext PO files, read and written by libgettextpo (the library behind
// the gettext tools), so that what translators' editors write is read the
// way msgfmt reads it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vlmtool {

struct PoEntry {
  std::string context;  // msgctxt
  std::string id;       // msgid
  std::string str;      // msgstr; empty: untranslated
  bool fuzzy = false;
  bool obsolete = false;
  std::string comments;  // the translator's comments, each line ended by LF
  std::vector<std::pair<std::string, size_t>> references;  // file, line
};

struct PoCatalog {
  std::string header;  // the header entry's msgstr
  std::vector<PoEntry> entries;
};

// Reads a PO file. Nullopt, with `error` naming the file (and the line where
// the library gives one), when it cannot be read, is not a PO file, holds a
// plural entry or declares a charset other than UTF-8 (or ASCII).
std::optional<PoCatalog> ReadPoFile(const std::filesystem::path& file, std::string* error);

// Writes the catalog atomically: the header entry, then the entries in
// order.
bool WritePoFile(const std::filesystem::path& file, const PoCatalog& catalog, std::string* error);

// A header for a new PO file of UTF-8 messages.
std::string NewPoHeader(const std::string& project);

}  // namespace vlmtool
