// The menu strip above the picture, its pop-up menus and the save and load
// dialog, played headless through window clicks, keys and typed text, and
// checked on dumps, window screenshots and the slot files.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <string>

#include "common/text_encoding.h"
#include "e2e/harness.h"
#include "graphics/picture.h"

namespace e2e {
namespace {

using vellum::Colour;
using vellum::Picture;
using vellum::Rect;
using Scripts = std::map<std::string, std::string>;

// Two pages that wait for a click, the menu level and saving set first.
Scripts Pages(int s000, int s028) {
  return {{"main", "!S000=" + std::to_string(s000) + "\n!S028=" + std::to_string(s028) +
                       "\n!V010=1\nことばを一つ\n\\\n!V010=2\nつぎのページ\n\\\n"}};
}

// The strip's buttons, left to right: 終了, ロード, セーブ, テキスト, 設定.
constexpr const char* kCaptions[] = {"終了", "ロード", "セーブ", "テキスト", "設定"};
Rect ButtonRect(int i) { return {4 + 48 * i, 0, 48, 21}; }
std::string ClickButton(int t, int i) {
  return At(t, "wclick " + std::to_string(4 + 48 * i + 24) + " 10");
}


// The darkest and the brightest grey level inside a rectangle (the strip
// and its captions are all greys).
std::pair<int, int> GreyRange(const Picture& p, const Rect& r) {
  int darkest = 255, brightest = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) {
      const int g = int(p.PixelAt(x, y) & 0xFF);
      darkest = std::min(darkest, g);
      brightest = std::max(brightest, g);
    }
  return {darkest, brightest};
}

TEST(MenuStrip, ButtonsLookEnabledOrDisabledAsTheMenuLevelSays) {
  const struct {
    int s000, s028;
    bool enabled[5];
  } cases[] = {
      {0, 1, {true, true, true, true, true}},    {1, 1, {true, true, false, true, true}},
      {2, 1, {true, false, false, false, true}}, {3, 1, {true, false, false, false, true}},
      {0, 0, {true, true, false, true, true}},  // S028 = 0 forbids saving whatever S000 says
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("S000=" + std::to_string(c.s000) + " S028=" + std::to_string(c.s028));
    Game game(Pages(c.s000, c.s028));
    RunResult r = game.Play(At(1000, "wscreenshot " + game.File("w.png").string()) +
                            At(1000, "dump " + game.File("d.json").string()) + At(1100, "quit"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture window = ReadScreenshot(game.File("w.png"));
    const Json d = ReadDump(game.File("d.json"));
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(kCaptions[i]);
      EXPECT_EQ(d["menu_bar"][kCaptions[i]].boolean, c.enabled[i]);
      // Enabled captions are black on the face; disabled ones etched, grey
      // over white, nothing darker than the grey.
      const auto [darkest, brightest] = GreyRange(window, ButtonRect(i));
      if (c.enabled[i]) {
        EXPECT_LT(darkest, 0x40);
        EXPECT_LE(brightest, 0xD8);
      } else {
        EXPECT_GE(darkest, 0x78);
        EXPECT_LE(darkest, 0x88);
        EXPECT_GE(brightest, 0xF0);
      }
    }
  }
}

// The strip is 24 rows tall: the picture's first row is the window's row
// 24, and in full screen, where the strip lies over the picture, only the
// picture's rows 0..23 are covered.
TEST(MenuStrip, EveryPictureRowBelowTheStripShows) {
  constexpr Colour kRed = 0x0000FF, kBlue = 0xFF0000;
  Picture picture = SolidPicture(800, 600, kBlue);
  picture.FillRect({0, 0, 800, 40}, kRed);
  Game game(Scripts{{"main", "*gra A01\n"}});
  game.AddPictures({{"A01", picture}});
  RunResult r = game.Play(At(1000, "wscreenshot " + game.File("window.png").string()) +
                          At(1100, "key F11") + At(1200, "move 100 10") +
                          At(1300, "wscreenshot " + game.File("full.png").string()) +
                          At(1300, "dump " + game.File("full.json").string()) + At(1400, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(ReadDump(game.File("full.json"))["FullScreenActive"].boolean);
  const struct {
    const char* shot;
    int firstPictureRow;  // the window row of picture row 0
  } cases[] = {{"window.png", 24}, {"full.png", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    const Picture w = ReadScreenshot(game.File(c.shot));
    for (int x : {0, 300, 600, 799}) {
      // The strip's face over rows 0..23, then the picture, row for row.
      for (int y = 0; y < 24; ++y) ASSERT_EQ(w.PixelAt(x, y), 0xD8D8D8u) << x << "," << y;
      for (int y = 24; y < c.firstPictureRow + 40; ++y)
        ASSERT_EQ(w.PixelAt(x, y), kRed) << x << "," << y;
      ASSERT_EQ(w.PixelAt(x, c.firstPictureRow + 40), kBlue) << x;
    }
  }
}

// Without its data the game only says so and ends; the strip behind the box
// is already in its title state.
TEST(MenuStrip, TheStripBehindAStartFailureBoxIsInItsTitleState) {
  Game game(Scripts{});
  RunResult r = game.Play("0 dump " + game.File("d.json").string() + "\n0 answer ok\n");
  EXPECT_EQ(r.exitCode, 3) << r.err;
  const Json d = ReadDump(game.File("d.json"));
  ASSERT_EQ(d["messages"].array.size(), 1u);
  const bool enabled[] = {true, false, false, false, true};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(d["menu_bar"][kCaptions[i]].boolean, enabled[i]) << kCaptions[i];
}

TEST(MenuStrip, DisabledButtonsDoNothingAndTheSaveButtonOpensTheDialog) {
  Game locked(Pages(3, 1));
  RunResult r = locked.Play(ClickButton(1000, 1) + ClickButton(1100, 2) + ClickButton(1200, 3) +
                            At(1300, "dump " + locked.File("d.json").string()) + At(1400, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json d = ReadDump(locked.File("d.json"));
  EXPECT_EQ(d["dialog"].string, "");
  EXPECT_EQ(d["popup"].string, "");
  EXPECT_FALSE(d["Busy"].boolean);

  Game game(Pages(0, 1));
  r = game.Play(ClickButton(1000, 2) + At(1100, "dump " + game.File("open.json").string()) +
                At(1100, "wscreenshot " + game.File("open.png").string()) + At(1200, "key Esc") +
                At(1300, "dump " + game.File("closed.json").string()) + ClickButton(1400, 1) +
                At(1500, "dump " + game.File("load.json").string()) + At(1600, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json open = ReadDump(game.File("open.json"));
  EXPECT_EQ(open["dialog"].string, "save");
  EXPECT_TRUE(open["Busy"].boolean);
  // 712 × 390, centred over the 800 × 624 window: its title bar inside a
  // one-pixel border.
  const Rect title = Extent(ReadScreenshot(game.File("open.png")), kTitleBar);
  EXPECT_EQ(title.x, (800 - 712) / 2 + 1);
  EXPECT_EQ(title.w, 712 - 2);
  EXPECT_EQ(title.y, (624 - 390) / 2 + 1);
  Json closed = ReadDump(game.File("closed.json"));
  EXPECT_EQ(closed["dialog"].string, "");
  EXPECT_FALSE(closed["Busy"].boolean);
  EXPECT_EQ(ReadDump(game.File("load.json"))["dialog"].string, "load");
}

// The end menu opens under its button; Esc, a click on the picture and the
// text button's second click close a menu, and the click that closes one
// goes no further.
TEST(PopupMenu, OpenAndCloseAsARealMenuDoes) {
  Game game(Pages(0, 1));
  auto dump = [&](int t, const std::string& name) {
    return At(t, "dump " + game.File(name + ".json").string());
  };
  RunResult r = game.Play(ClickButton(1000, 0) + dump(1100, "end") + At(1200, "click 400 300") +
                          dump(1300, "clicked") + ClickButton(1400, 3) + dump(1500, "text") +
                          ClickButton(1600, 3) + dump(1700, "toggled") + ClickButton(1800, 0) +
                          At(1820, "key Space") + At(1840, "key Enter") + At(1850, "key Tab") +
                          dump(1860, "keyed") + At(1900, "key Esc") + dump(2000, "escaped") +
                          At(2100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const struct {
    const char* dump;
    const char* popup;
  } cases[] = {{"end", "PopupMenu1"},
               {"clicked", ""},
               {"text", "PopupMenu3"},
               {"toggled", ""},
               {"keyed", "PopupMenu1"},
               {"escaped", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump);
    Json d = ReadDump(game.File(std::string(c.dump) + ".json"));
    EXPECT_EQ(d["popup"].string, c.popup);
    EXPECT_EQ(d["MenuPopupOpen"].boolean, *c.popup != '\0');
  }
  // The click that closed the menu did not turn the page.
  EXPECT_EQ(ReadDump(game.File("clicked.json"))["V"]["10"].Int(), 1);
  // Nor did the keys pressed while a menu was open: no auto play, no page.
  Json keyed = ReadDump(game.File("keyed.json"));
  EXPECT_FALSE(keyed["S"].Has("26"));
  EXPECT_EQ(keyed["V"]["10"].Int(), 1);
}

// Right-click mode 0 opens the text menu at the pointer. A menu that closes
// by itself (an item chosen) leaves no flag behind to swallow the next
// right click.
TEST(PopupMenu, TheTextMenuAtThePointerActsAndClosesByItself) {
  Game game(Pages(0, 1));
  game.AddSettings("RightClickMode=0\n");
  auto dump = [&](int t, const std::string& name) {
    return At(t, "dump " + game.File(name + ".json").string());
  };
  // The menu opens at (x + 16, y) of the picture; its first item, オートプレイ,
  // is the top row.
  RunResult r =
      game.Play(At(1000, "click 400 300 right") + dump(1100, "open") + At(1200, "wclick 450 337") +
                dump(1300, "auto") + At(1300, "wscreenshot " + game.File("slider.png").string()) +
                At(1350, "wclick 378 10") + dump(1360, "slid") + At(1400, "click 400 300 right") +
                At(1450, "click 400 300 right") + dump(1500, "again") + At(1600, "wclick 450 357") +
                dump(1700, "skip") + ClickButton(1800, 0) + At(1900, "wclick 40 34") +
                dump(2000, "title") + At(2100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadDump(game.File("open.json"))["popup"].string, "PopupMenu3");
  Json autoPlay = ReadDump(game.File("auto.json"));
  EXPECT_EQ(autoPlay["popup"].string, "");
  EXPECT_FALSE(autoPlay["MenuPopupOpen"].boolean);
  EXPECT_NE(autoPlay["S"]["26"].Int(), 0);
  EXPECT_TRUE(autoPlay["auto_slider"]["visible"].boolean);
  // The slider shows beside the buttons while auto play runs; its right
  // end is the fastest speed.
  const auto [darkest, brightest] =
      GreyRange(ReadScreenshot(game.File("slider.png")), {260, 0, 120, 21});
  EXPECT_LT(darkest, 0xD8);
  EXPECT_EQ(ReadDump(game.File("slid.json"))["S"]["26"].Int(), 1);
  // The first right click ends auto play, the second opens the menu again.
  EXPECT_EQ(ReadDump(game.File("again.json"))["popup"].string, "PopupMenu3");
  EXPECT_EQ(ReadDump(game.File("skip.json"))["SkipActive"].Int(), 1);
  // タイトルへ戻る asks first.
  Json title = ReadDump(game.File("title.json"));
  EXPECT_EQ(title["SystemMenuOpen"].Int(), 3);
  EXPECT_EQ(title["popup"].string, "");
}

std::string SlotComment(const Game& game, int slot) {
  char name[16];
  std::snprintf(name, sizeof name, "save%02d.dat", slot);
  const std::string bytes = ReadText(game.Dir() / "save" / name);
  if (bytes.size() < 128) return "<missing>";
  return std::string(bytes.c_str() + 96, strnlen(bytes.c_str() + 96, 32));
}

// The S key opens the dialog; Down moves the selection, typed text goes
// into the comment box, Enter saves silently with the comment cut to 15
// full-width characters; a double click on a row saves there too.
TEST(SlotDialog, KeysTextAndDoubleClicksSave) {
  Game game(Pages(0, 1));
  RunResult r = game.Play(
      At(1000, "key S") + At(1100, "key Down") + At(1200, "text あいうえおかきくけこさしすせそた") +
      At(1300, "key Enter") + At(1400, "dump " + game.File("saved.json").string()) +
      At(1500, "key S") + At(1600, "wclick 80 211") + At(1600, "wclick 80 211") +
      At(1700, "dump " + game.File("double.json").string()) + At(1800, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json saved = ReadDump(game.File("saved.json"));
  EXPECT_EQ(saved["dialog"].string, "");
  EXPECT_EQ(saved["slots"].array.size(), 1u);
  EXPECT_EQ(saved["slots"][0].Int(), 2);
  EXPECT_EQ(SlotComment(game, 2), *vellum::Utf8ToCp932("あいうえおかきくけこさしすせそ"));
  Json twice = ReadDump(game.File("double.json"));
  EXPECT_EQ(twice["dialog"].string, "");
  EXPECT_EQ(twice["slots"].array.size(), 2u);
}

// The 更新日時 column shows a date to its last digit: slot 1's date ends a
// digit later than slot 2's, and its text reaches visibly further right.
TEST(SlotDialog, TheDateColumnShowsTheSecondsWhole) {
  Game game(Pages(0, 1));
  RunResult r = game.Play(At(1000, "key S") + At(1100, "key Enter") + At(2000, "key S") +
                          At(2100, "key Down") + At(2200, "key Enter") + At(3000, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The dates as the files carry them, in wide digits; slot 2's ends a
  // digit early.
  auto setDate = [&](const char* file, const std::string& date) {
    std::string bytes = ReadText(game.Dir() / "save" / file);
    ASSERT_GE(bytes.size(), 128u);
    std::fill(bytes.begin(), bytes.begin() + 20, '\0');
    std::copy(date.begin(), date.end(), bytes.begin());
    WriteText(game.Dir() / "save" / file, bytes);
  };
  setDate("save01.dat", "2028/08/28 08:48:58");
  setDate("save02.dat", "2028/08/28 08:48:5");
  r = game.Play(At(1000, "key L") + At(1200, "wscreenshot " + game.File("w.png").string()) +
                At(1300, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture w = ReadScreenshot(game.File("w.png"));
  // The rightmost dark text pixel of a row's date, left of the 詳細 column.
  auto dateEnd = [&](int top) {
    int last = -1;
    for (int y = top; y < top + 13; ++y)
      for (int x = 100; x < 300; ++x) {
        const Colour c = w.PixelAt(x, y);
        if ((c & 0xFF) < 0x60 && (c >> 8 & 0xFF) < 0x60 && (c >> 16 & 0xFF) < 0x60)
          last = std::max(last, x);
      }
    return last;
  };
  const int first = dateEnd(177), second = dateEnd(191);
  ASSERT_GT(second, 150);
  EXPECT_GE(first - second, 4) << first << " " << second;
}

// Loading: a deleted row does nothing and keeps the dialog open; a click on
// 更新日時 twice puts the newest first; a click on a row and Enter load it.
TEST(SlotDialog, DeleteSortAndLoad) {
  Game game(Pages(0, 1));
  // Slot 1 holds the first page (V010 = 1), slot 2 the second (V010 = 2).
  RunResult r = game.Play(At(1000, "key S") + At(1100, "key Enter") + At(2000, "click 400 300") +
                          At(3000, "key S") + At(3100, "key Down") + At(3200, "key Enter") +
                          At(4000, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_NE(SlotComment(game, 2), "<missing>");
  // 削除 sits at (496, 272) of the dialog's client area.
  r = game.Play(At(1000, "key L") + At(1100, "key Up") + At(1200, "wclick 575 425") +
                At(1300, "key Enter") + At(1400, "dump " + game.File("deleted.json").string()) +
                At(1500, "wclick 150 168") + At(1600, "wclick 150 168") +
                At(1700, "wclick 80 183") + At(1800, "key Enter") +
                At(4000, "dump " + game.File("loaded.json").string()) + At(4100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json deleted = ReadDump(game.File("deleted.json"));
  EXPECT_EQ(deleted["dialog"].string, "load");
  EXPECT_EQ(deleted["slots"].array.size(), 1u);
  Json loaded = ReadDump(game.File("loaded.json"));
  EXPECT_EQ(loaded["dialog"].string, "");
  EXPECT_EQ(loaded["V"]["10"].Int(), 2);
}

// A save the dialog cannot write and a slot it cannot load say so in the
// window (the reason on stderr); the dialog stays open for another try and
// the game is as it was.
TEST(SlotDialog, ASaveOrALoadThatFailsSaysSoAndTheDialogStays) {
  Game game(Pages(0, 1));
  // A limit on the size of files the player may write stands in for a full
  // disk: a slot (145 KB) no longer fits.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 100 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  RunResult r =
      game.Play(At(1000, "key S") + At(1100, "key Enter") + At(1500, "answer ok") +
                At(1600, "dump " + game.File("unsaved.json").string()) + At(1700, "quit"));
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("セーブできませんでした。"), std::string::npos) << r.err;
  Json unsaved = ReadDump(game.File("unsaved.json"));
  EXPECT_EQ(unsaved["dialog"].string, "save");
  EXPECT_TRUE(unsaved["slots"].array.empty());

  // A slot cut short by a byte is refused.
  r = game.Play(At(1000, "key S") + At(1100, "key Enter") + At(2000, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path slot = game.Dir() / "save" / "save01.dat";
  std::string bytes = ReadText(slot);
  ASSERT_EQ(bytes.size(), 144978u);
  bytes.pop_back();
  WriteText(slot, bytes);
  r = game.Play(At(1000, "click 400 300") + At(2000, "key L") + At(2100, "key Enter") +
                At(2500, "answer ok") + At(2600, "dump " + game.File("unloaded.json").string()) +
                At(2700, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("ロードできませんでした。"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("save01.dat: not a save slot"), std::string::npos) << r.err;
  Json unloaded = ReadDump(game.File("unloaded.json"));
  EXPECT_EQ(unloaded["dialog"].string, "load");
  EXPECT_EQ(unloaded["V"]["10"].Int(), 2);
  EXPECT_TRUE(unloaded["messages"].array.size() == 1u) << unloaded["messages"].array.size();
}

// A load chosen in the dialog runs once the dialog is off the screen, and
// nothing given while it runs (a second Enter, a click on the fading
// picture, a key) reaches the game: not the transition, not the page after.
TEST(SlotDialog, ALoadRunsWithTheDialogGoneAndTakesNoInput) {
  Game game(Pages(0, 1));
  // Slot 1 holds the first page; the load's transition runs about a second.
  RunResult r = game.Play(
      At(1000, "key S") + At(1100, "key Enter") + At(2000, "click 400 300") + At(3000, "key L") +
      At(3100, "key Enter") + At(3300, "wscreenshot " + game.File("during.png").string()) +
      At(3300, "dump " + game.File("during.json").string()) + At(3400, "key Enter") +
      At(3500, "click 400 300") + At(3600, "key z") + At(3700, "wheel -1") +
      At(5000, "dump " + game.File("after.json").string()) + At(5100, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json during = ReadDump(game.File("during.json"));
  ASSERT_TRUE(during["EffectRunning"].boolean);
  EXPECT_EQ(during["dialog"].string, "");
  EXPECT_TRUE(Extent(ReadScreenshot(game.File("during.png")), kTitleBar).Empty());
  const Json after = ReadDump(game.File("after.json"));
  EXPECT_FALSE(after["Busy"].boolean);
  EXPECT_EQ(after["V"]["10"].Int(), 1);
  EXPECT_EQ(after["TextWait"].Int(), 1);  // the loaded page still waits for its click
  EXPECT_FALSE(after["S"].Has("19"));     // the transition was not cut short
}

}  // namespace
}  // namespace e2e
