// Fetching pictures by name: the JPEG set first, then packed pictures 3, 2,
// 1 (a later archive overrides an earlier one). Nothing is cached.
#pragma once

#include <string_view>

#include "archive/archives.h"
#include "graphics/picture.h"

namespace vellum {

// False when no set holds the name or its entry does not decode; `out` is
// then left as it was.
bool LoadPicture(const Archives& archives, std::string_view name, Picture& out);

// The program's own pictures, loaded once at start-up.
struct SystemPictures {
  Picture tw;         // sys_tw: the message window, colour over mask
  Picture sw, sw2;    // sys_sw, sys_sw2: the choice window, colour left, mask right
  Picture gaiji;      // sys_gaiji: characters the fonts lack
  Picture qbtn;       // sys_qbtn: the quick buttons
  Picture qbtnRight;  // its right half, 136 × 152 from x = 136
  Picture autoBar;    // AUTO_BAR
  Picture autoCr;     // AUTO_CR
  Picture clickw;     // sys_clickw: the click-wait icon frames over their masks
  Picture m1btn;      // sys_m1btn
  Picture empty;      // sys_empty: an empty save-slot thumbnail

  void LoadAll(const Archives& archives);
};

}  // namespace vellum
