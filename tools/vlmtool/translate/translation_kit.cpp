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
#include "text/player_text.h"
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

// An earlier extract's translations, fuzzy marks and comments kept in a
// new catalog (its entries indexed by Key in `byKey`); those of strings
// that are gone stay as obsolete entries.
void KeepTranslations(const PoCatalog& old, const std::map<std::string, size_t>& byKey,
                      PoCatalog& catalog) {
  for (const PoEntry& entry : old.entries) {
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

// The player's own words (menus, prompts, dialogs) have a PO file of their
// own, which `build` turns into the patch's table of them.
constexpr std::string_view kPlayerStem = "MESSAGES";
constexpr std::string_view kPlayerContext = "player";

fs::path PlayerPoPath(const fs::path& poDir) { return poDir / (std::string(kPlayerStem) + ".po"); }

// The "Language:" of a PO header, when it names one a script can declare.
std::optional<std::string> HeaderLanguage(const std::string& header) {
  for (size_t at = 0; at < header.size();) {
    size_t end = header.find('\n', at);
    if (end == std::string::npos) end = header.size();
    std::string_view line(header.data() + at, end - at);
    at = end + 1;
    constexpr std::string_view kField = "Language:";
    if (!line.starts_with(kField)) continue;
    line.remove_prefix(kField.size());
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    std::string declared(vellum::kUtf8ScriptDeclaration);
    declared += '\0';
    declared += ";language " + std::string(line) + '\0';
    return vellum::DeclaredLanguage(vellum::ByteSpan(
        reinterpret_cast<const uint8_t*>(declared.data()), declared.size()));
  }
  return std::nullopt;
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
  std::map<std::string, std::string> player;  // the player's words put in
  std::optional<std::string> language;        // the first PO header's that names one
  std::vector<Finding> findings;
};

// The player's own words from MESSAGES.po, when the folder has it: what
// can be put in, and the findings (as for a script's strings, without
// lines).
bool ReviewPlayerTexts(const fs::path& poDir, Review* review, std::string* error) {
  const fs::path file = PlayerPoPath(poDir);
  std::error_code ec;
  if (!fs::exists(file, ec)) return true;
  std::optional<PoCatalog> catalog = ReadPoFile(file, error);
  if (!catalog) return false;
  if (!review->language) review->language = HeaderLanguage(catalog->header);
  const std::string stem(kPlayerStem);
  std::map<std::string, const PoEntry*> entries;
  for (const PoEntry& entry : catalog->entries)
    if (!entry.obsolete) entries.emplace(Key(entry.context, entry.id), &entry);
  // A file with nothing translated leaves the player's words Japanese, as
  // they may stay: only a table begun is told what it lacks.
  const bool begun = std::any_of(catalog->entries.begin(), catalog->entries.end(),
                                 [](const PoEntry& e) { return !e.obsolete && !e.str.empty(); });
  std::set<std::string> known;
  for (const char* text : vellum::PlayerTexts()) {
    known.insert(Key(kPlayerContext, text));
    auto it = entries.find(Key(kPlayerContext, text));
    const PoEntry* entry = it == entries.end() ? nullptr : it->second;
    std::string problem;
    if (!entry || entry->str.empty()) problem = "untranslated";
    else if (entry->fuzzy) problem = "fuzzy";
    else if (entry->str.find('\t') != std::string::npos)
      problem = "holds a tab, which the player's table cannot keep (the original is kept)";
    else review->player[text] = entry->str;
    if (!problem.empty() && begun)
      review->findings.push_back({stem, 0, std::string(kPlayerContext) + ": \"" + text + "\": " + problem});
  }
  for (const PoEntry& entry : catalog->entries)
    if (!entry.obsolete && !entry.str.empty() && !known.count(Key(entry.context, entry.id)))
      review->findings.push_back({stem, 0, (entry.context.empty() ? "?" : entry.context) +
                                               ": translated, but the player shows no text \"" +
                                               entry.id + "\" (extract again)"});
  return true;
}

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
    if (catalog && !review->language) review->language = HeaderLanguage(catalog->header);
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
  if (!ReviewPlayerTexts(poDir, review, error)) return false;
  stems.insert(std::string(kPlayerStem));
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
    if (old) KeepTranslations(*old, byKey, catalog);
    if (!WritePoFile(PoPathFor(poDir, script), catalog, error)) return false;
  }

  // The player's own words, in the order a player meets them.
  PoCatalog player;
  std::map<std::string, size_t> byKey;
  for (const char* text : vellum::PlayerTexts()) {
    byKey.emplace(Key(kPlayerContext, text), player.entries.size());
    player.entries.push_back(PoEntry{std::string(kPlayerContext), text, "", false, false, "", {}});
  }
  const fs::path playerFile = PlayerPoPath(poDir);
  std::optional<PoCatalog> old;
  if (fs::exists(playerFile, ec) && !(old = ReadPoFile(playerFile, error))) return false;
  player.header = old ? old->header : NewPoHeader(std::string(kPlayerStem));
  if (old) KeepTranslations(*old, byKey, player);
  return WritePoFile(playerFile, player, error);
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
  // The player's own words, and the translation's language, in a table
  // of their own.
  if (!review.player.empty() || review.language) {
    const std::string name(vellum::kPlayerTextEntry);
    if (std::any_of(scripts.begin(), scripts.end(),
                    [&](const GameScript& script) { return script.name == name; })) {
      warnings->push_back(name + ": the game has a script of this name; the player's words and "
                                 "the language are left out");
    } else {
      std::string tableError;
      auto table = vellum::ScriptTextToEntry(
          vellum::FormatPlayerTextTable(review.player, review.language.value_or("")), &tableError);
      if (!table) return Fail(error, name + ": " + tableError);
      entries.push_back({name, std::move(*table)});
    }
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
