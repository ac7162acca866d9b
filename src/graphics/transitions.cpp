#include "graphics/transitions.h"

#include <algorithm>

#include "graphics/scene.h"
#include "shell/engine.h"

namespace vellum {

// Until the animated transitions arrive every change is a cut.
void Transitions::RunTransition(int) {
  engine_.Scene().PresentComposed();
  engine_.Run().Busy = false;
}

void Transitions::StartFrameClock() { frameMark_ = engine_.Platform().NowMs(); }

int Transitions::WaitFrame(int periodMs) {
  vellum::Platform& platform = engine_.Platform();
  platform.PumpMessages();
  const uint64_t period = uint64_t(std::max(periodMs, 1));
  const uint64_t now = platform.NowMs();
  const uint64_t elapsed = now > frameMark_ ? now - frameMark_ : 0;
  const uint64_t periods = elapsed < period ? 1 : elapsed / period + 1;
  frameMark_ += periods * period;
  platform.SleepUntil(frameMark_);
  return int(std::min<uint64_t>(periods, 1u << 20));
}

}  // namespace vellum
