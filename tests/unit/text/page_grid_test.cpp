#include "text/page_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace vellum {
namespace {

const std::string kA = "\x82\xa0";          // あ
const std::string kOpenQuote = "\x81\x75";  // 「
const std::string kOpenParen = "\x81\x69";  // （
const std::string kFullStop = "\x81\x42";   // 。

// Types full-width characters until the write position reaches `column`.
void FillTo(PageGrid& page, int column, bool fullScreen = false) {
  while (page.Column() < column) page.Place(kA, fullScreen);
}

TEST(PageGrid, WindowLinesOpenAtColumnTwoUnlessSpeech) {
  struct Case {
    std::string first;
    int column;
  } cases[] = {{kA, 2}, {"a", 2}, {kOpenQuote, 0}, {kOpenParen, 0}};
  for (const auto& c : cases) {
    PageGrid page;
    const Placement p = page.Place(c.first, false);
    EXPECT_FALSE(p.dropped);
    EXPECT_EQ(p.row, 1);  // row 0 is the speaker's
    EXPECT_EQ(p.column, c.column);
    EXPECT_EQ(p.x, 16 + 10 * c.column);
    EXPECT_EQ(p.y, 463 + 22);
  }
}

TEST(PageGrid, LongSpeechWrapsAtColumn62WithIndent) {
  PageGrid page;
  page.Place(kOpenQuote, false);
  FillTo(page, 62);
  EXPECT_EQ(page.Row(), 1);
  const Placement p = page.Place(kA, false);
  EXPECT_TRUE(p.wrapped);
  EXPECT_EQ(p.row, 2);
  EXPECT_EQ(p.column, 2);
  EXPECT_EQ(page.Column(), 4);
}

TEST(PageGrid, LineStartForbiddenCharactersHang) {
  PageGrid page;
  FillTo(page, 62);
  Placement p = page.Place(kFullStop, false);  // hangs at 62
  EXPECT_FALSE(p.wrapped);
  EXPECT_EQ(p.column, 62);
  p = page.Place(kFullStop, false);  // at 64 even a full stop wraps
  EXPECT_TRUE(p.wrapped);
  EXPECT_EQ(p.column, 2);

  page.Clear();
  page.Place("a", false);  // half-width text reaches the odd columns
  FillTo(page, 63);
  p = page.Place(kFullStop, false);
  EXPECT_FALSE(p.wrapped);
  EXPECT_EQ(p.column, 63);

  page.Clear();
  FillTo(page, 62);
  EXPECT_TRUE(page.Place(kA, false).wrapped);
}

TEST(PageGrid, WindowDropsBeyondRowSix) {
  PageGrid page;
  for (int i = 0; i < 6; ++i) page.NewLine();
  EXPECT_FALSE(page.Place(kA, false).dropped);
  page.NewLine();
  const int count = page.CharCount();
  const Placement p = page.Place(kA, false);
  EXPECT_TRUE(p.dropped);
  EXPECT_EQ(page.CharCount(), count);
  EXPECT_EQ(page.Column(), 2);  // indented, but a dropped character does not advance
}

TEST(PageGrid, FullScreenLayout) {
  PageGrid page;
  Placement p = page.Place(kA, true);
  EXPECT_EQ(p.row, 0);  // no name row and no indent
  EXPECT_EQ(p.column, 0);
  EXPECT_EQ(p.x, 32);
  EXPECT_EQ(p.y, 32);
  FillTo(page, 52, true);
  p = page.Place(kFullStop, true);  // hangs at 52
  EXPECT_FALSE(p.wrapped);
  EXPECT_EQ(p.x, 32 + 14 * 52);
  p = page.Place(kA, true);
  EXPECT_TRUE(p.wrapped);
  EXPECT_EQ(p.row, 1);
  EXPECT_EQ(p.column, 0);
  EXPECT_EQ(p.y, 32 + 40);

  // Row 16 is the last; blank lines may carry the cursor far beyond it.
  for (int i = 0; i < 15; ++i) page.NewLine();
  EXPECT_FALSE(page.Place(kA, true).dropped);
  for (int i = 0; i < 30; ++i) page.NewLine();
  EXPECT_TRUE(page.Place(kA, true).dropped);
}

TEST(PageGrid, EnlargedTextAdvancesFurther) {
  PageGrid page;
  page.SetCharSize(2);
  page.Place(kA, false);
  EXPECT_EQ(page.Column(), 6);  // 2 + 2 + 2
  EXPECT_EQ(page.Place(kA, false).x, 16 + 10 * 6);
  page.SetCharSize(1);
  page.Place("a", false);
  EXPECT_EQ(page.Column(), 12);
}

TEST(PageGrid, StoresCharactersAndClears) {
  PageGrid page;
  page.SetSpeakerName("Name");
  page.SetColour(3);
  page.Place(kOpenQuote, false);
  page.Place("b", false);
  page.Place(kA, false);
  EXPECT_EQ(page.RowText(0), "Name");
  EXPECT_EQ(page.RowText(1), kOpenQuote + "b" + kA);
  EXPECT_EQ(page.Char(1, 3), 0x82);
  EXPECT_EQ(page.Char(1, 5), 0);       // a one-byte character fills one cell only
  EXPECT_EQ(page.Attribute(1, 0), 0);  // typing records colour 0
  EXPECT_EQ(page.CharCount(), 3);
  EXPECT_FALSE(page.Empty());

  page.NewLine();
  page.Place("c", false);
  EXPECT_EQ(page.RowText(2), "  c");  // the indent shows as empty cells

  page.Clear();
  EXPECT_TRUE(page.Empty());
  EXPECT_EQ(page.CharCount(), 0);
  EXPECT_EQ(page.Colour(), 0);
  EXPECT_EQ(page.Row(), 0);
  for (int row = 0; row < PageGrid::kRows; ++row) EXPECT_EQ(page.RowText(row), "");
}

TEST(PageGrid, PositionsOffTheGridAreDropped) {
  PageGrid page;
  page.SetPosition(-5, 1);
  EXPECT_TRUE(page.Place(kA, true).dropped);
  page.SetPosition(99, 3);  // wraps to the next row first
  EXPECT_FALSE(page.Place(kA, true).dropped);
  page.SetPosition(10, -1);
  EXPECT_TRUE(page.Place(kA, true).dropped);
}

}  // namespace
}  // namespace vellum
