// Input routing: every mouse, key and wheel event goes to the activity that
// owns the screen at that moment, as the run state decides.
#pragma once

#include "platform/platform.h"

namespace vellum {

class Engine;

class Input {
 public:
  explicit Input(Engine& engine) : engine_(engine) {}

  void PBMouseDown(MouseButton button, int x, int y);
  void PBMouseMove(int x, int y);
  void PBMouseUp(MouseButton button, int x, int y);
  void FormKeyPress(char key);
  void FormKeyDown(Key key);
  void FormMouseWheel(int delta);
  // A controller button: A and B click where the pointer is, the D-pad is
  // the arrow keys, Start opens the end menu, Back the backlog, the right
  // shoulder skips while held and the left one toggles auto play.
  void PadButton(PadButton button, bool down);

  // Ends message skip; a fast skip rebuilds the screen it did not draw.
  void StopSkip();

  int PointerX = 0;
  int PointerY = 0;

 private:
  // 1 while the message window is the normal window, 2 in full-screen text
  // mode.
  int WindowStyle() const;
  void ScenarioPress(MouseButton button, int x, int y);
  void ToggleAutoPlay();
  void ToggleSkip();
  void MoveToChoiceRow(int row);

  Engine& engine_;
  // The skip running was started by holding the right shoulder.
  bool padSkip_ = false;
};

}  // namespace vellum
