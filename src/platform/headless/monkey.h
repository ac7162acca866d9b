// Random play for robustness runs (--monkey SEED): clicks, keys, the wheel,
// the menu strip, the controller and the window's close button at random
// moments, from a seed, so a run that finds a fault can be played again.
// Questions are answered at random too, except that the monkey never agrees
// to end the game: a run lasts as long as it was asked to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/headless/input_script.h"
#include "platform/platform.h"

namespace vellum {

class Monkey {
 public:
  explicit Monkey(uint32_t seed);

  // The next event when one is due at `now` (at most one per call).
  // `dialog`: a dialog has the input, so clicks land anywhere in the window.
  std::optional<InputEvent> Next(uint64_t now, bool dialog);
  // The answer to a message box with this text.
  MessageBoxAnswer Answer(const std::string& text, MessageBoxButtons buttons);

 private:
  // A number in 0 .. n-1, the same on every machine for the same seed.
  int Pick(int n);

  uint64_t state_;
  uint64_t nextAt_ = 0;
};

// What the process holds now, in KiB: its resident memory (0 where the
// system does not say) and the heap it has in use.
struct ProcessMemory {
  uint64_t residentKb = 0;
  uint64_t heapKb = 0;
};
ProcessMemory MeasureProcessMemory();

}  // namespace vellum
