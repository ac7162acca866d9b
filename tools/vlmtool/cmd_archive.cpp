#include "commands.h"

namespace vlmtool {

std::vector<Command> ArchiveCommands() { return {}; }

}  // namespace vlmtool
