// Archive commands: pack-scripts, pack, ls, extract.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_files.h"
#include "archive/archive_writer.h"
#include "commands.h"
#include "common/text_encoding.h"

namespace vlmtool {
namespace {

namespace fs = std::filesystem;

// Callers pass the text from the command name on, and return the result of Fail directly as their
// own.
int Usage(const char* usage) { return Fail(std::string("usage: vlmtool ") + usage); }

std::vector<fs::path> Paths(std::vector<std::string>::const_iterator first,
                            std::vector<std::string>::const_iterator last) {
  // The range constructor turns each string into a path; equal iterators give an empty list.
  return std::vector<fs::path>(first, last);
}

int PackScripts(const std::vector<std::string>& args) {
  // Two arguments are the minimum: the output name and one file. The check also keeps args.begin()
  // + 1 within the list below.
  if (args.size() < 2) return Usage("pack-scripts OUT.vlm FILE...");
  std::string error;
  if (!vellum::PackScriptFiles(args[0], Paths(args.begin() + 1, args.end()), &error))
    return Fail(error);
  return 0;
}

int Pack(const std::vector<std::string>& args) {
  const char* usage = "pack OUT.vlm [--name-length L] FILE...";
  if (args.empty()) return Usage(usage);
  int nameLength = vellum::kDefaultDataNameLength;
  std::vector<fs::path> files;
  // Starts at 1 because args[0] is the output, whatever it looks like. Options may stand before,
  // between or after the files, and a repeated one overrides the earlier value.
  for (size_t i = 1; i < args.size(); ++i) {
    std::string value;
    if (args[i] == "--name-length") {
      if (i + 1 >= args.size()) return Usage(usage);
      value = args[++i];
    } else if (args[i].starts_with("--name-length=")) {
      // 14 is the length of "--name-length=", so "--name-length=24" leaves "24". An empty rest
      // makes std::stoi throw, which is reported below.
      value = args[i].substr(14);
    } else {
      files.emplace_back(args[i]);
      continue;
    }
    try {
      size_t used = 0;
      nameLength = std::stoi(value, &used);
      // std::stoi stops quietly at the first character it can't use: "24x" gives 24 with used = 2
      // against a size of 3. Throwing here sends that case to the same message as text without
      // digits or a number too large for int.
      if (used != value.size()) throw std::invalid_argument(value);
    } catch (const std::exception&) {
      return Fail("--name-length: '" + value + "' is not a number");
    }
  }
  if (files.empty()) return Usage(usage);
  std::string error;
  if (!vellum::PackDataFiles(args[0], files, nameLength, &error)) return Fail(error);
  return 0;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("ls ARCHIVE");
  std::string error;
  vellum::IndexFormat format;
  vellum::ArchiveSet set = vellum::ReadAnyArchiveIndex(args[0], &format, &error);
  // The index comes back by value, so a non-empty error is what tells failure from an archive
  // without entries.
  if (!error.empty()) return Fail(error);
  for (size_t i = 0; i < set.names.size(); ++i) {
    // Names are held as CP932 and converted for output; names, offsets and sizes run in parallel
    // under one index.
    std::printf("%s\t%u\t%u\n", vellum::Cp932ToUtf8Lossy(set.names[i]).c_str(),
                unsigned(set.offsets[i]), unsigned(set.sizes[i]));
  }
  return 0;
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("extract ARCHIVE DIR");
  std::string error;
  vellum::ExtractReport report;
  bool ok = vellum::ExtractArchive(args[0], args[1], &report, &error);
  // Notes are printed before the result is looked at, so they appear for a failed extraction too;
  // on their own they don't change the return value.
  for (const auto& note : report.notes) std::fprintf(stderr, "vlmtool: %s\n", note.c_str());
  if (!ok) return Fail(error);
  return 0;
}

}  // namespace

std::vector<Command> ArchiveCommands() {
  return {
      {"pack-scripts", "OUT.vlm FILE...",
       "pack UTF-8 script texts into a script archive (entry = upper-cased base name)",
       PackScripts},
      {"pack", "OUT.vlm [--name-length L] FILE...",
       "pack files as they are into a data archive (name field L bytes, default 32)", Pack},
      {"ls", "ARCHIVE", "list the entries of an archive: name, offset, size", List},
      {"extract", "ARCHIVE DIR",
       "write every entry into DIR (scripts as UTF-8 .txt; .jpg/.wav/.ogg/.pic/.bin)", Extract},
  };
}

}  // namespace vlmtool
