#include "commands.h"

namespace vlmtool {

std::vector<Command> SoundCommands() { return {}; }

}  // namespace vlmtool
