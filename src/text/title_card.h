// The title card of the `subtitle` command: two lines faded in from black
// to white on the picture area (never into the composed picture), in bold
// Mincho at a size chosen by each line's length.
#pragma once

#include <string_view>

namespace vellum {

class Engine;

// The size in points a title line is drawn at: up to 15 bytes 72, more
// than 23 bytes 32, else 48.
int TitleCardPoints(std::string_view text);

// Waits 300 ms, fades `first` in at y = 120 centred on the left 640 pixels,
// then `second` at y = 260 centred on the whole width, then holds them for
// 1.5 s. Both texts are in the game's encoding; in a translated game a line
// wider than its area is drawn at the next smaller size. The caller holds
// the engine busy.
void ShowTitleCard(Engine& engine, std::string_view first, std::string_view second);

}  // namespace vellum
