// Screen effects: window shakes, picture scrolls, effect scripts, the sepia
// fade, and the flashes and title cards of the `special` and `subtitle`
// commands.
//
// They run to completion inside the command that started them, paced by
// the frame clock; only the scroll can be cut short by a click. The close
// button meanwhile is asked about once the effect has ended. The window
// moves of a shake or an effect script go through the platform, which moves
// the window itself where it can and otherwise draws the picture displaced
// inside it; either way the window is back at rest when the effect ends.
#pragma once

#include <string_view>

#include "graphics/picture.h"

namespace vellum {

class Engine;
class JsonWriter;
struct EffectStep;

class ScreenEffects {
 public:
  // Window offsets beyond this many pixels are held at it: the window would
  // be off every screen long before.
  static constexpr int kMaxWindowOffset = 4096;

  explicit ScreenEffects(Engine& engine) : engine_(engine) {}

  // `shake`: kind[,amplitude[,period]].
  void ShakeWindow(std::string_view text);
  // An effect script section.
  void RunEffect(std::string_view name);
  // `scroll`: name,direction,period,transition.
  void ScrollPicture(std::string_view text);
  // The scene in sepia tone, faded in.
  void SepiaFade();
  // Seven white flashes of the picture area.
  void WhiteFlash();
  // The main window moved up and down ten times.
  void ShakeWindowVertically();
  // Rows above `top` and from `bottom` on darkened to level/16.
  void Letterbox(int top, int bottom, int level);
  // Two lines of title faded in on black.
  void ShowTitleCard(std::string_view first, std::string_view second);

  // Where the window (or the displaced picture) is now, from its resting place.
  int WindowOffsetX() const { return offsetX_; }
  int WindowOffsetY() const { return offsetY_; }
  // "window_offset": [x, y].
  void WriteDump(JsonWriter& json) const;

 private:
  void SetWindowOffset(int dx, int dy);
  // Copies `picture` onto the whole paint box and shows it at once.
  void Show(const Picture& picture);
  void RunSteps(const EffectStep* steps, size_t count);
  // True once the program is ending: every loop here stops at once.
  bool Ending() const;

  Engine& engine_;
  int offsetX_ = 0, offsetY_ = 0;
};

// Sepia tone, every pixel: g = (blue + green + red) / 3; blue = g / 4,
// green = 3g / 4, red = g.
void MakeSepia(Picture& picture);
// Rows 0..top − 1 and bottom..end: every byte × level / 16 (held at 0..255).
void DarkenLetterbox(Picture& picture, int top, int bottom, int level);
// The 800 × 600 viewport of `source` at (x, y) into `out` (resized to it);
// what lies outside the source is black.
void CopyViewport(const Picture& source, int x, int y, Picture& out);
// Every byte of `out` = 255 − the byte of `source` (same size).
void MakeNegative(const Picture& source, Picture& out);

}  // namespace vellum
