// Touch scenes: a readable description and PNG pictures to a game file for
// the "funi" folder, and a game file back to its description.
//
// The description is UTF-8 text, one statement a line ("#" starts a
// comment line outside the event lists):
//   area N KIND LEFT TOP RIGHT BOTTOM [reserved V]
//       KIND: none, drag, click, bend (or its number)
//   grid N                  then 17 lines of 17 numbers: row y, columns x
//   picture N X Y FILE.png  in order from 0; FILE relative to the description
//   events N                then the area's event lines, each written after
//   |$INIT                  a "|" (the text after it is the line as it is,
//   |  %14=5                leading blanks included), up to the next line
//                           not starting with "|"
// Inside event lines "\xHH" stands for the byte HH (for bytes that are no
// text: an LF, a control byte, a byte that is no CP932 character), and a
// backslash that would read as such an escape is written "\x5C".
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "common/file_io.h"
#include "common/text_encoding.h"
#include "graphics/png_io.h"
#include "modes/fpe_file.h"
#include "text/glyph_renderer.h"

namespace vlmtool {
namespace {

namespace fs = std::filesystem;
using vellum::FpeArea;
using vellum::FpeFile;

constexpr const char* kKindNames[] = {"none", "drag", "click", "bend"};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::optional<int32_t> Int(const std::string& text) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsEscape(std::string_view s, size_t i) {
  return i + 3 < s.size() && s[i] == '\\' && s[i + 1] == 'x' && HexDigit(s[i + 2]) >= 0 &&
         HexDigit(s[i + 3]) >= 0;
}

// An event line of the description (UTF-8 with escapes) to CP932.
std::optional<std::string> EventLineBytes(std::string_view text) {
  std::string out, run;
  auto flush = [&]() {
    if (run.empty()) return true;
    std::optional<std::string> cp932 = vellum::Utf8ToCp932(run);
    if (!cp932) return false;
    out += *cp932;
    run.clear();
    return true;
  };
  for (size_t i = 0; i < text.size();) {
    if (IsEscape(text, i)) {
      if (!flush()) return std::nullopt;
      out += char(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3]));
      i += 4;
    } else {
      run += text[i++];
    }
  }
  if (!flush()) return std::nullopt;
  return out;
}

// A CP932 event line to the description's text.
std::string EventLineText(std::string_view line) {
  std::string out;
  auto escape = [&](uint8_t b) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    out += hex;
  };
  for (size_t i = 0; i < line.size();) {
    const uint8_t b = uint8_t(line[i]);
    const size_t n = vellum::IsDbcsLeadByte(b) && i + 1 < line.size() ? 2 : 1;
    const std::string_view ch = line.substr(i, n);
    std::optional<std::string> utf8;
    if (n == 2 || (b >= 0x20 && b < 0x7F) || (b >= 0xA1 && b <= 0xDF)) utf8 = vellum::Cp932ToUtf8(ch);
    if (b == '\\' && IsEscape(line, i)) {
      escape(b);
    } else if (utf8 && !utf8->empty()) {
      out += *utf8;
    } else {
      for (char c : ch) escape(uint8_t(c));
    }
    i += n;
  }
  return out;
}

int Build(const std::vector<std::string>& args) {
  if (args.size() != 3) return Fail("usage: vlmtool fpe build DESCRIPTION.txt OUT.fpe");
  const fs::path descriptionPath = args[1];
  std::string error;
  const auto text = vellum::ReadWholeFile(descriptionPath, &error);
  if (!text) return Fail(error);
  const fs::path base = descriptionPath.parent_path();

  FpeFile file;
  std::istringstream in(std::string(text->begin(), text->end()));
  std::string line;
  int number = 0;
  int eventArea = -1;  // the list "|" lines go to
  auto fail = [&](const std::string& why) {
    return Fail(descriptionPath.string() + ":" + std::to_string(number) + ": " + why);
  };
  auto areaNumber = [&](const std::string& word) -> std::optional<int> {
    auto n = Int(word);
    if (!n || *n < 0 || *n >= FpeFile::kAreas) return std::nullopt;
    return *n;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '|') {
      if (eventArea < 0) return fail("an event line outside an \"events\" list");
      auto bytes = EventLineBytes(std::string_view(line).substr(1));
      if (!bytes) return fail("the event line is not text that CP932 can hold");
      file.events[size_t(eventArea)].push_back(*bytes);
      continue;
    }
    eventArea = -1;
    const std::vector<std::string> w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0] == "area") {
      if (w.size() != 7 && !(w.size() == 9 && w[7] == "reserved"))
        return fail("usage: area N KIND LEFT TOP RIGHT BOTTOM [reserved V]");
      auto a = areaNumber(w[1]);
      if (!a) return fail("area numbers are 0 to 7");
      FpeArea& area = file.areas[size_t(*a)];
      std::optional<int32_t> kind;
      for (int k = 0; k < 4; ++k)
        if (w[2] == kKindNames[k]) kind = k;
      if (!kind) kind = Int(w[2]);
      auto l = Int(w[3]), t = Int(w[4]), r = Int(w[5]), b = Int(w[6]);
      if (!kind || !l || !t || !r || !b) return fail("the kind or a coordinate is not a number");
      area.kind = *kind;
      area.left = *l;
      area.top = *t;
      area.right = *r;
      area.bottom = *b;
      if (w.size() == 9) {
        auto v = Int(w[8]);
        if (!v) return fail("reserved takes a number");
        area.reserved = *v;
      }
    } else if (w[0] == "grid") {
      auto a = w.size() == 2 ? areaNumber(w[1]) : std::nullopt;
      if (!a) return fail("usage: grid N (0 to 7), then 17 rows of 17 numbers");
      for (int y = 0; y < FpeArea::kGridSide; ++y) {
        ++number;
        if (!std::getline(in, line)) return fail("the grid needs 17 rows");
        const std::vector<std::string> row = Words(line);
        if (row.size() != size_t(FpeArea::kGridSide)) return fail("a grid row holds 17 numbers");
        for (int x = 0; x < FpeArea::kGridSide; ++x) {
          auto v = Int(row[size_t(x)]);
          if (!v) return fail("\"" + row[size_t(x)] + "\" is not a number");
          file.areas[size_t(*a)].grid[size_t(x * FpeArea::kGridSide + y)] = *v;
        }
      }
    } else if (w[0] == "picture") {
      if (w.size() < 5) return fail("usage: picture N X Y FILE.png");
      auto n = Int(w[1]), x = Int(w[2]), y = Int(w[3]);
      if (!n || !x || !y) return fail("the number or a coordinate is not a number");
      if (*n != int(file.pictures.size()))
        return fail("picture " + w[1] + " out of order: the next is " +
                    std::to_string(file.pictures.size()));
      if (file.pictures.size() >= size_t(FpeFile::kMaxPictures)) return fail("at most 40 pictures");
      // The file name is the rest of the line (it may hold blanks).
      std::istringstream fields(line);
      std::string skip, name;
      for (int k = 0; k < 4; ++k) fields >> skip;
      std::getline(fields >> std::ws, name);
      vellum::FpePicture picture;
      picture.x = *x;
      picture.y = *y;
      if (!vellum::ReadPng(base / name, picture.pixels, &error))
        return fail(error.empty() ? name + ": cannot read PNG" : error);
      file.pictures.push_back(std::move(picture));
    } else if (w[0] == "events") {
      auto a = w.size() == 2 ? areaNumber(w[1]) : std::nullopt;
      if (!a) return fail("usage: events N (0 to 7), then its lines after \"|\"");
      if (!file.events[size_t(*a)].empty()) return fail("area " + w[1] + " has its events already");
      eventArea = *a;
    } else {
      return fail("unknown statement \"" + w[0] + "\"");
    }
  }
  auto bytes = vellum::EncodeFpe(file, &error);
  if (!bytes) return Fail(args[2] + ": " + error);
  // What the player would refuse is refused here, and so is an area the
  // player could never touch.
  if (!vellum::ParseFpe(*bytes, &error)) return Fail(args[2] + ": " + error);
  for (int a = 0; a < FpeFile::kAreas; ++a) {
    const std::string fault = vellum::AreaFault(file.areas[size_t(a)]);
    if (!fault.empty()) return Fail(args[2] + ": area " + std::to_string(a) + " " + fault);
  }
  if (!vellum::WriteFileAtomic(args[2], *bytes, &error)) return Fail(error);
  return 0;
}

int Dump(const std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 3) return Fail("usage: vlmtool fpe dump IN.fpe [DIR]");
  std::string error;
  const auto bytes = vellum::ReadWholeFile(args[1], &error);
  if (!bytes) return Fail(error);
  const auto file = vellum::ParseFpe(*bytes, &error);
  if (!file) return Fail(args[1] + ": not a touch game file: " + error);
  std::string out = "# " + fs::path(args[1]).filename().string() + "\n";
  for (int a = 0; a < FpeFile::kAreas; ++a) {
    const FpeArea& area = file->areas[size_t(a)];
    const bool gridSet = std::any_of(area.grid.begin(), area.grid.end(), [](int32_t v) { return v != 0; });
    if (area.kind != 0 || area.left || area.top || area.right || area.bottom || area.reserved) {
      out += "area " + std::to_string(a) + " " +
             (area.kind >= 0 && area.kind < 4 ? kKindNames[area.kind] : std::to_string(area.kind)) +
             " " + std::to_string(area.left) + " " + std::to_string(area.top) + " " +
             std::to_string(area.right) + " " + std::to_string(area.bottom);
      if (area.reserved) out += " reserved " + std::to_string(area.reserved);
      out += "\n";
    }
    if (gridSet) {
      out += "grid " + std::to_string(a) + "\n";
      for (int y = 0; y < FpeArea::kGridSide; ++y) {
        for (int x = 0; x < FpeArea::kGridSide; ++x)
          out += (x ? " " : "") + std::to_string(area.Cell(x, y));
        out += "\n";
      }
    }
  }
  std::optional<fs::path> dir;
  if (args.size() == 3) {
    dir = args[2];
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return Fail(dir->string() + ": " + ec.message());
  }
  for (size_t i = 0; i < file->pictures.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "picture%02zu.png", i);
    const auto& p = file->pictures[i];
    out += "picture " + std::to_string(i) + " " + std::to_string(p.x) + " " + std::to_string(p.y) +
           " " + name + "\n";
    if (dir && !vellum::WritePng(*dir / name, p.pixels, &error)) return Fail(error);
  }
  for (int a = 0; a < FpeFile::kAreas; ++a) {
    if (file->events[size_t(a)].empty()) continue;
    out += "events " + std::to_string(a) + "\n";
    for (const std::string& line : file->events[size_t(a)]) out += "|" + EventLineText(line) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Fpe(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "build") return Build(args);
  if (!args.empty() && args[0] == "dump") return Dump(args);
  return Fail("usage: vlmtool fpe build DESCRIPTION.txt OUT.fpe | vlmtool fpe dump IN.fpe [DIR]");
}

}  // namespace

std::vector<Command> FpeCommands() {
  return {
      {"fpe", "build DESCRIPTION.txt OUT.fpe | dump IN.fpe [DIR]",
       "touch scenes: build a game file for the funi folder from a text description (areas, "
       "grids, PNG pictures, event lines) or print a game file's description (with DIR, its "
       "pictures go there as pictureNN.png, so that the description builds again)",
       Fpe},
  };
}

}  // namespace vlmtool
