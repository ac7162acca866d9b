#include "translate/translation_kit.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "archive/archive_writer.h"
#include "archive/archives.h"
#include "archive/script_text.h"
#include "common/file_io.h"
#include "common/text_encoding.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "translate/po_file.h"
#include "translate/script_strings.h"

namespace vlmtool {
namespace {

namespace fs = std::filesystem;
using vellum::Bytes;

// Scripts the engine and its modes read as data, and how their strings are
// found; the scripts the `sroll` and `roll` commands name are data scripts
// too. "map" holds the click maps.
constexpr std::pair<std::string_view, ScriptRole> kDataScripts[] = {
    {"MAP", ScriptRole::ClickMaps},        {"SYS_FLASHBAK", ScriptRole::RecollectionList},
    {"VIEW", ScriptRole::Viewer},          {"SELTREE", ScriptRole::BranchTree},
    {"ENDROLL", ScriptRole::CreditColumn}, {"EFFECT", ScriptRole::Data},
    {"MAPCTRL", ScriptRole::Data},
};

struct GameScript {
  std::string name;  // CP932, upper-cased, as the archive holds it
  std::string stem;  // UTF-8: the PO file's name without ".po"
  Bytes lines;       // un-negated
  ScriptRole role = ScriptRole::Scenario;
  bool fromGamePatch = false;  // an entry of the game's own vg_data2.vlm
};

bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Reads every script the game plays without a translation (see the header).
bool LoadGame(const fs::path& gameDir, std::vector<GameScript>* scripts,
              std::vector<std::string>* notes, std::string* error) {
  vellum::Archives archives;
  archives.OpenScriptArchives(gameDir, false);
  const vellum::ArchiveSet& base = archives.Set(vellum::ArchiveId::Scripts);
  const fs::path baseFile = gameDir / vellum::Archives::FileName(vellum::ArchiveId::Scripts);
  if (base.fileName.empty()) return Fail(error, baseFile.string() + ": no such file");
  if (!base.problem.empty()) return Fail(error, baseFile.string() + ": " + base.problem);

  std::map<std::string, size_t> byName;
  auto readSet = [&](const vellum::ArchiveSet& set, bool patch) {
    std::set<std::string> seen;  // a lookup finds the first entry of a name
    for (size_t i = 0; i < set.names.size(); ++i) {
      const std::string& name = set.names[i];
      if (!seen.insert(name).second) continue;
      Bytes bytes;
      if (!set.ReadEntry(int(i), bytes))
        return Fail(error, set.fileName.string() + ": entry '" + vellum::Cp932ToUtf8Lossy(name) +
                               "' cannot be read");
      vellum::NegateScriptBytes(bytes);
      // A translation patch written earlier is no part of the game.
      if (patch && vellum::IsUtf8ScriptEntry(bytes)) continue;
      auto [it, added] = byName.emplace(name, scripts->size());
      if (added) scripts->push_back(GameScript{name, "", {}, ScriptRole::Scenario, false});
      GameScript& script = (*scripts)[it->second];
      script.lines = std::move(bytes);
      script.fromGamePatch = patch;
    }
    return true;
  };
  if (!readSet(base, false)) return false;
  const vellum::ArchiveSet& patch = archives.Set(vellum::ArchiveId::ScriptPatch);
  if (!patch.problem.empty()) {
    notes->push_back(patch.fileName.string() + ": passed over: " + patch.problem);
  } else if (!readSet(patch, true)) {
    return false;
  }

  std::map<std::string, ScriptRole> roles;
  for (const auto& [name, role] : kDataScripts) roles.emplace(name, role);
  for (const GameScript& script : *scripts) {
    const std::string_view bytes(reinterpret_cast<const char*>(script.lines.data()),
                                 script.lines.size());
    for (size_t pos = 0; pos < bytes.size();) {
      const size_t end = std::min(bytes.find('\0', pos), bytes.size());
      const std::string_view line = bytes.substr(pos, end - pos);
      pos = end + 1;
      if (line.empty() || (line[0] != '*' && line[0] != '@')) continue;
      const auto command = vellum::MatchCommand(line.substr(1));
      if (command != vellum::Command::Roll && command != vellum::Command::SRoll) continue;
      const size_t offset = size_t(vellum::GetCommandInfo(*command).argumentOffset);
      // The name as the command takes it: without the blanks after it.
      std::string_view named = line.substr(std::min(offset, line.size()));
      while (!named.empty() &&
             (named.back() == ' ' || named.back() == '\t' || named.back() == '\r'))
        named.remove_suffix(1);
      if (!named.empty())
        roles.emplace(vellum::Cp932UpperCase(named), command == vellum::Command::SRoll
                                                         ? ScriptRole::StaffRoll
                                                         : ScriptRole::SlideShow);
    }
  }
  for (GameScript& script : *scripts) {
    if (auto it = roles.find(script.name); it != roles.end()) script.role = it->second;
    auto stem = vellum::Cp932ToUtf8(script.name);
    if (stem && !stem->empty() && *stem != "." && *stem != ".." &&
        stem->find('/') == std::string::npos)
      script.stem = *stem;
  }
  return true;
}

std::string Key(std::string_view context, std::string_view id) {
  return std::string(context) + '\x04' + std::string(id);
}

// The strings of a script, or nullopt (with a note) when it has none to
// give: a data script, a name that cannot be a file name, a line that does
// not convert.
struct ScriptStrings {
  DecodedScript decoded;
  std::vector<ScriptString> strings;
};

std::optional<ScriptStrings> StringsOf(const GameScript& script, std::vector<std::string>* notes) {
  if (script.role == ScriptRole::Data) return std::nullopt;
  const std::string shown = vellum::Cp932ToUtf8Lossy(script.name);
  if (script.stem.empty()) {
    notes->push_back(shown + ": passed over: the name cannot be a file name");
    return std::nullopt;
  }
  std::string why;
  auto decoded = DecodeScript(script.lines, &why);
  if (!decoded) {
    notes->push_back(shown + ": passed over: " + why);
    return std::nullopt;
  }
  ScriptStrings out{std::move(*decoded), {}};
  out.strings = FindScriptStrings(out.decoded, script.role);
  if (out.strings.empty()) return std::nullopt;
  return out;
}

fs::path PoPathFor(const fs::path& poDir, const GameScript& script) {
  return poDir / (script.stem + ".po");
}

// A script's PO file, when there is one. False when it cannot be read.
bool ReadTranslations(const fs::path& poDir, const GameScript& script,
                      std::optional<PoCatalog>* catalog, std::string* error) {
  const fs::path file = PoPathFor(poDir, script);
  std::error_code ec;
  if (!fs::exists(file, ec)) return true;
  *catalog = ReadPoFile(file, error);
  return catalog->has_value();
}

struct Finding {
  std::string script;
  size_t line = 0;
  std::string text;  // after "SCRIPT:LINE: "
};

// What a game's strings get from the PO files: the translation put in for
// each (by the index of its strings), and the findings.
struct Review {
  std::vector<std::pair<const GameScript*, ScriptStrings>> scripts;
  std::vector<std::vector<std::optional<std::string>>> translations;
  std::vector<Finding> findings;
};

bool ReviewGame(const fs::path& gameDir, const fs::path& poDir, Review* review,
                std::vector<GameScript>* scripts, std::string* error) {
  std::vector<std::string> notes;
  if (!LoadGame(gameDir, scripts, &notes, error)) return false;
  for (const auto& note : notes) review->findings.push_back({"", 0, note});
  std::set<std::string> stems;
  for (const GameScript& script : *scripts) {
    std::vector<std::string> passed;
    auto strings = StringsOf(script, &passed);
    for (const auto& note : passed) review->findings.push_back({script.stem, 0, note});
    if (!strings) continue;
    stems.insert(script.stem);
    std::optional<PoCatalog> catalog;
    if (!ReadTranslations(poDir, script, &catalog, error)) return false;
    std::map<std::string, const PoEntry*> entries;
    if (catalog) {
      for (const PoEntry& entry : catalog->entries)
        if (!entry.obsolete) entries.emplace(Key(entry.context, entry.id), &entry);
    }

    std::vector<std::optional<std::string>> use(strings->strings.size());
    std::set<std::string> reported, matched;
    for (size_t k = 0; k < strings->strings.size(); ++k) {
      const ScriptString& s = strings->strings[k];
      const std::string key = Key(KindName(s.kind), s.text);
      matched.insert(key);
      auto it = entries.find(key);
      const PoEntry* entry = it == entries.end() ? nullptr : it->second;
      std::vector<std::string> problems;
      if (!entry || entry->str.empty()) {
        problems.push_back("untranslated");
      } else if (entry->fuzzy) {
        problems.push_back("fuzzy");
      } else {
        bool usable = true;
        for (const auto& p : AssessTranslation(s, entry->str)) {
          usable = usable && !p.unusable;
          problems.push_back(p.unusable ? p.text + " (the original is kept)" : p.text);
        }
        if (usable) use[k] = entry->str;
      }
      // A string on several lines is one entry: its problems are told once.
      if (!reported.insert(key).second) continue;
      for (const auto& p : problems)
        review->findings.push_back(
            {script.stem, size_t(s.line), std::string(KindName(s.kind)) + ": " + p});
    }
    if (catalog) {
      for (const PoEntry& entry : catalog->entries) {
        if (entry.obsolete || entry.str.empty() || matched.count(Key(entry.context, entry.id)))
          continue;
        const size_t line = entry.references.empty() ? 0 : entry.references.front().second;
        review->findings.push_back({script.stem, line,
                                    (entry.context.empty() ? "?" : entry.context) +
                                        ": translated, but no line of the script reads \"" +
                                        entry.id + "\" any more (extract again)"});
      }
    }
    review->scripts.emplace_back(&script, std::move(*strings));
    review->translations.push_back(std::move(use));
  }
  // PO files that belong to no script.
  std::error_code ec;
  if (fs::is_directory(poDir, ec)) {
    for (const auto& file : fs::directory_iterator(poDir, ec)) {
      if (file.path().extension() != ".po") continue;
      const std::string stem = file.path().stem().string();
      if (!stems.count(stem))
        review->findings.push_back({stem, 0, "no script of the game with strings has this name"});
    }
  }
  std::stable_sort(review->findings.begin(), review->findings.end(),
                   [](const Finding& a, const Finding& b) {
                     return a.script != b.script ? a.script < b.script : a.line < b.line;
                   });
  return true;
}

std::string FindingLine(const Finding& f) {
  if (f.script.empty()) return f.text;
  if (f.line == 0) return f.script + ": " + f.text;
  return f.script + ":" + std::to_string(f.line) + ": " + f.text;
}

}  // namespace

bool ExtractTranslation(const fs::path& gameDir, const fs::path& poDir,
                        std::vector<std::string>* notes, std::string* error) {
  std::vector<GameScript> scripts;
  if (!LoadGame(gameDir, &scripts, notes, error)) return false;
  std::error_code ec;
  fs::create_directories(poDir, ec);
  if (ec) return Fail(error, poDir.string() + ": " + ec.message());

  for (const GameScript& script : scripts) {
    auto strings = StringsOf(script, notes);
    if (!strings) continue;
    // One entry per string and kind, with a reference for each line.
    PoCatalog catalog;
    std::map<std::string, size_t> byKey;
    for (const ScriptString& s : strings->strings) {
      const std::string context(KindName(s.kind));
      auto [it, added] = byKey.emplace(Key(context, s.text), catalog.entries.size());
      if (added) catalog.entries.push_back(PoEntry{context, s.text, "", false, false, "", {}});
      catalog.entries[it->second].references.emplace_back(script.stem, size_t(s.line));
    }
    // What an earlier extract's file holds is kept.
    std::optional<PoCatalog> old;
    if (!ReadTranslations(poDir, script, &old, error)) return false;
    catalog.header = old ? old->header : NewPoHeader(script.stem);
    if (old) {
      for (const PoEntry& entry : old->entries) {
        auto it = byKey.find(Key(entry.context, entry.id));
        if (it != byKey.end()) {
          PoEntry& now = catalog.entries[it->second];
          // A live entry wins over an obsolete one of the same string.
          if (!now.str.empty() && entry.obsolete) continue;
          now.str = entry.str;
          now.fuzzy = entry.fuzzy;
          now.comments = entry.comments;
        } else if (!entry.str.empty()) {
          PoEntry gone = entry;
          gone.obsolete = true;
          gone.references.clear();
          catalog.entries.push_back(std::move(gone));
        }
      }
    }
    if (!WritePoFile(PoPathFor(poDir, script), catalog, error)) return false;
  }
  return true;
}

bool BuildTranslation(const fs::path& gameDir, const fs::path& poDir, const fs::path& patch,
                      std::vector<std::string>* warnings, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(poDir, ec)) return Fail(error, poDir.string() + ": not a folder");
  Review review;
  std::vector<GameScript> scripts;
  if (!ReviewGame(gameDir, poDir, &review, &scripts, error)) return false;
  for (const Finding& f : review.findings) warnings->push_back(FindingLine(f));

  std::map<const GameScript*, Bytes> translated;
  for (size_t i = 0; i < review.scripts.size(); ++i) {
    const auto& use = review.translations[i];
    if (std::none_of(use.begin(), use.end(), [](const auto& t) { return t.has_value(); })) continue;
    const auto& [script, strings] = review.scripts[i];
    Bytes lines = BuildTranslatedScript(strings.decoded, strings.strings, use);
    if (lines.size() > size_t(vellum::Interpreter::kScriptBufferSize))
      return Fail(error, script->stem + ": the translated script is " +
                             std::to_string(lines.size()) +
                             " bytes long; the player loads at most " +
                             std::to_string(vellum::Interpreter::kScriptBufferSize));
    translated.emplace(script, std::move(lines));
  }
  // In the game's order: translated scripts, and the entries of the game's
  // own patch that stay as they are.
  std::vector<vellum::ArchiveEntry> entries;
  for (const GameScript& script : scripts) {
    auto it = translated.find(&script);
    if (it != translated.end())
      entries.push_back({script.name, std::move(it->second)});
    else if (script.fromGamePatch)
      entries.push_back({script.name, script.lines});
  }
  std::string buildError;
  Bytes archive = vellum::BuildScriptArchive(entries, &buildError);
  if (archive.empty()) return Fail(error, patch.string() + ": " + buildError);
  std::string writeError;
  if (!vellum::WriteFileAtomic(patch, archive, &writeError)) return Fail(error, writeError);
  return true;
}

std::optional<std::vector<std::string>> CheckTranslation(const fs::path& gameDir,
                                                         const fs::path& poDir,
                                                         std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(poDir, ec)) {
    Fail(error, poDir.string() + ": not a folder");
    return std::nullopt;
  }
  Review review;
  std::vector<GameScript> scripts;
  if (!ReviewGame(gameDir, poDir, &review, &scripts, error)) return std::nullopt;
  std::vector<std::string> lines;
  for (const Finding& f : review.findings) lines.push_back(FindingLine(f));
  return lines;
}

}  // namespace vlmtool
