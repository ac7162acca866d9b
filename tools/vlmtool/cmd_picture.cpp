#include "commands.h"

namespace vlmtool {

std::vector<Command> PictureCommands() { return {}; }

}  // namespace vlmtool
