// Screen effects: window shakes, picture scrolls, effect scripts, the sepia
// fade, and the flashes and title cards of the `special` and `subtitle`
// commands.
#pragma once

#include <string_view>

namespace vellum {

class Engine;

class ScreenEffects {
 public:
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

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
