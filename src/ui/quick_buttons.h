// The quick-button panel in the message window (arrives with the quick
// buttons; until then nothing is drawn and no press is taken).
#pragma once

namespace vellum {

class Engine;

class QuickButtons {
 public:
  explicit QuickButtons(Engine& engine) : engine_(engine) {}

  void Hover(int, int) {}
  // True when the press landed on a button and was used.
  bool Press(bool /*afterChoice*/) { return false; }
  // target 1: the window; others arrive with the panel.
  void Redraw(int) {}
  void ShowAutoSlider() {}

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
