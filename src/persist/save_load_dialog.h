// The save and load dialog's workings: the list of the 99 slots with their
// date, title and comment, the selected slot's details (thumbnail, page
// text, comment), sorting by a column, and the save, load, comment and
// delete actions. Drawing it is the interface layer's job; everything it
// shows and every action it takes goes through here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graphics/picture.h"

namespace vellum {

class Engine;

// One row of the list. Texts are CP932.
struct SlotRow {
  int slot = 0;
  std::string number;   // two digits
  std::string date;     // "yyyy/mm/dd hh:mm:ss", or " 未登録"
  std::string detail;   // a blank and the title
  std::string comment;
  bool registered = false;
};

// The selected slot as the details pane shows it.
struct SlotDetails {
  Picture thumbnail;               // 160 × 120 (sys_empty for an empty slot)
  std::vector<std::string> lines;  // the page's rows that hold text, CP932
  std::string comment;             // the comment box's text, CP932
  bool commentEnabled = false;
};

class SaveLoadDialog {
 public:
  static constexpr int kColumns = 4;  // スロット, 更新日時, 詳細, ユーザーコメント

  explicit SaveLoadDialog(Engine& engine) : engine_(engine) {}

  // Opens the dialog modally in save or load mode; the engine is busy
  // until it closes.
  void Open(bool saveMode);
  // Between Open's start and its end: the dialog is on screen.
  bool IsOpen() const { return open_; }

  // The steps of showing it: the rows in slot order, the remembered row
  // selected and its details read.
  void Show(bool saveMode);
  bool SaveMode() const { return saveMode_; }
  const std::vector<SlotRow>& Rows() const { return rows_; }
  // Row index in the list as it is now sorted; -1 none.
  int Selected() const { return selected_; }
  const SlotDetails& Details() const { return details_; }

  // Selects a row (out of range: none) and reads its details.
  void Select(int row);
  // A click on column k: ascending the first time, descending when the
  // same column is clicked again, ascending again after that.
  void SortBy(int column);
  // The save or load button, a double click or Enter. True when the dialog
  // closes; an empty row in load mode, a save that could not be written and
  // a slot refused on loading keep it open (the last two say why); a load
  // runs once the dialog has closed.
  bool Activate();
  // Deletes the selected slot's file; the row reads " 未登録" until the
  // dialog is shown again.
  void DeleteSelected();
  // Writes the comment into the selected slot (at most 30 bytes, cut on a
  // character boundary); returns the text as stored.
  std::string WriteComment(std::string_view text);
  // The comment box's text as the player edits it.
  void SetCommentText(std::string text) { details_.comment = std::move(text); }

  // The dialog asked to close (an action, Esc or 閉じる).
  bool CloseRequested() const { return closeRequested_; }
  void RequestClose() { closeRequested_ = true; }

 private:
  void ReadDetails();

  Engine& engine_;
  bool saveMode_ = false;
  bool closeRequested_ = false;
  bool open_ = false;
  // The slot chosen for loading (0: none).
  int pendingLoad_ = 0;
  std::vector<SlotRow> rows_;
  SlotDetails details_;
  // The list's selection, which stays on its slot when the list is sorted.
  int selected_ = 0;
  // The row index the next showing selects, kept between openings. A click,
  // Up, Down or a showing sets it; sorting leaves it where it was, so the
  // next opening (in slot order) selects that row, not the slot.
  int rememberedRow_ = 0;
  int sortColumn_ = 0;
  int lastSortColumn_ = -1;
};

}  // namespace vellum
