/*
 * Checks how archive indexes are parsed, how entries are looked up and read, and which archive
 * file answers a lookup when several hold the same name. Small helpers put archive files together,
 * either through the archive writer or byte by byte where an index has to be damaged, and
 * temporary folders stand in for the game folder and the second folder. The lower tests work on
 * one ArchiveSet, from parsing to FindEntry and ReadEntry. The upper ones open whole folders
 * through Archives, take an EntryRef from a Find call and pass it to Read. A set must be opened,
 * or have its names filled in by hand, before a lookup can find anything in it.
 */
#include "archive/archives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "archive/archive_writer.h"
#include "common/file_io.h"

namespace vellum {
namespace {

namespace fs = std::filesystem;

// Owns a folder for one test and deletes it with its contents when the test's scope ends, also
// when an ASSERT returns early.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    // The random suffix keeps test processes running at the same time out of each other's folders.
    path_ = fs::temp_directory_path() / ("vellum_archive_" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // With an error_code, remove_all reports a file system failure instead of throwing, which in a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

void Write(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  // ASSERT returns from this helper only. The calling test goes on after a failed write, with the
  // failure already recorded.
  ASSERT_TRUE(WriteFileAtomic(path, bytes));
}

Bytes DataArchive(std::vector<ArchiveEntry> entries, int nameLength = 16) {
  std::string error;
  Bytes out = BuildDataArchive(entries, nameLength, &error);
  // An empty result means that the writer refused the entries. EXPECT is used because ASSERT
  // returns without a value and so does not compile in a function that returns Bytes.
  EXPECT_FALSE(out.empty()) << error;
  return out;
}

// A second-format file whose entry data is the archive's own name, so a test
// can tell which file answered.
Bytes Tagged(const std::string& tag, std::vector<std::string> names) {
  std::vector<ArchiveEntry> entries;
  for (auto& n : names) entries.push_back({n, Text(tag)});
  return DataArchive(entries);
}

// Little-endian header and records assembled by hand, for indexes the
// writer would refuse to produce.
Bytes Le32s(std::initializer_list<int64_t> values) {
  Bytes out;
  // Taking int64_t lets one list hold negative numbers and values above 0x7FFFFFFF without
  // narrowing errors. The cast keeps the low 32 bits, so -1 is stored as FF FF FF FF.
  for (int64_t v : values) AppendLE32(out, uint32_t(v));
  return out;
}
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Builds a fixed-width name field padded with zeros. The name must not be longer than length,
// since std::copy checks no bound; a name of exactly that length leaves no zero at the end.
Bytes Field(std::string_view name, size_t length) {
  Bytes f(length, 0);
  std::copy(name.begin(), name.end(), f.begin());
  return f;
}

// One damaged index: the complete file contents and a piece of text that the parser's reason must
// contain.
struct CorruptCase {
  const char* label;
  IndexFormat format;
  Bytes file;
  const char* why;  // a part of the reason given
};

TEST(ArchiveIndex, RefusesDamagedIndexesAsEmptySets) {
  // A script index is a 4-byte count and records of 24 bytes: a 16-byte name, offset and size. Two
  // records need 4 + 2 * 24 = 52 bytes, but the "one past" file has 28. A data index has a count
  // and a name length, then records of name length + 8 bytes, so three records with 4-byte names
  // need 8 + 3 * 12 = 44 bytes where the file has 20. In the last case 0x10000 * 0x10000 is 2^32,
  // which becomes 0 in 32-bit arithmetic, so the size check needs a wider type.
  const std::vector<CorruptCase> cases = {
      {"script: shorter than a count", IndexFormat::Script, {1, 0}, "too short"},
      {"script: negative count", IndexFormat::Script, Le32s({-1}), "negative entry count"},
      {"script: count one past the records", IndexFormat::Script,
       Concat({Le32s({2}), Field("A", 16), Le32s({28, 0})}), "past the end"},
      {"script: huge count", IndexFormat::Script, Le32s({0x7FFFFFFF, 0, 0}), "past the end"},
      {"data: shorter than the header", IndexFormat::Data, Le32s({1}), "too short"},
      {"data: negative count", IndexFormat::Data, Le32s({-5, 16}), "negative entry count"},
      {"data: negative name length", IndexFormat::Data, Le32s({1, -8, 0, 0}),
       "negative name length"},
      {"data: huge name length", IndexFormat::Data, Le32s({1, 0x7FFFFFFF, 0, 0}), "past the end"},
      {"data: count past the end", IndexFormat::Data,
       Concat({Le32s({3, 4}), Field("AB", 4), Le32s({20, 0})}), "past the end"},
      {"data: count and length whose product overflows 32 bits", IndexFormat::Data,
       Le32s({0x10000, 0x10000, 0, 0}), "past the end"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string why;
    ArchiveSet set = c.format == IndexFormat::Script ? ParseScriptIndex(c.file, &why)
                                                     : ParseDataIndex(c.file, &why);
    EXPECT_TRUE(set.Empty());
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    // From disk, reading only the header first, the verdict is the same.
    fs::path file = dir.path() / "a.vlm";
    Write(file, c.file);
    std::string diskWhy;
    EXPECT_TRUE(ReadArchiveIndex(file, c.format, &diskWhy).Empty());
    // The whole text is compared, not just a part, so both ways of reading must reach the same
    // reason in the same words.
    EXPECT_EQ(diskWhy, why);
  }
}

// A count of zero is not damage: the reason stays empty, which tells this set apart from one
// refused as corrupt. The name length from the header is kept even though no record uses it.
TEST(ArchiveIndex, EmptyIndexIsAValidEmptySet) {
  std::string why;
  ArchiveSet script = ParseScriptIndex(Le32s({0}), &why);
  EXPECT_TRUE(script.Empty());
  EXPECT_EQ(why, "");
  ArchiveSet data = ParseDataIndex(Le32s({0, 32}), &why);
  EXPECT_TRUE(data.Empty());
  EXPECT_EQ(data.nameLength, 32);
  EXPECT_EQ(why, "");
  EXPECT_EQ(data.FindEntry(""), -1);
}

TEST(ArchiveIndex, NamesAreUpperCasedAndLookupsIgnoreCase) {
  // "\x82\x61" is the full-width B: its trail byte is an ASCII 'a' and must
  // stay as it is, while the single-byte letters around it are upper-cased.
  Bytes file = Concat({Le32s({3, 16}), Field("sys_tw", 16), Le32s({0, 0}), Field("\x82\x61z", 16),
                       Le32s({0, 0}), Field("M01", 16), Le32s({0, 0})});
  // The records give offset 0 and size 0. Parsing and lookup use only the names; whether an
  // entry's range is valid matters first when it is read.
  ArchiveSet set = ParseDataIndex(file);
  ASSERT_EQ(set.names.size(), 3u);
  EXPECT_EQ(set.names[0], "SYS_TW");
  EXPECT_EQ(set.names[1], "\x82\x61Z");
  EXPECT_EQ(set.FindEntry("sys_tw"), 0);
  EXPECT_EQ(set.FindEntry("SYS_TW"), 0);
  EXPECT_EQ(set.FindEntry("Sys_Tw"), 0);
  EXPECT_EQ(set.FindEntry("\x82\x61z"), 1);
  EXPECT_EQ(set.FindEntry("\x82\x41Z"), -1);  // upper-casing the trail byte is wrong
  EXPECT_EQ(set.FindEntry("m01"), 2);
  // Names must match in full, so a missing zero digit is enough to miss "M01".
  EXPECT_EQ(set.FindEntry("M1"), -1);
}

// A name that fills its field has no zero after it. The next byte is the low byte of the offset,
// 28 or 0x1C, so a parser that read on to the first zero would append that byte to the name.
TEST(ArchiveIndex, SixteenByteScriptNameEndsAtItsField) {
  Bytes file = Concat({Le32s({1}), Field("ABCDEFGHIJKLMNOP", 16), Le32s({28, 0})});
  ArchiveSet set = ParseScriptIndex(file);
  ASSERT_EQ(set.names.size(), 1u);
  EXPECT_EQ(set.names[0], "ABCDEFGHIJKLMNOP");
}

// "DUP" and "dup" are the same name once upper-cased. The index takes 8 + 2 * 12 = 32 bytes, so
// "one" starts at 32 and "two" at 35, and the bytes read show which record won.
TEST(ArchiveEntry, DuplicateNamesResolveToTheFirstRecord) {
  TempDir dir;
  Bytes file = Concat({Le32s({2, 4}), Field("DUP", 4), Le32s({32, 3}), Field("dup", 4),
                       Le32s({35, 3}), Text("onetwo")});
  Write(dir.path() / "a.vlm", file);
  ArchiveSet set = ReadArchiveIndex(dir.path() / "a.vlm", IndexFormat::Data);
  ASSERT_EQ(set.FindEntry("Dup"), 0);
  Bytes out;
  ASSERT_TRUE(set.ReadEntry(0, out));
  EXPECT_EQ(out, Text("one"));
}

// The index takes 8 + 4 * 12 = 56 bytes, so the two data bytes lie at 56 and 57 and the file ends
// at 58. PAST would end at 59. WRAP gives 0xFFFFFFF0 + 0x20, which is 0x10 in 32 bits and would
// look like a valid end if the sum were not made in a wider type.
TEST(ArchiveEntry, ReadsOnlyRangesInsideTheFile) {
  TempDir dir;
  // Entries: in range; ending exactly at the end; one byte past the end;
  // an offset + size that wraps 32 bits.
  Bytes file = Concat({Le32s({4, 4}), Field("IN", 4), Le32s({56, 2}), Field("END", 4),
                       Le32s({57, 1}), Field("PAST", 4), Le32s({57, 2}), Field("WRAP", 4),
                       Le32s({0xFFFFFFF0, 0x20}), Text("ab")});
  Write(dir.path() / "a.vlm", file);
  ArchiveSet set = ReadArchiveIndex(dir.path() / "a.vlm", IndexFormat::Data);
  ASSERT_EQ(set.names.size(), 4u);
  Bytes out;
  EXPECT_TRUE(set.ReadEntry(0, out));
  EXPECT_EQ(out, Text("ab"));
  EXPECT_TRUE(set.ReadEntry(1, out));
  EXPECT_EQ(out, Text("b"));
  EXPECT_FALSE(set.ReadEntry(2, out));
  // The buffer still held "b" from the read before; a failed read must not leave old bytes that
  // look like a result.
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(set.ReadEntry(3, out));
  EXPECT_FALSE(set.ReadEntry(4, out));
  // FindEntry returns -1 for an unknown name, so passing its result straight on must fail as well.
  EXPECT_FALSE(set.ReadEntry(-1, out));
}

TEST(ArchiveEntry, ScriptEntriesAreReadAsStored) {
  TempDir dir;
  std::string error;
  // The explicit length 3 keeps the zero byte, which a plain literal would lose.
  Bytes archive = BuildScriptArchive({{"main", Text(std::string("ab\0", 3))}}, &error);
  ASSERT_FALSE(archive.empty()) << error;
  Write(dir.path() / "vg_data.vlm", archive);
  Archives archives;
  archives.OpenScriptArchives(dir.path());
  EntryRef ref = archives.FindScript("MAIN");
  ASSERT_TRUE(ref.Found());
  Bytes out;
  ASSERT_TRUE(archives.Read(ref, out));
  // The writer stores each script byte negated modulo 256, and Read does not undo it: 'a' is 97
  // and comes back as 256 - 97 = 159, while 0 stays 0. Whoever uses a script entry has to negate
  // it again.
  EXPECT_EQ(out, (Bytes{256 - 'a', 256 - 'b', 0}));
}

// MAIN is in both files and must come from the patch; ONLY is missing from the patch, so the
// search has to go on to the base archive.
TEST(Archives, PatchSetAnswersScriptsFirst) {
  TempDir dir;
  std::string error;
  Write(dir.path() / "vg_data.vlm",
        BuildScriptArchive({{"MAIN", Text("old")}, {"ONLY", Text("base")}}, &error));
  Write(dir.path() / "vg_data2.vlm", BuildScriptArchive({{"MAIN", Text("new")}}, &error));
  Archives archives;
  archives.OpenScriptArchives(dir.path());
  EntryRef main = archives.FindScript("main");
  EXPECT_EQ(main.archive, ArchiveId::ScriptPatch);
  EXPECT_EQ(archives.FindScript("only").archive, ArchiveId::Scripts);
  EXPECT_FALSE(archives.FindScript("none").Found());
}

TEST(Archives, MissingArchivesAreEmptySets) {
  TempDir dir;
  Archives archives;
  archives.OpenScriptArchives(dir.path());
  archives.OpenDataArchives(dir.path(), "NULL");
  for (size_t i = 0; i < size_t(ArchiveId::Count); ++i) {
    EXPECT_TRUE(archives.Set(ArchiveId(i)).Empty());
    // An empty fileName marks a set for which no file was found.
    EXPECT_TRUE(archives.Set(ArchiveId(i)).fileName.empty());
  }
  EXPECT_FALSE(archives.FindPicture("sys_tw").Found());
  Bytes out;
  // A default EntryRef is the "not found" value, and Read must refuse it.
  EXPECT_FALSE(archives.Read(EntryRef{}, out));
}

// Each name is missing from one more archive at the front of the order: "A" is in all four, "D"
// only in the last. The first hit for each name therefore fixes one place in the order.
TEST(Archives, PicturesSearchJpegThenPackedThreeTwoOne) {
  TempDir dir;
  Write(dir.path() / "vg_gjp.vlm", Tagged("gjp", {"A"}));
  Write(dir.path() / "vg_gra3.vlm", Tagged("gra3", {"A", "B"}));
  Write(dir.path() / "vg_gra2.vlm", Tagged("gra2", {"A", "B", "C"}));
  Write(dir.path() / "vg_gra.vlm", Tagged("gra", {"A", "B", "C", "D"}));
  Archives archives;
  archives.OpenDataArchives(dir.path(), "NULL");
  struct Case {
    const char* name;
    ArchiveId expected;
    const char* tag;
  };
  const Case cases[] = {{"a", ArchiveId::Jpeg, "gjp"},
                        {"b", ArchiveId::Graphics3, "gra3"},
                        {"c", ArchiveId::Graphics2, "gra2"},
                        {"d", ArchiveId::Graphics1, "gra"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntryRef ref = archives.FindPicture(c.name);
    EXPECT_EQ(ref.archive, c.expected);
    Bytes out;
    // The tag read back shows that Read uses the archive named in the reference, since "X" style
    // indexes alone could be valid in several files.
    ASSERT_TRUE(archives.Read(ref, out));
    EXPECT_EQ(out, Text(c.tag));
  }
  EXPECT_FALSE(archives.FindPicture("e").Found());
}

TEST(Archives, SoundSearchOrderFollowsTheEnables) {
  const ArchiveId soundSets[] = {ArchiveId::Ogg3,     ArchiveId::Ogg2,    ArchiveId::Ogg1,
                                 ArchiveId::Voice5,   ArchiveId::Voice4,  ArchiveId::Voice3,
                                 ArchiveId::Voice2,   ArchiveId::Voice1,  ArchiveId::Effects0,
                                 ArchiveId::Effects1, ArchiveId::Effects2};
  // The whole order: with "V" only in the sets from position k on, set k
  // answers. Lookups need only the names, so the sets are filled in memory.
  Archives archives;
  // At k = 0 every set holds "V" and Ogg3 must answer; at the last k only Effects2 holds it. Each
  // step shows that set k comes before all later ones, which together fixes the complete order.
  for (size_t k = 0; k < std::size(soundSets); ++k) {
    for (size_t i = 0; i < std::size(soundSets); ++i) {
      archives.Set(soundSets[i]).names =
          i >= k ? std::vector<std::string>{"V"} : std::vector<std::string>{};
    }
    EXPECT_EQ(archives.FindSound("v", {}).archive, soundSets[k]) << k;
  }
  // After the loop only the last set still holds "V", so all are filled again before the enables
  // are tested.
  for (ArchiveId id : soundSets) archives.Set(id).names = {"V"};

  // Starts from the defaults, where everything is on, and lets the caller switch off single flags.
  auto with = [](auto change) {
    SoundSetEnables e;
    change(e);
    return e;
  };
  struct Case {
    const char* label;
    SoundSetEnables enables;
    ArchiveId expected;
  };
  const Case cases[] = {
      {"all on: Ogg 3 first", {}, ArchiveId::Ogg3},
      {"no Ogg: voices 5 first", with([](auto& e) { e.ogg = false; }), ArchiveId::Voice5},
      {"no voices at all: effects 0", with([](auto& e) { e.ogg = e.voices = false; }),
       ArchiveId::Effects0},
      {"only adult effects", with([](auto& e) { e.ogg = e.voices = e.ordinaryEffects = false; }),
       ArchiveId::Effects2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(archives.FindSound("v", c.enables).archive, c.expected);
  }
  EXPECT_FALSE(
      archives.FindSound("v", with([](auto& e) { e.ogg = e.voices = e.effects = false; })).Found());

  // The voice and effect groups: CV1 covers ogg1, wav1, wav2; CV2 covers
  // ogg2, wav3; SE_ENA covers se0, se1; SE_ENA2 covers se2.
  SoundSetEnables noFemale = with([](auto& e) { e.femaleVoices = false; });
  SoundSetEnables noMale = with([](auto& e) { e.maleVoices = false; });
  SoundSetEnables noOrdinary = with([](auto& e) { e.ordinaryEffects = false; });
  SoundSetEnables noAdult = with([](auto& e) { e.adultEffects = false; });
  // Ogg3, Voice4 and Voice5 belong to none of these four groups, so each of the four settings must
  // still allow them.
  for (ArchiveId id : soundSets) {
    SCOPED_TRACE(Archives::FileName(id));
    bool female = id == ArchiveId::Ogg1 || id == ArchiveId::Voice1 || id == ArchiveId::Voice2;
    bool male = id == ArchiveId::Ogg2 || id == ArchiveId::Voice3;
    bool ordinary = id == ArchiveId::Effects0 || id == ArchiveId::Effects1;
    EXPECT_EQ(noFemale.Allows(id), !female);
    EXPECT_EQ(noMale.Allows(id), !male);
    EXPECT_EQ(noOrdinary.Allows(id), !ordinary);
    EXPECT_EQ(noAdult.Allows(id), id != ArchiveId::Effects2);
  }
}

// Track 5 is looked up as "M05" and found at index 1. Track 2 becomes "M02", which is not there,
// and must not match "M12".
TEST(Archives, MusicTrackNamesHaveTwoDigits) {
  TempDir dir;
  Write(dir.path() / "vg_bgm.vlm", Tagged("bgm", {"M01", "M05", "M12"}));
  Archives archives;
  archives.OpenDataArchives(dir.path(), "NULL");
  EXPECT_EQ(archives.FindMusic(5).index, 1);
  EXPECT_EQ(archives.FindMusic(12).index, 2);
  EXPECT_FALSE(archives.FindMusic(2).Found());
}

TEST(Archives, SecondFolderOnlyForTheFilesThatAllowIt) {
  TempDir game, cd;
  const std::string allInSecond[] = {"vg_gra.vlm",  "vg_wav1.vlm", "vg_se0.vlm", "vg_se1.vlm",
                                     "vg_ogg1.vlm", "vg_ogg2.vlm", "vg_bgm.vlm", "vg_anim.vlm"};
  // Every archive file lies in the second folder; only some may be found there.
  for (size_t i = 0; i < size_t(ArchiveId::Count); ++i) {
    std::string name = Archives::FileName(ArchiveId(i));
    // The ids up to ScriptPatch use the script format and the later ones the data format, so this
    // choice depends on the order of ArchiveId.
    Write(cd.path() / name, i <= size_t(ArchiveId::ScriptPatch)
                                ? BuildScriptArchive({{"X", Text("cd")}})
                                : Tagged("cd", {"X"}));
  }
  Archives archives;
  archives.OpenScriptArchives(game.path());
  archives.OpenDataArchives(game.path(), cd.path().string());
  for (size_t i = 0; i < size_t(ArchiveId::Count); ++i) {
    std::string name = Archives::FileName(ArchiveId(i));
    SCOPED_TRACE(name);
    bool expected =
        std::find(std::begin(allInSecond), std::end(allInSecond), name) != std::end(allInSecond);
    const ArchiveSet& set = archives.Set(ArchiveId(i));
    // The game folder is still empty, so a filled set can only have come from the second folder.
    EXPECT_EQ(!set.Empty(), expected);
    if (expected) {
      EXPECT_EQ(set.fileName, cd.path() / name);
    }
  }

  // A file beside the program wins over the second folder; with the second
  // folder "NULL" nothing is looked for there.
  Write(game.path() / "vg_gra.vlm", Tagged("game", {"X"}));
  archives.OpenDataArchives(game.path(), cd.path().string());
  EXPECT_EQ(archives.Set(ArchiveId::Graphics1).fileName, game.path() / "vg_gra.vlm");
  archives.OpenDataArchives(game.path(), "NULL");
  // The earlier opens had filled the music set from the second folder, so opening again must also
  // clear sets whose file is no longer found.
  EXPECT_TRUE(archives.Set(ArchiveId::Music).Empty());
}

TEST(Archives, EveryFileNameOfTheGameIsOpened) {
  TempDir game;
  for (size_t i = 0; i < size_t(ArchiveId::Count); ++i) {
    std::string name = Archives::FileName(ArchiveId(i));
    Write(game.path() / name, i <= size_t(ArchiveId::ScriptPatch)
                                  ? BuildScriptArchive({{"X", Text("x")}})
                                  : Tagged("x", {"X"}));
  }
  Archives archives;
  archives.OpenScriptArchives(game.path());
  archives.OpenDataArchives(game.path(), "NULL");
  std::vector<std::string> opened;
  for (size_t i = 0; i < size_t(ArchiveId::Count); ++i) {
    EXPECT_FALSE(archives.Set(ArchiveId(i)).Empty());
    opened.push_back(archives.Set(ArchiveId(i)).fileName.filename().string());
  }
  // The files above were created under the names FileName returns, so the loop would pass with any
  // names. This list pins the actual names and their order in ArchiveId.
  const std::vector<std::string> expected = {
      "vg_data.vlm", "vg_data2.vlm", "vg_gra.vlm",  "vg_gra2.vlm", "vg_gra3.vlm", "vg_gjp.vlm",
      "vg_wav1.vlm", "vg_wav2.vlm",  "vg_wav3.vlm", "vg_wav4.vlm", "vg_wav5.vlm", "vg_se0.vlm",
      "vg_se1.vlm",  "vg_se2.vlm",   "vg_ogg1.vlm", "vg_ogg2.vlm", "vg_ogg3.vlm", "vg_bgm.vlm",
      "vg_anim.vlm", "vg_anim2.vlm", "vg_gdt.vlm",  "vg_gdt2.vlm"};
  EXPECT_EQ(opened, expected);
}

TEST(Archives, DamagedIndexIsReportedOnceAndKeptAsTheSetsProblem) {
  TempDir game;
  // 1000 records with 16-byte names need 8 + 1000 * 24 bytes, but the file ends after its 8-byte
  // header.
  Write(game.path() / "vg_gra2.vlm", Le32s({1000, 16}));
  Write(game.path() / "vg_data.vlm", Le32s({1000}));
  Archives archives;
  // The capture spans both opens, so the missing mention of vg_data.vlm below really shows that
  // OpenScriptArchives stayed silent about it.
  testing::internal::CaptureStderr();
  archives.OpenScriptArchives(game.path());
  archives.OpenDataArchives(game.path(), "NULL");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(archives.Set(ArchiveId::Graphics2).Empty());
  EXPECT_NE(err.find("vg_gra2.vlm"), std::string::npos) << err;
  EXPECT_NE(err.find("past the end"), std::string::npos) << err;
  // The script archive is its caller's to report: without it nothing starts.
  EXPECT_EQ(err.find("vg_data.vlm"), std::string::npos) << err;
  EXPECT_FALSE(archives.Set(ArchiveId::Scripts).problem.empty());
  EXPECT_NE(archives.Set(ArchiveId::Graphics2).problem.find("past the end"), std::string::npos);

  testing::internal::CaptureStderr();
  archives.OpenDataArchives(game.path(), "NULL", /*report=*/false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace vellum
