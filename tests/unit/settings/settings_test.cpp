/*
 * Feeds settings text to a store and checks what is read, rewritten and refused, then checks the
 * typed settings filled from such a store. Most tests go through Parsed(), whose store has no
 * path, so writes show up in Serialise() alone. The SettingsFile fixture covers the disk side:
 * folders made on demand, a second store rereading the file, and failed writes. The Settings tests
 * at the end pass a store to ReadAll and compare fields, including defaults for missing keys and
 * the clamping of numbers.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "common/file_io.h"
#include "common/text_encoding.h"
#include "settings/settings_store.h"

namespace vellum {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public testing::Test {
 protected:
  SettingsFile() {
    std::random_device rd;
    // Picks a name but does not create the folder, so the write test starts with every parent
    // folder missing.
    dir_ = fs::temp_directory_path() / ("vellum_settings_" + std::to_string(rd()));
  }
  ~SettingsFile() override {
    std::error_code ec;
    // The error_code form reports failure without throwing, which matters inside a destructor.
    fs::remove_all(dir_, ec);
  }
  // A missing file gives "<missing>" so that a failed comparison tells it apart from an empty one.
  std::string FileText(const fs::path& p) {
    auto bytes = ReadWholeFile(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
  }
  fs::path dir_;
};

// The text must be representable in CP932, because the result is dereferenced without a check.
std::string Sjis(std::string_view utf8) { return *Utf8ToCp932(utf8); }

SettingsStore Parsed(std::string_view text) {
  SettingsStore store;
  store.Parse(text);
  return store;
}

// No row spells out -1200, so getting it back can only mean that the default was used. The whole
// value has to be a number once outer blanks are dropped: "12x" does not read as 12.
TEST(SettingsStore, NumbersAreDecimalOrTheDefault) {
  struct Case {
    const char* text;
    int expected;  // the default is -1200
  };
  // The rows around 2147483647 and -2147483648 pin the int range: one step beyond either end gives
  // the default, not the nearest end. The lowest int is written as -2147483647 - 1 because the
  // literal 2147483648 does not fit an int.
  const Case cases[] = {
      {"abc", -1200},
      {"-300", -300},
      {"  42\t", 42},
      {"+7", 7},
      {"-0", 0},
      {"", -1200},
      {"-", -1200},
      {"12x", -1200},
      {"1 2", -1200},
      {"0x10", -1200},
      {"1.5", -1200},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", -1200},
      {"-2147483649", -1200},
      {"99999999999999999999", -1200},
  };
  for (const auto& c : cases) {
    SettingsStore store = Parsed(std::string("[FARSTEAD]\nVol2=") + c.text + "\n");
    EXPECT_EQ(store.ReadInt("Vol2", -1200), c.expected) << '"' << c.text << '"';
  }
  // Here the key itself is absent, unlike the "" row, where it is present with an empty value.
  EXPECT_EQ(Parsed("").ReadInt("Vol2", -1200), -1200);
}

// Each decoy Vol1 has its own number, so a read from the wrong place is recognisable by its value.
// [FARSTEAD2] would catch a section match that compared only the start of the name.
TEST(SettingsStore, NamesAndSectionsCompareWithoutCase) {
  SettingsStore store = Parsed(
      "; a comment\n"
      "Vol1=-5\n"  // outside any section
      "[other]\nVol1=-6\n"
      "[farstead]\nvol1 = -7\n"
      "[FARSTEAD2]\nVol1=-8\n");
  EXPECT_EQ(store.ReadInt("VOL1", 0), -7);
  EXPECT_EQ(store.ReadInt("Vol1", 0), -7);
  EXPECT_EQ(store.ReadInt("Vol3", -1800), -1800);

  // A write finds the same value whatever its case and changes only it.
  ASSERT_TRUE(store.WriteInt("VOL1", -9));
  // The changed line keeps the key as spelled in the file, vol1, but loses the blanks around its
  // equals sign.
  EXPECT_EQ(store.Serialise(),
            "; a comment\nVol1=-5\n[other]\nVol1=-6\n[farstead]\nvol1=-9\n[FARSTEAD2]\nVol1=-8\n");
}

TEST(SettingsStore, NewValuesJoinTheEndOfTheSection) {
  // The input mixes CRLF and LF and has no line end after B=2. Serialise() writes LF throughout
  // and closes the last line. C=3 goes straight after A=1, before the blank line that separates
  // the sections.
  SettingsStore store = Parsed("[FARSTEAD]\r\nA=1\r\n\r\n[OTHER]\nB=2");
  ASSERT_TRUE(store.WriteStr("C", "3"));
  EXPECT_EQ(store.Serialise(), "[FARSTEAD]\nA=1\nC=3\n\n[OTHER]\nB=2\n");

  // A write to a store without the section has to create its header first.
  SettingsStore empty;
  ASSERT_TRUE(empty.WriteInt("Clear", 5));
  EXPECT_EQ(empty.Serialise(), "[FARSTEAD]\nClear=5\n");
  EXPECT_EQ(empty.ReadInt("clear", 0), 5);
}

TEST(SettingsStore, AWrittenValueNeverAddsALine) {
  const std::string values[] = {"two\nlines", "cr\rlf\r\n",         "back\\slash\\n literal",
                                "trailing\\", "[FARSTEAD]\nVol2=0", " = spaced = "};
  for (const auto& value : values) {
    SettingsStore store = Parsed("[FARSTEAD]\nVol2=-1200\n");
    ASSERT_TRUE(store.WriteStr("Name1", value));
    std::string text = store.Serialise();
    // The header, Vol2 and Name1 make three line ends. A raw newline in the value would add a
    // fourth, and for "[FARSTEAD]\nVol2=0" the second half would then be read as a setting of its
    // own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    SettingsStore reread = Parsed(text);
    // The round trip must be exact, including the outer blanks of " = spaced = ", which parsing
    // strips from a hand-written value such as "  42\t".
    EXPECT_EQ(reread.ReadStr("Name1", "?"), value);
    EXPECT_EQ(reread.ReadInt("Vol2", 0), -1200);
  }
  // A hand-written lone backslash reads as typed.
  EXPECT_EQ(Parsed("[FARSTEAD]\nCDDir=/mnt/c\\d\n").ReadStr("CDDir", ""), "/mnt/c\\d");
}

// Written out, such a name would not read back as itself: "a=b" would split at its first equals
// sign and ";c" would become a comment.
TEST(SettingsStore, RefusesNamesThatWouldBreakTheFile) {
  SettingsStore store;
  for (std::string_view name : {"", "a=b", "a\nb", "[x]", " pad", ";c"})
    EXPECT_FALSE(store.WriteInt(name, 1)) << name;
  // A refused write leaves nothing behind, not even the section header.
  EXPECT_EQ(store.Serialise(), "");
}

TEST(SettingsStore, JapaneseIsUtf8InTheFileAndCp932Inside) {
  SettingsStore store;
  ASSERT_TRUE(store.WriteStr("Name2", Sjis("航一")));
  EXPECT_EQ(store.Serialise(), "[FARSTEAD]\nName2=航一\n");
  EXPECT_EQ(Parsed("[FARSTEAD]\nName2=沙耶香\n").ReadStr("Name2", ""), Sjis("沙耶香"));
  // A value CP932 cannot hold (or broken UTF-8) reads as the default.
  EXPECT_EQ(Parsed("[FARSTEAD]\nName2=\xF0\x9F\x98\x80\n").ReadStr("Name2", "d"), "d");
  // 0xFF never occurs in UTF-8, whereas the four bytes in the check above form a valid character
  // that CP932 lacks. Both routes end at the default.
  EXPECT_EQ(Parsed("[FARSTEAD]\nName2=\xFF\n").ReadStr("Name2", "d"), "d");
  // Bytes that are not CP932 are not written.
  EXPECT_FALSE(store.WriteStr("Name3", "\x81"));
  // A present but empty value is not absent.
  EXPECT_EQ(Parsed("[FARSTEAD]\nName1=\n").ReadStr("Name1", "d"), "");
}

TEST_F(SettingsFile, WritesGoToDiskAtOnceAndCreateTheFolders) {
  fs::path path = dir_ / "a" / "b" / "FARSTEAD.ini";
  SettingsStore store(path);
  store.Load();  // missing: no values
  EXPECT_EQ(store.ReadInt("Clear", 0), 0);
  ASSERT_TRUE(store.WriteInt("Clear", 4));
  ASSERT_TRUE(store.WriteStr("Name3", Sjis("真城\n二行")));
  // The newline inside Name3 is stored as a backslash and an n, so the value stays on one line.
  EXPECT_EQ(FileText(path), "[FARSTEAD]\nClear=4\nName3=真城\\n二行\n");

  // A second store on the same path can only know what reached the disk, not what the first one
  // holds in memory.
  SettingsStore again(path);
  again.Load();
  EXPECT_EQ(again.ReadInt("Clear", 0), 4);
  EXPECT_EQ(again.ReadStr("Name3", ""), Sjis("真城\n二行"));
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(path.parent_path())) files.push_back(e.path());
  EXPECT_EQ(files, std::vector<fs::path>{path});  // no temporary left behind
}

TEST_F(SettingsFile, AFailedWriteReportsFalse) {
  fs::create_directories(dir_ / "taken");
  SettingsStore store(dir_ / "taken");  // a folder where the file should be
  store.Load();
  EXPECT_FALSE(store.WriteInt("Clear", 1));

  // A file that is simply not there, in a place where nothing can be made
  // (even by root), is said to be unwritable once, with the reason.
  SettingsStore nowhere("/proc/vellum-settings-test.ini");
  nowhere.Load();
  // Capturing has to start before the first write, since the message is expected from that write
  // and not from the second.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(nowhere.WriteInt("Clear", 1));
  EXPECT_FALSE(nowhere.WriteInt("Clear", 2));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("/proc/vellum-settings-test.ini: the settings could not be written"),
            std::string::npos)
      << said;
  // The second search starts one character past the first hit, so finding "written" again would
  // mean the message was printed twice.
  EXPECT_EQ(said.find("written", said.find("written") + 1), std::string::npos) << said;
  // The player is told once too: the first failure is handed out once.
  std::optional<std::string> told = nowhere.TakeWriteFailure();
  ASSERT_TRUE(told);
  EXPECT_NE(told->find("/proc/vellum-settings-test.ini"), std::string::npos) << *told;
  EXPECT_FALSE(nowhere.TakeWriteFailure());
  // A further failure still returns false but does not bring the message back once it has been
  // taken.
  EXPECT_FALSE(nowhere.WriteInt("Clear", 3));
  EXPECT_FALSE(nowhere.TakeWriteFailure());
}

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv {
 public:
  // The old value is copied before setenv runs, because changing the variable can invalidate the
  // pointer getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) saved_ = old;
    had_ = old != nullptr;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, saved_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  std::string saved_;
  // Tells a variable that was set to an empty string from one that was not set, which the
  // destructor must remove again.
  bool had_ = false;
};

TEST(SettingsStore, DefaultPathFollowsXdgConfigHome) {
  // HOME is fixed for the whole test because the fallback path is built from it.
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/cfg/vellum/HALDEN/FARSTEAD.ini"));
  }
  // An empty or relative XDG_CONFIG_HOME counts as unset, so the path falls back to .config under
  // HOME.
  for (const char* unusable : {"", "relative/cfg"}) {
    ScopedEnv xdg("XDG_CONFIG_HOME", unusable);
    EXPECT_EQ(SettingsStore::DefaultPath(),
              fs::path("/home/player/.config/vellum/HALDEN/FARSTEAD.ini"));
  }
}

TEST(Settings, FreshStoreGivesTheDefaults) {
  Settings s = Settings::Defaults();
  s.vol2 = 0;  // what the object held must not leak into the read
  s.names[3] = "x";
  s.ReadAll(SettingsStore());
  // With no GameDir in the store, the folder passed in becomes gameDir.
  s.ReadInstallPaths(SettingsStore(), "/games/halden/");
  EXPECT_EQ(s.cdDir, "NULL");
  EXPECT_EQ(s.gameDir, "/games/halden/");
  EXPECT_EQ(s.left, -1);
  EXPECT_EQ(s.top, -1);
  EXPECT_EQ(s.rightClickMode, 4);
  EXPECT_EQ(s.seen, 1);
  EXPECT_EQ(s.vol1, 0);
  EXPECT_EQ(s.vol2, -1200);
  EXPECT_EQ(s.vol3, -1800);
  EXPECT_EQ(s.vol4, -800);
  EXPECT_EQ(s.fontSize, 16);
  EXPECT_EQ(s.txbgA, 100);
  EXPECT_EQ(s.se, (std::array<int, 5>{1, 1, 1, 1, 1}));
  EXPECT_EQ(s.gv, (std::array<int, 10>{}));
  // CP932 bytes of "ＭＳ 明朝" and the seven names.
  EXPECT_EQ(s.fontName, "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9");
  const std::array<std::string, 7> names = {Sjis("真城"), Sjis("航一"),   Sjis("真城"),
                                            Sjis("槙野"), Sjis("沙耶香"), Sjis("沙耶香"),
                                            Sjis("俺")};
  EXPECT_EQ(s.names, names);
  EXPECT_EQ(s.names[6], "\x89\xb4");
}

TEST(Settings, ReadsEveryValueUnderItsName) {
  SettingsStore store = Parsed(
      "[FARSTEAD]\nCDDir=/mnt/cd\nGameDir=NULL\nLeft=10\nTop=20\nBGM_ENA=0\nSE_ENA=0\n"
      "SE_ENA2=0\nRightClickMode=2\nDelay=1\nGMode=1\nSMode=2\nClear=4\nSeen=0\nSkipMode=1\n"
      "BreakonSelect=0\nMemorySaveMode=1\nFontName=IPAMincho\nDirectSoundGlobal=1\n"
      "DatePanel=0\nTXWStyle=0\nCV_THROUGH=1\nCV1=0\nCV2=0\nSE0=0\nSE4=0\nVol1=-1\nVol2=abc\n"
      "Vol3=-3\nVol4=-4\nFONTAA=1\nFONTSIZE=18\nFONTBOLD=1\nName2=太郎\nName7=僕\n"
      "LastSaveSlot=12\nGV00=1\nGV03=3\nGV3=99\nGV09=9\nTXBG_R=1\nTXBG_G=2\nTXBG_B=3\n"
      "TXBG_A=4\n");
  Settings s = Settings::Defaults();
  // The install paths are read before the rest here, the reverse of the test above, and the
  // expected values must hold in either order.
  s.ReadInstallPaths(store, "/here/");
  s.ReadAll(store);
  EXPECT_EQ(s.cdDir, "/mnt/cd");
  // "NULL" in the file is a present value like any other text, so "/here/" does not replace it.
  EXPECT_EQ(s.gameDir, "NULL");
  EXPECT_EQ(std::vector<int>({s.left,
                              s.top,
                              s.bgmEnabled,
                              s.seEnabled,
                              s.seEnabled2,
                              s.rightClickMode,
                              s.delay,
                              s.gMode,
                              s.sMode,
                              s.clear,
                              s.seen,
                              s.skipMode,
                              s.breakOnSelect,
                              s.memorySaveMode,
                              s.directSoundGlobal,
                              s.datePanel,
                              s.txwStyle,
                              s.cvThrough,
                              s.cv1,
                              s.cv2}),
            std::vector<int>({10, 20, 0, 0, 0, 2, 1, 1, 2, 4, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(s.se, (std::array<int, 5>{0, 1, 1, 1, 0}));
  // Vol2=abc is not a number, so vol2 gets its default of -1200 while its neighbours keep their
  // values from the file.
  EXPECT_EQ(std::vector<int>({s.vol1, s.vol2, s.vol3, s.vol4, s.fontAA, s.fontSize, s.fontBold}),
            std::vector<int>({-1, -1200, -3, -4, 1, 18, 1}));
  EXPECT_EQ(s.fontName, "IPAMincho");
  EXPECT_EQ(s.names[0], Sjis("真城"));
  // Keys count from 1 and the array from 0: Name2 lands in names[1] and Name7 in names[6].
  EXPECT_EQ(s.names[1], Sjis("太郎"));
  EXPECT_EQ(s.names[6], Sjis("僕"));
  EXPECT_EQ(s.lastSaveSlot, 12);
  // GV keys need both digits. GV03=3 fills gv[3], and the later GV3=99 must not overwrite it.
  EXPECT_EQ(s.gv, (std::array<int, 10>{1, 0, 0, 3, 0, 0, 0, 0, 0, 9}));
  EXPECT_EQ(std::vector<int>({s.txbgR, s.txbgG, s.txbgB, s.txbgA}), std::vector<int>({1, 2, 3, 4}));
}

}  // namespace
}  // namespace vellum

namespace vellum {
namespace {

// A hand-edited file may hold anything: a number outside its setting's
// range is read as the nearest end of it, and said once; switches,
// counters and positions have no range and stay as written.
TEST(Settings, NumbersOutsideTheirRangeAreTakenAtTheNearestEnd) {
  struct Case {
    const char* line;
    // A pointer to member lets each row name the field its line should change.
    int Settings::*field;
    int read;
  };
  const Case cases[] = {
      {"FONTSIZE=40", &Settings::fontSize, 18},
      {"FONTSIZE=0", &Settings::fontSize, 12},
      {"fontsize=500", &Settings::fontSize, 18},
      {"FONTSIZE=14", &Settings::fontSize, 14},
      {"RightClickMode=9", &Settings::rightClickMode, 5},
      {"SMode=-1", &Settings::sMode, 0},
      {"SkipMode=7", &Settings::skipMode, 2},
      {"Vol1=500", &Settings::vol1, 0},
      {"Vol4=-9000", &Settings::vol4, -3000},
      {"FONTAA=2", &Settings::fontAA, 1},
      {"LastSaveSlot=99", &Settings::lastSaveSlot, 60},
      {"TXBG_A=300", &Settings::txbgA, 255},
      {"TXBG_R=-1", &Settings::txbgR, 0},
      {"Seen=5", &Settings::seen, 5},
      {"Delay=-1", &Settings::delay, -1},
      {"Clear=-4", &Settings::clear, -4},
      {"Left=-50", &Settings::left, -50},
  };
  for (const Case& c : cases) {
    SettingsStore store;
    store.Parse(std::string("[FARSTEAD]\n") + c.line + "\n");
    Settings s = Settings::Defaults();
    std::vector<std::string> notes;
    s.ReadAll(store, &notes);
    EXPECT_EQ(s.*c.field, c.read) << c.line;
    // The number as written decides whether a note is due. "FONTSIZE=40" gives 40 while the field
    // holds 18, so exactly one note is expected; "FONTSIZE=14" matches its field and expects none.
    // Settings absent from the file must not add notes either.
    const std::string written = std::string(c.line).substr(std::string(c.line).find('=') + 1);
    if (s.*c.field == std::stoi(written)) {
      EXPECT_TRUE(notes.empty()) << c.line;
    } else {
      ASSERT_EQ(notes.size(), 1u) << c.line;
      EXPECT_NE(notes[0].find("is outside"), std::string::npos) << notes[0];
    }
  }
}

}  // namespace
}  // namespace vellum
