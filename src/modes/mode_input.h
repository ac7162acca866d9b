// What an extra mode does with input. The modes (staff roll, map, CG viewer,
// recollection, touch game, selection tree) implement it as they arrive;
// until then a mode takes no input.
#pragma once

#include "platform/platform.h"

namespace vellum {

class ModeInput {
 public:
  virtual ~ModeInput() = default;
  virtual void Press(MouseButton, int, int) {}
  virtual void Hover(int, int) {}
  virtual void Release(int, int) {}
  // Map moves: 1 up, 2 right, 3 down, 4 left, 5 into the place.
  virtual void Move(int) {}
};

}  // namespace vellum
