// vlmtool: packs, lists and extracts the game's archives and converts its
// pictures and sounds to and from common formats.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"

namespace vlmtool {

// Joins the command families into one table, runs the entry whose name equals the first argument
// and returns its result as the exit status. Handlers return the 1 from Fail directly, while a
// missing or unknown command gives 2.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vlmtool: %s\n", message.c_str());
  return 1;
}

}  // namespace vlmtool

namespace {

std::vector<vlmtool::Command> AllCommands() {
  std::vector<vlmtool::Command> all;
  // The order here is the order of the help listing.
  for (auto family : {vlmtool::ArchiveCommands, vlmtool::PictureCommands, vlmtool::SoundCommands,
                      vlmtool::MovieCommands, vlmtool::FpeCommands,
                      vlmtool::TranslateCommands})
    for (auto& c : family()) all.push_back(c);
  return all;
}

void PrintUsage(const std::vector<vlmtool::Command>& commands) {
  std::fprintf(stderr, "usage: vlmtool COMMAND ARGS...\n       vlmtool --version\n\ncommands:\n");
  for (const auto& c : commands)
    std::fprintf(stderr, "  %s %s\n      %s\n", c.name.c_str(), c.usage.c_str(), c.summary.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  auto commands = AllCommands();
  // The count is tested first, so argv[1] is read only when it exists.
  if (argc < 2 || std::string(argv[1]) == "help" || std::string(argv[1]) == "--help") {
    PrintUsage(commands);
    return argc < 2 ? 2 : 0;
  }
  std::string name = argv[1];
  if (name == "--version") {
    std::printf("vlmtool %s\n", VELLUM_VERSION);
    return 0;
  }
  for (const auto& c : commands) {
    // With no further arguments both pointers are equal and the handler gets an empty list.
    if (c.name == name) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "vlmtool: unknown command '%s' (try 'vlmtool help')\n", name.c_str());
  return 2;
}
