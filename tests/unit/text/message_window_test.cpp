// The message window on screen: the window image over the scene and its
// cache, typing cell by cell, the speaker name and the redraw's colour,
// enlarged text, ruby, full-screen text mode, the click-wait icon and the
// closing fade. Every check is on the bytes of the composed picture and the
// paint box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/blend_rows.h"
#include "shell/engine.h"
#include "text/plain_text.h"
#include "window_fixture.h"

namespace vellum::test {
namespace {

TEST_F(WindowTest, WindowImageIsTheFrameOverTheSceneCachedUntilTheSceneChanges) {
  const Picture scene = ScenePicture();
  W().OpenPage();
  EXPECT_TRUE(E().Run().WindowShown);
  EXPECT_EQ(W().WindowStyle, 1);
  EXPECT_EQ(Composed(), SceneWithWindow(scene, Tw()));
  EXPECT_EQ(Box(), Composed()) << "a window that appears shows the whole screen";

  // The scene picture changed without a composition: the window keeps the
  // image blended before...
  ScenePicture().Fill(0x123456);
  W().RecomposeScreen();
  Picture expected = ScenePicture();
  expected.CopyFrom(ExpectedWindowImage(scene, Tw()), 0, 0, 640, 136, 16, 454);
  EXPECT_EQ(Composed(), expected);

  // ...and a composed scene has it blended again.
  E().Scene().Background().Fill(0x00FF00);
  E().Scene().UpdateScreen(-1);
  EXPECT_EQ(Composed(), SceneWithWindow(ScenePicture(), Tw()));
  EXPECT_EQ(Box(), Composed());
}

TEST_F(WindowTest, ShowingAndNewPagesTouchOnlyWhatTheyMust) {
  // `win_open` draws into the composed picture alone.
  const Picture boxBefore = Box();
  W().ShowWindow();
  EXPECT_EQ(Composed(), SceneWithWindow(ScenePicture(), Tw()));
  EXPECT_EQ(Box(), boxBefore);

  // A new page on a shown window puts the clean window image over the old
  // text and copies only the window area.
  W().TypeCharacter(Sj("あ"));
  W().TypeCharacter(Sj("い"));
  Box().SetPixel(5, 5, 0xFF00FF);
  const Picture marked = Box();
  W().OpenPage();
  EXPECT_EQ(Composed(), SceneWithWindow(ScenePicture(), Tw()));
  EXPECT_EQ(Box(), WithArea(marked, Composed(), {16, 454, 640, 136}));
  EXPECT_TRUE(W().Page().Empty());
  EXPECT_EQ(E().Run().PageCharCount, 0);
}

TEST_F(WindowTest, TypedCharactersLandInTheirCellsAndOnlyTheCellIsShown) {
  // 「 hangs at column 0 of line 1, the speech runs to column 62, a 。 hangs
  // there, the next character wraps to the indented line 2; a character past
  // line 6 is dropped unseen.
  struct Typed {
    std::string character;
    int x, y;
    bool drawn = true;
  };
  std::vector<Typed> typed{{Sj("「"), 16, 485}};
  for (int i = 0; i < 30; ++i) typed.push_back({Sj("あ"), 16 + 10 * (2 + 2 * i), 485});
  typed.push_back({Sj("。"), 636, 485});
  typed.push_back({Sj("い"), 36, 507});
  typed.push_back({"A", 56, 507});
  typed.push_back({Sj("う"), 66, 507});

  // The first character opens the window.
  Picture composed = SceneWithWindow(ScenePicture(), Tw());
  for (size_t i = 0; i < typed.size(); ++i) {
    const Typed& t = typed[i];
    const Picture boxBefore = i == 0 ? composed : Box();
    W().TypeCharacter(t.character);
    composed = WithGlyph(composed, t.character, t.x, t.y);
    ASSERT_EQ(Composed(), composed) << "character " << i;
    ASSERT_EQ(Box(), WithArea(boxBefore, composed, {t.x, t.y, 24, 28})) << "character " << i;
  }
  EXPECT_EQ(E().Run().PageCharCount, int(typed.size()));

  W().Page().SetPosition(2, 7);
  const Picture boxBefore = Box();
  W().TypeCharacter(Sj("え"));
  EXPECT_EQ(Composed(), composed);
  EXPECT_EQ(Box(), boxBefore);
  EXPECT_EQ(E().Run().PageCharCount, int(typed.size()));
}

TEST_F(WindowTest, EnlargedTextUsesTheLargeCellAtTheTruncatedSize) {
  struct Case {
    int size;
    int points;  // FONTSIZE 16 × 1.4 or × 1.8, truncated
    int nextX;   // a full-width character advances 2 + size columns
  };
  for (const Case c : {Case{1, 22, 66}, Case{2, 28, 76}}) {
    W().OpenPage();
    W().Page().SetCharSize(c.size);
    const Picture composedBefore = Composed();
    const Picture boxBefore = Box();
    W().TypeCharacter(Sj("漢"));
    Picture expected = composedBefore;
    G().RasteriseLargeGlyph(Sj("漢"), c.points);
    G().DrawLargeGlyph(expected, 36, 485);
    EXPECT_EQ(Composed(), expected) << c.size;
    EXPECT_EQ(Box(), WithArea(boxBefore, expected, {36, 485, 56, 64})) << c.size;
    EXPECT_EQ(PageGrid::CellX(W().TextCol(), false), c.nextX) << c.size;
  }
}

TEST_F(WindowTest, SpeakerNameIsCentredInWhiteAndARedrawLosesTheTextColour) {
  W().OpenPage();
  const Picture clean = Composed();
  const std::string name = Sj("真城");
  const Picture boxBefore = Box();
  W().DrawSpeakerName(name);
  Picture expected = clean;
  G().DrawCentredText(name, 66, expected, 0, 456);
  EXPECT_EQ(Composed(), expected);
  EXPECT_EQ(Box(), WithArea(boxBefore, expected, {0, 456, 148, 34}));
  EXPECT_EQ(W().Page().RowText(0), name);

  // A colour tag colours what is typed after it...
  W().SetTextColour(2);
  W().TypeCharacter(Sj("あ"));
  G().SetTextColour(2);
  expected = WithGlyph(expected, Sj("あ"), 36, 485);
  EXPECT_EQ(Composed(), expected);

  // ...but typing records colour 0, and the name selects it: the redraw
  // after a rebuilt window image shows the page in white.
  E().Scene().UpdateScreen(-1);
  expected = clean;
  G().DrawCentredText(name, 66, expected, 0, 456);
  expected = WithGlyph(expected, Sj("あ"), 36, 485);
  EXPECT_EQ(Composed(), expected);
  EXPECT_EQ(Box(), expected);
}

TEST_F(WindowTest, RubyIsDrawnSmallInWhiteAtItsPositionWithoutTouchingThePage) {
  const std::string ruby = Sj("かんじ");
  GlyphRenderer& glyphs = G();
  const PlainFont font{&glyphs.Rasteriser(), PointsForCellHeight(glyphs.Rasteriser(), 10, false),
                       false};
  const int w = PlainTextWidth(font, ruby);
  ASSERT_GT(w, 0);
  struct Case {
    bool fullScreen;
    int column, line, count;
    int x, y;
  };
  const Case cases[] = {
      {false, 0, 2, 1, 40, 497},
      {false, 10, 2, 2, 121, 497},  // 10·column + n + 19
      {false, 62, 2, 3, 42, 519},   // the next line's start
      {true, 10, 3, 2, 140 + 28 - w / 2 + 32, 142},
      {true, 52, 3, 1, 14 - w / 2 + 32, 159},  // the next line's start
  };
  for (const Case& c : cases) {
    E().Vars().SetS(150, c.fullScreen ? 1 : 0);
    W().OpenPage();
    W().TypeCharacter(Sj("あ"));  // the page is not empty
    W().Page().SetPosition(c.column, c.line);
    const Picture composedBefore = Composed();
    const Picture boxBefore = Box();
    W().DrawRuby(c.count, ruby);
    Picture expectedComposed = composedBefore, expectedBox = boxBefore;
    DrawPlainText(expectedComposed, font, ruby, c.x, c.y, 0xFFFFFF);
    DrawPlainText(expectedBox, font, ruby, c.x, c.y, 0xFFFFFF);
    EXPECT_EQ(Composed(), expectedComposed) << c.column;
    EXPECT_EQ(Box(), expectedBox) << c.column;
    EXPECT_EQ(W().TextCol(), c.column);
    EXPECT_EQ(W().Page().CharCount(), 1);
  }

  // On an empty window page the ruby stands over the first narration cell.
  E().Vars().SetS(150, 0);
  W().OpenPage();
  W().DrawRuby(1, ruby);
  EXPECT_EQ(W().TextCol(), 2);
  EXPECT_EQ(W().TextRow(), 1);
  EXPECT_TRUE(W().Page().Empty());
}

TEST_F(WindowTest, FullScreenTextModeDimsTheSceneAndFollowsS009) {
  W().OpenPage();
  W().TypeCharacter(Sj("あ"));
  W().SwitchTextMode(1);
  EXPECT_EQ(E().Vars().S(150), 1);
  EXPECT_EQ(W().WindowStyle, 2);
  EXPECT_TRUE(W().Page().Empty());
  const Picture dimmed = Scaled(ScenePicture(), 128);  // S008 = 8: half
  EXPECT_EQ(Composed(), dimmed);
  EXPECT_EQ(Box(), dimmed);

  // Text starts at the top left, without the window's indent; a new page
  // there dims the scene afresh.
  W().TypeCharacter(Sj("あ"));
  W().TypeCharacter(Sj("い"));
  Picture typed = WithGlyph(WithGlyph(dimmed, Sj("あ"), 32, 32), Sj("い"), 60, 32);
  EXPECT_EQ(Composed(), typed);
  EXPECT_EQ(W().ClickIconArea(), (Rect{88, 32, 24, 24})) << "the icon follows the text";

  // S009 = 1 keeps the page through a recomposition; 0 clears it. S008 sets
  // the dimming in sixteenths.
  E().Vars().SetS(9, 1);
  E().Vars().SetS(8, 4);
  W().RecomposeScreen();
  EXPECT_EQ(Composed(),
            WithGlyph(WithGlyph(Scaled(ScenePicture(), 64), Sj("あ"), 32, 32), Sj("い"), 60, 32));
  E().Vars().SetS(9, 0);
  W().RecomposeScreen();
  EXPECT_EQ(Composed(), Scaled(ScenePicture(), 64));
  EXPECT_TRUE(W().Page().Empty());

  // Back in the window, which was never closed.
  W().SwitchTextMode(0);
  EXPECT_EQ(W().WindowStyle, 1);
  EXPECT_EQ(Composed(), SceneWithWindow(ScenePicture(), Tw()));
  EXPECT_EQ(Box(), Composed());
}

TEST_F(WindowTest, ClickIconTakesEachFrameForTwoTicksOnThePaintBoxOnly) {
  W().OpenPage();
  const Picture composed = Composed();
  RunState& run = E().Run();
  run.TextWait = 2;
  for (int tick = 1; tick <= 18; ++tick) {
    E().TimerTick();
    const int frame = ((tick + 1) / 2) & 7;
    const Picture icon = Crop(Box(), {620, 552, 24, 24});
    Picture expected(24, 24);
    expected.Fill(FullMaskBlend(IconColour(frame)));
    ASSERT_EQ(icon, expected) << "tick " << tick;
    ASSERT_EQ(Composed(), composed);
  }
  W().EraseClickIcon();
  EXPECT_EQ(Box(), Composed());

  // No icon in skip mode, nor at a silent page end.
  for (auto [skip, wait] : {std::pair{1, 2}, std::pair{0, 5}}) {
    run.SkipActive = skip;
    run.TextWait = wait;
    E().TimerTick();
    EXPECT_EQ(Box(), Composed()) << skip << " " << wait;
  }
}

TEST_F(WindowTest, ClosingFadesToTheSceneUnlessSkipping) {
  struct Case {
    int skip;
    uint64_t duration;  // 32 steps of 8 levels, 10 ms each
  };
  for (const Case c : {Case{0, 320}, Case{1, 0}}) {
    E().Run().SkipActive = c.skip;
    W().OpenPage();
    W().TypeCharacter(Sj("あ"));
    const Picture withWindow = Composed();
    const uint64_t start = Now();
    W().CloseWindow();
    EXPECT_EQ(Now() - start, c.duration);
    EXPECT_EQ(Composed(), ScenePicture());
    EXPECT_EQ(Box(), ScenePicture());
    EXPECT_FALSE(E().Run().WindowShown);
    EXPECT_FALSE(E().Run().Busy);
    EXPECT_FALSE(E().Run().EffectRunning);
    EXPECT_EQ(W().WindowStyle, 0);
    EXPECT_TRUE(W().Page().Empty());
    if (c.skip == 0) {
      Picture last(800, 600);
      E().Blender().FadePictures(withWindow, ScenePicture(), 248, last);
      EXPECT_EQ(E().Scene().EffectWork(), last) << "the last step is level 248";
    }
  }

  // Closing a closed window only resets the write position.
  W().Page().SetPosition(10, 3);
  W().Page().SetCharSize(2);
  const uint64_t start = Now();
  W().CloseWindow();
  EXPECT_EQ(W().TextCol(), 0);
  EXPECT_EQ(W().TextRow(), 0);
  EXPECT_EQ(W().Page().CharSize(), 0);
  EXPECT_EQ(Now(), start);
}

TEST_F(WindowTest, AClosingRequestDuringTheFadeIsRefusedAndEndsIt) {
  testing_support::FixtureOptions options;
  InputEvent close;
  close.time = 100;
  close.action = InputAction::Close;
  options.input.events.push_back(close);
  Start(options);
  W().OpenPage();
  const uint64_t start = Now();
  W().CloseWindow();
  EXPECT_GE(Now() - start, 100u);
  EXPECT_LT(Now() - start, 320u);
  EXPECT_FALSE(E().Run().WindowShown);
  EXPECT_EQ(Box(), ScenePicture());
  EXPECT_TRUE(E().Messages().empty()) << "no question while the window fades";
  EXPECT_FALSE(fixture_->Platform().Finished());
  EXPECT_EQ(E().Run().EffectInterrupt, 0);
}

TEST_F(WindowTest, FontSettingsReachTheTypedGlyphs) {
  struct Ink {
    int top = 1000, bottom = -1;
    bool shadow = false;  // a pixel darker than the window in every channel
    bool onlyWhite = true;
  };
  auto typeAndMeasure = [&](const std::string& settings) {
    testing_support::FixtureOptions options;
    options.settings = "[FARSTEAD]\n" + settings;
    Start(options);
    W().OpenPage();
    const Picture clean = Composed();
    W().TypeCharacter(Sj("漢"));
    Ink ink;
    for (int y = 485; y < 485 + 28; ++y) {
      for (int x = 36; x < 36 + 24; ++x) {
        const Colour before = clean.PixelAt(x, y), after = Composed().PixelAt(x, y);
        // Even where a cell has no ink its blend takes 1/256 off the
        // background; count only what the glyph or its shadow changed.
        bool inked = false;
        for (int shift : {0, 8, 16})
          if (std::abs(int(after >> shift & 0xFF) - int(before >> shift & 0xFF)) > 2) inked = true;
        if (!inked) continue;
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        if (after != 0xFFFFFF) ink.onlyWhite = false;
        bool darker = true;
        for (int shift : {0, 8, 16})
          if ((after >> shift & 0xFF) + 2 >= (before >> shift & 0xFF)) darker = false;
        ink.shadow = ink.shadow || darker;
      }
    }
    return ink;
  };
  const Ink small = typeAndMeasure("FONTSIZE=12\n");
  EXPECT_EQ(G().Settings().fontSize, 12);
  const Ink large = typeAndMeasure("FONTSIZE=18\n");
  EXPECT_GT(large.bottom - large.top, small.bottom - small.top);
  EXPECT_TRUE(large.shadow);
  EXPECT_FALSE(large.onlyWhite);

  const Ink plain = typeAndMeasure("FONTAA=1\n");
  EXPECT_FALSE(plain.shadow);
  EXPECT_TRUE(plain.onlyWhite) << "the plain path draws whole pixels in the text colour";
  EXPECT_LT(plain.top, plain.bottom);
}

TEST_F(WindowTest, CompletionRateEndsAtX570OnThePaintBoxOnly) {
  const Picture composed = Composed();
  const Picture boxBefore = Box();
  W().DrawCompletionRate(42);
  GlyphRenderer& glyphs = G();
  const PlainFont font{&glyphs.Rasteriser(), PointsForCellHeight(glyphs.Rasteriser(), 32, false),
                       false};
  const int width = PlainTextWidth(font, "42");
  ASSERT_GT(width, 20);
  Picture expected = boxBefore;
  DrawPlainText(expected, font, "42", 570 - width, 12, 0xFFFFFF);
  EXPECT_EQ(Box(), expected);
  EXPECT_EQ(Composed(), composed);
}

TEST_F(WindowTest, TheTimeBadgeComesWithTheWindow) {
  testing_support::FixtureOptions options;
  Picture badge(40, 20);  // image left, mask right
  badge.FillRect({0, 0, 20, 20}, 0x0000FF);
  badge.FillRect({20, 0, 20, 20}, 0xFFFFFF);
  options.pictures["C03_15"] = badge;
  Start(options);
  E().Vars().SetV(100, 315);
  E().Vars().SetS(4, 1);
  W().OpenPage();
  EXPECT_EQ(Composed().PixelAt(12, 12), FullMaskBlend(0x0000FF));

  // Not while S092 keeps it away.
  E().Vars().SetS(92, 1);
  E().Scene().UpdateScreen(-1);
  EXPECT_EQ(Composed().PixelAt(12, 12), ScenePicture().PixelAt(12, 12));
}

TEST_F(WindowTest, AnimationFramesKeepTheWindowAndTheText) {
  std::vector<AnimationFrame> frames(2);
  std::vector<Picture> clean;
  for (int i = 0; i < 2; ++i) {
    clean.push_back(Picture(800, 600));
    clean.back().Fill(i == 0 ? 0x202020 : 0x404040);
    frames[size_t(i)].picture = clean.back();
    frames[size_t(i)].windowArea = Crop(clean.back(), {16, 454, 640, 136});
  }
  W().SetAnimationFrames(frames);
  W().SetCurrentAnimationFrame(1);
  W().OpenPage();
  W().RecomposeScreen();
  W().TypeCharacter(Sj("あ"));
  for (int i = 0; i < 2; ++i) {
    const Picture& frame = frames[size_t(i)].picture;
    Picture expected = SceneWithWindow(clean[size_t(i)], Tw());
    expected = WithGlyph(expected, Sj("あ"), 36, 485);
    EXPECT_EQ(frame, expected) << "frame " << i;
  }
  EXPECT_EQ(Crop(Box(), {36, 485, 24, 28}), Crop(frames[1].picture, {36, 485, 24, 28}))
      << "the paint box shows the current frame";
  W().SetAnimationFrames({});
}

TEST(WindowStartupTest, TextBeforeAnySceneFindsTheWindowOverTheBlackScreen) {
  testing_support::FixtureOptions options;
  options.pictures["SYS_TW"] = WindowFramePicture();
  testing_support::EngineFixture fixture(options);
  Engine& engine = fixture.Engine();
  engine.MessageWindow().TypeCharacter("A");
  Picture expected = SceneWithWindow(Picture(800, 600), engine.SystemPictures().tw);
  engine.Glyphs().PrepareGlyph("A");
  engine.Glyphs().DrawGlyph(expected, 36, 485);
  EXPECT_EQ(engine.Scene().Composed(), expected);
}

TEST(WindowStartupTest, WithoutAnyFontTheProgramSaysSoAndCloses) {
  testing_support::FixtureOptions options;
  options.fontFiles = {std::filesystem::temp_directory_path() / "vellum-no-such-font.ttf"};
  testing_support::EngineFixture fixture(options);
  ASSERT_EQ(fixture.Engine().Messages().size(), 1u);
  EXPECT_EQ(fixture.Engine().Messages()[0].caption, "Error!");
  EXPECT_EQ(fixture.Engine().Messages()[0].text.rfind("フォントを読み込めません。", 0), 0u);
  EXPECT_TRUE(fixture.Engine().Run().QuitRequested);
  // Text still goes through, drawn as nothing.
  fixture.Engine().MessageWindow().TypeCharacter("A");
}

}  // namespace
}  // namespace vellum::test
