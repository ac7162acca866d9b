// vlmtool's translation kit: the strings found in scripts, the PO files
// written for them and the patch archive built from their translations.
#include "translate/translation_kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "archive/archive_writer.h"
#include "archive/archives.h"
#include "archive/script_text.h"
#include "common/file_io.h"
#include "modes/recollection_list.h"
#include "modes/roll_scripts.h"
#include "modes/tree_script.h"
#include "modes/view_script.h"
#include "text/player_text.h"
#include "translate/po_file.h"
#include "translate/script_strings.h"

namespace vlmtool {
namespace {

namespace fs = std::filesystem;
using vellum::Bytes;

// A scenario script with a string of every kind, and lines of every kind
// that is not one.
constexpr std::string_view kMain =
    "; タイトル\n"                              // 1
    "*title 第一話　夕暮れ\n"                   // 2
    ":START\n"                                  // 3
    ">小春\n"                                   // 4
    "[voice KOH_001\n"                          // 5 markup alone
    "「ねえ＄１、行こう！」%\n"                 // 6
    "\\\n"                                      // 7
    ">小春\n"                                   // 8 the same name again
    "星が<2 ほし>見える。[col 4]青い[col 0]\n"  // 9
    "=\n"                                       // 10
    ">＄０\n"                                   // 11 a string variable
    "\n"                                        // 12
    "*select\n"                                 // 13
    "{はい\n"                                   // 14
    "!V001=1\n"                                 // 15
    "{(F001=1)星図を(V002=1)広げる\n"           // 16
    "!V001=2\n"                                 // 17
    "}\n"                                       // 18
    "*cjmp V001\n"                              // 19
    "{\n"                                       // 20 a branch, not an answer
    "いち\n"                                    // 21
    "{\n"                                       // 22
    "[gra B_X,6]\n"                             // 23 markup alone
    "}\n"                                       // 24
    "*clickmap TOWN\n"                          // 25
    "{\n"                                       // 26 keeps the map's label
    "{*\n"                                      // 27 lights a picture part
    "{(F002=1)海へ\n"                           // 28
    "}\n"                                       // 29
    "@sroll STAFF\n";                           // 30

constexpr std::string_view kMap =
    "; 地図\n"
    ":TOWN\n"
    "3\n"
    "丘の上,40,50,380,290\n"
    "*P,1,2,3,4\n"
    "海,5,6,7,8\n";

// A text that does not convert fails the test but not at once: a function that returns a value
// cannot use ASSERT, so the caller goes on with an empty entry. The tests also use the result as
// the reference for what a script must read like after a round trip.
Bytes Entry(std::string_view text) {
  auto entry = vellum::ScriptTextToEntry(text);
  EXPECT_TRUE(entry) << text;
  return entry.value_or(Bytes{});
}

// Goes through the entry form on purpose, so that the finder sees what it would get from an
// archive rather than the literal's UTF-8.
DecodedScript Decoded(std::string_view text) {
  auto script = DecodeScript(Entry(text));
  EXPECT_TRUE(script);
  return script.value_or(DecodedScript{});
}

// The comparable part of a found string. The equality lets whole vectors be compared, and the
// stream operator makes a mismatch print as line, kind and text instead of raw bytes.
struct Found {
  int line;
  StringKind kind;
  std::string text;
  bool operator==(const Found&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << f.line << ' ' << KindName(f.kind) << " \"" << f.text << '"';
  }
};

// Drops `before` and `after`; those are checked by themselves where they matter, which keeps the
// expected tables short. Order is kept, so a comparison also holds the finder to the order of the
// script.
std::vector<Found> Strings(std::string_view text, ScriptRole role) {
  std::vector<Found> found;
  for (const auto& s : FindScriptStrings(Decoded(text), role))
    found.push_back({s.line, s.kind, s.text});
  return found;
}

TEST(ScriptStrings, FindsEachKindAndNothingElse) {
  const std::vector<Found> main = {
      {2, StringKind::Title, "第一話　夕暮れ"},
      {4, StringKind::Name, "小春"},
      {6, StringKind::Text, "「ねえ＄１、行こう！」%"},
      {8, StringKind::Name, "小春"},
      {9, StringKind::Text, "星が<2 ほし>見える。[col 4]青い[col 0]"},
      {14, StringKind::Choice, "はい"},
      {16, StringKind::Choice, "星図を広げる"},
      {21, StringKind::Text, "いち"},
      {28, StringKind::Choice, "海へ"},
  };
  // The role decides what counts as a string: the script that gives nine strings as a scenario
  // gives none as plain data.
  EXPECT_EQ(Strings(kMain, ScriptRole::Scenario), main);
  const std::vector<Found> map = {{4, StringKind::Label, "丘の上"}, {6, StringKind::Label, "海"}};
  EXPECT_EQ(Strings(kMap, ScriptRole::ClickMaps), map);
  EXPECT_TRUE(Strings(kMain, ScriptRole::Data).empty());

  // The parts of the line a translation keeps.
  auto strings = FindScriptStrings(Decoded(kMain), ScriptRole::Scenario);
  EXPECT_EQ(strings[6].before, "{(F001=1)(V002=1)");
  EXPECT_EQ(strings[0].before, "*title ");
  EXPECT_EQ(FindScriptStrings(Decoded(kMap), ScriptRole::ClickMaps)[0].after, ",40,50,380,290");

  // A line without a UTF-8 form cannot be carried into a translated script.
  std::string error;
  EXPECT_FALSE(DecodeScript(Bytes{'o', 'k', 0, 0x81, 0x7F, 0}, &error));
  EXPECT_EQ(error, "line 2 does not convert from Shift-JIS (CP932)");
}

// The data scripts of the modes, each with lines the player shows and
// lines it does not.
constexpr std::string_view kFlashback =
    ":MIWA1\n"          // 1 a tab's label
    "*星見館へ\n"       // 2 heading
    "夕暮れの町,S01\n"  // 3 scene
    "ラベルなし\n"      // 4 no label: never unlocked
    "\n"                // 5
    ":END\n"            // 6
    "あとの行,S02\n";   // 7 past the end
constexpr std::string_view kView =
    ":VIEW_1\n"                         // 1 a gallery: picture names only
    "TYPE:0\n"                          // 2
    "SET:1\n"                           // 3
    "}\n"                               // 4
    "{\n"                               // 5
    "1:A_STREET,A_DOME\n"               // 6
    "}\n"                               // 7
    ":SCENE\n"                          // 8
    "TYPE:1\n"                          // 9
    "SET:1\n"                           // 10
    "}\n"                               // 11
    "{\n"                               // 12
    "1:3,s_memory,  思い出の川べり \n"  // 13 the blanks around a title stay
    "2:4,s_wish,流れ星、そして,願い\n"  // 14 a title may hold commas
    "0:5,s_x,見えない枠\n"              // 15 slot 0 is never shown
    "3:9999,s_y,旗が不正\n"             // 16 an event flag out of range
    "}\n";                              // 17
constexpr std::string_view kTree =
    "星降る町,0,\n"    // 1
    " 第一話,1,s01\n"  // 2
    "旗なし,x,s01\n"   // 3 a flag that is no number
    "END\n"            // 4
    "結末,4,\n"        // 5
    "ALLEND\n"         // 6
    "外,5,e_sea\n";    // 7 past the end
// Only what stands between the braces can be a string, and a line with nothing but a wide space is
// left out although it is not empty.
constexpr std::string_view kStaff =
    "@GRA A_DOME\n"  // 1
    "{\n"            // 2
    "星降る町\n"     // 3
    "　\n"           // 4 a wide space alone
    "}\n"            // 5
    "@MOJ 1\n";      // 6
// There are no braces here: a line is a command if it begins with '*' or '@', and otherwise it is
// shown. This is why a translated slide must not begin with either.
constexpr std::string_view kSlides =
    "*music 2\n"    // 1
    "@CENTER XY\n"  // 2
    "夜空の下で\n"  // 3
    "*put 1\n";     // 4
constexpr std::string_view kEndRoll =
    "30\n"           // 1 the frame period
    "A_TITLE,0\n"    // 2 a picture
    "*\n"            // 3
    "　　　物語\n"   // 4 indented
    "\n"             // 5
    "demo_assets\n"  // 6
    "*\n"            // 7
    "後ろ\n";        // 8 past the credits

// Each script is run under its own role and must give exactly the listed strings, in order; the
// lines marked as not shown are there to be left out.
TEST(ScriptStrings, FindsWhatTheModesShowInTheirDataScripts) {
  struct Case {
    std::string script;
    ScriptRole role;
    std::vector<Found> found;
  };
  // The last case counts in Shift-JIS bytes: 26 letters and 12 kanji of 2 bytes make 26 + 24 = 50,
  // so the comma is byte 51 and is not seen as a divider. In UTF-8 the same text is 62 bytes long,
  // so counting there would give another answer.
  const Case cases[] = {
      {std::string(kFlashback),
       ScriptRole::RecollectionList,
       {{2, StringKind::Heading, "星見館へ"}, {3, StringKind::Scene, "夕暮れの町"}}},
      {std::string(kView),
       ScriptRole::Viewer,
       {{13, StringKind::Caption, "思い出の川べり"},
        {14, StringKind::Caption, "流れ星、そして,願い"}}},
      {std::string(kTree),
       ScriptRole::BranchTree,
       {{1, StringKind::Branch, "星降る町"},
        {2, StringKind::Branch, "第一話"},
        {5, StringKind::Branch, "結末"}}},
      {std::string(kStaff), ScriptRole::StaffRoll, {{3, StringKind::Roll, "星降る町"}}},
      {std::string(kSlides), ScriptRole::SlideShow, {{3, StringKind::Slide, "夜空の下で"}}},
      {std::string(kEndRoll),
       ScriptRole::CreditColumn,
       {{4, StringKind::Credit, "物語"}, {6, StringKind::Credit, "demo_assets"}}},
      {"*subtitle 第一話,夕暮れの町\n*subtitle 第二話\n*subtitle ,二行目だけ\n",
       ScriptRole::Scenario,
       {{1, StringKind::Card1, "第一話"},
        {1, StringKind::Card2, "夕暮れの町"},
        {2, StringKind::Card1, "第二話"},
        {3, StringKind::Card2, "二行目だけ"}}},
      // The comma past the first 50 bytes: one line of 50 bytes.
      {"*subtitle " + std::string(26, 'a') + "一二三四五六七八九十一二,後\n",
       ScriptRole::Scenario,
       {{1, StringKind::Card1, std::string(26, 'a') + "一二三四五六七八九十一二"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Strings(c.script, c.role), c.found);
  }

  // What stays around each string: labels, flags, script names, depths,
  // indents and the card's comma.
  auto parts = [](std::string_view text, ScriptRole role, size_t k) {
    // Joins the two kept parts with '|' where the string stood. An index past the end gives a
    // marker, so a string that was not found shows as a failed comparison instead of a read
    // outside the vector.
    const auto strings = FindScriptStrings(Decoded(text), role);
    return k < strings.size() ? strings[k].before + "|" + strings[k].after : "<none>";
  };
  EXPECT_EQ(parts(kFlashback, ScriptRole::RecollectionList, 0), "*|");
  EXPECT_EQ(parts(kFlashback, ScriptRole::RecollectionList, 1), "|,S01");
  // The blanks around the title are kept outside the string, two in front and one behind, so a
  // translator can neither lose them nor has to repeat them.
  EXPECT_EQ(parts(kView, ScriptRole::Viewer, 0), "1:3,s_memory,  | ");
  EXPECT_EQ(parts(kTree, ScriptRole::BranchTree, 1), " |,1,s01");
  EXPECT_EQ(parts(kEndRoll, ScriptRole::CreditColumn, 0), "　　　|");
  // The comma goes with the first line of the card when there is one. In the next check the first
  // line is empty, so index 0 is the second line and the comma moves to its `before`.
  EXPECT_EQ(parts("*subtitle 一,二\n", ScriptRole::Scenario, 0), "*subtitle |,");
  EXPECT_EQ(parts("*subtitle ,二\n", ScriptRole::Scenario, 0), "*subtitle ,|");
}

// A problem is either a warning or makes the translation unusable. Unusable means that the line
// would be read as something else or lose a field, and the build then keeps the original; a text
// that is merely too long or lacks markup is only reported.
TEST(ScriptStrings, AssessesTranslations) {
  struct Case {
    StringKind kind;
    std::string_view original;
    std::string translation;
    std::string_view problem;  // empty: none
    bool unusable;
  };
  // Limits come in pairs, the last length that passes and the first that does not: 64 and 65 for a
  // choice, 63 and 64 for a title. For a scene the label counts too: 2043 + 4 bytes of ",S01" is
  // 2047 and fits, 2044 + 4 is 2048 and would cut the label. A credit of 2048 bytes has nothing
  // behind it to lose, so there it is only a warning.
  const Case cases[] = {
      {StringKind::Text, "「あっ」[voice A%", "\"Oh!\"[voice A%", "", false},
      {StringKind::Text, "星<2 ほし>", "Stars", "", false},  // ruby may go
      {StringKind::Text, "あ%", "Ah", "lacks the markup '%'", false},
      {StringKind::Text, "あ[col 4]い[col 0]", "A [col 4]b[col 0] 50%", "adds the markup '%'",
       false},
      {StringKind::Text, "ねえ＄１", "Hey, ＄２", "lacks the markup '＄１'", false},
      {StringKind::Text, "あ▼い", "A▼", "", false},
      {StringKind::Text, "あ", "*hmm*", "begins with '*', which would not be read as text", true},
      {StringKind::Text, "あ", "=)", "begins with '='", true},
      {StringKind::Text, "あ", "one\ntwo", "holds a line break", true},
      {StringKind::Text, "あ", "bad \xC3", "is not well-formed UTF-8", true},
      {StringKind::Name, "館長", "Director", "", false},
      {StringKind::Name, "館長", "The Old Stargazer", "", false},
      {StringKind::Name, "館長", "The Planetarium Head", "is 20 bytes long; a save keeps 19",
       false},
      {StringKind::Name, "館長", std::string(87, 'x'), "is 87 bytes long; the name plate takes 86",
       false},
      {StringKind::Choice, "はい", "Yes (really)", "holds '(', which starts a condition", true},
      {StringKind::Choice, "$1と行く", "Go with $1", "", false},
      {StringKind::Choice, "$1と行く", "Go alone", "lacks '$1' of the original", false},
      {StringKind::Choice, "買う", "Pay $5",
       "adds '$5': '$' and the character after it put in a name", false},
      {StringKind::Choice, "長い", std::string(64, 'x'), "", false},
      {StringKind::Choice, "長い", std::string(65, 'x'),
       "is 65 bytes long; the choice box takes 64", false},
      {StringKind::Label, "丘", "Hill, north", "holds ','", true},
      {StringKind::Label, "丘", "@hill", "begins with '@'", true},
      {StringKind::Title, "第一話", std::string(63, 'x'), "", false},
      {StringKind::Title, "第一話", std::string(64, 'x'), "is 64 bytes long; a save keeps 63",
       false},
      {StringKind::Card1, "第一話", "Chapter 1, Dusk", "holds ','", true},
      {StringKind::Card1, "第一話", std::string(49, 'x'), "", false},
      {StringKind::Card1, "第一話", std::string(50, 'x'), "the card finds the comma", true},
      {StringKind::Card2, "夕暮れ", "Dusk, at last", "", false},
      {StringKind::Scene, "夕暮れの町", "Dusk, in town", "holds ','", true},
      {StringKind::Scene, "夕暮れの町", ":Town", "begins with ':'", true},
      {StringKind::Scene, "夕暮れの町", std::string(2043, 'x'), "", false},
      {StringKind::Scene, "夕暮れの町", std::string(2044, 'x'),
       "makes the line 2048 bytes long; the game reads 2047, and the scene's label would be lost",
       true},
      {StringKind::Heading, "星見館へ", "*To the Hall*", "", false},
      {StringKind::Caption, "思い出", "Memories, by the river", "", false},
      {StringKind::Branch, "第一話", "Chapter 1, part 1", "holds ','", true},
      {StringKind::Branch, "第一話", " Chapter 1", "begins with a blank", true},
      {StringKind::Roll, "物語", "@Story", "begins with '@'", true},
      {StringKind::Roll, "物語", "Story {draft}", "", false},
      {StringKind::Slide, "夜空", "*Night sky*", "begins with '*'", true},
      {StringKind::Credit, "物語", std::string(2048, 'x'),
       "makes the line 2048 bytes long; the game reads 2047", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(KindName(c.kind)) + ": " + c.translation);
    // A scene keeps its label after it, as on its line.
    const std::string after = c.kind == StringKind::Scene ? ",S01" : "";
    // The first line of a card needs its comma here, because the limit is about where that comma
    // falls: after 49 bytes it is byte 50 and is still found, after 50 bytes it is byte 51 and is
    // not.
    const std::string cardAfter = c.kind == StringKind::Card1 ? "," : after;
    auto problems =
        AssessTranslation({0, c.kind, std::string(c.original), "", cardAfter}, c.translation);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector. A case without a problem ends here, and its `unusable` is not looked at.
    if (c.problem.empty()) {
      EXPECT_TRUE(problems.empty()) << problems.front().text;
      continue;
    }
    // Must be an ASSERT, since the next lines use front(). It ends the whole test, so the cases
    // after a failing one are not run.
    ASSERT_FALSE(problems.empty());
    // Only the first problem is compared, and only by a part of its text. A name of 87 bytes is
    // over the save's limit as well, but the limit of the name plate has to be the one told first.
    EXPECT_NE(problems.front().text.find(c.problem), std::string::npos) << problems.front().text;
    EXPECT_EQ(problems.front().unusable, c.unusable);
  }
}

// Gives each test a game directory, a PO directory and a patch file of its own. The usual order is
// WriteGame, Extract, Translate, Build, then PatchEntries or PatchText. The patch is built beside
// the game directory, not in it, so it does not affect later steps until a test copies it in.
class TranslationKit : public testing::Test {
 protected:
  // Creates the parent directory as well, which the patch file needs. The PO directory is not made
  // here; extraction has to cope with its absence.
  TranslationKit() { fs::create_directories(game_); }
  // The overload with an error code does not throw when a file cannot be removed; an exception
  // leaving a destructor would end the whole test program.
  ~TranslationKit() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The game: MAIN and MAP with strings, data scripts and a script with no
  // strings beside them.
  void WriteGame(std::string_view main = kMain) {
    // A second call replaces the archive, which is how a test changes the game under existing PO
    // files. VIEW has a line that looks like a title but neither TYPE nor braces around it, so it
    // gives no PO file, and neither does S02.
    WriteArchive(game_ / "vg_data.vlm", {{"MAIN", Entry(main)},
                                         {"MAP", Entry(kMap)},
                                         {"STAFF", Entry("{\n星降る町\n}\n")},
                                         {"VIEW", Entry(":SCENE\n1:3,s,思い出\n")},
                                         {"S02", Entry("*chain main\n")}});
  }
  // Takes entries as plain lines; the archive holds them negated, which is why the readers below
  // negate again. ASSERT leaves only this function, so after a failed write the test itself goes
  // on.
  static void WriteArchive(const fs::path& file, const std::vector<vellum::ArchiveEntry>& entries) {
    ASSERT_TRUE(vellum::WriteFileAtomic(file, vellum::BuildScriptArchive(entries)));
  }

  // May be called again on the same PO directory: the translations already there are then merged
  // into the new files. No test here expects a note, so any note is a failure.
  void Extract() {
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(ExtractTranslation(game_, po_, &notes, &error)) << error;
    EXPECT_TRUE(notes.empty()) << notes.front();
  }
  // Returns the warnings for the caller to judge, because most tests build with strings still
  // untranslated and that is no failure.
  std::vector<std::string> Build() {
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_TRUE(BuildTranslation(game_, po_, patch_, &warnings, &error)) << error;
    return warnings;
  }
  // A failed check returns a marker line and not an empty list, which would look like a
  // translation with nothing left to do.
  std::vector<std::string> Check() {
    std::string error;
    auto findings = CheckTranslation(game_, po_, &error);
    EXPECT_TRUE(findings) << error;
    return findings.value_or(std::vector<std::string>{"<failed>"});
  }

  // A file that cannot be read fails the test and gives an empty catalog, so callers that index
  // into the entries first check their number or rely on the script having strings.
  PoCatalog Po(const std::string& script) {
    std::string error;
    auto catalog = ReadPoFile(po_ / (script + ".po"), &error);
    EXPECT_TRUE(catalog) << error;
    return catalog.value_or(PoCatalog{});
  }
  // Sets the translation (and fuzzy mark) of entries by their msgid.
  void Translate(const std::string& script,
                 const std::map<std::string, std::pair<std::string, bool>>& translations) {
    // Reads the file, changes the entries named and writes it back; the others keep what they had,
    // so calls for one script add up. Entries are matched by msgid alone, without the context, and
    // a msgid that is not in the file is passed over silently, so a misspelt one shows only in
    // later checks.
    PoCatalog catalog = Po(script);
    for (PoEntry& entry : catalog.entries) {
      auto it = translations.find(entry.id);
      if (it == translations.end()) continue;
      entry.str = it->second.first;
      entry.fuzzy = it->second.second;
    }
    std::string error;
    ASSERT_TRUE(WritePoFile(po_ / (script + ".po"), catalog, &error)) << error;
  }

  // The patch archive's entries: name to (un-negated) lines.
  std::map<std::string, Bytes> PatchEntries() {
    // Keyed by name, so tests can ask for an entry without knowing its place in the archive.
    std::map<std::string, Bytes> entries;
    vellum::ArchiveSet set = vellum::ReadArchiveIndex(patch_, vellum::IndexFormat::Script);
    EXPECT_TRUE(set.problem.empty()) << set.problem;
    for (size_t i = 0; i < set.names.size(); ++i) {
      Bytes bytes;
      EXPECT_TRUE(set.ReadEntry(int(i), bytes));
      vellum::NegateScriptBytes(bytes);
      entries[set.names[i]] = bytes;
    }
    return entries;
  }
  // What the player reads for a script, the patch beside the game.
  Bytes Played(const fs::path& gameDir, const std::string& name) {
    // Uses the player's own archive lookup instead of the kit's, so this also proves that a script
    // in vg_data2.vlm wins over the one of the same name in vg_data.vlm.
    vellum::Archives archives;
    archives.OpenScriptArchives(gameDir, false);
    Bytes bytes;
    EXPECT_TRUE(archives.Read(archives.FindScript(name), bytes)) << name;
    vellum::NegateScriptBytes(bytes);
    return bytes;
  }
  // Tells a script that is absent from one that is empty. The count comes first because operator[]
  // on the map would insert an empty entry.
  std::string PatchText(const std::string& name) {
    auto entries = PatchEntries();
    if (!entries.count(name)) return "<missing>";
    return vellum::ScriptEntryToText(entries[name]).value_or("<not text>");
  }

  // The random part keeps test processes that run at the same time out of each other's files. This
  // member has to stay ahead of the three below it, which are initialised from it in order of
  // declaration.
  fs::path dir_ =
      fs::temp_directory_path() / ("vellum_translate_" + std::to_string(std::random_device()()));
  fs::path game_ = dir_ / "game";
  fs::path po_ = dir_ / "po";
  fs::path patch_ = dir_ / "vg_data2.vlm";
};

TEST_F(TranslationKit, ExtractWritesAnEntryPerStringWithEachLineItIsOn) {
  WriteGame();
  Extract();
  std::vector<std::string> files;
  for (const auto& f : fs::directory_iterator(po_)) files.push_back(f.path().filename().string());
  // The order of a directory listing is unspecified, so it is sorted before comparing. MESSAGES.po
  // is there without a script of that name in the game: it holds the player's own words.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"MAIN.po", "MAP.po", "MESSAGES.po", "STAFF.po"}));

  PoCatalog main = Po("MAIN");
  ASSERT_EQ(main.entries.size(), 8u);
  EXPECT_NE(main.header.find("charset=UTF-8"), std::string::npos);
  const PoEntry& name = main.entries[1];
  EXPECT_EQ(name.context, "name");
  EXPECT_EQ(name.id, "小春");
  EXPECT_EQ(name.references,
            (std::vector<std::pair<std::string, size_t>>{{"MAIN", 4}, {"MAIN", 8}}));
  EXPECT_EQ(main.entries[5].context, "choice");
  EXPECT_EQ(main.entries[5].id, "星図を広げる");
  EXPECT_EQ(Po("MAP").entries[0].context, "label");
}

TEST_F(TranslationKit, RoundTripGivesTheOriginalScripts) {
  WriteGame();
  // The game's own patch, in Shift-JIS, replaces a script and adds one; an
  // earlier translation patch's UTF-8 entry is no part of the game.
  const Bytes patchedMap = Entry(":TOWN\n1\n丘,1,2,3,4\n");
  const Bytes extra = Entry("追加の行\n");
  // The MAP here must win over the one in vg_data.vlm, which has two labels, so MAP.po is expected
  // to have one. MAIN must still be taken from vg_data.vlm, because the entry here declares UTF-8.
  WriteArchive(game_ / "vg_data2.vlm",
               {{"MAP", patchedMap}, {"EXTRA", extra}, {"MAIN", Entry(";encoding utf-8\nold\n")}});
  Extract();
  EXPECT_EQ(Po("MAP").entries.size(), 1u);
  EXPECT_EQ(Po("EXTRA").entries.size(), 1u);

  // Nothing translated: the patch holds only the game's own entries, so
  // the player reads every script as it was.
  Build();
  auto entries = PatchEntries();
  // Two and not three: the older translated MAIN is dropped. The built patch takes the place of
  // the game's own, so it has to carry MAP and EXTRA along or they would be lost.
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries["MAP"], patchedMap);
  EXPECT_EQ(entries["EXTRA"], extra);
  fs::copy_file(patch_, game_ / "vg_data2.vlm", fs::copy_options::overwrite_existing);
  EXPECT_EQ(Played(game_, "MAIN"), Entry(kMain));
  EXPECT_EQ(Played(game_, "MAP"), patchedMap);

  // Every string "translated" as itself: each script comes out as UTF-8
  // under the declaration, and is the original line for line.
  for (const std::string script : {"MAIN", "MAP", "EXTRA", "STAFF"}) {
    PoCatalog catalog = Po(script);
    for (PoEntry& entry : catalog.entries) entry.str = entry.id;
    ASSERT_TRUE(WritePoFile(po_ / (script + ".po"), catalog, nullptr));
  }
  EXPECT_TRUE(Build().empty());
  entries = PatchEntries();
  // MAIN and STAFF join the two entries of the game's own patch; VIEW and S02 have no strings and
  // stay out.
  ASSERT_EQ(entries.size(), 4u);
  const std::map<std::string, Bytes> originals = {{"MAIN", Entry(kMain)},
                                                  {"MAP", patchedMap},
                                                  {"EXTRA", extra},
                                                  {"STAFF", Entry("{\n星降る町\n}\n")}};
  for (auto& [name, lines] : entries) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(vellum::IsUtf8ScriptEntry(lines));
    auto text = vellum::ScriptEntryToText(lines);
    ASSERT_TRUE(text);
    EXPECT_EQ(Entry(text->substr(vellum::kUtf8ScriptDeclaration.size() + 1)), originals.at(name));
  }
}

TEST_F(TranslationKit, ThePlayersWordsAndTheLanguageGoIntoATableOfTheirOwn) {
  WriteGame();
  Extract();
  PoCatalog player = Po("MESSAGES");
  // One entry per text, in the player's order, whether or not the game uses the text.
  ASSERT_EQ(player.entries.size(), vellum::PlayerTexts().size());
  EXPECT_EQ(player.entries[0].context, "player");
  EXPECT_EQ(player.entries[0].id, vellum::PlayerTexts()[0]);
  // Untouched, the player's words stay Japanese and nothing is said of them.
  for (const std::string& warning : Build())
    EXPECT_EQ(warning.find("MESSAGES"), std::string::npos) << warning;
  EXPECT_FALSE(PatchEntries().count("MESSAGES"));

  // Begun: what is translated goes into the table, under the language the
  // PO header names; what is missing, holds a tab or is gone is told.
  player.header = "Content-Type: text/plain; charset=UTF-8\nLanguage: fr\n";
  // One plain text, one with a line break, which the table can write as an escape, and one with a
  // tab, which it cannot because the tab divides its two columns.
  for (PoEntry& entry : player.entries) {
    if (entry.id == "セーブしました") entry.str = "Sauvegardé";
    if (entry.id == "セーブデータが壊れています。\nセーブデータを初期化します。")
      entry.str = "Sauvegarde abîmée.\nElle est remise à zéro.";
    if (entry.id == "削除") entry.str = "Sup\tprimer";
  }
  player.entries.push_back(PoEntry{"player", "もう無い", "Plus là", false, false, "", {}});
  ASSERT_TRUE(WritePoFile(po_ / "MESSAGES.po", player, nullptr));
  const std::vector<std::string> findings = Check();
  // Looks for single lines because the full list is long: it also names the other untranslated
  // texts of the player and of the scripts.
  auto told = [&](const std::string& text) {
    return std::any_of(findings.begin(), findings.end(),
                       [&](const std::string& f) { return f == text; });
  };
  EXPECT_TRUE(told("MESSAGES: player: \"ロード\": untranslated"));
  EXPECT_TRUE(told("MESSAGES: player: \"削除\": holds a tab, which the player's table cannot keep "
                   "(the original is kept)"));
  EXPECT_TRUE(told("MESSAGES: player: translated, but the player shows no text \"もう無い\" "
                   "(extract again)"));
  EXPECT_FALSE(told("MESSAGES: player: \"セーブしました\": untranslated"));

  Build();
  const std::string table = PatchText("MESSAGES");
  // Only the two usable translations are written; the one with a tab and the one for a text that
  // is gone are left out. The line break is stored as a backslash and an n, so that an entry stays
  // on one line.
  EXPECT_EQ(table,
            ";encoding utf-8\n;language fr\nセーブしました\tSauvegardé\n"
            "セーブデータが壊れています。\\nセーブデータを初期化します。\tSauvegarde abîmée.\\nElle "
            "est remise à zéro.\n");
  std::vector<std::string> problems;
  // The player's own parser must accept the table without a complaint, the language line included;
  // that line is read separately below.
  const auto parsed = vellum::ParsePlayerTextTable(table, &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(parsed.at("セーブしました"), "Sauvegardé");
  auto entries = PatchEntries();
  EXPECT_EQ(vellum::DeclaredLanguage(entries["MESSAGES"]), "fr");
}

TEST_F(TranslationKit, TranslationsReplaceTheirLinesAndKeepTheRest) {
  WriteGame();
  Extract();
  Translate("MAIN", {{"第一話　夕暮れ", {"Chapter 1: Dusk", false}},
                     {"小春", {"Koharu", false}},
                     {"「ねえ＄１、行こう！」%", {"\"Hey, ＄１, let's go!\"%", true}},  // fuzzy
                     {"星図を広げる", {"Open the star chart", false}},
                     {"はい", {"Yes (sure)", false}}});  // unusable
  const std::vector<std::string> warnings = Build();
  const std::string expected =
      ";encoding utf-8\n"
      "; タイトル\n"
      "*title Chapter 1: Dusk\n"
      ":START\n"
      ">Koharu\n"
      "[voice KOH_001\n"
      "「ねえ＄１、行こう！」%\n"
      "\\\n"
      ">Koharu\n"
      "星が<2 ほし>見える。[col 4]青い[col 0]\n"
      "=\n"
      ">＄０\n"
      "\n"
      "*select\n"
      "{はい\n"
      "!V001=1\n"
      "{(F001=1)(V002=1)Open the star chart\n"
      "!V001=2\n"
      "}\n"
      "*cjmp V001\n"
      "{\n"
      "いち\n"
      "{\n"
      "[gra B_X,6]\n"
      "}\n"
      "*clickmap TOWN\n"
      "{\n"
      "{*\n"
      "{(F002=1)海へ\n"
      "}\n"
      "@sroll STAFF\n";
  EXPECT_EQ(PatchText("MAIN"), expected);
  // A script without a translation stays out of the patch.
  EXPECT_EQ(PatchEntries().count("MAP"), 0u);

  // Line numbers are those of the game's script, without the declaration line that the patch adds.
  // Scripts that stay out of the patch are reported too.
  const std::vector<std::string> expectedWarnings = {
      "MAIN:6: text: fuzzy",
      "MAIN:9: text: untranslated",
      "MAIN:14: choice: holds '(', which starts a condition in an answer (the original is kept)",
      "MAIN:21: text: untranslated",
      "MAIN:28: choice: untranslated",
      "MAP:4: label: untranslated",
      "MAP:6: label: untranslated",
      "STAFF:2: roll: untranslated",
  };
  EXPECT_EQ(warnings, expectedWarnings);
}

// The lines of a script's text, the declaration line of a translated one
// left out.
std::vector<std::string> TextLines(std::string_view text) {
  // The extra byte is the line break after the declaration.
  if (text.starts_with(vellum::kUtf8ScriptDeclaration))
    text.remove_prefix(vellum::kUtf8ScriptDeclaration.size() + 1);
  std::vector<std::string> lines;
  // Without a further line break find() gives npos, which min() turns into the end of the text.
  // Blank lines inside are kept, but a final line break adds no empty line: "a\nb\n" and "a\nb"
  // both give two lines.
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// The modes' data scripts and a title card: with nothing translated the
// player reads them as they were; a translation replaces its string and
// nothing else, and the player's own readers find it in its field with the
// line's labels, flags, names and indent as they were.
TEST_F(TranslationKit, DataScriptsChangeOnlyWhereTranslated) {
  // The two commands name STAFF and SLIDES, the second with a blank after the name, and both
  // scripts must get a PO file. The map below only views this string, so it has to outlive the
  // map.
  const std::string main = "*subtitle 第一話,夕暮れの町\n@sroll STAFF\n*roll SLIDES \n";
  const std::map<std::string, std::string_view> originals = {
      {"MAIN", main},        {"SYS_FLASHBAK", kFlashback},
      {"VIEW", kView},       {"SELTREE", kTree},
      {"STAFF", kStaff},     {"SLIDES", kSlides},
      {"ENDROLL", kEndRoll}, {"EFFECT", ":BLINK\nN,60,50,60\n"}};
  std::vector<vellum::ArchiveEntry> entries;
  for (const auto& [name, text] : originals) entries.push_back({name, Entry(text)});
  WriteArchive(game_ / "vg_data.vlm", entries);
  Extract();
  for (const auto& [name, text] : originals)
    EXPECT_EQ(fs::exists(po_ / (name + ".po")), name != "EFFECT") << name;

  Build();
  // The archive must exist and be readable with no entries in it; it is then put beside the game
  // to show that an empty patch hides nothing.
  EXPECT_TRUE(PatchEntries().empty());
  fs::copy_file(patch_, game_ / "vg_data2.vlm");
  for (const auto& [name, text] : originals) EXPECT_EQ(Played(game_, name), Entry(text)) << name;
  // Takes the empty patch away again, so that the next build starts from the plain game.
  fs::remove(game_ / "vg_data2.vlm");

  Translate("MAIN",
            {{"第一話", {"Chapter 1", false}}, {"夕暮れの町", {"The Town at Dusk", false}}});
  Translate("SYS_FLASHBAK", {{"夕暮れの町", {"The Town at Dusk", false}}});
  Translate("VIEW", {{"思い出の川べり", {"The Riverside, Remembered", false}}});
  Translate("SELTREE", {{"第一話", {"Chapter 1", false}}});
  Translate("STAFF", {{"星降る町", {"The Town of Falling Stars", false}}});
  Translate("SLIDES", {{"夜空の下で", {"Under the night sky", false}}});
  Translate("ENDROLL", {{"物語", {"Story", false}}});
  Build();
  auto patch = PatchEntries();
  // Eight scripts less EFFECT, which has no strings.
  EXPECT_EQ(patch.size(), 7u);
  // The number is the line in the original script, counted from 1, and the text is the whole line
  // as it must read afterwards. Both halves of the title card sit on one line, so MAIN too has a
  // single changed line.
  const std::map<std::string, std::pair<size_t, std::string>> changed = {
      {"MAIN", {1, "*subtitle Chapter 1,The Town at Dusk"}},
      {"SYS_FLASHBAK", {3, "The Town at Dusk,S01"}},
      {"VIEW", {13, "1:3,s_memory,  The Riverside, Remembered "}},
      {"SELTREE", {2, " Chapter 1,1,s01"}},
      {"STAFF", {3, "The Town of Falling Stars"}},
      {"SLIDES", {3, "Under the night sky"}},
      {"ENDROLL", {4, "　　　Story"}},
  };
  for (const auto& [name, line] : changed) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(vellum::IsUtf8ScriptEntry(patch[name]));
    const std::vector<std::string> now = TextLines(PatchText(name));
    std::vector<std::string> expected = TextLines(originals.at(name));
    ASSERT_GE(expected.size(), line.first);
    // The expected script is the original with this one line exchanged, so a change anywhere else
    // fails the comparison as well.
    expected[line.first - 1] = line.second;
    EXPECT_EQ(now, expected);
  }

  // As the modes read them (a data script is loaded without its
  // declaration line).
  auto data = [&](const std::string& name) {
    Bytes bytes = patch[name];
    // Removes the declaration and the byte that ends its line. Left in, it would be read as the
    // first line of data and shift the positions checked below.
    bytes.erase(bytes.begin(), bytes.begin() + vellum::kUtf8ScriptDeclaration.size() + 1);
    return bytes;
  };
  constexpr auto kUtf8 = vellum::TextCodec::Utf8;
  const vellum::RecollectionList list = vellum::ReadRecollectionList(data("SYS_FLASHBAK"), kUtf8);
  ASSERT_EQ(list.Size(), 5);
  EXPECT_EQ(list.display[2], "The Town at Dusk");
  EXPECT_EQ(list.labels[2], "S01");

  const auto section = vellum::ReadViewSection(data("VIEW"), "SCENE", kUtf8);
  ASSERT_TRUE(section && section->sets.size() == 1 && !section->sets[0].slots.empty());
  const auto replay = vellum::ParseReplaySlot(section->sets[0].slots[0], kUtf8);
  ASSERT_TRUE(replay);
  EXPECT_EQ(replay->eventFlag, 3);
  // The script name comes out in capitals and the title without the blanks around it, though the
  // patched line still has both as they were written.
  EXPECT_EQ(replay->script, "S_MEMORY");
  EXPECT_EQ(replay->title, "The Riverside, Remembered");

  const std::vector<vellum::Tree> trees = vellum::ParseTreeScript(data("SELTREE"));
  ASSERT_EQ(trees.size(), 2u);
  // Two and not three: the item whose flag is no number is skipped. The depth checked below comes
  // from the leading blank, which the translation had to leave in place.
  ASSERT_EQ(trees[0].size(), 2u);
  EXPECT_EQ(trees[0][1].name, "Chapter 1");
  EXPECT_EQ(trees[0][1].depth, 1);
  EXPECT_EQ(trees[0][1].flag, 1);
  EXPECT_EQ(trees[0][1].target, "s01");

  const auto credits = vellum::ParseEndRollScript(data("ENDROLL"));
  ASSERT_TRUE(credits);
  EXPECT_EQ(credits->periodMs, 30);
  ASSERT_EQ(credits->pictures.size(), 1u);
  EXPECT_EQ(credits->pictures[0].name, "A_TITLE");
  // The indent and the blank line have survived, and the line after the second '*' is not among
  // the credits.
  EXPECT_EQ(credits->credits, (std::vector<std::string>{"　　　Story", "", "demo_assets"}));
}

TEST_F(TranslationKit, CheckListsWhatIsMissingFuzzyTooLongOrStale) {
  WriteGame();
  Extract();
  Translate("STAFF", {{"星降る町", {"The Town of Falling Stars", false}}});
  Translate("MAP", {{"丘の上", {"Hill", false}}, {"海", {"The sea", true}}});
  // Eight untranslated entries of MAIN and the fuzzy one of MAP. The name that stands on two lines
  // counts once, because findings are made per entry.
  EXPECT_EQ(Check().size(), 9u);

  Translate("MAIN",
            {{"第一話　夕暮れ", {std::string(70, 'T'), false}},
             {"小春", {"Koharu", false}},
             {"「ねえ＄１、行こう！」%", {"\"Hey, ＄１, let's go!\"%", false}},
             {"星が<2 ほし>見える。[col 4]青い[col 0]", {"Stars, [col 4]blue[col 0].", false}},
             {"はい", {"Yes", false}},
             {"星図を広げる", {"Open the chart", false}},
             {"いち", {"One", false}},
             {"海へ", {"To the sea", false}}});
  // The same translation without the fuzzy mark, which is enough to clear its finding.
  Translate("MAP", {{"海", {"The sea", false}}});
  EXPECT_EQ(Check(), std::vector<std::string>{"MAIN:2: title: is 70 bytes long; a save keeps 63"});

  // A translated entry whose line changed since the extract, and a PO file
  // that names no script.
  WriteGame(std::string(kMain).replace(kMain.find("いち"), 6, "に"));
  ASSERT_TRUE(vellum::WriteFileAtomic(po_ / "GONE.po", "msgid \"\"\nmsgstr \"\"\n"));
  // The changed line is told twice: its new text has no translation, and the old translation has
  // lost its line.
  const std::vector<std::string> expected = {
      "GONE: no script of the game with strings has this name",
      "MAIN:2: title: is 70 bytes long; a save keeps 63",
      "MAIN:21: text: untranslated",
      "MAIN:21: text: translated, but no line of the script reads \"いち\" any more (extract "
      "again)",
  };
  EXPECT_EQ(Check(), expected);

  // Extracting again keeps every translation that still applies and keeps
  // the one that no longer does as obsolete.
  Extract();
  PoCatalog main = Po("MAIN");
  // Eight live entries, the new text among them, and the obsolete one at the end.
  EXPECT_EQ(main.entries.size(), 9u);
  EXPECT_EQ(main.entries[1].str, "Koharu");
  EXPECT_EQ(main.entries.back().id, "いち");
  EXPECT_TRUE(main.entries.back().obsolete);
  // What remains is GONE, the title that is too long and the new text without a translation.
  EXPECT_EQ(Check().size(), 3u);  // no longer stale, and GONE stays
}

TEST_F(TranslationKit, RefusesPoFilesItCannotRead) {
  WriteGame();
  Extract();
  // The first file breaks off after a msgid without a string, and the error has to name the file
  // and a line. The second is well formed but declares another charset, which the message gives in
  // lower case.
  const std::pair<std::string, std::string> cases[] = {
      {"msgid \"a\"\nmsgstr \"b\"\nmsgid", "MAIN.po: line"},
      {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
       "MAIN.po: the messages are in iso-8859-1"},
  };
  for (const auto& [contents, why] : cases) {
    SCOPED_TRACE(contents);
    ASSERT_TRUE(vellum::WriteFileAtomic(po_ / "MAIN.po", contents));
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_FALSE(BuildTranslation(game_, po_, patch_, &warnings, &error));
    EXPECT_NE(error.find(why), std::string::npos) << error;
    // No build has succeeded in this test, so a patch found here would have been written in spite
    // of the error.
    EXPECT_FALSE(fs::exists(patch_));
    EXPECT_FALSE(CheckTranslation(game_, po_, &error));
  }
}

}  // namespace
}  // namespace vlmtool
