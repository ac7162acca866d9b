// Questions and messages shown while the game runs are drawn inside the
// window and never stop the game's clock: checked on window screenshots and
// dumps of headless runs, and on the ways a box is answered.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/harness.h"
#include "graphics/picture.h"

namespace e2e {
namespace {

using vellum::Colour;
using vellum::Picture;
using vellum::Rect;
using Scripts = std::map<std::string, std::string>;

constexpr Colour kButtonFace = 0xE1E1E1;
constexpr Colour kBoxFace = 0xF0F0F0;

// The buttons of a box, left to right: runs of the button face on the row
// through their middle (the rows where most of the box is button face).
std::vector<Rect> Buttons(const Picture& window) {
  const Rect box = Extent(window, kTitleBar);
  std::vector<Rect> out;
  if (box.Empty()) return out;
  int top = -1, bottom = -1;
  for (int y = box.Bottom(); y < window.Height(); ++y) {
    int faces = 0;
    for (int x = box.x; x < box.Right(); ++x) faces += window.PixelAt(x, y) == kButtonFace;
    if (faces > box.w / 3) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  if (top < 0) return out;
  const int y = (top + bottom) / 2;
  for (int x = box.x; x < box.Right(); ++x) {
    if (window.PixelAt(x, y) != kButtonFace) continue;
    int end = x;
    while (end < box.Right() && window.PixelAt(end, y) != kBoxFace) ++end;
    out.push_back({x, top, end - x, bottom - top + 1});
    x = end;
  }
  return out;
}

// A page that waits for a click at its end.
const Scripts kPage{{"main", "ことばを一つ\n\\\nつぎのページ\n\\\n"}};

TEST(MessageBox, TheCloseQuestionIsDrawnInTheWindowWhileTheClockGoesOn) {
  Game game(kPage);
  const std::string box = game.File("box.png").string(), picture = game.File("picture.png").string();
  RunResult r = game.Play(At(1000, "dump " + game.File("before.json").string()) +
                          At(1000, "close") + At(1100, "wscreenshot " + box) +
                          At(1100, "screenshot " + picture) +
                          At(1100, "dump " + game.File("open.json").string()) +
                          // A click on the picture belongs to the box, not to the page.
                          At(1500, "click 100 100") +
                          At(2100, "dump " + game.File("later.json").string()) +
                          At(2200, "key Esc") + At(2300, "dump " + game.File("after.json").string()) +
                          At(2400, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const Picture window = ReadScreenshot(box);
  ASSERT_EQ(window.Height(), 624);
  const Rect title = Extent(window, kTitleBar);
  ASSERT_FALSE(title.Empty()) << "no box in the window";
  // Centred over the window, with its caption bar on top of OK and Cancel.
  EXPECT_NEAR(title.x + title.w / 2, 400, 1);
  EXPECT_NEAR(title.y + 80, 312, 40);
  EXPECT_EQ(Buttons(window).size(), 2u);
  // The picture area alone shows the game, not the box.
  EXPECT_TRUE(Extent(ReadScreenshot(picture), kTitleBar).Empty());

  Json before = ReadDump(game.File("before.json"));
  Json open = ReadDump(game.File("open.json"));
  Json later = ReadDump(game.File("later.json"));
  Json after = ReadDump(game.File("after.json"));
  ASSERT_EQ(later["messages"].array.size(), 1u);
  EXPECT_EQ(later["messages"][0]["text"].string, "ゲームを終了しますか？");
  // The 55 ms timer ticks on behind the box; idle passes wait for it.
  EXPECT_NEAR(double(later["TimerTicks"].Int() - open["TimerTicks"].Int()), 1000.0 / 55, 1.5);
  EXPECT_EQ(later["IdlePasses"].Int(), open["IdlePasses"].Int());
  EXPECT_FALSE(later["ScriptRunning"].boolean);
  // Esc cancelled: the game goes on, on the same page (the click did not
  // reach it).
  EXPECT_TRUE(after["ScriptRunning"].boolean);
  EXPECT_GT(after["IdlePasses"].Int(), later["IdlePasses"].Int());
  EXPECT_EQ(after["TextWait"].Int(), 1);
  EXPECT_EQ(after["page"][1].string, before["page"][1].string);
}

TEST(MessageBox, KeysClicksAndScriptedAnswers) {
  struct Case {
    const char* what;
    std::string answer;  // input at t = 1200, after the box opened at 1000
    bool closes;
  };
  Game game(kPage);
  // Where the buttons are, from a box left open.
  ASSERT_EQ(game.Play(At(1000, "close") + At(1100, "wscreenshot " + game.File("b.png").string()) +
                      At(1200, "quit"))
                .exitCode,
            0);
  const std::vector<Rect> buttons = Buttons(ReadScreenshot(game.File("b.png")));
  ASSERT_EQ(buttons.size(), 2u);
  auto clickOn = [](const Rect& b) {
    return "wclick " + std::to_string(b.x + b.w / 2) + " " + std::to_string(b.y + b.h / 2);
  };
  const Case cases[] = {
      {"Enter", "key Enter", true},
      {"Esc", "key Esc", false},
      {"a click on OK", clickOn(buttons[0]), true},
      {"a click on Cancel", clickOn(buttons[1]), false},
      {"a click beside the buttons, then Esc", "wclick 5 600\n1300 key Esc", false},
      {"a scripted answer", "answer ok", true},
      {"the close button again, then Esc", "close\n1300 key Esc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path late = game.File("late.json");
    fs::remove(late);
    RunResult r = game.Play(At(1000, "close") + At(1200, c.answer) + At(2000, "dump " + late.string()) +
                            At(2100, "quit"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(fs::exists(late), !c.closes);
    if (!c.closes) {
      EXPECT_EQ(ReadDump(late)["messages"].array.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace e2e
