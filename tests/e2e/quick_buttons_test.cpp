// The quick-button panel and the yes/no prompt, played headless.
#include <gtest/gtest.h>

#include <cmath>

#include "e2e/harness.h"
#include "sound/pcm.h"
#include "sound/riff_wave.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;
using vellum::Colour;
using vellum::Picture;

// sys_qbtn: the normal look, its mask (clear over the top 4 rows, so the
// scene shows there), the look under the pointer, the pressed look.
constexpr Colour kNormal = 0x204060;
constexpr Colour kHover = 0x30C0F0;
constexpr Colour kPressed = 0xF08030;
// The normal look through a full mask: each byte × 255 / 256.
constexpr Colour kNormalShown = 0x1F3F5F;
// The scene (S444) and the same through a clear mask.
constexpr Colour kScene = 0x404040;
constexpr Colour kSceneThroughClearMask = 0x3F3F3F;

Picture QuickButtonSheet() {
  Picture sheet(544, 152);
  sheet.FillRect({0, 0, 136, 152}, kNormal);
  sheet.FillRect({136, 4, 136, 148}, 0xFFFFFF);
  sheet.FillRect({272, 0, 136, 152}, kHover);
  sheet.FillRect({408, 0, 136, 152}, kPressed);
  return sheet;
}

// A point inside each button of the panel at (660, 434).
struct Point {
  int x, y;
};
constexpr Point kSkip{750, 530}, kAuto{700, 460}, kQuickSave{690, 555}, kQuickLoad{750, 555},
    kVoice{700, 480};

std::string Click(int t, Point p, const std::string& button = "left") {
  return At(t, "click " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + button);
}
std::string Move(int t, Point p) {
  return At(t, "move " + std::to_string(p.x) + " " + std::to_string(p.y));
}

class Panel {
 public:
  // `story` runs after a grey scene; the settings let skip take unread text
  // unless told otherwise.
  explicit Panel(const std::string& story, const std::string& settings = "Seen=0\n")
      : game_(Scripts{{"main", "*gra S444\n" + story}}) {
    game_.AddPictures({{"sys_qbtn", QuickButtonSheet()}});
    game_.AddSettings(settings);
  }
  Game& G() { return game_; }
  std::string Dump(int t, const std::string& name) {
    return At(t, "dump " + game_.File(name + ".json").string());
  }
  std::string Shot(int t, const std::string& name) {
    return At(t, "screenshot " + game_.File(name + ".png").string());
  }
  void Play(const std::string& input, int end) {
    RunResult r = game_.Play(input + At(end, "quit"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  Json D(const std::string& name) { return ReadDump(game_.File(name + ".json")); }
  Picture S(const std::string& name) { return ReadScreenshot(game_.File(name + ".png")); }

 private:
  Game game_;
};

int64_t SOf(const Json& dump, int index) {
  const std::string key = std::to_string(index);
  return dump["S"].Has(key) ? dump["S"][key].Int() : 0;
}

TEST(QuickButtons, PanelShowsTheNormalLookThroughItsMaskThenHoverAndPressedCells) {
  Panel p("!S000=0\nあ\n\\\nい\n\\\nう\n\\\n");
  p.Play(p.Shot(800, "normal") + Move(810, kAuto) + p.Shot(820, "hover") + Click(830, kSkip) +
             p.Dump(840, "pressed") + p.Shot(840, "pressed") + Click(900, {400, 300}) +
             p.Dump(910, "stopped") + p.Shot(910, "stopped"),
         1000);

  Picture normal = p.S("normal");
  EXPECT_EQ(normal.PixelAt(720, 494), kNormalShown);
  EXPECT_EQ(normal.PixelAt(720, 434 + 2), kSceneThroughClearMask);
  EXPECT_EQ(normal.PixelAt(659, 494), kScene);
  EXPECT_EQ(normal.PixelAt(720, 433), kScene);

  // The auto-play button (15, 18, 105 × 17) takes the hover cell as it is.
  Picture hover = p.S("hover");
  EXPECT_EQ(hover.PixelAt(675, 452), kHover);
  EXPECT_EQ(hover.PixelAt(779, 468), kHover);
  for (auto [x, y] : {std::pair{674, 452}, {780, 452}, {675, 451}, {675, 469}, {700, 480}})
    EXPECT_EQ(hover.PixelAt(x, y), kNormalShown) << x << "," << y;

  // Skip (71, 92, 49 × 17) pressed: skip on, the pressed look, the hover
  // gone from auto play.
  Json pressed = p.D("pressed");
  EXPECT_EQ(pressed["SkipActive"].Int(), 1);
  EXPECT_EQ(SOf(pressed, 60), 2);
  Picture shot = p.S("pressed");
  EXPECT_EQ(shot.PixelAt(731, 526), kPressed);
  EXPECT_EQ(shot.PixelAt(779, 542), kPressed);
  EXPECT_EQ(shot.PixelAt(700, 460), kNormalShown);

  // A click while skip runs only ends it; the button looks normal again.
  Json stopped = p.D("stopped");
  EXPECT_EQ(stopped["SkipActive"].Int(), 0);
  EXPECT_EQ(SOf(stopped, 60), 0);
  EXPECT_EQ(p.S("stopped").PixelAt(731, 526), kNormalShown);
}

TEST(QuickButtons, ForbiddenButtonsNeitherLightUpNorTakeTheClick) {
  struct Case {
    const char* name;
    std::string level;
    std::string settings;
    Point button;
    int state;  // the button's state variable
    bool works;
  };
  const Case cases[] = {
      {"quick save at level 1", "1", "Seen=0\n", kQuickSave, 63, false},
      {"quick load at level 1", "1", "Seen=0\n", kQuickLoad, 64, true},
      {"quick load at level 2", "2", "Seen=0\n", kQuickLoad, 64, false},
      {"skip on unread text", "0", "Seen=1\n", kSkip, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel p("!S000=" + c.level + "\nあ\n\\\n!V001=1\nい\n\\\n", c.settings);
    p.Play(
        Move(800, c.button) + p.Dump(810, "hover") + Click(820, c.button) + p.Dump(1100, "after"),
        1200);
    Json hover = p.D("hover");
    EXPECT_EQ(SOf(hover, c.state), c.works ? 1 : 0);
    Json after = p.D("after");
    // A press no button takes goes on to advance the text.
    EXPECT_EQ(after["V"].Has("1"), !c.works);
    if (c.button.x == kQuickLoad.x && c.button.y == kQuickLoad.y) {
      EXPECT_EQ(after["SystemMenuOpen"].Int(), c.works ? 1 : 0);
    }
  }
}

TEST(QuickButtons, AutoPlayFromThePanelStartsAtTheLastSpeedOrThree) {
  for (auto [last, speed] : {std::pair{0, 3}, {7, 7}, {11, 3}}) {
    SCOPED_TRACE(last);
    Panel p("!S000=0\n!S027=" + std::to_string(last) + "\nあ\n\\\n");
    p.Play(Click(800, kAuto) + p.Dump(850, "auto"), 900);
    Json d = p.D("auto");
    EXPECT_EQ(SOf(d, 26), speed);
    EXPECT_EQ(SOf(d, 61), 1);
    EXPECT_TRUE(d["auto_slider"]["visible"].boolean);
    EXPECT_EQ(d["auto_slider"]["position"].Int(), 11 - speed);
  }
}

TEST(QuickButtons, VoiceReplayAnswersAnOrdinaryClickButNotOneThatAnsweredAChoice) {
  vellum::PcmClip voice{44100, 1, {}};
  for (int i = 0; i < 44100 * 2; ++i)
    voice.samples.push_back(int16_t(std::lround(8000 * std::cos(i * 0.06))));
  Panel p("!S000=0\n*cv voice1\nあ\n\\\n*select\n{一\n!V001=1\n{二\n!V001=2\n}\n");
  p.G().AddEntries("vg_wav1.vlm", {{"VOICE1", vellum::EncodeWaveFile(voice)}});
  // The first click cuts the voice and plays it again; the next one
  // advances to the choice; a click on the button while the choice waits
  // answers nothing and plays nothing.
  p.Play(Click(800, kVoice) + p.Dump(810, "replayed") + Click(900, {400, 400}) +
             p.Dump(1400, "choice") + Click(1410, kVoice) + p.Dump(1420, "after"),
         1500);
  Json replayed = p.D("replayed");
  EXPECT_EQ(replayed["channels"][0]["name"].string, "VOICE1");
  EXPECT_TRUE(replayed["channels"][0]["playing"].boolean);
  EXPECT_EQ(replayed["TextWait"].Int(), 1);  // the press was the button's
  ASSERT_EQ(p.D("choice")["InputWait"].Int(), 1);
  EXPECT_FALSE(p.D("choice")["channels"][0]["playing"].boolean);
  Json after = p.D("after");
  EXPECT_FALSE(after["channels"][0]["playing"].boolean);
  EXPECT_EQ(after["InputWait"].Int(), 1);
}

TEST(QuickButtons, QuickLoadAsksInThePictureHoldsTheGameAndGivesTheStripBack) {
  // With RightClickMode 1 a right click or Tab that got through would start
  // auto play.
  Panel p("!S000=0\n!S028=1\nあ\n\\\n!V001=1\nい\n\\\n", "Seen=0\nRightClickMode=1\n");
  const std::string load = std::to_string(kQuickLoad.x) + " " + std::to_string(kQuickLoad.y);
  // The button shows pressed for 100 ms before the prompt opens; the
  // prompt is asked while the button is still held.
  p.Play(p.Shot(800, "before") + At(840, "press " + load) + p.Dump(1000, "asked") +
             p.Shot(1000, "asked") + At(1040, "release " + load) + p.Dump(1080, "released") +
             At(1120, "key Enter") + At(1160, "key z") + At(1200, "key Space") + At(1240, "key Tab") +
             At(1280, "key Ctrl") + At(1320, "wheel 1") + At(1360, "key x") + p.Dump(1584, "held") +
             Move(1624, {310, 200}) + p.Shot(1664, "yes") + Click(1704, {310, 200}, "right") +
             p.Dump(1744, "declined") + p.Shot(1744, "declined") + Click(1804, kQuickLoad) +
             Move(1904, {310, 200}) + Click(1944, {500, 200}) + p.Dump(1984, "outside"),
         2100);

  Json asked = p.D("asked");
  EXPECT_EQ(asked["SystemMenuOpen"].Int(), 1);
  EXPECT_TRUE(asked["MenuLocked"].boolean);
  for (const auto& [caption, enabled] : asked["menu_bar"].object)
    EXPECT_FALSE(enabled.boolean) << caption;
  EXPECT_EQ(SOf(asked, 64), 2);
  EXPECT_EQ(SOf(p.D("released"), 64), 0);

  // The strip from y 150: its edge rows darkened by (255 − 12·r)/256, its
  // middle by 63/256; the answers: "いいえ" yellow until the pointer rests
  // on "はい".
  Picture shot = p.S("asked");
  EXPECT_EQ(shot.PixelAt(5, 149), kScene);
  EXPECT_EQ(shot.PixelAt(5, 150), 0x3F3F3Fu);
  EXPECT_EQ(shot.PixelAt(5, 157), 0x2A2A2Au);
  EXPECT_EQ(shot.PixelAt(5, 200), 0x0F0F0Fu);
  EXPECT_EQ(shot.PixelAt(5, 237), 0x3F3F3Fu);
  EXPECT_EQ(shot.PixelAt(5, 238), kScene);
  auto hasColour = [](const Picture& pic, int left, Colour colour) {
    for (int y = 194; y < 224; ++y)
      for (int x = left; x < left + 70; ++x)
        if (pic.PixelAt(x, y) == colour) return true;
    return false;
  };
  EXPECT_FALSE(hasColour(shot, 300, 0x00FFFF));
  EXPECT_TRUE(hasColour(shot, 390, 0x00FFFF));
  Picture yes = p.S("yes");
  EXPECT_TRUE(hasColour(yes, 300, 0x00FFFF));
  EXPECT_FALSE(hasColour(yes, 390, 0x00FFFF));

  // Keys, the wheel and the script wait while the prompt is up.
  Json held = p.D("held");
  EXPECT_EQ(held["SystemMenuOpen"].Int(), 1);
  EXPECT_EQ(held["TextWait"].Int(), 1);
  EXPECT_FALSE(held["V"].Has("1"));
  EXPECT_EQ(SOf(held, 26), 0);
  EXPECT_EQ(held["SkipActive"].Int(), 0);

  // The right button says no even on "はい"; the strip comes back exactly.
  Json declined = p.D("declined");
  EXPECT_EQ(declined["SystemMenuOpen"].Int(), 0);
  EXPECT_FALSE(declined["MenuLocked"].boolean);
  EXPECT_TRUE(declined["menu_bar"]["セーブ"].boolean);
  EXPECT_FALSE(declined["V"].Has("1"));
  EXPECT_EQ(SOf(declined, 26), 0);
  Picture before = p.S("before"), after = p.S("declined");
  for (int y = 150; y < 238; ++y)
    for (int x = 0; x < 800; ++x)
      ASSERT_EQ(after.PixelAt(x, y), before.PixelAt(x, y)) << x << "," << y;

  // A left click anywhere but on "はい" says no as well.
  Json outside = p.D("outside");
  EXPECT_EQ(outside["SystemMenuOpen"].Int(), 0);
  EXPECT_FALSE(outside["V"].Has("1"));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// An animated background's frames carry the message window; the panel is
// drawn over each of them too, blended over that frame's own pixels, and
// its hover look lasts from frame to frame.
TEST(QuickButtons, ThePanelShowsOverEveryFrameOfAnAnimatedBackground) {
  constexpr Colour kRed = 0x0000FF, kGreen = 0x00FF00;
  // Each frame through the panel's clear top rows: each byte × 255 / 256.
  constexpr Colour kRedThroughClearMask = 0x0000FE, kGreenThroughClearMask = 0x00FE00;
  Panel p("*bg_anim 10,B01,B02\n!S000=0\nあ\n\\\n");
  p.G().AddPictures({{"sys_qbtn", QuickButtonSheet()},
                     {"B01", SolidPicture(800, 600, kRed)},
                     {"B02", SolidPicture(800, 600, kGreen)}});
  p.Play(p.Shot(1000, "a") + p.Shot(1300, "b") + Move(1310, kAuto) + p.Shot(1600, "c") +
             p.Shot(1900, "d"),
         2000);
  std::vector<Picture> shots{p.S("a"), p.S("b"), p.S("c"), p.S("d")};
  int red = 0, green = 0;
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    const Picture& s = shots[i];
    const Colour frame = s.PixelAt(400, 100);
    ASSERT_TRUE(frame == kRed || frame == kGreen) << std::hex << frame;
    (frame == kRed ? red : green) += 1;
    EXPECT_EQ(s.PixelAt(720, 436), frame == kRed ? kRedThroughClearMask : kGreenThroughClearMask);
    EXPECT_EQ(s.PixelAt(700, 500), kNormalShown);
    EXPECT_EQ(s.PixelAt(700, 460), i < 2 ? kNormalShown : kHover);
  }
  EXPECT_GT(red, 0);
  EXPECT_GT(green, 0);
}

}  // namespace
}  // namespace e2e
