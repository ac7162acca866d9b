// The save and load dialog.
#pragma once

namespace vellum {

class Engine;

class SaveLoadDialog {
 public:
  explicit SaveLoadDialog(Engine& engine) : engine_(engine) {}

  // Opens the dialog modally in save or load mode.
  void Open(bool saveMode);
  // The quick save of the "Q" key (arrives with the save slots).
  void QuickSave() {}

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
