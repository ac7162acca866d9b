/*
 * Checks the parser that turns a text of timed input lines into a list of events, and the key name
 * parser with its modifier prefixes. A good script is compared event by event, bad ones by their
 * exact error message. The tables therefore also fix the accepted ranges and the wording of the
 * errors.
 */
#include "platform/headless/input_script.h"

#include <gtest/gtest.h>

namespace vellum {
namespace {

// One line for each kind of action, with comments, a CRLF line end and names in varying case mixed
// in. Times may repeat but not go back.
TEST(InputScript, ParsesEveryAction) {
  std::string error;
  auto s = ParseInputScript(
      "# a comment\n"
      "0 click 10 20\n"
      "5 press 1 2 right\n"
      "5 release 1 2 right  # trailing comment\n"
      "6 move 799 599\n"
      "7 wclick 0 623 middle\n"
      "8 wheel -3\n"
      "9 key Enter\n"
      "9 key z\n"
      "9 key f12\n"
      "10 text 名前 with spaces\n"
      "11 answer no\n"
      "12 close\n"
      "13 screenshot out.png\n"
      "13 wscreenshot w.png\n"
      "13 dump d.json\r\n"
      "14 quit\n"
      "15 pad rb down\n"
      "15 pad Start\n"
      "16 stick -100 50\n",
      &error);
  ASSERT_TRUE(s) << error;
  // The comment line makes no event, so the 20 lines give 19.
  ASSERT_EQ(s->events.size(), 19u);
  const auto& e = s->events;
  EXPECT_EQ(e[0].action, InputAction::Click);
  EXPECT_EQ(e[0].x, 10);
  EXPECT_EQ(e[0].y, 20);
  EXPECT_EQ(e[1].button, MouseButton::Right);
  EXPECT_EQ(e[2].action, InputAction::Release);
  EXPECT_EQ(e[4].button, MouseButton::Middle);
  // The wheel amount is kept in x; there is no separate field for it.
  EXPECT_EQ(e[5].x, -3);
  EXPECT_EQ(e[6].key, Key::Enter);
  // Enter carries a character as well as a key code, whereas a plain letter has the key code
  // Character and is told apart by ch alone.
  EXPECT_EQ(e[6].ch, '\r');
  EXPECT_EQ(e[7].key, Key::Character);
  EXPECT_EQ(e[7].ch, 'z');
  EXPECT_EQ(e[8].key, Key::F12);
  EXPECT_EQ(e[9].text, "名前 with spaces");
  EXPECT_EQ(e[10].answer, MessageBoxAnswer::No);
  // The path must not keep the carriage return of its CRLF line end.
  EXPECT_EQ(e[14].text, "d.json");
  EXPECT_EQ(e[14].line, 16);
  EXPECT_EQ(e[16].pad, PadButton::RightShoulder);
  EXPECT_EQ(e[16].edge, PadEdge::Down);
  EXPECT_EQ(e[17].pad, PadButton::Start);
  // A pad line without "down" or "up" means a tap.
  EXPECT_EQ(e[17].edge, PadEdge::Tap);
  EXPECT_EQ(e[18].action, InputAction::Stick);
  EXPECT_EQ(e[18].x, -100);
  EXPECT_EQ(e[18].y, 50);
}

TEST(InputScript, RefusesBadLinesNamingThem) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"x click 1 2\n", "line 1: bad time 'x'"},
      {"10\n", "line 1: no action"},
      {"1 click 800 0\n", "line 1: bad coordinates"},
      {"1 click 0 600\n", "line 1: bad coordinates"},
      {"1 wclick 0 624\n", "line 1: bad coordinates"},
      {"1 click 1 2 sideways\n", "line 1: bad button 'sideways'"},
      {"1 move 1 2 left\n", "line 1: move takes X Y"},
      {"\n\n1 key\n", "line 3: unknown key ''"},
      {"1 key ab\n", "line 1: unknown key 'ab'"},
      {"1 answer maybe\n", "line 1: answer takes ok|cancel|yes|no"},
      {"1 quit now\n", "line 1: quit takes no arguments"},
      {"1 dump\n", "line 1: dump takes PATH"},
      {"2 quit\n1 quit\n", "line 2: time goes backwards"},
      {"-1 quit\n", "line 1: bad time '-1'"},
      {"1 pad X\n", "line 1: pad takes A|B|Start|Back|Up|Down|Left|Right|LB|RB [down|up]"},
      {"1 pad A sideways\n", "line 1: pad takes A|B|Start|Back|Up|Down|Left|Right|LB|RB [down|up]"},
      {"1 stick 101 0\n", "line 1: stick takes X Y, each -100..100"},
      {"1 stick 0\n", "line 1: stick takes X Y, each -100..100"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Prefixes come in any order and case. The plus sign is both separator and key, so "Ctrl++" has to
// give '+' with ctrl set, and a lone "+" no modifier at all.
TEST(InputScript, KeyNamesTakeModifierPrefixes) {
  const struct {
    const char* name;
    Key key;
    char ch;
    bool ctrl, alt, shift;
  } cases[] = {
      {"Alt+Enter", Key::Enter, '\r', false, true, false},
      {"alt+enter", Key::Enter, '\r', false, true, false},
      {"Ctrl+Shift+s", Key::Character, 's', true, false, true},
      {"Shift+Alt+Ctrl+F11", Key::F11, 0, true, true, true},
      {"PrintScreen", Key::PrintScreen, 0, false, false, false},
      {"Shift+home", Key::Home, 0, false, false, true},
      {"Delete", Key::Delete, 0, false, false, false},
      {"+", Key::Character, '+', false, false, false},
      {"Ctrl++", Key::Character, '+', true, false, false},
  };
  for (const auto& c : cases) {
    Key key = Key::None;
    // Starts at a value no case expects, so keys without a character must have it set to 0 by the
    // parser.
    char ch = 1;
    KeyModifiers mods;
    ASSERT_TRUE(ParseKeyName(c.name, key, ch, &mods)) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_EQ(ch, c.ch) << c.name;
    EXPECT_EQ(mods.ctrl, c.ctrl) << c.name;
    EXPECT_EQ(mods.alt, c.alt) << c.name;
    EXPECT_EQ(mods.shift, c.shift) << c.name;
  }
  // In turn: no key after the prefix, an unknown prefix, an unknown key, and a modifier where the
  // key should be.
  for (const char* bad : {"Alt+", "Meta+Enter", "Alt+Nothing", "Alt+Alt"}) {
    Key key;
    char ch;
    EXPECT_FALSE(ParseKeyName(bad, key, ch)) << bad;
  }
}

}  // namespace
}  // namespace vellum
