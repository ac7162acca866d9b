// The headless input script: one event a line, "TIME ACTION ARGS...", TIME
// in virtual milliseconds, non-decreasing; '#' starts a comment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vellum {

enum class InputAction {
  Click, Press, Release, Move,       // picture-area coordinates
  WClick, WPress, WRelease, WMove,   // window client coordinates
  Wheel, KeyTap, Text, Answer, Close, Screenshot, WScreenshot, Dump, Quit,
  Pad, Stick,                        // a controller's button; its left stick
  TextClients                        // wait for text-socket clients
};

// A controller button event: pressed and let go at once, or one edge.
enum class PadEdge { Tap, Down, Up };

struct InputEvent {
  uint64_t time = 0;
  InputAction action = InputAction::Quit;
  int x = 0, y = 0;                     // coordinates; wheel amount in x;
                                        // the stick's lean in percent
  PadButton pad = PadButton::A;         // for Pad
  PadEdge edge = PadEdge::Tap;
  MouseButton button = MouseButton::Left;
  Key key = Key::None;                  // for KeyTap
  KeyModifiers mods;                    // for KeyTap: Alt+, Ctrl+, Shift+
  char ch = 0;                          // the character of a printable key
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;
  std::string text;                     // Text: UTF-8; Screenshot/Dump: the path
  int line = 0;                         // line number in the file
};

struct InputScript {
  std::vector<InputEvent> events;
};

// Parses the whole file. On a bad line returns nullopt and sets `error` to
// "line N: what is wrong".
std::optional<InputScript> ParseInputScript(std::string_view text, std::string* error);

// Key names: one printable character, or Enter, Space, Backspace, Esc, Tab,
// Ctrl, Up, Down, Left, Right, F1..F12, PrintScreen, Home, End, Delete
// (case-insensitive), after any number of `Alt+`, `Ctrl+`, `Shift+` prefixes.
bool ParseKeyName(std::string_view name, Key& key, char& ch, KeyModifiers* mods = nullptr);

// Controller button names: A, B, Start, Back, Up, Down, Left, Right, LB, RB
// (case-insensitive).
bool ParsePadButtonName(std::string_view name, PadButton& button);

}  // namespace vellum
