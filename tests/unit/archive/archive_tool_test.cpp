// Packing, listing and extracting archives as vlmtool does, and the script
// text conversion beneath them.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "archive/archive_files.h"
#include "archive/archive_writer.h"
#include "archive/script_text.h"
#include "common/file_io.h"
#include "common/text_encoding.h"

namespace vellum {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::string_view_literals;

// These tests pack script and data files into archives, read them back and compare bytes,
// alongside checks of the text conversion that script packing rests on. Script text turns into
// lines that each end in a NUL, in CP932 unless the first line declares UTF-8, and those bytes are
// stored negated. Data files are stored under upper-cased names without their extensions, so
// extraction has to work the extension out again. The fixture gives a test its own temporary
// folder for inputs, archives and extracted files. The refusal cases look for a fragment of the
// error text, so rewording a message can break them.
class ArchiveTool : public testing::Test {
 protected:
  // A random number in the folder's name keeps tests running at the same time out of each other's
  // files.
  ArchiveTool() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("vellum_tool_" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  // The error_code overload reports a failed removal through ec instead of throwing, which matters
  // in a destructor.
  ~ArchiveTool() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The name may hold folders, as in "src/main.txt", so the parents are made first. A failed write
  // is noted with EXPECT because gtest's ASSERT macros return without a value and cannot stand in
  // a function that returns a path.
  fs::path File(const std::string& name, std::string_view contents) {
    fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    EXPECT_TRUE(WriteFileAtomic(p, contents));
    return p;
  }
  // An unreadable file yields a marker text, so a comparison with the expected contents fails and
  // shows why rather than dereferencing an empty result.
  std::string Contents(const fs::path& p) {
    auto bytes = ReadWholeFile(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
  }
  fs::path dir_;
};

// Copies the whole view, NULs included. A bare literal turned into a string_view ends at its first
// NUL, so callers with NULs inside must give the length or use the sv suffix.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(ScriptText, TextBecomesNulEndedCp932Lines) {
  struct Case {
    const char* label;
    std::string_view text;
    std::string_view lines;
  };
  // The lengths are spelled out because the expected bytes hold NULs. In the BOM case "*gra" gives
  // 4 bytes and a NUL, the two blank lines a NUL each, and "x" two bytes: 9 in all.
  const Case cases[] = {
      {"LF", "a\nb\n", std::string_view("a\0b\0", 4)},
      {"CRLF and no final line end", "a\r\nb", std::string_view("a\0b\0", 4)},
      {"BOM dropped, blank lines kept", "\xEF\xBB\xBF*gra\n\n\nx\n",
       std::string_view("*gra\0\0\0x\0", 9)},
      {"Japanese to CP932", "真城\n", std::string_view("\x90\x5E\x8F\xE9\0", 5)},
      {"empty", "", ""},
      {"one blank line", "\r\n", std::string_view("\0", 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto lines = ScriptTextToEntry(c.text);
    ASSERT_TRUE(lines);
    EXPECT_EQ(std::string(lines->begin(), lines->end()), c.lines);
  }
}

TEST(ScriptText, RefusesLinesTheEntryCannotKeep) {
  // Lines are counted from 1. A NUL would split an entry line in two, and a CR counts as part of a
  // line end just before an LF, so both are refused inside a line.
  const std::pair<std::string_view, const char*> cases[] = {
      {"ok\n\xF0\x9F\x98\x80\n", "line 2 does not convert"},  // no CP932 form
      {"ok\nbad \xFF utf-8\n", "line 2 does not convert"},
      {std::string_view("a\0b\n", 4), "line 1 holds a NUL"},
      {"a\rb\n", "line 1 holds a CR"},
  };
  for (auto [text, why] : cases) {
    std::string error;
    EXPECT_FALSE(ScriptTextToEntry(text, &error));
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }
}

TEST(ScriptText, LinesBecomeTextAgain) {
  std::string text = "*gra bg01\n真城「こんにちは」\n\n;end\n";
  auto lines = ScriptTextToEntry(text);
  ASSERT_TRUE(lines);
  EXPECT_EQ(ScriptEntryToText(*lines), text);
  // Bytes after the last NUL still make a line.
  EXPECT_EQ(ScriptEntryToText(B(std::string_view("a\0b", 3))), "a\nb\n");

  std::string error;
  // The second line is a lone 0x81, which in CP932 is the first half of a two-byte character with
  // nothing after it.
  EXPECT_FALSE(ScriptEntryToText(B(std::string_view("ok\0\x81\0", 5)), &error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  // A line end inside an entry line would come out as two lines of text and could not be packed
  // back to the same bytes.
  EXPECT_FALSE(ScriptEntryToText(B(std::string_view("a\nb\0", 4)), &error));
  EXPECT_NE(error.find("line 1 holds a CR or LF"), std::string::npos) << error;
}

// The first line ends in CRLF here and comes back with a plain LF: the bytes of the lines are
// kept, the style of line end is not.
TEST(ScriptText, DeclaredUtf8ScriptsKeepTheirBytes) {
  // "é" has no CP932 form: only a declared script can hold it.
  const std::string text = ";encoding utf-8\r\n>灯\n「é、[voice AKA_001」\n\n";
  auto lines = ScriptTextToEntry(text);
  ASSERT_TRUE(lines);
  EXPECT_EQ(std::string(lines->begin(), lines->end()),
            ";encoding utf-8\0>灯\0「é、[voice AKA_001」\0\0"s);
  EXPECT_TRUE(IsUtf8ScriptEntry(*lines));
  EXPECT_EQ(ScriptEntryToText(*lines), ";encoding utf-8\n>灯\n「é、[voice AKA_001」\n\n");

  // Only the exact first line declares; anything else is CP932 as always.
  for (std::string_view undeclared :
       {"; encoding utf-8\né\n", ";encoding UTF-8\né\n", "a\n;encoding utf-8\né\n"}) {
    // Each of these texts holds "é", so the Shift-JIS complaint proves that the near-miss
    // declaration was not taken for a real one.
    SCOPED_TRACE(undeclared);
    std::string error;
    EXPECT_FALSE(ScriptTextToEntry(undeclared, &error));
    EXPECT_NE(error.find("does not convert to Shift-JIS"), std::string::npos) << error;
  }
  // The 17 bytes are the 15 of the declaration, a trailing space and the NUL; the space alone
  // spoils it. The next check shows that a declaration without its closing NUL still counts.
  EXPECT_FALSE(IsUtf8ScriptEntry(B(std::string_view(";encoding utf-8 \0", 17))));
  EXPECT_TRUE(IsUtf8ScriptEntry(B(";encoding utf-8")));
}

TEST(ScriptText, ADeclaredScriptMayNameItsLanguageOnItsSecondLine) {
  // The sv suffix keeps the NULs between lines. The language line needs its closing NUL, so a
  // cut-off "fr" yields nullopt instead of a tag that may be incomplete.
  const struct {
    std::string_view lines;
    std::optional<std::string> language;
  } cases[] = {
      {";encoding utf-8\0;language fr\0text\0"sv, "fr"},
      {";encoding utf-8\0;language pt-BR\0"sv, "pt-BR"},
      {";encoding utf-8\0;language fr"sv, std::nullopt},       // cut before its end
      {";encoding utf-8"sv, std::nullopt},                      // the first line alone
      {";encoding utf-8\0text\0;language fr\0"sv, std::nullopt},  // only the second line
      {";encoding utf-8\0;language \0"sv, std::nullopt},
      {";encoding utf-8\0;language fr;rm\0"sv, std::nullopt},  // not a tag
      {";encodingutf-8\0;language fr\0"sv, std::nullopt},      // not declared
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lines));
    EXPECT_EQ(DeclaredLanguage(B(c.lines)), c.language);
  }
}

TEST(ScriptText, DeclaredScriptsMustBeWellFormedUtf8) {
  const std::string_view bad[] = {
      "\xC3",              // cut sequence
      "\x80",              // stray continuation byte
      "\xC0\xAF",          // overlong "/"
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\x82\xA0",          // CP932 "あ"
  };
  for (std::string_view line : bad) {
    std::string text = ";encoding utf-8\nok\n" + std::string(line) + "\n";
    std::string error;
    EXPECT_FALSE(ScriptTextToEntry(text, &error));
    EXPECT_NE(error.find("line 3 is not well-formed UTF-8"), std::string::npos) << error;
    // The NULs are added as a counted string and as a char, since a NUL written inside the literal
    // would end it early.
    std::string entry = ";encoding utf-8" + std::string(1, '\0') + std::string(line) + '\0';
    EXPECT_FALSE(ScriptEntryToText(B(entry), &error));
    EXPECT_NE(error.find("line 2 is not well-formed UTF-8"), std::string::npos) << error;
  }
  // Sequences of one, two, three and four bytes, ending with U+10FFFF, the highest code point
  // there is.
  EXPECT_TRUE(IsWellFormedUtf8("a\xC3\xA9\xE2\x96\xBC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"));
}

TEST(ArchiveWriter, ScriptArchiveLayout) {
  Bytes archive = BuildScriptArchive({{"MAIN", B(std::string_view("a\0", 2))}});
  // By position: the entry count in 4 bytes, the name in a field of 16, the offset in 4 and the
  // length in 4. That makes 4 + 16 + 4 + 4 = 28, which is the offset stored for the first entry.
  // The data is negated byte by byte modulo 256, so 'a' (97) is stored as 159 and the NUL stays 0.
  Bytes expected = {1, 0, 0, 0, 'M', 'A', 'I', 'N', 0, 0, 0, 0, 0, 0,         0,
                    0, 0, 0, 0, 0,   28,  0,   0,   0, 2, 0, 0, 0, 256 - 'a', 0};
  EXPECT_EQ(archive, expected);
}

TEST(ArchiveWriter, RefusesNamesThatDoNotFitOrRepeat) {
  struct Case {
    const char* label;
    std::vector<ArchiveEntry> entries;
    int nameLength;  // 0: script archive
    const char* why;
  };
  // A name must be at least one byte shorter than its field: 15 bytes fit in a script archive's
  // 16, and 3 in a data field of 4. A field of length 1 would leave no room for a name at all.
  const Case cases[] = {
      {"script name of 16 bytes", {{"ABCDEFGHIJKLMNOP", {}}}, 0, "16 bytes long"},
      {"data name of L bytes", {{"ABCD", {}}}, 4, "4 bytes long"},
      {"names equal after upper-casing", {{"main", {}}, {"MAIN", {}}}, 0, "duplicate"},
      {"empty name", {{"", {}}}, 16, "empty name"},
      {"name length too small", {{"A", {}}}, 1, "name length"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    Bytes out = c.nameLength == 0 ? BuildScriptArchive(c.entries, &error)
                                  : BuildDataArchive(c.entries, c.nameLength, &error);
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  // The longest names that fit.
  EXPECT_FALSE(BuildScriptArchive({{"ABCDEFGHIJKLMNO", {}}}).empty());
  EXPECT_FALSE(BuildDataArchive({{"ABC", {}}}, 4).empty());
}

TEST_F(ArchiveTool, ScriptsRoundTripThroughPackAndExtract) {
  std::string mainText = "*gra bg01\n真城「こんにちは」\n\n;end\n";
  // A BOM and CRLF line ends go in here, and neither is in mainText, which is what extraction
  // should give back.
  fs::path main =
      File("src/main.txt", "\xEF\xBB\xBF*gra bg01\r\n真城「こんにちは」\r\n\r\n;end\r\n");
  fs::path sub = File("src/Sub.txt", "one line");
  fs::path archive = dir_ / "vg_data.vlm";
  std::string error;
  ASSERT_TRUE(PackScriptFiles(archive, {main, sub}, &error)) << error;

  IndexFormat format;
  ArchiveSet set = ReadAnyArchiveIndex(archive, &format, &error);
  EXPECT_EQ(format, IndexFormat::Script);
  EXPECT_EQ(set.names, (std::vector<std::string>{"MAIN", "SUB"}));
  Bytes stored;
  // ReadEntry hands back the bytes as stored, still negated, so they are negated once more before
  // comparing. Index 1 is SUB because entries keep the order in which the files were given.
  ASSERT_TRUE(set.ReadEntry(1, stored));
  NegateScriptBytes(stored);
  EXPECT_EQ(stored, B(std::string_view("one line\0", 9)));

  ExtractReport report;
  ASSERT_TRUE(ExtractArchive(archive, dir_ / "out", &report, &error)) << error;
  EXPECT_EQ(report.written.size(), 2u);
  EXPECT_EQ(Contents(dir_ / "out/MAIN.txt"), mainText);
  EXPECT_EQ(Contents(dir_ / "out/SUB.txt"), "one line\n");

  // Packing the extracted texts gives the same archive.
  fs::path again = dir_ / "again.vlm";
  ASSERT_TRUE(PackScriptFiles(again, {dir_ / "out/MAIN.txt", dir_ / "out/SUB.txt"}, &error));
  // The first packing already dropped the BOM, turned CRLF into plain line ends and closed the
  // last line, so a second pass has nothing left to change.
  EXPECT_EQ(Contents(again), Contents(archive));
}

TEST_F(ArchiveTool, DataFilesRoundTripWithExtensionsFromTheirContent) {
  const std::pair<std::string, std::string> files[] = {
      {"bg01.jpg", "\xFF\xD8\xFF\xE0 jpeg"},
      {"voice.wav", "RIFF....WAVE"},
      {"clip.ogg", "OggS rest"},
      // A packed picture: 3 bytes per pixel, LZ length 1, 1 x 1 pixels.
      {"sys_tw.pic", std::string("\0\0\0\x03\x01\0\0\0\0\0\0\0\x01\0\x01\0\x07", 17)},
      {"movie.dat", "anything else"},
  };
  std::vector<fs::path> inputs;
  for (const auto& [name, contents] : files) inputs.push_back(File("in/" + name, contents));
  fs::path archive = dir_ / "data.vlm";
  std::string error;
  ASSERT_TRUE(PackDataFiles(archive, inputs, 16, &error)) << error;

  IndexFormat format;
  ArchiveSet set = ReadAnyArchiveIndex(archive, &format, &error);
  EXPECT_EQ(format, IndexFormat::Data);
  EXPECT_EQ(set.nameLength, 16);
  EXPECT_EQ(set.names, (std::vector<std::string>{"BG01", "VOICE", "CLIP", "SYS_TW", "MOVIE"}));

  ExtractReport report;
  ASSERT_TRUE(ExtractArchive(archive, dir_ / "out", &report, &error)) << error;
  // In the same order as files, which the loop below relies on. The original extension is not
  // kept: movie.dat has no content that is recognised and comes out as .bin.
  const char* extracted[] = {"BG01.jpg", "VOICE.wav", "CLIP.ogg", "SYS_TW.pic", "MOVIE.bin"};
  for (size_t i = 0; i < std::size(files); ++i)
    EXPECT_EQ(Contents(dir_ / "out" / extracted[i]), files[i].second) << extracted[i];

  // Everything in a packed-picture archive is a picture, whatever it holds.
  fs::path gra = dir_ / "vg_gra2.vlm";
  ASSERT_TRUE(PackDataFiles(gra, {inputs[4]}, 32, &error));
  ASSERT_TRUE(ExtractArchive(gra, dir_ / "gra", nullptr, &error));
  EXPECT_TRUE(fs::exists(dir_ / "gra/MOVIE.pic"));
}

TEST_F(ArchiveTool, RefusalsNameTheFileAndLeaveNothingBehind) {
  fs::path good = File("good.txt", "text\n");
  fs::path out = dir_ / "out.vlm";
  // A good archive is put at the output path first, so each refused packing can be shown to leave
  // the existing file byte for byte as it was.
  ASSERT_TRUE(PackScriptFiles(out, {good}, nullptr));
  std::string before = Contents(out);

  struct Case {
    const char* label;
    std::vector<fs::path> files;
    bool scripts;
    const char* why;
  };
  // The folder plays no part in an entry's name, so good.txt and sub/GOOD.txt both become GOOD and
  // collide. The last case has 32 letters against a limit of 31.
  const Case cases[] = {
      {"text without a CP932 form",
       {good, File("emoji.txt", "ok\n\xF0\x9F\x98\x80\n")},
       true,
       "emoji.txt: line 2 does not convert"},
      {"script name too long",
       {File("ABCDEFGHIJKLMNOP.txt", "x\n")},
       true,
       "ABCDEFGHIJKLMNOP.txt: entry name 'ABCDEFGHIJKLMNOP' is 16 bytes long"},
      {"duplicate names",
       {good, File("sub/GOOD.txt", "y\n")},
       true,
       "GOOD.txt: entry name 'GOOD' is already taken"},
      {"unreadable file", {good, dir_ / "missing.txt"}, true, "missing.txt"},
      {"data name too long for the default field",
       {File(std::string(32, 'n') + ".bin", "x")},
       false,
       "32 bytes long; the limit is 31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    bool ok = c.scripts ? PackScriptFiles(out, c.files, &error)
                        : PackDataFiles(out, c.files, kDefaultDataNameLength, &error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_EQ(Contents(out), before);
  }
  std::vector<std::string> leftovers;
  // The scan does not go into subfolders; dir_ itself is where out.vlm lies, and a name containing
  // ".tmp" counts as a leftover.
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().find(".tmp") != std::string::npos)
      leftovers.push_back(e.path().string());
  EXPECT_TRUE(leftovers.empty());
}

TEST_F(ArchiveTool, SecondFormatIsNotMistakenForTheFirst) {
  // Long names put text where the first format reads offsets; short ones
  // put zeros there. Either way the first format is not self-consistent.
  for (std::string name : {"A", "LONG_NAME_OF_13"}) {
    fs::path archive = dir_ / "d.vlm";
    // The first format has its offset at bytes 20 to 23. Here the name field starts at byte 8, so
    // those are bytes 12 to 15 of the name: "_13" and a zero for the long name, four zeros for
    // "A".
    ASSERT_TRUE(WriteFileAtomic(archive, BuildDataArchive({{name, B("payload")}}, 16)));
    IndexFormat format;
    std::string error;
    ArchiveSet set = ReadAnyArchiveIndex(archive, &format, &error);
    EXPECT_EQ(format, IndexFormat::Data) << name;
    EXPECT_EQ(set.names, std::vector<std::string>{name});
  }
  std::string error;
  fs::path junk = File("junk.vlm", "\xFF\xFF\xFF\xFF");
  // Failure shows as an empty set with the file named in the error; the format pointer may be
  // null.
  EXPECT_TRUE(ReadAnyArchiveIndex(junk, nullptr, &error).Empty());
  EXPECT_NE(error.find("junk.vlm: not an archive"), std::string::npos) << error;
}

TEST_F(ArchiveTool, ExtractKeepsEntriesInsideTheFolder) {
  // Writes the count and a name length of 8, then records of 16 bytes: name, offset, length. Three
  // names put the first data byte at 8 + 3 * 16 = 56. Each entry holds one digit, its own index,
  // which tells later which record was extracted. Names must not exceed 8 bytes, as the copy into
  // the field does not check.
  auto rawArchive = [](std::initializer_list<std::string> names) {
    // Built by hand: the writer would refuse some of these names.
    Bytes out;
    AppendLE32(out, uint32_t(names.size()));
    AppendLE32(out, 8);
    uint32_t offset = 8 + uint32_t(names.size()) * 16;
    for (const auto& n : names) {
      Bytes field(8, 0);
      std::copy(n.begin(), n.end(), field.begin());
      out.insert(out.end(), field.begin(), field.end());
      AppendLE32(out, offset);
      AppendLE32(out, 1);
      offset += 1;
    }
    for (size_t i = 0; i < names.size(); ++i) out.push_back(uint8_t('0' + i));
    return out;
  };
  std::string error;
  for (std::string bad : {"../evil", "..", "a/b"}) {
    fs::path archive = dir_ / "bad.vlm";
    // The harmless OK entry comes first, so extracting entry by entry would already have written
    // it before reaching the bad name. That the out folder does not exist afterwards shows the
    // names are checked beforehand.
    ASSERT_TRUE(WriteFileAtomic(archive, rawArchive({"OK", bad})));
    EXPECT_FALSE(ExtractArchive(archive, dir_ / "out", nullptr, &error)) << bad;
    EXPECT_NE(error.find("cannot be a file name"), std::string::npos) << error;
  }
  EXPECT_FALSE(fs::exists(dir_ / "out"));  // refused before anything was written
  EXPECT_FALSE(fs::exists(dir_ / "evil.bin"));

  // A repeated name is extracted once, from the record lookups find.
  fs::path archive = dir_ / "dup.vlm";
  // The names differ in case alone and count as the same. SAME.bin holds "0", so the first record
  // won; the second, holding "1", is left out with a note, and two files are written.
  ASSERT_TRUE(WriteFileAtomic(archive, rawArchive({"SAME", "same", "OTHER"})));
  ExtractReport report;
  ASSERT_TRUE(ExtractArchive(archive, dir_ / "dup", &report, &error)) << error;
  EXPECT_EQ(Contents(dir_ / "dup/SAME.bin"), "0");
  EXPECT_EQ(report.written.size(), 2u);
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_NE(report.notes[0].find("skipped"), std::string::npos);
}

}  // namespace
}  // namespace vellum
