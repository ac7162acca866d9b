#include "modes/fpe_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>

namespace vellum {
namespace {

FpeFile SmallGame() {
  FpeFile file;
  FpeArea& area = file.areas[2];
  area.kind = 3;
  area.left = 100;
  area.top = 50;
  area.right = 270;
  area.bottom = 220;
  area.grid[5 * 17 + 9] = 7;
  file.areas[7].reserved = -4;
  file.pictures.resize(2);
  file.pictures[0].pixels.Resize(4, 3);
  file.pictures[0].pixels.SetPixel(3, 2, 0x123456);
  file.pictures[1].x = -5;
  file.pictures[1].y = 600;
  file.pictures[1].pixels.Resize(1, 2);
  file.events[7] = {"$INIT", "  %1=2", "a\nb"};
  return file;
}

TEST(FpeFile, WrittenAndReadBackWithTheLayoutsOffsets) {
  const std::optional<Bytes> bytes = EncodeFpe(SmallGame());
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 75620u + 4 * 3 * 3 + 1 * 2 * 3);
  // Spot checks of the fixed layout: the grid cell, area 2's left, the
  // count, picture 1's y, area 7's first event byte, the first pixel byte.
  EXPECT_EQ(LoadLE32(bytes->data() + (2 * 289 + 5 * 17 + 9) * 4), 7u);
  EXPECT_EQ(LoadLE32(bytes->data() + 9248 + 2 * 4), 100u);
  EXPECT_EQ(LoadLE32(bytes->data() + 9440), 2u);
  EXPECT_EQ(LoadLE32(bytes->data() + 9604 + 4), 600u);
  EXPECT_EQ((*bytes)[10084 + 7 * 8192], '$');
  EXPECT_EQ((*bytes)[75620 + (2 * 4 + 3) * 3], 0x12);  // blue first

  const std::optional<FpeFile> read = ParseFpe(*bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->areas[2].Cell(5, 9), 7);
  EXPECT_EQ(read->areas[2].right, 270);
  EXPECT_EQ(read->areas[7].reserved, -4);
  EXPECT_EQ(read->pictures[1].x, -5);
  EXPECT_EQ(read->pictures[0].pixels, SmallGame().pictures[0].pixels);
  EXPECT_EQ(read->events[7], SmallGame().events[7]);
}

TEST(FpeFile, EventLinesEndAtCrAloneAndTheTextAtItsFirstZero) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(SplitEventText(std::string_view("a\r\nb\rc", 6)), (Lines{"a", "\nb"}));  // after the last CR: nothing
  EXPECT_EQ(SplitEventText(std::string_view("a\r\0b\r", 5)), (Lines{"a"}));
  EXPECT_EQ(SplitEventText("\r\r"), (Lines{"", ""}));
  // A list that fills its 8,192 bytes ends there.
  std::string full(8192, 'x');
  full[8190] = '\r';
  EXPECT_EQ(SplitEventText(full).size(), 1u);
}

TEST(FpeFile, RefusesFilesThatDoNotFit) {
  const Bytes good = *EncodeFpe(SmallGame());
  struct Case {
    const char* what;
    size_t offset;  // where to write `value`, or cut the file when value is unset
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"shorter than its tables", 75619, std::nullopt},
      {"last picture cut short", good.size() - 1, std::nullopt},
      {"count above 40", 9440, 41},
      {"negative count", 9440, -1},
      {"negative width", 9764, -4},
      {"picture runs past the end", 9924 + 4, 3},
      {"huge picture", 9764, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    if (c.value) StoreLE32(bytes.data() + c.offset, uint32_t(*c.value));
    else bytes.resize(c.offset);
    std::string why;
    EXPECT_FALSE(ParseFpe(bytes, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // An area that does not react is not looked at; bytes after the pictures
  // are not either.
  Bytes bytes = good;
  StoreLE32(bytes.data() + 9312 + 5 * 4, uint32_t(-1000));
  bytes.push_back(1);
  const std::optional<FpeFile> read = ParseFpe(bytes);
  ASSERT_TRUE(read);
  for (const FpeArea& area : read->areas) EXPECT_FALSE(area.disabled);
}

// A reacting area that is no rectangle of the picture area takes only
// itself out of the game: the file is read, its tables kept as they are,
// and every other area and event list plays.
TEST(FpeFile, AnAreaThatIsNoRectangleOfTheScreenIsDisabledAlone) {
  const Bytes good = *EncodeFpe(SmallGame());
  struct Case {
    const char* what;
    size_t offset;  // area 2's right or bottom
    int32_t value;
  };
  const Case cases[] = {
      {"inverted", 9312 + 2 * 4, 99},
      {"wider than the screen", 9312 + 2 * 4, 100 + 801},
      {"taller than the screen", 9344 + 2 * 4, 50 + 601},
      {"at the far end of the numbers", 9312 + 2 * 4, INT32_MIN},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    StoreLE32(bytes.data() + c.offset, uint32_t(c.value));
    const std::optional<FpeFile> read = ParseFpe(bytes);
    ASSERT_TRUE(read) << c.what;
    EXPECT_TRUE(read->areas[2].disabled) << c.what;
    EXPECT_FALSE(AreaFault(read->areas[2]).empty()) << c.what;
    EXPECT_EQ(read->areas[2].kind, 3) << c.what;
    EXPECT_EQ(read->events[7], SmallGame().events[7]) << c.what;
    EXPECT_EQ(read->pictures.size(), 2u) << c.what;
  }
  // A full-screen area is still one of the screen.
  Bytes bytes = good;
  StoreLE32(bytes.data() + 9248 + 2 * 4, 0);
  StoreLE32(bytes.data() + 9280 + 2 * 4, 0);
  StoreLE32(bytes.data() + 9312 + 2 * 4, 800);
  StoreLE32(bytes.data() + 9344 + 2 * 4, 600);
  EXPECT_FALSE(ParseFpe(bytes)->areas[2].disabled);
}

TEST(FpeFile, RandomBytesNeverReadOutside) {
  // A cheap sweep beside the fuzz target: corrupt the tables at random.
  const Bytes good = *EncodeFpe(SmallGame());
  std::mt19937 rng(5);
  for (int i = 0; i < 300; ++i) {
    Bytes bytes = good;
    for (int k = 0; k < 4; ++k) bytes[9440 + rng() % 644] = uint8_t(rng());
    if (rng() % 2) bytes.resize(75620 + rng() % 40);
    if (auto f = ParseFpe(bytes)) {
      EXPECT_LE(f->pictures.size(), 40u);
    }
  }
}

TEST(FpeFile, EncodingRefusesWhatTheFileCannotHold) {
  FpeFile file = SmallGame();
  file.events[0] = {std::string(8192, 'x')};  // 8,193 bytes with its CR
  EXPECT_FALSE(EncodeFpe(file));
  file.events[0] = {"a\rb"};
  EXPECT_FALSE(EncodeFpe(file));
  file.events[0].clear();
  file.pictures.resize(41);
  EXPECT_FALSE(EncodeFpe(file));
}

TEST(FpeFile, PlainGameNames) {
  const struct {
    std::string_view name;
    bool plain;
  } cases[] = {
      {"drawer", true},
      {"F01", true},
      {"\x83\x5C\x83\x74\x83\x40", true},  // "ソファ": 0x5C is a second byte here
      {"", false},
      {"../main", false},
      {"..", false},
      {"a/b", false},
      {"a\\b", false},
      {"C:x", false},
      {"x:stream", false},
      {"/etc/passwd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainGameName(c.name), c.plain) << c.name;
}

TEST(FpeFile, GameFilesAreFoundInFuniWhateverTheirCase) {
  const auto dir = std::filesystem::temp_directory_path() / ("fpe-find-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "Funi");
  std::ofstream(dir / "Funi" / "Drawer.FPE") << "x";
  std::ofstream(dir / "secret.fpe") << "x";
  std::filesystem::create_directories(dir / "Funi" / "sub.fpe");
  EXPECT_EQ(FindGameFile(dir, "drawer"), dir / "Funi" / "Drawer.FPE");
  EXPECT_FALSE(FindGameFile(dir, "../secret"));
  EXPECT_FALSE(FindGameFile(dir, "sub"));  // a folder is no game file
  EXPECT_FALSE(FindGameFile(dir, "missing"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vellum
