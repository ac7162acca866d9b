/*
 * Runs the real programs as child processes inside throwaway folders and turns what they leave
 * behind into values a test can check. A Game packs its scripts and pictures into archives in its
 * own folder, and Play writes the input script there and starts the player on it. Each run goes
 * through RunAndSignal, which spawns the child with its output sent to files and reads them back
 * once the child has ended. Dumps are then parsed into Json trees and screenshots into pictures,
 * so they must be read while the Game that owns the folder still exists.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "archive/archive_writer.h"
#include "common/file_io.h"
#include "graphics/picture_encoder.h"
#include "graphics/png_io.h"
#include "text/font_locator.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace e2e {

// create_directory returns false when the name is already taken, so another random number is
// tried, up to 100 times; other failures throw from the call itself.
TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("vellum-e2e-" + std::to_string(rd()));
    if (fs::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

// The error_code overload keeps a failed removal from throwing out of a destructor.
TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    fs::path candidate = fs::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

RunResult Run(const std::string& program, const std::vector<std::string>& args) {
  return RunAndSignal(program, args, {}, 0, 0);
}

// posix_spawn does no PATH search, so command[0] must be a path such as FindProgram returns, and
// command must not be empty.
pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& env,
            const fs::path& out, const fs::path& err) {
  // argv needs writable char pointers, so they point into this copy, which must stay unchanged
  // until the spawn call returns.
  std::vector<std::string> all = command;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // An entry given here replaces the inherited one of the same name (the
  // first of two is the one getenv finds).
  auto given = [&](std::string_view entry) {
    // Only the part before '=' is compared: a given "HOME=/x" drops an inherited "HOME=/root" but
    // leaves "HOMEDIR=/y" alone.
    const std::string_view name = entry.substr(0, entry.find('='));
    for (const auto& g : env)
      if (std::string_view(g).substr(0, g.find('=')) == name) return true;
    return false;
  };
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    if (!given(*e)) environment.push_back(*e);
  environment.insert(environment.end(), env.begin(), env.end());
  // Pointers are taken only after the last insertion, since growth of the vector could move the
  // strings and leave them dangling.
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // The call returns an error number on failure and may leave pid unspecified, so -1 is set again
  // for the caller to test.
  if (posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// An exit with 3 gives 3, and death by SIGKILL (9) gives 137. The status must come from a wait
// that reports only ended processes, as the waitpid calls here do.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// Output goes to files rather than pipes, so a child that prints a lot never blocks on a full pipe
// while this waits. When the spawn fails, exitCode keeps its initial -1.
RunResult RunAndSignal(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, int signal, int afterMs) {
  TempDir io;
  const fs::path outPath = io / "out", errPath = io / "err";
  std::vector<std::string> command{program};
  command.insert(command.end(), args.begin(), args.end());
  RunResult result;
  const pid_t pid = Spawn(command, env, outPath, errPath);
  if (pid > 0) {
    int status = 0;
    if (signal != 0) {
      usleep(useconds_t(afterMs) * 1000);
      // A child that has already ended stays a zombie until it is waited for, so its pid cannot
      // have been reused here; the first waitpid then collects it and msAfterSignal is 0.
      kill(pid, signal);
      // A program that ignores the signal is ended after 20 s and reported
      // as killed.
      int waited = 0;
      while (waitpid(pid, &status, WNOHANG) == 0) {
        if (waited >= 20000) {
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          break;
        }
        usleep(10000);
        waited += 10;
      }
      // Counts the 10 ms sleeps, so it is a multiple of 10 and slightly under the real time; a
      // child that had to be killed reports 20000.
      result.msAfterSignal = waited;
    } else {
      waitpid(pid, &status, 0);
    }
    result.exitCode = ExitCodeOf(status);
  }
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  return result;
}

RunResult RunVellum(const std::vector<std::string>& args) { return Run(VELLUM_BIN, args); }
RunResult RunVlmtool(const std::vector<std::string>& args) { return Run(VLMTOOL_BIN, args); }

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// A file that cannot be opened reads as an empty string, which ReadDump relies on to notice a
// missing dump.
std::string ReadText(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A failed ASSERT returns only from this function, so the caller carries on with the test already
// marked as failed. The sources live in a second temporary folder and never appear in the game's
// own.
void PackScripts(const fs::path& dir, const std::map<std::string, std::string>& scripts,
                 const std::string& archive) {
  TempDir src;
  std::vector<std::string> args{"pack-scripts", (dir / archive).string()};
  for (const auto& [name, text] : scripts) {
    fs::path p = src / (name + ".txt");
    WriteText(p, text);
    args.push_back(p.string());
  }
  RunResult r = RunVlmtool(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

Game::Game(const std::map<std::string, std::string>& scripts) {
  if (!scripts.empty()) PackScripts(dir_.Path(), scripts);
  // The section header comes first so that lines added by AddSettings fall under it.
  WriteText(Config(), "[FARSTEAD]\n");
}

// Each call overwrites input.txt, while the rest of the folder carries over from one run to the
// next. The fixed seed is passed on every run.
RunResult Game::Play(const std::string& input, const std::vector<std::string>& extra,
                     const std::vector<std::string>& wrapper) {
  fs::path inputPath = dir_ / "input.txt";
  WriteText(inputPath, input);
  std::vector<std::string> args{"--headless", "--game-dir", Dir().string(), "--config",
                                Config().string(), "--input", inputPath.string(), "--seed", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  if (wrapper.empty()) return RunVellum(args);
  // wrapper[0] is the program to run, so it needs a full path; a wrapper {"/bin/w", "-a"} becomes
  // /bin/w -a, then the player's path, then the player's arguments.
  std::vector<std::string> wrapped(wrapper.begin() + 1, wrapper.end());
  wrapped.push_back(VELLUM_BIN);
  wrapped.insert(wrapped.end(), args.begin(), args.end());
  return Run(wrapper.front(), wrapped);
}

void Game::AddPictures(const std::map<std::string, vellum::Picture>& pictures,
                       const std::string& archive) {
  std::vector<vellum::ArchiveEntry> entries;
  for (const auto& [name, picture] : pictures)
    entries.push_back({name, vellum::EncodePackedPicture(picture)});
  std::string error;
  vellum::Bytes bytes = vellum::BuildDataArchive(entries, vellum::kDefaultDataNameLength, &error);
  // An empty result is how a failed build shows itself, with the reason in error.
  ASSERT_FALSE(bytes.empty()) << error;
  ASSERT_TRUE(vellum::WriteFileAtomic(dir_ / archive, bytes, &error)) << error;
}

void Game::AddEntries(const std::string& archive,
                      const std::map<std::string, vellum::Bytes>& entries) {
  std::vector<vellum::ArchiveEntry> list;
  for (const auto& [name, bytes] : entries) list.push_back({name, bytes});
  std::string error;
  vellum::Bytes bytes = vellum::BuildDataArchive(list, vellum::kDefaultDataNameLength, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  ASSERT_TRUE(vellum::WriteFileAtomic(dir_ / archive, bytes, &error)) << error;
}

// Rewrites the whole file with the new text at its end; lines should end in a newline, or the next
// addition joins onto the last one.
void Game::AddSettings(const std::string& lines) { WriteText(Config(), ReadText(Config()) + lines); }

vellum::Picture SolidPicture(int width, int height, vellum::Colour colour) {
  vellum::Picture p(width, height);
  p.Fill(colour);
  return p;
}

// The width is that of one button: 200 by 40 gives a 400 by 40 sheet, coloured in columns 0 to 199
// and white in 200 to 399.
vellum::Picture ButtonSheet(int width, int height, vellum::Colour colour) {
  vellum::Picture p(width * 2, height);
  p.FillRect({0, 0, width, height}, colour);
  p.FillRect({width, 0, width, height}, 0xFFFFFF);
  return p;
}

// A missing key yields a shared null value instead of throwing, so chained lookups end in 0, false
// or an empty string. Where absent and zero must be told apart, use Has.
const Json& Json::operator[](const std::string& key) const {
  static const Json kNull;
  auto it = object.find(key);
  return it == object.end() ? kNull : it->second;
}

namespace {

// A recursive-descent parser with i as its cursor: each method leaves i just past what it
// consumed. It holds a reference, so the text must outlive it.
struct JsonParser {
  const std::string& s;
  size_t i = 0;

  void Blank() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  }
  void Expect(char c) {
    Blank();
    if (i >= s.size() || s[i] != c) throw std::runtime_error(std::string("JSON: expected ") + c);
    ++i;
  }
  std::string String() {
    Expect('"');
    std::string out;
    while (i < s.size() && s[i] != '"') {
      char c = s[i++];
      if (c == '\\' && i < s.size()) {
        char e = s[i++];
        switch (e) {
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            unsigned v = std::stoul(s.substr(i, 4), nullptr, 16);
            i += 4;
            out += char(v);  // the writer only escapes control bytes
            break;
          }
          // Covers the escaped quote, backslash and slash, which stand for themselves.
          default: out += e;
        }
      } else {
        out += c;
      }
    }
    ++i;
    return out;
  }
  Json Value() {
    Blank();
    Json v;
    if (i >= s.size()) throw std::runtime_error("JSON: unexpected end");
    char c = s[i];
    if (c == '{') {
      v.type = Json::Type::Object;
      ++i;
      Blank();
      // Empty containers are handled before the loop, because the loop insists on at least one
      // element.
      if (s[i] == '}') { ++i; return v; }
      while (true) {
        std::string key = String();
        Expect(':');
        v.object[key] = Value();
        Blank();
        // At the end of the text s[i] is the terminating zero of a const string, so cut-off input
        // falls through to Expect, which throws.
        if (s[i] == ',') { ++i; continue; }
        Expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.type = Json::Type::Array;
      ++i;
      Blank();
      if (s[i] == ']') { ++i; return v; }
      while (true) {
        v.array.push_back(Value());
        Blank();
        if (s[i] == ',') { ++i; continue; }
        Expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.type = Json::Type::String;
      v.string = String();
      return v;
    }
    if (s.compare(i, 4, "true") == 0) { i += 4; v.type = Json::Type::Bool; v.boolean = true; return v; }
    if (s.compare(i, 5, "false") == 0) { i += 5; v.type = Json::Type::Bool; return v; }
    if (s.compare(i, 4, "null") == 0) { i += 4; return v; }
    size_t used = 0;
    v.type = Json::Type::Number;
    // Whole numbers only: in "12," used becomes 2 and the cursor stops at the comma. The 24
    // characters hold any 64-bit value and spare a copy of the remaining text; stoll throws when
    // no digits are found.
    v.number = std::stoll(s.substr(i, 24), &used);
    i += used;
    return v;
  }
};

}  // namespace

Json ParseJson(const std::string& text) {
  JsonParser p{text};
  return p.Value();
}

Json ReadDump(const fs::path& path) {
  std::string text = ReadText(path);
  // Names the path here, since parsing empty text would only report an unexpected end.
  if (text.empty()) throw std::runtime_error("no dump at " + path.string());
  return ParseJson(text);
}

vellum::Picture ReadScreenshot(const fs::path& path) {
  vellum::Picture p;
  std::string error;
  if (!vellum::ReadPng(path, p, &error)) throw std::runtime_error(error);
  return p;
}

// At(300, "pad A") gives "300 pad A" and a newline, so lines can simply be joined into a script.
std::string At(int t, const std::string& action) { return std::to_string(t) + " " + action + "\n"; }

std::string DumpLine(const Game& game, int t, const std::string& name) {
  return At(t, "dump " + game.File(name + ".json").string());
}

std::string ShotLine(const Game& game, int t, const std::string& name) {
  return At(t, "screenshot " + game.File(name + ".png").string());
}

Json Dump(const Game& game, const std::string& name) { return ReadDump(game.File(name + ".json")); }

int64_t V(const Json& dump, int index) {
  const Json& cells = dump["V"];
  return cells.Has(std::to_string(index)) ? cells[std::to_string(index)].Int() : 0;
}

// The minimums start past the far edges and the maximums at -1, so x1 is still negative when
// nothing matched. Both ends are inclusive: matches in columns 3 to 7 give a width of 5.
vellum::Rect Extent(const vellum::Picture& p, vellum::Colour c) {
  int x0 = p.Width(), y0 = p.Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if (p.PixelAt(x, y) == c) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  return x1 < 0 ? vellum::Rect{} : vellum::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::unique_ptr<vellum::GlyphRasteriser> TranslationFace(std::string_view cp932Name) {
  vellum::FontLocator fonts;
  std::string error;
  auto resolved = fonts.ResolveForLanguage("", "en");
  if (!resolved) return nullptr;
  std::unique_ptr<vellum::GlyphRasteriser> latin = vellum::OpenResolvedFace(*resolved, &error);
  std::unique_ptr<vellum::GlyphRasteriser> named = vellum::OpenNamedFace(fonts, cp932Name, &error);
  if (!latin || !named) return nullptr;
  // The language's face comes first and the named one is its fallback; swapping them would change
  // which face is asked first.
  return std::make_unique<vellum::FallbackRasteriser>(std::move(latin), std::move(named));
}

int InkMismatches(const vellum::Picture& shot, const vellum::Picture& ink, const vellum::Rect& area,
                  vellum::Colour colour) {
  int mismatches = 0;
  // Clipping to the screenshot keeps the loops inside it, so ink must be at least as large as the
  // clipped area.
  const vellum::Rect r = vellum::Intersect(area, shot.Bounds());
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x)
      mismatches += (shot.PixelAt(x, y) == colour) != (ink.PixelAt(x, y) != 0);
  return mismatches;
}

}  // namespace e2e
