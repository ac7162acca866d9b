// The script trace (--trace): every script line the interpreter runs and
// every command's result, one line each, for finding out why a scene went
// where it did. Off, it costs the interpreter one null check per line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vellum {

class ScriptTrace {
 public:
  // "-" writes to stderr. A trace is a log: the file is written where it
  // is named, line by line as the game runs (so `tail -f` follows it and a
  // crash leaves everything up to it). Null (with `error` set) when the
  // file cannot be created.
  static std::unique_ptr<ScriptTrace> Open(const std::filesystem::path& path,
                                           std::string* error = nullptr);
  // A trace written into a stream the caller owns (tests).
  explicit ScriptTrace(std::FILE* stream);
  ~ScriptTrace();
  ScriptTrace(const ScriptTrace&) = delete;
  ScriptTrace& operator=(const ScriptTrace&) = delete;

  // "TIME SCRIPT@OFFSET LINE": a line fetched (or rewritten by `if`) and
  // about to run; the script's name and the line are CP932, written as UTF-8.
  void Line(uint64_t timeMs, std::string_view script, int offset, std::string_view line);
  // "TIME SCRIPT@OFFSET -> RESULT": what a command gave the interpreter
  // (0 next, 1 stop, 2 again), or that no command matched.
  void CommandResult(uint64_t timeMs, std::string_view script, int offset, int result);
  void UnknownCommand(uint64_t timeMs, std::string_view script, int offset);

 private:
  ScriptTrace(std::FILE* stream, std::filesystem::path path);
  void Write(const std::string& text);

  std::FILE* stream_;
  bool owned_ = false;
  std::filesystem::path path_;
  bool failed_ = false;  // a write failed (said once)
};

}  // namespace vellum
