// The whole window as the player sees it: the menu strip over the picture
// area (when shown), the picture displaced by a shake, and the in-window
// layer on top. One composition for the SDL window and for the headless
// `wscreenshot`, so both show the same pixels.
#pragma once

#include "graphics/picture.h"

namespace vellum {

class Overlay;

// The menu strip's colour until the menu bar draws it: the system's face colour.
inline constexpr Colour kMenuStripColour = 0xD8D8D8;

// `pictureTop` is the strip's height (0 when it is hidden); (dx, dy) moves
// the picture inside the window, the area it leaves uncovered black.
Picture ComposeWindowPicture(const Picture& paintBox, int pictureTop, int dx, int dy,
                             const Overlay* overlay);

// The picture area as the player sees it while the picture is displaced by
// (dx, dy): the paint box moved, the area it leaves uncovered black.
Picture DisplacedPicture(const Picture& paintBox, int dx, int dy);

}  // namespace vellum
