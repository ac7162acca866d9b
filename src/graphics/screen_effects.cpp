#include "graphics/screen_effects.h"

#include "shell/engine.h"
#include "text/title_card.h"

namespace vellum {

// Screen effects arrive with their feature.
void ScreenEffects::ShakeWindow(std::string_view) {}
void ScreenEffects::RunEffect(std::string_view) {}
void ScreenEffects::ScrollPicture(std::string_view) {}
void ScreenEffects::SepiaFade() {}
void ScreenEffects::WhiteFlash() {}
void ScreenEffects::ShakeWindowVertically() {}
void ScreenEffects::Letterbox(int, int, int) {}

// The title card is drawn by the text part: it is text in a font of its own.
void ScreenEffects::ShowTitleCard(std::string_view first, std::string_view second) {
  vellum::ShowTitleCard(engine_, first, second);
}

}  // namespace vellum
