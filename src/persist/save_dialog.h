// The save/load dialog and the quick save (arrive with saving).
#pragma once

namespace vellum {

class Engine;

class SaveDialog {
 public:
  explicit SaveDialog(Engine& engine) : engine_(engine) {}

  void Open(bool /*saveMode*/) {}
  void QuickSave() {}

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
