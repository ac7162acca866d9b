#include "graphics/screen_effects.h"

#include "shell/engine.h"

namespace vellum {

// Screen effects arrive with their feature.
void ScreenEffects::ShakeWindow(std::string_view) {}
void ScreenEffects::RunEffect(std::string_view) {}
void ScreenEffects::ScrollPicture(std::string_view) {}
void ScreenEffects::SepiaFade() {}
void ScreenEffects::WhiteFlash() {}
void ScreenEffects::ShakeWindowVertically() {}
void ScreenEffects::Letterbox(int, int, int) {}
void ScreenEffects::ShowTitleCard(std::string_view, std::string_view) {}

}  // namespace vellum
