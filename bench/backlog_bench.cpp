// The backlog view: opening it (the darkened backdrop, the scroll bar, 29
// rows of text) and drawing it again after a wheel step, beside copying the
// whole screen once and beside the same step with every row drawn from the
// face again (the rows not kept). A wheel step should take 2 ms at most;
// `kept_bytes` is what the kept rows and glyphs hold meanwhile.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "common/text_encoding.h"
#include "graphics/picture.h"
#include "graphics/scene.h"
#include "shell/engine.h"
#include "support/engine_fixture.h"
#include "text/backlog.h"
#include "text/backlog_view.h"

namespace vellum {
namespace {

std::map<std::string, Picture> BacklogPictures() {
  Picture bar(128, 570), cursor(24, 60), icon(160, 18);
  bar.FillRect({0, 0, 32, 570}, 0x2080C0);
  bar.FillRect({96, 0, 32, 570}, 0x808080);
  cursor.FillRect({0, 0, 24, 30}, 0xC04020);
  cursor.FillRect({0, 30, 24, 30}, 0xFFFFFF);
  icon.FillRect({0, 0, 80, 18}, 0x20C040);
  icon.FillRect({80, 0, 80, 18}, 0xC0C0C0);
  return {{"sys_bl_bar", bar}, {"sys_bl_cur", cursor}, {"sys_blVR", icon}, {"sys_blVR2", icon}};
}

// A full log: 200 lines of about 60 bytes of Japanese text, one in eight a
// voice line.
struct BacklogBench {
  testing_support::EngineFixture fixture{BacklogPictures()};
  Engine* engine = &fixture.Engine();

  BacklogBench() {
    engine->Scene().ScenePicture().Fill(0x808080);
    const std::string text =
        *Utf8ToCp932("夕暮れの坂道を上りきったところで振り返ると海が見えた遠くの灯台");
    Backlog& log = engine->Backlog();
    for (int i = 0; i < Backlog::kLines; ++i) {
      if (i % 8 == 7) {
        log.AppendText("@V" + std::to_string(i));
      } else {
        for (size_t at = 0; at + 1 < text.size(); at += 2) log.AppendText(text.substr(at, 2));
      }
      log.NewBacklogLine();
    }
  }
};

void BM_BacklogCopyScreen(benchmark::State& state) {
  Picture from(800, 600), to(800, 600);
  for (auto _ : state) {
    std::memcpy(to.Data(), from.Data(), from.ByteSize());
    benchmark::DoNotOptimize(to.Data());
  }
}

void BM_OpenBacklog(benchmark::State& state) {
  BacklogBench bench;
  BacklogView& view = bench.engine->BacklogView();
  for (auto _ : state) {
    view.OpenBacklog();
    state.PauseTiming();
    view.CloseBacklog();
    state.ResumeTiming();
  }
}

void WheelSteps(benchmark::State& state, bool keepRows) {
  BacklogBench bench;
  BacklogView& view = bench.engine->BacklogView();
  view.KeepRenderedRows(keepRows);
  view.OpenBacklog();
  int delta = 1;
  for (auto _ : state) {
    // Back and forth, so that every step moves the view.
    view.ScrollBacklog(delta);
    if (view.ScrollOffset() >= 160 || view.ScrollOffset() == 0) delta = -delta;
  }
  state.counters["kept_bytes"] = double(view.RenderedRowBytes());
  view.CloseBacklog();
}

void BM_BacklogWheelStep(benchmark::State& state) { WheelSteps(state, true); }
void BM_BacklogWheelStepRowsNotKept(benchmark::State& state) { WheelSteps(state, false); }

BENCHMARK(BM_BacklogCopyScreen);
BENCHMARK(BM_OpenBacklog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BacklogWheelStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BacklogWheelStepRowsNotKept)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellum
