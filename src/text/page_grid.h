// The page of text in the message window: a 20 × 100 grid of CP932 bytes and
// one of colour numbers (row 0 holds the speaker name), the write position
// and the layout rules that place each typed character. No drawing here: a
// placement says where the character goes and the message window draws it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vellum {

// Where a typed character went.
struct Placement {
  bool dropped = false;  // beyond the last row: not stored, drawn or counted
  bool wrapped = false;  // a new row was started first: end the backlog line
  int row = 0;
  int column = 0;
  int x = 0;  // pixel position of the character cell in the picture area
  int y = 0;
};

class PageGrid {
 public:
  static constexpr int kRows = 20;
  static constexpr int kColumns = 100;
  static constexpr int kGridSize = kRows * kColumns;
  static constexpr int kMaxNameBytes = 86;

  PageGrid() { Clear(); }

  // A new page: write position 0/0, both grids zeroed, page empty, normal
  // size, colour 0, nothing typed.
  void Clear();

  // Places one character (1 or 2 bytes) at the write position and advances
  // it by the width plus the size mode. Window mode: text starts on row 1,
  // wraps at column 62, indents lines that do not open with 「 or （, and
  // drops what falls beyond row 6. Full-screen mode: wraps at 52, drops
  // beyond row 16. A character that may not start a line hangs in the two
  // columns past the wrap column instead of wrapping.
  Placement Place(std::string_view character, bool fullScreen);

  // A translation's text is set proportionally (UTF-8): each row holds its
  // characters' bytes one after another from its first column, and the pen
  // moves on by each one's advance. The text area keeps its width (62 or 52
  // columns of the grid), its rows and the last row that takes text.
  void SetProportional(bool on) { proportional_ = on; }
  bool Proportional() const { return proportional_; }
  // Width of the text area in pixels, and where proportional text starts
  // in it: in the window, at the narration's indent, clear of the frame.
  static int TextAreaWidth(bool fullScreen);
  static int ProportionalIndent(bool fullScreen) {
    return fullScreen ? 0 : CellX(2, false) - CellX(0, false);
  }
  // Places one character with its advance and its kerning after the
  // character before it on the row. `wordWidth` is non-zero for the first
  // character after a space: the width of the word it starts, which goes
  // to the next row whole when it does not fit on this one. A character
  // wider than what is left of the row starts the next one (a word longer
  // than a row breaks there); a space never starts a row.
  Placement PlaceProportional(std::string_view character, int advance, int kerning,
                              int wordWidth, bool fullScreen);
  // The character placed last on the current row (empty at its start).
  std::string_view PreviousCharacter() const { return previous_; }
  // The pen's position on the row, in pixels from the text area's left.
  int PenX() const { return penX_; }

  // Pixel position of a grid cell in each layout.
  static int CellX(int column, bool fullScreen) {
    return fullScreen ? 32 + 14 * column : 16 + 10 * column;
  }
  static int CellY(int row, bool fullScreen) { return fullScreen ? 32 + 40 * row : 463 + 22 * row; }

  // Stores the speaker name in row 0 (at most 86 bytes, rest of the row zero).
  void SetSpeakerName(std::string_view name);

  // The end of a text line (or a blank line): next row, column 0.
  void NewLine();
  // A blank line moves down a row without touching the column.
  void NextRow();

  // The grid row's bytes, empty cells as blanks and trailing ones dropped.
  std::string RowText(int row) const;
  // The same of a grid kept elsewhere (a page of the history).
  static std::string RowText(std::span<const uint8_t, kGridSize> chars, int row);
  // The rows that hold text, without their indent, each ended by a line
  // break but the last.
  static std::string Text(std::span<const uint8_t, kGridSize> chars);

  int Column() const { return column_; }
  int Row() const { return row_; }
  void SetPosition(int column, int row) {
    column_ = column;
    row_ = row;
    penX_ = PenForColumn(column);
    previous_.clear();
  }
  int CharSize() const { return charSize_; }
  void SetCharSize(int size) { charSize_ = size; }
  int Colour() const { return colour_; }
  void SetColour(int colour) { colour_ = colour; }
  int CharCount() const { return charCount_; }
  bool Empty() const { return empty_; }
  void SetEmpty(bool empty) { empty_ = empty; }

  // A cell outside the grid reads 0.
  uint8_t Char(int row, int column) const {
    return InGrid(row, column) ? chars_[Index(row, column)] : 0;
  }
  uint8_t Attribute(int row, int column) const {
    return InGrid(row, column) ? attributes_[Index(row, column)] : 0;
  }

  // Raw grids for the save slots and the page history.
  std::span<uint8_t, kGridSize> Chars() { return chars_; }
  std::span<const uint8_t, kGridSize> Chars() const { return chars_; }
  std::span<uint8_t, kGridSize> Attributes() { return attributes_; }
  std::span<const uint8_t, kGridSize> Attributes() const { return attributes_; }

 private:
  static bool InGrid(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
  }
  static size_t Index(int row, int column) { return size_t(row) * kColumns + size_t(column); }
  // A column's pixel offset in the window's layout (proportional rows
  // start where a column would).
  int PenForColumn(int column) const { return column > 0 ? column * 10 : 0; }

  std::array<uint8_t, kGridSize> chars_;
  std::array<uint8_t, kGridSize> attributes_;
  int column_ = 0;
  int row_ = 0;
  int charSize_ = 0;
  int colour_ = 0;
  int charCount_ = 0;
  bool empty_ = true;
  bool proportional_ = false;
  int penX_ = 0;
  std::string previous_;
};

// True for the two-byte characters that may not begin a line:
// 、 。 ， ． ？ ！ ’ ） 〉 》 」 』 】.
bool CannotStartLine(std::string_view character);

}  // namespace vellum
