// Helpers for end-to-end tests: temporary game folders, running the real
// programs, and reading their dumps.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "graphics/picture.h"
#include "text/outline_font.h"

namespace e2e {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

struct RunResult {
  int exitCode = -1;
  std::string out;  // stdout
  std::string err;  // stderr
  int msAfterSignal = 0;  // how long the program ran on after RunAndSignal's signal
};

// The full path of a program found on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// Runs a program with arguments (no shell), capturing its output.
RunResult Run(const std::string& program, const std::vector<std::string>& args);
// Starts a program (command[0]) with extra environment entries
// ("NAME=value"), its stdout and stderr going to files; -1 when it cannot.
pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& env,
            const fs::path& out, const fs::path& err);
// The exit code of a waited-for process (128 + the signal when killed).
int ExitCodeOf(int status);
// Runs a program with extra environment entries ("NAME=value"), sends it
// `signal` after `afterMs` milliseconds (none when 0), and waits for it.
RunResult RunAndSignal(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, int signal, int afterMs);
RunResult RunVellum(const std::vector<std::string>& args);
RunResult RunVlmtool(const std::vector<std::string>& args);

void WriteText(const fs::path& path, const std::string& text);
std::string ReadText(const fs::path& path);

// Packs UTF-8 scripts (name -> text) into DIR/vg_data.vlm (or another
// archive name) with vlmtool; fails the test on error.
void PackScripts(const fs::path& dir, const std::map<std::string, std::string>& scripts,
                 const std::string& archive = "vg_data.vlm");

// A game folder with the given scripts, a settings file of its own (so the
// user's settings are never read), and a headless run over an input script.
class Game {
 public:
  explicit Game(const std::map<std::string, std::string>& scripts = {{"main", ""}});
  const fs::path& Dir() const { return dir_.Path(); }
  fs::path Config() const { return dir_ / "settings.ini"; }
  fs::path File(const std::string& name) const { return dir_ / name; }
  // Packs pictures (name -> picture) into the packed-picture archive
  // (vg_gra.vlm, or another), replacing it.
  void AddPictures(const std::map<std::string, vellum::Picture>& pictures,
                   const std::string& archive = "vg_gra.vlm");
  // Packs entries as they are (name -> bytes) into a data archive such as
  // vg_wav1.vlm or vg_bgm.vlm, replacing it.
  void AddEntries(const std::string& archive, const std::map<std::string, vellum::Bytes>& entries);
  // Appends lines to the settings file.
  void AddSettings(const std::string& lines);
  // Runs headless with the input script text; extra arguments are appended.
  // A wrapper command, when given, runs the player (its arguments follow).
  RunResult Play(const std::string& input, const std::vector<std::string>& extra = {},
                 const std::vector<std::string>& wrapper = {});

 private:
  TempDir dir_;
};

// A parsed JSON value, enough to read the dumps.
struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool boolean = false;
  int64_t number = 0;
  std::string string;
  std::vector<Json> array;
  std::map<std::string, Json> object;

  const Json& operator[](const std::string& key) const;
  const Json& operator[](size_t index) const { return array.at(index); }
  bool Has(const std::string& key) const { return object.count(key) != 0; }
  int64_t Int() const { return number; }
  bool operator==(const Json&) const = default;
};

Json ParseJson(const std::string& text);
Json ReadDump(const fs::path& path);

vellum::Picture ReadScreenshot(const fs::path& path);

// Input-script lines: `action` at time t; a dump or a screenshot of the
// picture area into the game folder under `name` (.json, .png).
std::string At(int t, const std::string& action);
std::string DumpLine(const Game& game, int t, const std::string& name);
std::string ShotLine(const Game& game, int t, const std::string& name);
// The dump written by DumpLine under `name`.
Json Dump(const Game& game, const std::string& name);
// Value variable `index` of a dump (0 when the dump leaves it out).
int64_t V(const Json& dump, int index);
// The in-window boxes' and dialogs' caption bar.
inline constexpr vellum::Colour kTitleBar = 0xA65400;
// The smallest rectangle holding every pixel of colour `c` (empty: none).
vellum::Rect Extent(const vellum::Picture& p, vellum::Colour c);

// The face a translated game draws a face of its own with (see
// Engine::OpenFace): the language's face the system gives English, with
// the face `cp932Name` behind it. Nullptr when either is missing.
std::unique_ptr<vellum::GlyphRasteriser> TranslationFace(std::string_view cp932Name);

// How many pixels of `area` disagree with `ink` (a picture of the same size
// as `shot`, non-zero where text was drawn): a pixel of `colour` where no
// ink is, or ink where the pixel is another colour.
int InkMismatches(const vellum::Picture& shot, const vellum::Picture& ink, const vellum::Rect& area,
                  vellum::Colour colour);

// A picture of one colour.
vellum::Picture SolidPicture(int width, int height, vellum::Colour colour);
// A choice button sheet: colour on the left half, a full mask on the right.
vellum::Picture ButtonSheet(int width, int height, vellum::Colour colour);

}  // namespace e2e
