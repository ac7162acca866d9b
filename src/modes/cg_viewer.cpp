#include "modes/cg_viewer.h"

#include "shell/engine.h"

namespace vellum {

// The viewer arrives with its feature.
void CgViewer::Open(std::string_view) {}
void CgViewer::UnlockAll() {}
void CgViewer::EndReplay() {}

}  // namespace vellum
