#include "modes/selection_tree.h"

#include "shell/engine.h"

namespace vellum {

// The tree arrives with its feature.
void SelectionTree::Open(int) {}

}  // namespace vellum
