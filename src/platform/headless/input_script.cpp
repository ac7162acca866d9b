/*
 * Turns the text of an input script into a list of timed events, one for each line that is neither
 * blank nor a comment, and gives up at the first line it cannot read. ParseInputScript cuts a line
 * into words, reads the time, then lets the action word decide how the remaining words are checked
 * and which event fields they fill. The words are views into the caller's text, which must stay
 * alive during the parse; the finished events hold their own strings. Event times never decrease,
 * and HeadlessPlatform relies on that when it walks the list with a single index.
 */
#include "platform/headless/input_script.h"

#include <charconv>
#include <strings.h>

#include <utility>

namespace vellum {
namespace {

// The words point into `line` itself rather than into copies, which RestOfLine needs to find its
// place again.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave i equal to start, so no empty word is stored and callers may look at a
    // word's first character unchecked.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Ignores letter case. The sizes are compared first because views carry no terminator, and so that
// "up" does not match a longer word that begins with it.
bool Equal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The whole word must be the number: "12ms" stops at 'm' and fails, as do an overflowing value, a
// leading '+' and a minus sign for an unsigned type. `out` may already have changed when this
// returns false.
template <typename T>
bool ParseNumber(std::string_view s, T& out) {
  if (s.empty()) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// What follows the action word on the line, blanks trimmed, for `text` and
// paths (which may hold spaces).
std::string_view RestOfLine(std::string_view line, std::string_view actionWord) {
  // The pointer difference is valid only because actionWord is a view into this same line. In "100
  // text a b" the action ends at offset 8, so the rest is "a b".
  size_t pos = size_t(actionWord.data() + actionWord.size() - line.data());
  std::string_view rest = line.substr(pos);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  return rest;
}

}  // namespace

// Letter case is ignored, and `button` keeps its value when the name is unknown.
bool ParsePadButtonName(std::string_view name, PadButton& button) {
  static const struct {
    const char* name;
    PadButton button;
  } kNames[] = {{"A", PadButton::A},       {"B", PadButton::B},         {"Start", PadButton::Start},
                {"Back", PadButton::Back}, {"Up", PadButton::Up},       {"Down", PadButton::Down},
                {"Left", PadButton::Left}, {"Right", PadButton::Right}, {"LB", PadButton::LeftShoulder},
                {"RB", PadButton::RightShoulder}};
  for (const auto& n : kNames) {
    if (Equal(name, n.name)) {
      button = n.button;
      return true;
    }
  }
  return false;
}

// Strips modifier prefixes, then tries a single printable character, then the named keys. On
// failure `key` is untouched, but `ch` is 0 and `mods` has already been written.
bool ParseKeyName(std::string_view name, Key& key, char& ch, KeyModifiers* mods) {
  ch = 0;
  KeyModifiers held;
  // Prefixes only while something follows them: "+" alone, or "Alt++", names
  // the plus key itself.
  for (bool more = true; more;) {
    // Another pass follows whenever a prefix was removed, so their order is free: "Shift+Alt+F4"
    // loses Shift+ in the first pass and Alt+ in the second.
    more = false;
    for (auto [prefix, flag] : {std::pair{std::string_view("Alt+"), &held.alt},
                                std::pair{std::string_view("Ctrl+"), &held.ctrl},
                                std::pair{std::string_view("Shift+"), &held.shift}}) {
      if (name.size() > prefix.size() && Equal(name.substr(0, prefix.size()), prefix)) {
        *flag = true;
        name.remove_prefix(prefix.size());
        more = true;
      }
    }
  }
  if (mods) *mods = held;
  if (name.size() == 1 && name[0] > 0x20 && name[0] < 0x7F) {
    key = Key::Character;
    ch = name[0];
    return true;
  }
  // `ch` is the character a tap also delivers through OnKeyPress; 0 means the key only goes down.
  static const struct {
    const char* name;
    Key key;
    char ch;
  } kNamed[] = {
      {"Enter", Key::Enter, '\r'},   {"Space", Key::Space, ' '},  {"Backspace", Key::Backspace, '\b'},
      {"Esc", Key::Escape, 27},      {"Tab", Key::Tab, 0},        {"Ctrl", Key::Control, 0},
      {"Up", Key::Up, 0},            {"Down", Key::Down, 0},      {"Left", Key::Left, 0},
      {"Right", Key::Right, 0},      {"F1", Key::F1, 0},          {"F2", Key::F2, 0},
      {"F3", Key::F3, 0},            {"F4", Key::F4, 0},          {"F5", Key::F5, 0},
      {"F6", Key::F6, 0},            {"F7", Key::F7, 0},          {"F8", Key::F8, 0},
      {"F9", Key::F9, 0},            {"F10", Key::F10, 0},        {"F11", Key::F11, 0},
      {"F12", Key::F12, 0},          {"PrintScreen", Key::PrintScreen, 0},
      {"Home", Key::Home, 0},        {"End", Key::End, 0},        {"Delete", Key::Delete, 0},
  };
  for (const auto& k : kNamed) {
    if (Equal(name, k.name)) {
      key = k.key;
      ch = k.ch;
      return true;
    }
  }
  return false;
}

// All or nothing: one bad line discards the events before it. An empty text gives an empty script.
std::optional<InputScript> ParseInputScript(std::string_view text, std::string* error) {
  InputScript script;
  uint64_t lastTime = 0;
  int lineNo = 0;
  auto fail = [&](const std::string& why) -> std::optional<InputScript> {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // On a last line without a newline this lands at text.size() + 1, beyond the loop's condition.
    pos = end + 1;
    ++lineNo;
    // Lines may end in CR LF; a CR left in place would stick to the last word and spoil numbers
    // and names.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // '#' starts a comment, except inside the argument of `text`, which is
    // taken as it stands.
    auto words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    InputEvent ev;
    ev.line = lineNo;
    if (!ParseNumber(words[0], ev.time)) return fail("bad time '" + std::string(words[0]) + "'");
    // Equal times are allowed and keep their order in the script.
    if (ev.time < lastTime) return fail("time goes backwards");
    lastTime = ev.time;
    if (words.size() < 2) return fail("no action");
    std::string_view action = words[1];
    std::vector<std::string_view> args(words.begin() + 2, words.end());
    if (!Equal(action, "text")) {
      // Drop a trailing comment from the arguments.
      for (size_t i = 0; i < args.size(); ++i) {
        // Only a word that begins with '#' starts a comment, so "shot#1.png" stays whole.
        if (args[i][0] == '#') {
          args.resize(i);
          break;
        }
      }
    }
    // Has to be checked before parsePoint or a direct args[0], which index without looking at the
    // count.
    auto needArgs = [&](size_t lo, size_t hi) { return args.size() >= lo && args.size() <= hi; };
    // A missing button is no error: the event keeps its default one.
    auto parseButton = [&](size_t index) -> bool {
      if (args.size() <= index) return true;
      if (Equal(args[index], "left")) ev.button = MouseButton::Left;
      else if (Equal(args[index], "right")) ev.button = MouseButton::Right;
      else if (Equal(args[index], "middle")) ev.button = MouseButton::Middle;
      else if (Equal(args[index], "x1")) ev.button = MouseButton::X1;
      else if (Equal(args[index], "x2")) ev.button = MouseButton::X2;
      else return false;
      return true;
    };
    // Picture points run to 799, 599. Window points may go kMenuStripHeight rows lower, because
    // the picture can sit below the menu strip.
    auto parsePoint = [&](bool window) -> bool {
      if (!ParseNumber(args[0], ev.x) || !ParseNumber(args[1], ev.y)) return false;
      int maxY = window ? 600 + Platform::kMenuStripHeight : 600;
      return ev.x >= 0 && ev.x < 800 && ev.y >= 0 && ev.y < maxY;
    };
    struct PointerAction {
      const char* name;
      InputAction action;
      bool window;
      bool button;
    };
    // `window` picks the coordinate limits and `button` permits a third word, so "move 10 20 left"
    // is refused.
    static const PointerAction kPointer[] = {
        {"click", InputAction::Click, false, true},      {"press", InputAction::Press, false, true},
        {"release", InputAction::Release, false, true},  {"move", InputAction::Move, false, false},
        {"wclick", InputAction::WClick, true, true},     {"wpress", InputAction::WPress, true, true},
        {"wrelease", InputAction::WRelease, true, true}, {"wmove", InputAction::WMove, true, false},
    };
    bool matched = false;
    for (const auto& p : kPointer) {
      if (!Equal(action, p.name)) continue;
      matched = true;
      ev.action = p.action;
      if (!needArgs(2, p.button ? 3 : 2)) return fail(std::string(p.name) + " takes X Y" + (p.button ? " [button]" : ""));
      if (!parsePoint(p.window)) return fail("bad coordinates");
      if (!parseButton(2)) return fail("bad button '" + std::string(args[2]) + "'");
    }
    if (matched) {
      // done
    } else if (Equal(action, "wheel")) {
      // The amount travels in ev.x, where Deliver reads it; `clients` passes its count the same
      // way.
      ev.action = InputAction::Wheel;
      if (!needArgs(1, 1) || !ParseNumber(args[0], ev.x)) return fail("wheel takes N");
    } else if (Equal(action, "key")) {
      ev.action = InputAction::KeyTap;
      if (!needArgs(1, 1) || !ParseKeyName(args[0], ev.key, ev.ch, &ev.mods))
        return fail("unknown key '" + (args.empty() ? std::string() : std::string(args[0])) + "'");
    } else if (Equal(action, "pad")) {
      ev.action = InputAction::Pad;
      if (!needArgs(1, 2) || !ParsePadButtonName(args[0], ev.pad))
        return fail("pad takes A|B|Start|Back|Up|Down|Left|Right|LB|RB [down|up]");
      // Without this word the edge stays at its default; DeliverPad sends both press and release
      // for an edge that is neither Down nor Up.
      if (args.size() == 2) {
        if (Equal(args[1], "down")) ev.edge = PadEdge::Down;
        else if (Equal(args[1], "up")) ev.edge = PadEdge::Up;
        else return fail("pad takes A|B|Start|Back|Up|Down|Left|Right|LB|RB [down|up]");
      }
    } else if (Equal(action, "stick")) {
      ev.action = InputAction::Stick;
      // Percent of full lean: DeliverPad divides by 100, so 50 becomes 0.5.
      if (!needArgs(2, 2) || !ParseNumber(args[0], ev.x) || !ParseNumber(args[1], ev.y) ||
          ev.x < -100 || ev.x > 100 || ev.y < -100 || ev.y > 100)
        return fail("stick takes X Y, each -100..100");
    } else if (Equal(action, "text")) {
      ev.action = InputAction::Text;
      // Taken from the line, not from args, so inner runs of blanks and any '#' survive. Nothing
      // after the action gives an empty string, which is accepted.
      ev.text = std::string(RestOfLine(line, action));
    } else if (Equal(action, "answer")) {
      ev.action = InputAction::Answer;
      if (!needArgs(1, 1)) return fail("answer takes ok|cancel|yes|no");
      if (Equal(args[0], "ok")) ev.answer = MessageBoxAnswer::Ok;
      else if (Equal(args[0], "cancel")) ev.answer = MessageBoxAnswer::Cancel;
      else if (Equal(args[0], "yes")) ev.answer = MessageBoxAnswer::Yes;
      else if (Equal(args[0], "no")) ev.answer = MessageBoxAnswer::No;
      else return fail("answer takes ok|cancel|yes|no");
    } else if (Equal(action, "clients")) {
      ev.action = InputAction::TextClients;
      if (!needArgs(1, 1) || !ParseNumber(args[0], ev.x) || ev.x < 0)
        return fail("clients takes N");
    } else if (Equal(action, "close")) {
      ev.action = InputAction::Close;
      // A trailing comment is still fine here, since it was dropped from args above.
      if (!needArgs(0, 0)) return fail("close takes no arguments");
    } else if (Equal(action, "quit")) {
      ev.action = InputAction::Quit;
      if (!needArgs(0, 0)) return fail("quit takes no arguments");
    } else if (Equal(action, "screenshot") || Equal(action, "wscreenshot") || Equal(action, "dump")) {
      ev.action = Equal(action, "dump")         ? InputAction::Dump
                  : Equal(action, "screenshot") ? InputAction::Screenshot
                                                : InputAction::WScreenshot;
      if (!needArgs(1, 1)) return fail(std::string(action) + " takes PATH");
      // For these actions ev.text holds the output path, which WriteScreenshot and WriteDump use
      // when the event is delivered.
      ev.text = std::string(args[0]);
    } else {
      return fail("unknown action '" + std::string(action) + "'");
    }
    script.events.push_back(std::move(ev));
    if (end == text.size()) break;
  }
  return script;
}

}  // namespace vellum
