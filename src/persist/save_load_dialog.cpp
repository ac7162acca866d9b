#include "persist/save_load_dialog.h"

#include "shell/engine.h"

namespace vellum {

// The dialog arrives with the persistence feature.
void SaveLoadDialog::Open(bool) {}

}  // namespace vellum
