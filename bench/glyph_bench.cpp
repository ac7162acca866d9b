// Glyph drawing: the cached small glyph typed every step, a glyph beyond
// the cache, and an enlarged glyph, each beside copying the same cell.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "graphics/picture.h"
#include "text/font_locator.h"
#include "text/glyph_renderer.h"

namespace vellum {
namespace {

std::unique_ptr<GlyphRenderer> MakeRenderer() {
  const FontLocator locator;
  std::string error;
  return GlyphRenderer::Create(locator, kDefaultFaceName, {}, &error);
}

// Baseline: copying a cell's rows between two screen pictures.
void CopyCell(benchmark::State& state, int width, int height) {
  Picture from(800, 600), to(800, 600);
  for (auto _ : state) {
    for (int r = 0; r < height; ++r)
      std::memcpy(to.Row(463 + r) + 300 * 3, from.Row(463 + r) + 300 * 3, size_t(width) * 3);
    benchmark::DoNotOptimize(to.Data());
  }
}
void BM_CopySmallCell(benchmark::State& state) { CopyCell(state, 24, 28); }
void BM_CopyLargeCell(benchmark::State& state) { CopyCell(state, 56, 64); }

void BM_TypeCachedGlyph(benchmark::State& state) {
  auto renderer = MakeRenderer();
  Picture screen(800, 600);
  for (auto _ : state) {
    renderer->PrepareGlyph("\x82\xA0");  // あ, from the prepared set
    renderer->DrawGlyph(screen, 300, 463);
    benchmark::DoNotOptimize(screen.Data());
  }
}

void BM_TypeGlyphBeyondTheCache(benchmark::State& state) {
  auto renderer = MakeRenderer();
  for (int code = 0x889F; renderer->CachedGlyphCount() < kGlyphCacheCapacity; ++code)
    renderer->RasteriseSmallGlyph(uint16_t(code));
  Picture screen(800, 600);
  for (auto _ : state) {
    renderer->PrepareGlyph("\x8A\xBF");  // 漢, not cached
    renderer->DrawGlyph(screen, 300, 463);
    benchmark::DoNotOptimize(screen.Data());
  }
}

void BM_TypeEnlargedGlyph(benchmark::State& state) {
  auto renderer = MakeRenderer();
  Picture screen(800, 600);
  for (auto _ : state) {
    renderer->RasteriseLargeGlyph("\x8A\xBF", 28);
    renderer->DrawLargeGlyph(screen, 300, 463);
    benchmark::DoNotOptimize(screen.Data());
  }
}

BENCHMARK(BM_CopySmallCell);
BENCHMARK(BM_TypeCachedGlyph);
BENCHMARK(BM_TypeGlyphBeyondTheCache);
BENCHMARK(BM_CopyLargeCell);
BENCHMARK(BM_TypeEnlargedGlyph);

}  // namespace
}  // namespace vellum
