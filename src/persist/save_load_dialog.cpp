#include "persist/save_load_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "common/bytes.h"
#include "common/file_io.h"
#include "common/text_encoding.h"
#include "persist/save_slots.h"
#include "shell/engine.h"
#include "text/page_grid.h"
#include "text/player_text.h"

namespace vellum {

namespace L = slot_layout;

namespace {

// Text of a header field: from `from` up to the first zero or `to`.
std::string HeaderText(const uint8_t* header, size_t from, size_t to) {
  return std::string(FieldText(header + from, to - from));
}

// The first 128 bytes of a slot file (zeros past a short file's end).
bool ReadHeader(const std::filesystem::path& file, std::array<uint8_t, 128>& header) {
  header.fill(0);
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()));
  return true;
}

// The list control's text comparison: case-insensitive over ASCII letters
// (never over the second byte of a two-byte character).
int CompareText(const std::string& a, const std::string& b) {
  return Cp932UpperCase(a).compare(Cp932UpperCase(b));
}

const std::string& ColumnText(const SlotRow& row, int column) {
  switch (column) {
    case 0: return row.number;
    case 1: return row.date;
    case 2: return row.detail;
    default: return row.comment;
  }
}

}  // namespace

void SaveLoadDialog::Open(bool saveMode) {
  if (open_) return;  // one dialog at a time
  RunState& run = engine_.Run();
  run.Busy = true;
  Show(saveMode);
  open_ = true;
  engine_.Platform().RunModal([this] { return !closeRequested_; });
  open_ = false;
  closeRequested_ = true;
  // The dialog is off the screen before the load's transition starts.
  if (const int slot = std::exchange(pendingLoad_, 0); slot != 0)
    engine_.SaveSlots().LoadSlot(slot, true);
  run.Busy = false;
  // The close button while the dialog was open.
  engine_.AskPendingClose();
}

void SaveLoadDialog::Show(bool saveMode) {
  saveMode_ = saveMode;
  closeRequested_ = false;
  rows_.clear();
  SaveSlots& slots = engine_.SaveSlots();
  for (int n = 1; n <= SaveSlots::kMaxSlot; ++n) {
    SlotRow row;
    row.slot = n;
    char number[8];
    std::snprintf(number, sizeof number, "%02d", n);
    row.number = number;
    std::array<uint8_t, 128> header;
    std::error_code ec;
    if (std::filesystem::is_regular_file(slots.SlotFile(n), ec) && ReadHeader(slots.SlotFile(n), header)) {
      row.registered = true;
      row.date = HeaderText(header.data(), 0, 19);
      row.detail = HeaderText(header.data(), 20, L::kHeaderTextEnd);
      row.comment = HeaderText(header.data(), L::kComment, 128);
    } else {
      row.date = GameTextFrom(engine_.Codec(), PlayerText(" 未登録"));
      row.detail = " ";
      row.comment = " ";
    }
    rows_.push_back(std::move(row));
  }
  Select(rememberedRow_);
}

void SaveLoadDialog::Select(int row) {
  selected_ = (row >= 0 && row < int(rows_.size())) ? row : -1;
  rememberedRow_ = selected_;
  ReadDetails();
}

void SaveLoadDialog::ReadDetails() {
  details_ = SlotDetails{};
  const bool registered = selected_ >= 0 && rows_[size_t(selected_)].registered;
  if (!registered) {
    details_.thumbnail = engine_.SystemPictures().empty;
    return;
  }
  details_.commentEnabled = true;
  details_.thumbnail.Resize(L::kThumbWidth, L::kThumbHeight);
  const std::optional<Bytes> file =
      ReadWholeFile(engine_.SaveSlots().SlotFile(rows_[size_t(selected_)].slot));
  if (!file) return;
  const Bytes& bytes = *file;
  // What a short file lacks reads as zeros.
  auto at = [&](size_t offset, size_t size) {
    Bytes part(size, 0);
    if (offset < bytes.size())
      std::copy_n(bytes.begin() + ptrdiff_t(offset), std::min(size, bytes.size() - offset), part.begin());
    return part;
  };
  const Bytes comment = at(L::kComment, L::kCommentSize);
  details_.comment = HeaderText(comment.data(), 0, comment.size());
  const size_t rowBytes = size_t(L::kThumbWidth) * 3;
  const Bytes thumbnail = at(L::kThumbnail, rowBytes * L::kThumbHeight);
  for (int y = 0; y < L::kThumbHeight; ++y)
    std::memcpy(details_.thumbnail.Row(y), thumbnail.data() + size_t(y) * rowBytes, rowBytes);
  PageGrid page;
  const Bytes chars = at(L::kPageChars, PageGrid::kGridSize);
  std::copy(chars.begin(), chars.end(), page.Chars().begin());
  for (int r = 0; r < PageGrid::kRows; ++r) {
    std::string line = page.RowText(r);
    if (line.find_first_not_of(' ') != std::string::npos) details_.lines.push_back(std::move(line));
  }
}

void SaveLoadDialog::SortBy(int column) {
  if (column < 0 || column >= kColumns) return;
  sortColumn_ = column;
  lastSortColumn_ = column == lastSortColumn_ ? -1 : column;
  const bool descending = lastSortColumn_ == -1;
  const int selectedSlot = selected_ >= 0 ? rows_[size_t(selected_)].slot : 0;
  std::stable_sort(rows_.begin(), rows_.end(), [&](const SlotRow& a, const SlotRow& b) {
    const int order = CompareText(ColumnText(a, column), ColumnText(b, column));
    return descending ? order > 0 : order < 0;
  });
  // The selection stays on its slot wherever the sort put it.
  if (selectedSlot != 0) {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].slot == selectedSlot) selected_ = int(i);
  }
}

bool SaveLoadDialog::Activate() {
  if (selected_ < 0) return false;
  const SlotRow& row = rows_[size_t(selected_)];
  SaveSlots& slots = engine_.SaveSlots();
  if (saveMode_) {
    // The comment goes in as the comment button writes it (cut on a
    // character boundary), in the slot's one write.
    details_.comment =
        std::string(TextPrefix(engine_.Codec(), details_.comment, L::kCommentSize - 2));
    // A save that failed has told the player why; the dialog stays, so
    // that another slot can be tried.
    if (!slots.SaveSlot(row.slot, true, details_.comment)) return false;
  } else {
    if (!row.registered) return false;
    // Likewise a slot that is refused: the game is as it was. One that can
    // be loaded waits for the dialog on screen to close.
    if (open_) {
      if (!slots.ReadForLoading(row.slot)) return false;
      pendingLoad_ = row.slot;
    } else if (!slots.LoadSlot(row.slot, true)) {
      return false;
    }
  }
  closeRequested_ = true;
  return true;
}

void SaveLoadDialog::DeleteSelected() {
  if (selected_ < 0) return;
  SlotRow& row = rows_[size_t(selected_)];
  std::error_code ec;
  std::filesystem::remove(engine_.SaveSlots().SlotFile(row.slot), ec);
  row.registered = false;
  row.date = GameTextFrom(engine_.Codec(), PlayerText(" 未登録"));
  row.detail.clear();
  row.comment.clear();
}

std::string SaveLoadDialog::WriteComment(std::string_view text) {
  // Cut on a character boundary: a cut through a two-byte character would
  // leave half of it to garble the text.
  std::string cut(TextPrefix(engine_.Codec(), text, L::kCommentSize - 2));
  details_.comment = cut;
  if (selected_ >= 0) engine_.SaveSlots().WriteSlotComment(rows_[size_t(selected_)].slot, cut);
  return cut;
}

}  // namespace vellum
