#include "graphics/transitions.h"

#include "graphics/scene.h"
#include "shell/engine.h"

namespace vellum {

// Until the animated transitions arrive every change is a cut.
void Transitions::RunTransition(int) {
  engine_.Scene().PresentComposed();
  engine_.Run().Busy = false;
}

}  // namespace vellum
