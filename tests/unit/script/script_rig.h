// A headless engine with a script installed straight from UTF-8 text, for
// driving the interpreter one step at a time. Nothing is read from or
// written to disk unless a test packs archives into Dir().
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "archive/archive_writer.h"
#include "archive/script_text.h"
#include "common/file_io.h"
#include "common/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "text/backlog.h"
#include "text/message_window.h"

namespace vellum {

class ScriptRig {
 public:
  // `input`: headless input lines, delivered by Pump() (answers to message
  // boxes, for instance).
  explicit ScriptRig(std::string_view input = "")
      : dir_(MakeDir()), platform_(Headless(input)), engine_(platform_, Options(dir_)) {}
  ~ScriptRig() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Engine& engine() { return engine_; }
  Interpreter& interpreter() { return engine_.Interpreter(); }
  RunState& run() { return engine_.Run(); }
  Variables& vars() { return engine_.Vars(); }
  const std::filesystem::path& Dir() const { return dir_; }

  static Bytes Lines(std::string_view utf8) {
    std::string error;
    std::optional<Bytes> lines = ScriptTextToEntry(utf8, &error);
    EXPECT_TRUE(lines.has_value()) << error;
    return lines.value_or(Bytes{});
  }

  // Installs UTF-8 script text as the main script "main".
  void Load(std::string_view utf8) {
    interpreter().ScriptName = "main";
    ASSERT_TRUE(interpreter().InstallScript("main", Lines(utf8), 1));
  }

  // Packs scripts (name -> UTF-8 text) into DIR/archive and indexes it.
  void Pack(const std::map<std::string, std::string>& scripts,
            const std::string& archive = "vg_data.vlm") {
    std::vector<ArchiveEntry> entries;
    for (const auto& [name, text] : scripts) entries.push_back({name, Lines(text)});
    std::string error;
    const Bytes file = BuildScriptArchive(entries, &error);
    ASSERT_FALSE(file.empty()) << error;
    ASSERT_TRUE(WriteFileAtomic(dir_ / archive, file));
    engine_.Archives().OpenScriptArchives(dir_);
  }

  // Delivers the input events that are due.
  void Pump() { platform_.PumpMessages(); }

  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) interpreter().ScriptStep();
  }

  std::string Row(int row) {
    return Cp932ToUtf8Lossy(engine_.MessageWindow().Page().RowText(row));
  }
  std::string BacklogLine(int index) { return Cp932ToUtf8Lossy(engine_.Backlog().Line(index)); }
  static std::string Cp932(std::string_view utf8) { return Utf8ToCp932(utf8).value_or(""); }

 private:
  static std::filesystem::path MakeDir() {
    std::random_device rd;
    std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("vellum-unit-" + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p;
  }
  static HeadlessOptions Headless(std::string_view input) {
    HeadlessOptions options;
    std::string error;
    std::optional<InputScript> script = ParseInputScript(input, &error);
    EXPECT_TRUE(script.has_value()) << error;
    if (script) options.input = *script;
    options.maxMs = 1000000;
    return options;
  }
  static EngineOptions Options(const std::filesystem::path& dir) {
    EngineOptions options;
    options.gameDir = dir;
    options.configPath = dir / "settings.ini";
    options.seed = 1;
    return options;
  }

  std::filesystem::path dir_;
  HeadlessPlatform platform_;
  Engine engine_;
};

}  // namespace vellum
