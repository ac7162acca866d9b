#include "text/page_grid.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vellum {
namespace {

// Window and full-screen layouts: wrap column, last column a hanging
// character may still use, last row that takes text.
constexpr int kWindowWrapColumn = 62;
constexpr int kWindowHangLimit = 64;
constexpr int kWindowLastRow = 6;
constexpr int kFullWrapColumn = 52;
constexpr int kFullHangLimit = 54;
constexpr int kFullLastRow = 16;

uint16_t TwoByteCode(std::string_view character) {
  if (character.size() < 2) return 0;
  return uint16_t((uint8_t(character[0]) << 8) | uint8_t(character[1]));
}

// 「 and （ open a spoken line, which hangs at column 0 instead of being
// indented like narration.
bool OpensSpeech(std::string_view character) {
  const uint16_t code = TwoByteCode(character);
  return code == 0x8175 || code == 0x8169;
}

}  // namespace

bool CannotStartLine(std::string_view character) {
  switch (TwoByteCode(character)) {
    case 0x8141:
    case 0x8142:
    case 0x8143:
    case 0x8144:
    case 0x8148:
    case 0x8149:
    case 0x8166:
    case 0x816A:
    case 0x8172:
    case 0x8174:
    case 0x8176:
    case 0x8178:
    case 0x817A:
      return true;
    default:
      return false;
  }
}

void PageGrid::Clear() {
  chars_.fill(0);
  attributes_.fill(0);
  column_ = 0;
  row_ = 0;
  charSize_ = 0;
  colour_ = 0;
  charCount_ = 0;
  empty_ = true;
  penX_ = 0;
  previous_.clear();
}

Placement PageGrid::Place(std::string_view character, bool fullScreen) {
  Placement placement;
  if (character.empty()) {
    placement.dropped = true;
    return placement;
  }
  const int width = character.size() >= 2 ? 2 : 1;
  const bool hangs = CannotStartLine(character);
  const int wrapColumn = fullScreen ? kFullWrapColumn : kWindowWrapColumn;
  const int hangLimit = fullScreen ? kFullHangLimit : kWindowHangLimit;
  const int lastRow = fullScreen ? kFullLastRow : kWindowLastRow;

  // Row 0 is the speaker's in the window.
  if (!fullScreen && column_ == 0 && row_ == 0) row_ = 1;
  if (column_ >= wrapColumn && !(hangs && column_ < hangLimit)) {
    column_ = 0;
    if (row_ < INT_MAX) ++row_;
    placement.wrapped = true;
  }
  // Narration and continuation lines are indented by one full-width space.
  if (!fullScreen && !OpensSpeech(character) && column_ == 0 && row_ != 0) column_ = 2;

  placement.row = row_;
  placement.column = column_;
  placement.x = CellX(column_, fullScreen);
  placement.y = CellY(row_, fullScreen);
  // Beyond the last row the character is dropped without a word; a position
  // restored from elsewhere that lies off the grid is treated the same.
  if (row_ > lastRow || row_ < 0 || column_ < 0 || column_ + width > kColumns) {
    placement.dropped = true;
    return placement;
  }

  const size_t cell = Index(row_, column_);
  chars_[cell] = uint8_t(character[0]);
  if (width == 2) chars_[cell + 1] = uint8_t(character[1]);
  // Typing always records colour 0; the colour tag only affects drawing.
  attributes_[cell] = 0;

  empty_ = false;
  ++charCount_;
  // An enlarged character takes one or two extra columns.
  column_ = int(std::min<int64_t>(int64_t(column_) + width + charSize_, INT_MAX));
  return placement;
}

int PageGrid::TextAreaWidth(bool fullScreen) {
  return fullScreen ? CellX(kFullWrapColumn, true) - CellX(0, true)
                    : CellX(kWindowWrapColumn, false) - CellX(0, false);
}

Placement PageGrid::PlaceProportional(std::string_view character, int advance, int kerning,
                                      int wordWidth, bool fullScreen) {
  Placement placement;
  if (character.empty()) {
    placement.dropped = true;
    return placement;
  }
  const int width = int(character.size());
  const int lastRow = fullScreen ? kFullLastRow : kWindowLastRow;
  const int area = TextAreaWidth(fullScreen);
  if (!fullScreen && row_ == 0) row_ = 1;  // row 0 is the speaker's
  const int indent = ProportionalIndent(fullScreen);
  if (penX_ < indent) penX_ = indent;
  if (previous_.empty()) kerning = 0;
  const bool space = character == " ";
  // A new row for a word that does not fit, a character that does not fit,
  // or a row whose bytes are used up.
  const bool wordOver = wordWidth > 0 && penX_ + kerning + wordWidth > area;
  const bool characterOver = !space && penX_ + kerning + advance > area;
  if (penX_ > indent && (wordOver || characterOver || column_ + width > kColumns)) {
    column_ = 0;
    penX_ = indent;
    previous_.clear();
    kerning = 0;
    if (row_ < INT_MAX) ++row_;
    placement.wrapped = true;
  }
  placement.row = row_;
  placement.column = column_;
  placement.x = CellX(0, fullScreen) + penX_ + kerning;
  placement.y = CellY(row_, fullScreen);
  // A space at the start of a row (or past its end) is not set at all.
  if ((space && (penX_ == indent || penX_ + advance > area)) || row_ > lastRow || row_ < 0 ||
      column_ < 0 || column_ + width > kColumns) {
    placement.dropped = true;
    return placement;
  }
  std::memcpy(chars_.data() + Index(row_, column_), character.data(), size_t(width));
  std::fill_n(attributes_.begin() + std::ptrdiff_t(Index(row_, column_)), width, uint8_t(0));
  empty_ = false;
  ++charCount_;
  column_ += width;
  penX_ += kerning + advance;
  previous_ = std::string(character);
  return placement;
}

void PageGrid::SetSpeakerName(std::string_view name) {
  std::memset(chars_.data(), 0, kColumns);
  std::memcpy(chars_.data(), name.data(), std::min<size_t>(name.size(), kMaxNameBytes));
}

void PageGrid::NewLine() {
  column_ = 0;
  penX_ = 0;
  previous_.clear();
  NextRow();
}

void PageGrid::NextRow() {
  if (row_ < INT_MAX) ++row_;
}

std::string PageGrid::RowText(int row) const {
  return RowText(std::span<const uint8_t, kGridSize>(chars_), row);
}

std::string PageGrid::Text(std::span<const uint8_t, kGridSize> chars) {
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    std::string line = RowText(chars, row);
    // Empty cells before the text are the indent, not the text's own.
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty()) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

std::string PageGrid::RowText(std::span<const uint8_t, kGridSize> chars, int row) {
  std::string text;
  if (row < 0 || row >= kRows) return text;
  const uint8_t* cells = chars.data() + Index(row, 0);
  for (int column = 0; column < kColumns;) {
    const uint8_t b = cells[column];
    if (b == 0) {
      text.push_back(' ');
      ++column;
    } else if (b >= 0x20 && b < 0x7F) {
      text.push_back(char(b));
      ++column;
    } else {
      text.push_back(char(b));
      if (column + 1 < kColumns) text.push_back(char(cells[column + 1]));
      column += 2;
    }
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace vellum
