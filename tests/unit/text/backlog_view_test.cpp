// The backlog keeps its rows as ink between redraws. Two engines are driven
// alike through a long log, one keeping rows and one drawing every row from
// the face each time; after every step the two screens must hold the same
// bytes, also after the log, the face or the weight changed while the view
// was open and after it was opened again.
#include "text/backlog_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/text_encoding.h"
#include "fake_rasteriser.h"
#include "graphics/scene.h"
#include "shell/engine.h"
#include "support/engine_fixture.h"
#include "text/backlog.h"
#include "text/glyph_renderer.h"

namespace vellum::test {
namespace {

std::map<std::string, Picture> BacklogPictures() {
  Picture bar(128, 570), cursor(24, 60), icon(160, 18), lit(160, 18);
  bar.FillRect({0, 0, 32, 570}, 0x2080C0);
  bar.FillRect({96, 0, 32, 570}, 0x808080);
  cursor.FillRect({0, 0, 24, 30}, 0xC04020);
  cursor.FillRect({0, 30, 24, 30}, 0xFFFFFF);
  icon.FillRect({0, 0, 80, 18}, 0x20C040);
  icon.FillRect({80, 0, 80, 18}, 0xC0C0C0);
  lit.FillRect({0, 0, 80, 18}, 0xE0E040);
  lit.FillRect({80, 0, 80, 18}, 0xFFFFFF);
  return {{"sys_bl_bar", bar}, {"sys_bl_cur", cursor}, {"sys_blVR", icon}, {"sys_blVR2", lit}};
}

// Appends a CP932 line character by character and ends it.
void AddLine(Backlog& log, std::string_view cp932) {
  for (size_t i = 0; i < cp932.size();) {
    const size_t length = IsDbcsLeadByte(uint8_t(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    log.AppendText(cp932.substr(i, length));
    i += length;
  }
  log.NewBacklogLine();
}

// Line i of a varied log: kana and kanji, ASCII, half-width katakana, voice
// lines, empty lines, a full 69-byte line and bytes that are no character.
std::string LogLine(int i, const std::string& tag) {
  switch (i % 9) {
    case 0:
      return Cp932Text("夕暮れの坂道を上りきったところで") + tag + std::to_string(i);
    case 1:
      return "@V" + std::to_string(i);
    case 2:
      return "";
    case 3:
      return "Mixed ASCII, gjpqy|_ " + tag + Cp932Text("「かな」と漢字・") + std::to_string(i);
    case 4:
      return std::string(69, i % 2 ? 'W' : '\x82');  // a lead byte run ends alone
    case 5:
      return Cp932Text("ｶﾀｶﾅ　全角スペース…！？") + tag;
    case 6:
      return "\x81\x7f\xa0\xfd" + std::to_string(i);  // not characters of the table
    case 7:
      return Cp932Text("遠くの灯台") + std::string(size_t(i % 40), '.');
    default:
      return tag + std::to_string(i * 7919);
  }
}

class KeptRowsTest : public ::testing::Test {
 protected:
  KeptRowsTest() {
    reference_.Engine().BacklogView().KeepRenderedRows(false);
    Both([](Engine& e) {
      Picture& scene = e.Scene().ScenePicture();
      for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x) scene.SetPixel(x, y, Colour(x * 97 + y * 13));
    });
  }

  void Both(const std::function<void(Engine&)>& step) {
    step(kept_.Engine());
    step(reference_.Engine());
  }
  void AddLines(int from, int count, const std::string& tag) {
    Both([&](Engine& e) {
      for (int i = from; i < from + count; ++i) AddLine(e.Backlog(), LogLine(i, tag));
    });
  }

  // The two paint boxes and composed pictures byte for byte, the first
  // differing pixel named.
  ::testing::AssertionResult SameScreens() {
    for (auto pick : {+[](Engine& e) -> const Picture& { return e.Platform().PaintBox(); },
                      +[](Engine& e) -> const Picture& { return e.Scene().Composed(); }}) {
      const Picture& a = pick(kept_.Engine());
      const Picture& b = pick(reference_.Engine());
      if (a == b) continue;
      if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure() << "sizes differ";
      for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
          if (a.PixelAt(x, y) != b.PixelAt(x, y))
            return ::testing::AssertionFailure()
                   << "first difference at (" << x << ", " << y << "): " << std::hex
                   << a.PixelAt(x, y) << " kept against " << b.PixelAt(x, y);
    }
    return ::testing::AssertionSuccess();
  }

  // Wheel notches until the view stops moving, checking every frame.
  void WheelToTheEnd(int delta, const char* what) {
    for (int step = 0; step < 60; ++step) {
      const int before = kept_.Engine().BacklogView().ScrollOffset();
      Both([&](Engine& e) { e.BacklogView().ScrollBacklog(delta); });
      ASSERT_TRUE(SameScreens()) << what << ", step " << step;
      if (kept_.Engine().BacklogView().ScrollOffset() == before) return;
    }
  }
  BacklogView& KeptView() { return kept_.Engine().BacklogView(); }

  testing_support::EngineFixture kept_{BacklogPictures()};
  testing_support::EngineFixture reference_{BacklogPictures()};
};

TEST_F(KeptRowsTest, EveryFrameMatchesRowsDrawnAfreshThroughScrollsJumpsAndHovers) {
  AddLines(0, 230, "a");
  Both([](Engine& e) { e.BacklogView().OpenBacklog(); });
  ASSERT_TRUE(SameScreens()) << "on opening";
  EXPECT_GT(KeptView().RenderedRowBytes(), 0u);
  EXPECT_EQ(reference_.Engine().BacklogView().RenderedRowBytes(), 0u);

  WheelToTheEnd(1, "back to the oldest");
  EXPECT_EQ(KeptView().ScrollOffset(), 171);
  WheelToTheEnd(-1, "forward to the newest");
  EXPECT_EQ(KeptView().ScrollOffset(), 0);

  struct Step {
    const char* what;
    std::function<void(BacklogView&)> act;
  };
  const Step steps[] = {
      {"up arrow", [](BacklogView& v) { v.BacklogPress(MouseButton::Left, 700, 20); }},
      {"release", [](BacklogView& v) { v.BacklogRelease(); }},
      {"jump to the oldest", [](BacklogView& v) { v.BacklogPress(MouseButton::Left, 700, 35); }},
      {"drag to the middle", [](BacklogView& v) { v.BacklogPointerMove(700, 290); }},
      {"drag a few lines", [](BacklogView& v) { v.BacklogPointerMove(700, 301); }},
      {"drag to the newest", [](BacklogView& v) { v.BacklogPointerMove(700, 599); }},
      {"drag back to the top", [](BacklogView& v) { v.BacklogPointerMove(700, 0); }},
      {"release", [](BacklogView& v) { v.BacklogRelease(); }},
      {"down arrow", [](BacklogView& v) { v.BacklogPress(MouseButton::Left, 700, 570); }},
      {"release", [](BacklogView& v) { v.BacklogRelease(); }},
      {"hover a voice row", [](BacklogView& v) { v.BacklogPointerMove(160, 10 + 19 * 6 + 3); }},
      {"hover a text row", [](BacklogView& v) { v.BacklogPointerMove(160, 10 + 19 * 7 + 3); }},
      {"leave the rows", [](BacklogView& v) { v.BacklogPointerMove(400, 300); }},
      {"wheel back", [](BacklogView& v) { v.ScrollBacklog(1); }},
  };
  for (const Step& step : steps) {
    Both([&](Engine& e) { step.act(e.BacklogView()); });
    ASSERT_TRUE(SameScreens()) << step.what;
  }
}

TEST_F(KeptRowsTest, ChangesWhileOpenAndReopeningDrawWhatTheLogAndFaceNowSay) {
  AddLines(0, 230, "a");
  Both([](Engine& e) { e.BacklogView().OpenBacklog(); });
  Both([](Engine& e) { e.BacklogView().ScrollBacklog(1); });
  ASSERT_TRUE(SameScreens());

  // Three more lines while the view is open: the log stays at 200 lines, so
  // the same rows are on screen, each now holding the text of a later line.
  AddLines(230, 3, "b");
  Both([](Engine& e) { e.BacklogView().BacklogPointerMove(160, 200); });
  ASSERT_TRUE(SameScreens()) << "after the log changed";
  WheelToTheEnd(1, "after the log changed");

  // The weight changes: the same text with other ink.
  Both([](Engine& e) {
    GlyphSettings bold = e.Glyphs().Settings();
    bold.bold = true;
    e.Glyphs().PrepareGlyphSet(bold);
    e.BacklogView().ScrollBacklog(-1);
  });
  ASSERT_TRUE(SameScreens()) << "after the weight changed";

  // Another face altogether.
  Both([](Engine& e) {
    auto face = std::make_unique<FakeRasteriser>();
    face->defaultAscent = 12;
    face->defaultGlyph = GreyGlyph{5, 9, -1, 11, std::vector<uint8_t>(45, 0), 9};
    for (size_t i = 0; i < 45; i += 4) face->defaultGlyph.samples[i] = 64;
    face->glyphs[U'W'] = GreyGlyph{12, 3, 2, 2, std::vector<uint8_t>(36, 64), 13};
    e.Glyphs().SetRasteriser(std::move(face));
    e.BacklogView().ScrollBacklog(-1);
  });
  ASSERT_TRUE(SameScreens()) << "after the face changed";
  WheelToTheEnd(-1, "in the new face");

  Both([](Engine& e) { e.BacklogView().CloseBacklog(); });
  EXPECT_EQ(KeptView().RenderedRowBytes(), 0u) << "closing frees the kept rows";

  // Opened again over a log whose lines all changed at the same indices.
  Both([](Engine& e) { e.Backlog().Clear(); });
  AddLines(0, 200, "c");
  Both([](Engine& e) { e.BacklogView().OpenBacklog(); });
  ASSERT_TRUE(SameScreens()) << "after reopening";
  WheelToTheEnd(1, "after reopening");
}

}  // namespace
}  // namespace vellum::test
