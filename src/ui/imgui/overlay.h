// The in-window layer drawn with Dear ImGui over the menu strip and the
// picture area: every question or message shown while the game runs. It is
// drawn in software into the window's picture, the same way in the SDL
// window and in the headless mode, and never blocks: the platform keeps its
// loop (and so the game's timer and music) running while a box is open, and
// sends the box every pointer and key event meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "graphics/picture.h"
#include "platform/platform.h"

namespace vellum {

class Overlay {
 public:
  // How long one frame of the layer lasts while a box is open.
  static constexpr uint32_t kFrameMs = 16;

  Overlay();
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // The window's size in unscaled pixels (the menu strip included).
  void SetWindowSize(int width, int height);

  // Pointer and keys, in unscaled window coordinates. A press and a release
  // that arrive between two frames are seen in two frames, so a click is
  // never lost.
  void PointerMove(int x, int y);
  void PointerButton(MouseButton button, bool down, int x, int y);
  // True while pointer events wait for a frame to take them.
  bool InputPending() const;
  // Enter answers with the box's first button, Esc with its last.
  void KeyDown(Key key);

  // A modal message box; caption and text in UTF-8.
  void OpenMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind,
                      MessageBoxButtons buttons);
  bool ModalOpen() const;
  // Answers the open box from outside (a scripted answer, or the run ending).
  void AnswerModal(MessageBoxAnswer answer);
  // The answer of the last box, once it has one; taking it closes the box.
  std::optional<MessageBoxAnswer> TakeAnswer();
  // What a box answers when nobody does, and what Enter gives: its first
  // button (OK, Yes).
  static MessageBoxAnswer DefaultAnswer(MessageBoxButtons buttons);
  // The answer a question gets when it cannot be asked at all, and what Esc
  // gives: its last button (OK alone, or the one that changes nothing).
  static MessageBoxAnswer SafeAnswer(MessageBoxButtons buttons);

  // Runs one frame of the layer: takes the input that arrived, lays the
  // widgets out and keeps the triangles to draw.
  void Frame(uint32_t elapsedMs);
  // True from the first frame of a box until its answer is taken.
  bool Visible() const;
  // Draws the last frame over the window picture.
  void DrawOver(Picture& window) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vellum
