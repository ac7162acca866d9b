// The engine's part of the in-window layer: the menu strip above the
// picture (five flat buttons and the auto-play slider), its pop-up menus and
// the save and load dialog's window. It draws the state the system menu and
// the dialog keep, and hands every click back to them once the frame is over.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/imgui/window_layer.h"

namespace vellum {

class Engine;

class WindowUi : public WindowLayer {
 public:
  explicit WindowUi(Engine& engine) : engine_(engine) {}

  void Prepare(Overlay& overlay) override;
  void Draw(const LayerFrame& frame) override;
  void AfterFrame() override;
  bool PopupOpen() const override;
  bool ModalOpen() const override;
  void KeyDown(Key key) override;
  void TypeText(const std::string& utf8) override;

 private:
  void DrawStrip(const LayerFrame& frame, bool blocked);
  void DrawPopup(const LayerFrame& frame, bool blocked);
  void DrawSlotDialog(const LayerFrame& frame);
  void PrepareSlotDialog(Overlay& overlay);
  void SlotDialogKey(Key key);
  void SlotDialogText(const std::string& utf8);
  void DrawSettingsDialog(const LayerFrame& frame);
  void PrepareSettingsDialog(Overlay& overlay);
  void DrawNameEntry(const LayerFrame& frame);
  void PrepareNameEntry(Overlay& overlay);
  void NameEntryKey(Key key);
  // The name fields' UTF-8 texts, reloaded from the dialog unless edited.
  void SyncNameFields();
  void DrawRecordName(const LayerFrame& frame);
  void PrepareRecordName(Overlay& overlay);
  void RecordNameKey(Key key);
  // The record name box's UTF-8 text, reloaded from the dialog unless edited.
  void SyncRecordBox();
  // The dialog's rows, details and comment box as ImGui shows them.
  void SyncCommentBox();
  // CP932 game text as UTF-8, remembered (the dialog shows the same texts
  // every frame).
  const std::string& Utf8(const std::string& cp932);
  void Later(std::function<void()> action) { actions_.push_back(std::move(action)); }

  Engine& engine_;
  std::vector<std::function<void()>> actions_;
  std::unordered_map<std::string, std::string> utf8_;
  // The comment box: its UTF-8 text, and the CP932 text it was last set
  // from or edited to.
  char comment_[128] = {};
  std::string commentSource_;
  bool commentActive_ = false;
  bool scrollToSelection_ = false;
  // The name fields (surname, given name), as the comment box.
  char nameFields_[2][64] = {};
  std::string nameSources_[2];
  int nameFieldActive_ = -1;
  // The next frame puts the keyboard in the surname field, its text selected.
  bool focusSurname_ = false;
  bool nameEntryShown_ = false;
  // The record name box, as the comment box.
  char recordBox_[128] = {};
  std::string recordSource_;
  bool recordBoxActive_ = false;
  bool focusRecordBox_ = false;
  bool recordNameShown_ = false;
  // The settings tab to select in the next frame (-1: leave it).
  int selectTab_ = -1;
  bool settingsShown_ = false;
};

}  // namespace vellum
