// vlmtool's sub-commands. Each family lives in a file of its own and hands
// its table to main().
#pragma once

#include <string>
#include <vector>

namespace vlmtool {

struct Command {
  std::string name;
  std::string usage;  // arguments, shown by `vlmtool help`
  std::string summary;
  // args excludes the tool and command names. Returns the exit status.
  int (*run)(const std::vector<std::string>& args);
};

std::vector<Command> ArchiveCommands();  // pack, pack-scripts, ls, extract
std::vector<Command> PictureCommands();  // png2pic, pic2png
std::vector<Command> SoundCommands();    // sound encoders and decoders
std::vector<Command> MovieCommands();    // movie, movie-frames
std::vector<Command> FpeCommands();      // fpe build, fpe dump
std::vector<Command> TranslateCommands();  // translate extract, build, check

// Prints "vlmtool: MESSAGE" to stderr and returns 1, for one-line failures.
int Fail(const std::string& message);

}  // namespace vlmtool
