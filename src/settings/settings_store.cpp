#include "settings/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "common/file_io.h"
#include "common/text_encoding.h"

namespace vellum {
namespace {

constexpr std::string_view kSection = "FARSTEAD";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Value and section names compare without case, as the registry did.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

// A value may hold any text, but the file keeps one value per line: the
// backslash and both line-break characters are written as escapes.
std::string Escape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// A backslash before anything but \, r or n stays as it is, so a value
// typed by hand with a lone backslash reads as typed.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char next = text[i + 1];
      if (next == '\\' || next == 'r' || next == 'n') {
        out += next == '\\' ? '\\' : next == 'r' ? '\r' : '\n';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// A decimal number: blanks around it, an optional sign, then one or more
// digits and nothing else, within the int range. Anything else (hex, a
// fraction, "abc", an overflow) is not a number and reads as the default.
bool ParseDecimal(std::string_view text, int* value) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > int64_t(INT_MAX) + 1) return false;
  }
  int64_t v = negative ? -magnitude : magnitude;
  if (v > INT_MAX || v < INT_MIN) return false;
  *value = int(v);
  return true;
}

// A name that could not be read back as the same name on its own line.
bool IsWritableName(std::string_view name) {
  if (name.empty() || Trim(name) != name) return false;
  if (name.front() == '[' || name.front() == ';' || name.front() == '#') return false;
  return name.find_first_of("=\r\n") == std::string_view::npos;
}

}  // namespace

std::filesystem::path SettingsStore::DefaultPath() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid and is to be ignored.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = getpwuid(getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return base / "vellum" / "HALDEN" / "FARSTEAD.ini";
}

void SettingsStore::Load() {
  lines_.clear();
  unreadable_ = false;
  if (path_.empty()) return;
  auto bytes = ReadWholeFile(path_);
  if (!bytes) {
    // A missing file is an empty store; one that exists but cannot be read
    // must not be overwritten.
    std::error_code ec;
    unreadable_ = std::filesystem::exists(path_, ec) || ec;
    return;
  }
  Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void SettingsStore::Parse(std::string_view text) {
  lines_.clear();
  while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::string section;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Every CR before the line end goes, so that reading what was written
    // gives the same lines again.
    while (raw.ends_with('\r')) raw.remove_suffix(1);

    Line line;
    line.raw = std::string(raw);
    std::string_view trimmed = Trim(raw);
    size_t close = trimmed.find(']');
    if (trimmed.starts_with('[') && close != std::string_view::npos) {
      section = std::string(Trim(trimmed.substr(1, close - 1)));
    } else if (!trimmed.starts_with(';') && !trimmed.starts_with('#')) {
      size_t eq = raw.find('=');
      if (eq != std::string_view::npos) {
        line.name = std::string(Trim(raw.substr(0, eq)));
        // The value is everything after the '=', so that a written value
        // reads back exactly, blanks included.
        if (!line.name.empty()) line.value = Unescape(raw.substr(eq + 1));
      }
    }
    line.section = section;
    lines_.push_back(std::move(line));
  }
}

std::string SettingsStore::Serialise() const {
  std::string out;
  for (const auto& line : lines_) {
    out += line.raw;
    out += '\n';
  }
  return out;
}

const SettingsStore::Line* SettingsStore::FindValue(std::string_view name) const {
  for (const auto& line : lines_) {
    if (!line.name.empty() && EqualNoCase(line.section, kSection) && EqualNoCase(line.name, name))
      return &line;
  }
  return nullptr;
}

int SettingsStore::ReadInt(std::string_view name, int defaultValue) const {
  const Line* line = FindValue(name);
  int value;
  if (!line || !ParseDecimal(line->value, &value)) return defaultValue;
  return value;
}

std::string SettingsStore::ReadStr(std::string_view name, std::string_view defaultValue) const {
  const Line* line = FindValue(name);
  if (!line) return std::string(defaultValue);
  // A value with a character CP932 lacks (or broken UTF-8, from a hand
  // edit) cannot reach the engine as written; the default stands in.
  auto cp932 = Utf8ToCp932(line->value);
  return cp932 ? *cp932 : std::string(defaultValue);
}

bool SettingsStore::WriteInt(std::string_view name, int value) {
  return WriteStr(name, std::to_string(value));
}

bool SettingsStore::WriteStr(std::string_view name, std::string_view cp932Value) {
  if (!IsWritableName(name)) return false;
  auto utf8 = Cp932ToUtf8(cp932Value);
  if (!utf8) return false;
  std::string escaped = Escape(*utf8);

  if (const Line* found = FindValue(name)) {
    Line& line = lines_[size_t(found - lines_.data())];
    line.raw = line.name + "=" + escaped;
    line.value = *utf8;
    return Save();
  }
  Line line{std::string(kSection), std::string(name), std::string(name) + "=" + escaped, *utf8};
  // New values go at the end of the section (after its last line that is
  // not blank); without a section, one is started at the end of the file.
  size_t insertAt = lines_.size();
  bool haveSection = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (!EqualNoCase(lines_[i].section, kSection)) continue;
    if (!haveSection || !Trim(lines_[i].raw).empty()) insertAt = i + 1;
    haveSection = true;
  }
  if (!haveSection) {
    lines_.push_back(Line{std::string(kSection), "", "[" + std::string(kSection) + "]", ""});
    insertAt = lines_.size();
  }
  line.section = lines_[insertAt - 1].section;
  lines_.insert(lines_.begin() + std::ptrdiff_t(insertAt), std::move(line));
  return Save();
}

bool SettingsStore::Save() {
  // A store without a file keeps its values in memory only.
  if (path_.empty()) return true;
  if (unreadable_) return false;
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  std::string error;
  if (WriteFileAtomic(path_, Serialise(), &error)) return true;
  // Said once: a settings file that cannot be written stays so for the run.
  if (writeFailure_.Note(error))
    std::fprintf(stderr, "vellum: %s: the settings could not be written: %s\n", path_.c_str(),
                 error.c_str());
  return false;
}

}  // namespace vellum
