/*
 * Composes by painting in layers, back to front, into a new picture, leaving the paint box
 * unchanged.
 */
#include "platform/window_picture.h"

#include "platform/platform.h"
#include "ui/imgui/overlay.h"

namespace vellum {

Picture ComposeWindowPicture(const Picture& paintBox, int pictureTop, int dx, int dy,
                             const Overlay* overlay) {
  Picture window(Platform::kPictureWidth, Platform::kPictureHeight + pictureTop);
  if (pictureTop > 0) window.FillRect({0, 0, Platform::kPictureWidth, pictureTop}, kMenuStripColour);
  // With pictureTop 20 and dy 5, the paint box's first row lands on window row 25.
  window.CopyFrom(paintBox, 0, 0, paintBox.Width(), paintBox.Height(), dx, pictureTop + dy);
  // Takes no dx or dy, so this layer stays still during a shake.
  if (overlay) overlay->DrawOver(window);
  return window;
}

Picture DisplacedPicture(const Picture& paintBox, int dx, int dy) {
  if (dx == 0 && dy == 0) return paintBox;
  Picture shown(paintBox.Width(), paintBox.Height());
  // With dx 5, column 0 lands on column 5 and the last five columns fall outside.
  shown.CopyFrom(paintBox, 0, 0, paintBox.Width(), paintBox.Height(), dx, dy);
  return shown;
}

}  // namespace vellum
