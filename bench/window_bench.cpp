// The message window: blending the window image over the scene (once per
// scene, then cached) beside copying the same bytes, and rebuilding the
// whole composed screen beside copying the screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "graphics/picture.h"
#include "graphics/scene.h"
#include "platform/headless/headless_platform.h"
#include "shell/engine.h"
#include "text/message_window.h"

namespace vellum {
namespace {

// An engine without game data (start-up says so and goes on), with a window
// picture whose mask takes every value.
struct WindowBench {
  HeadlessPlatform platform{HeadlessOptions{}};
  std::unique_ptr<Engine> engine;

  WindowBench() {
    EngineOptions options;
    options.gameDir = std::filesystem::temp_directory_path() / "vellum-bench-no-game";
    options.configPath = options.gameDir / "settings.ini";
    engine = std::make_unique<Engine>(platform, options);
    engine->Create();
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

BENCHMARK(BM_CopyWindowArea);
BENCHMARK(BM_ComposeWindowImage);
BENCHMARK(BM_CopyScreen);
BENCHMARK(BM_RecomposeScreen);

}  // namespace
}  // namespace vellum
