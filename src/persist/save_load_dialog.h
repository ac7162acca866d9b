// The save and load dialog.
#pragma once

namespace vellum {

class Engine;

class SaveLoadDialog {
 public:
  explicit SaveLoadDialog(Engine& engine) : engine_(engine) {}

  // Opens the dialog modally in save or load mode.
  void Open(bool saveMode);

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
