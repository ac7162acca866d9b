// Colours and places in the demo's pictures that the playthrough tests look
// for on screen. Each is drawn fully opaque (mask 255), so the engine shows
// it as colour * 255 / 256 per channel.
#pragma once

#include "canvas.h"

namespace demo {

// The message window's frame line, along the top edge of its panel. The
// frame is placed at (16, 454); rows 0 and 1 of the frame are this line
// everywhere between its rounded corners.
constexpr Colour kWindowEdge = Rgb(214, 190, 130);
constexpr int kWindowEdgeRow = 0;

// The choice buttons' frame lines; rows 1 and 2 of a button are this line
// from x = 18 to 382 of the 400-pixel button.
constexpr Colour kChoiceEdge = Rgb(184, 196, 236);
constexpr Colour kChoiceHighlightEdge = Rgb(255, 236, 196);
constexpr int kChoiceEdgeRow = 2;
constexpr int kChoiceEdgeX = 30;

// Each character's clothes are one flat colour around (100, 420) of the
// 200 x 600 character picture (the middle of the chest).
constexpr int kCharacterProbeX = 100;
constexpr int kCharacterProbeY = 420;
constexpr Colour kKoharuClothes = Rgb(244, 196, 84);
constexpr Colour kAkariClothes = Rgb(52, 64, 120);
constexpr Colour kMinatoClothes = Rgb(70, 120, 170);
constexpr Colour kDirectorClothes = Rgb(96, 132, 96);

// The touch scene: the key's gold at its middle (the middle of area 1),
// and the drawer's inside where the key lay. Touch pictures are copied to
// the screen as they are, without a mask.
constexpr Colour kKeyGold = Rgb(236, 188, 64);
constexpr Colour kDrawerInside = Rgb(92, 60, 40);
// The recollection screen's lettering (its title, tab and button labels).
constexpr Colour kRecollectionInk = Rgb(236, 230, 210);

}  // namespace demo
