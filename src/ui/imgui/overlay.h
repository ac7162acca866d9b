// The in-window layer drawn with Dear ImGui over the menu strip and the
// picture area: the engine's window layer (the menu strip, its pop-ups and
// dialogs) and every question or message shown while the game runs. It is
// drawn in software into the window's picture, the same way in the SDL
// window and in the headless mode, and never blocks: the platform keeps its
// loop (and so the game's timer and music) running while a box or a dialog
// is open, and sends it every pointer and key event meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/picture.h"
#include "platform/platform.h"

namespace vellum {

class WindowLayer;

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
  // Where the picture starts in the window and whether the menu strip shows.
  void SetStrip(int pictureTop, bool shown);

  // The engine's layer, drawn under any box (null: none).
  void SetLayer(WindowLayer* layer) { layer_ = layer; }
  WindowLayer* Layer() const { return layer_; }
  // Whether a pointer event at window point (x, y) belongs to the layer
  // rather than to the picture: a box or a dialog takes every event, an
  // open pop-up menu too, and the menu strip takes its own rows.
  bool TakesPointer(int x, int y) const;
  // A box or the layer's dialog is open: all input goes to the layer.
  bool InputCaptured() const;
  // Adds the characters of a UTF-8 text to the glyph atlas.
  void NeedGlyphs(std::string_view utf8);

  // Pointer and keys, in unscaled window coordinates. A press and a release
  // that arrive between two frames are seen in two frames, so a click is
  // never lost.
  void PointerMove(int x, int y);
  void PointerButton(MouseButton button, bool down, int x, int y);
  // True while pointer events wait for a frame to take them.
  bool InputPending() const;
  // Enter answers the box with its first button, Esc with its last; with no
  // box, the key goes to the layer's dialog (and to its focused edit box,
  // where Home, End, Delete, the arrows with Shift, and Ctrl with a, c, x,
  // v, z and y edit as in any text field; `ch` names the letter).
  void KeyDown(Key key, KeyModifiers mods = {}, char ch = 0);
  // Whether controller buttons belong to the layer now: a box, a dialog or
  // an open menu is on screen.
  bool TakesPad() const;
  // A controller button for the box, the dialog or the menu: the D-pad
  // moves between controls, A presses one, B leaves.
  void PadButton(PadButton button, bool down);
  // UTF-8 text typed into the dialog's edit box; `keys`: characters of
  // keys pressed, which reach a box only while it is being edited.
  void TypeText(const std::string& utf8, bool keys = false);
  // The text an input method is composing (UTF-8; empty: none) and the
  // cursor in it, in characters. It is drawn at the cursor of the edit box
  // being edited until the method commits it as typed text or drops it.
  void SetComposition(const std::string& utf8, int cursor);
  bool Composing() const;
  // Where the edit box being edited has its cursor, in window pixels, one
  // line tall (with the composition's width while there is one): where an
  // input method puts its own windows. Empty while no box is edited.
  Rect TextInputArea() const;
  // The system's clipboard for the edit boxes (UTF-8); without these a
  // clipboard of the overlay's own serves.
  void SetClipboard(std::function<std::string()> get, std::function<void(const std::string&)> set);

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
  // widgets out and keeps the triangles to draw; then lets the layer act on
  // the frame's clicks.
  void Frame(uint32_t elapsedMs);
  // Runs frames until the input that arrived is all taken (one at least).
  void Update(uint32_t elapsedMs);
  // True while the last frame drew anything (a box, the strip, a pop-up or
  // a dialog).
  bool Visible() const;
  // A digest of what the last frame drew (its triangles, their clipping
  // and the glyph atlas): equal digests draw equal pixels, so a window
  // whose picture did not change either need not be drawn again.
  uint64_t DrawDigest() const;
  // Draws the last frame over the window picture.
  void DrawOver(Picture& window) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  WindowLayer* layer_ = nullptr;
};

}  // namespace vellum
