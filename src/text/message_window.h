// The message window: the page of text at the bottom of the picture.
#pragma once

namespace vellum {

class Engine;

class MessageWindow {
 public:
  explicit MessageWindow(Engine& engine) : engine_(engine) {}

  // Starts a new page: clears the window and the page grid.
  void OpenPage();
  // One frame of the click-wait icon, from the 55 ms timer.
  void AnimateClickIcon();
  // Takes the click-wait icon off the window.
  void EraseClickIcon();
  // Rebuilds the composed screen (scene and window) and shows it.
  void RecomposeScreen();

  int TextCol = 0;
  int TextRow = 0;

 private:
  Engine& engine_;
};

}  // namespace vellum
