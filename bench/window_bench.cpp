// The message window: blending the window image over the scene (once per
// scene, then cached) beside copying the same bytes, rebuilding the whole
// composed screen beside copying the screen, typing a character with and
// without the repaint that follows it, and redrawing a full page of text
// beside copying the same character cells.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_encoding.h"
#include "graphics/picture.h"
#include "graphics/scene.h"
#include "shell/engine.h"
#include "support/engine_fixture.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"

namespace vellum {
namespace {

// An engine over a minimal game folder (an empty script archive), with a
// window picture whose mask takes every value.
struct WindowBench {
  testing_support::EngineFixture fixture;
  Engine* engine = &fixture.Engine();

  WindowBench() {
    Picture& tw = engine->SystemPictures().tw;
    tw.Resize(640, 272);
    for (int r = 0; r < 136; ++r) {
      for (int x = 0; x < 640; ++x) {
        tw.SetPixel(x, r, 0x306090);
        const uint8_t m = uint8_t(x + r);
        tw.SetPixel(x, 136 + r, Colour(m) << 16 | Colour(m) << 8 | m);
      }
    }
    engine->Scene().ScenePicture().Fill(0x808080);
    engine->Run().WindowShown = true;
  }

  // Types narration until the page holds `lines` full lines (window mode
  // starts on row 1, full-screen text on row 0), as the script's text
  // would. Returns false if the text ran out first.
  bool FillPage(int lines) {
    static constexpr std::string_view kText =
        "夕暮れの坂道を上りきったところで振り返ると海が見えた遠くの灯台が"
        "ゆっくりと光を回していて私はしばらくその光を目で追っていたあの日"
        "の約束をまだ覚えているだろうかと考えながら鞄を持ち直して歩き出す"
        "風は少し冷たくなり始めていて季節が変わるのを知らせているようだった"
        "誰もいない教室に残された手紙のことを思い出すたびに胸の奥が痛んだ"
        "それでも明日は来るのだからと自分に言い聞かせて私は家路を急いだ";
    const std::string text = *Utf8ToCp932(kText);
    MessageWindow& window = engine->MessageWindow();
    const bool fullScreen = engine->Vars().S(150) != 0;
    const int lastRow = (fullScreen ? 0 : 1) + lines - 1;
    const int wrapColumn = fullScreen ? 52 : 62;
    for (size_t at = 0; at < text.size();) {
      if (window.TextRow() == lastRow && window.TextCol() >= wrapColumn) return true;
      const size_t length = size_t(Cp932CharLength(uint8_t(text[at])));
      window.TypeCharacter(std::string_view(text).substr(at, length));
      at += length;
    }
    return false;
  }
};

void BM_CopyWindowArea(benchmark::State& state) {
  Picture from(800, 600), to(640, 136);
  for (auto _ : state) {
    for (int r = 0; r < 136; ++r) std::memcpy(to.Row(r), from.Row(454 + r) + 16 * 3, 640 * 3);
    benchmark::DoNotOptimize(to.Data());
  }
}

void BM_ComposeWindowImage(benchmark::State& state) {
  WindowBench bench;
  MessageWindow& window = bench.engine->MessageWindow();
  for (auto _ : state) {
    window.InvalidateWindowImage();
    window.ComposeWindowImage();
    benchmark::DoNotOptimize(window.WindowImage().Data());
  }
}

void BM_CopyScreen(benchmark::State& state) {
  Picture from(800, 600), to(800, 600);
  for (auto _ : state) {
    std::memcpy(to.Data(), from.Data(), from.ByteSize());
    benchmark::DoNotOptimize(to.Data());
  }
}

// The recomposition after a scene change: the scene copied, the window
// blended and placed.
void BM_RecomposeScreen(benchmark::State& state) {
  WindowBench bench;
  MessageWindow& window = bench.engine->MessageWindow();
  for (auto _ : state) {
    window.InvalidateWindowImage();
    window.RecomposeScreen();
    benchmark::DoNotOptimize(bench.engine->Scene().Composed().Data());
  }
}

// Six lines typed through TypeCharacter under a speaker name (window mode,
// argument 0) or on the full-screen text page (argument 1), then the whole
// page redrawn: the name and lines 1..5 in the window (line 6 is clipped at
// the picture's foot and never redrawn), lines 0..5 full-screen, each glyph
// drawn and its cell copied to the paint box.
void BM_RedrawPage(benchmark::State& state) {
  WindowBench bench;
  MessageWindow& window = bench.engine->MessageWindow();
  window.SwitchTextMode(int(state.range(0)));
  window.OpenPage();
  if (state.range(0) == 0) window.DrawSpeakerName(*Utf8ToCp932("【早苗】"));
  if (!bench.FillPage(6)) state.SkipWithError("the text did not fill six lines");
  for (auto _ : state) {
    window.RedrawPage();
    benchmark::DoNotOptimize(bench.engine->Scene().Composed().Data());
  }
}

// Baseline: the cells a page redraw draws (the window's lines 1..5 or the
// full-screen lines 0..5, 30 or 26 to a line), copied between pictures.
void BM_CopyPageCells(benchmark::State& state) {
  const bool fullScreen = state.range(0) == 1;
  struct Cell {
    int x, y;
  };
  std::vector<Cell> cells;
  for (int row = fullScreen ? 0 : 1; row <= 5; ++row)
    for (int column = fullScreen ? 0 : 2; column + 2 <= (fullScreen ? 52 : 62); column += 2)
      cells.push_back({PageGrid::CellX(column, fullScreen), PageGrid::CellY(row, fullScreen)});
  Picture from(800, 600), to(800, 600);
  for (auto _ : state) {
    for (const Cell& cell : cells)
      for (int r = 0; r < kSmallCellHeight; ++r)
        std::memcpy(to.Row(cell.y + r) + cell.x * 3, from.Row(cell.y + r) + cell.x * 3,
                    size_t(kSmallCellWidth) * 3);
    benchmark::DoNotOptimize(to.Data());
  }
  state.counters["cells"] = double(cells.size());
}

// One typed character as a step of the text stream costs it: the glyph
// drawn into the composed picture and its cell copied to the paint box
// (argument 0, set beside BM_CopySmallCell), then the whole picture area
// repainted from the composed picture (argument 1, set beside
// BM_CopyScreen, the copy the repaint makes). Always the same cell, so the
// page never fills and nothing is dropped.
void BM_TypeCharacter(benchmark::State& state) {
  WindowBench bench;
  MessageWindow& window = bench.engine->MessageWindow();
  window.OpenPage();
  const std::string character = *Utf8ToCp932("あ");
  const bool repaint = state.range(0) == 1;
  for (auto _ : state) {
    window.Page().SetPosition(2, 1);
    window.TypeCharacter(character);
    if (repaint) bench.engine->Paint();
    benchmark::DoNotOptimize(bench.engine->Platform().PaintBox().Data());
  }
}

BENCHMARK(BM_CopyWindowArea);
BENCHMARK(BM_ComposeWindowImage);
BENCHMARK(BM_CopyScreen);
BENCHMARK(BM_RecomposeScreen);
BENCHMARK(BM_CopyPageCells)->ArgName("full_screen")->Arg(0)->Arg(1);
BENCHMARK(BM_TypeCharacter)->ArgName("repaint")->Arg(0)->Arg(1);
BENCHMARK(BM_RedrawPage)->ArgName("full_screen")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellum
