// What the engine draws into the in-window layer: the menu strip, its
// pop-up menus and the dialogs. The platform's overlay calls it every frame;
// the layer lays its widgets out with Dear ImGui and acts on what was
// clicked once the frame is over, so an action may open a modal dialog of
// its own (which runs frames again) without nesting inside a frame.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

struct ImFont;

namespace vellum {

class Overlay;

// What a frame needs to know about the window.
struct LayerFrame {
  int width = 0, height = 0;    // the window, in unscaled pixels
  int pictureTop = 0;           // where the picture area starts
  bool stripShown = false;      // the menu strip is on screen
  bool inputBlocked = false;    // a message box sits on top and takes the input
  ImFont* stripFont = nullptr;  // the small proportional face of the strip and dialogs
};

class WindowLayer {
 public:
  virtual ~WindowLayer() = default;
  // Before the frame: names every text the frame will draw, so the glyph
  // atlas holds them (overlay.NeedGlyphs).
  virtual void Prepare(Overlay& overlay) = 0;
  // Lays the widgets out, between ImGui's NewFrame and Render.
  virtual void Draw(const LayerFrame& frame) = 0;
  // After the frame: does what the frame's clicks asked for.
  virtual void AfterFrame() = 0;
  // A pop-up menu is open: every pointer event goes to the layer (a click
  // beside it closes it, as a real menu does).
  virtual bool PopupOpen() const = 0;
  // A modal dialog is open: pointer, keys and text all go to the layer.
  virtual bool ModalOpen() const = 0;
  // A key went down while the layer's modal dialog is open (or Esc from a
  // controller's B while a menu is).
  virtual void KeyDown(Key key) = 0;
  // Text for the dialog's edit box (called before a frame): a box being
  // edited takes it through ImGui, an idle one gets it appended.
  virtual void TypeText(const std::string& utf8) = 0;
};

}  // namespace vellum
