#include "persist/system_data.h"

#include "shell/engine.h"

namespace vellum {

// The system data file arrives with the persistence feature.
void SystemData::Save() {}

}  // namespace vellum
