// Save slots: a silent save (the state gathered, the thumbnail shrunk from
// the scene, the file written atomically, the system data synchronised)
// beside writing the same 144,978 bytes atomically; a silent load (the
// file read and checked, the state restored, the scene rebuilt and shown)
// beside reading the same bytes. A quick save should never stall a frame.
#include <benchmark/benchmark.h>

#include "common/file_io.h"
#include "graphics/scene.h"
#include "persist/save_slots.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "support/engine_fixture.h"

namespace vellum {
namespace {

struct SaveBench {
  testing_support::EngineFixture fixture;
  Engine* engine = &fixture.Engine();

  SaveBench() {
    engine->Interpreter().LoadScript("MAIN", 1);
    engine->Scene().BackgroundName = "S840";
    engine->Scene().ScenePicture().Fill(0x008040);
    engine->SaveSlots().SaveSlot(1, true);
  }
};

void BM_WriteSlotBytes(benchmark::State& state) {
  SaveBench bench;
  const std::filesystem::path file = bench.engine->SaveSlots().SlotFile(2);
  const Bytes bytes(slot_layout::kFileSize, 7);
  for (auto _ : state) benchmark::DoNotOptimize(WriteFileAtomic(file, bytes));
}

void BM_SaveSlot(benchmark::State& state) {
  SaveBench bench;
  for (auto _ : state) benchmark::DoNotOptimize(bench.engine->SaveSlots().SaveSlot(1, true));
}

void BM_ReadSlotBytes(benchmark::State& state) {
  SaveBench bench;
  const std::filesystem::path file = bench.engine->SaveSlots().SlotFile(1);
  for (auto _ : state) benchmark::DoNotOptimize(ReadWholeFile(file));
}

void BM_LoadSlot(benchmark::State& state) {
  SaveBench bench;
  for (auto _ : state) benchmark::DoNotOptimize(bench.engine->SaveSlots().LoadSlot(1, true));
}

BENCHMARK(BM_WriteSlotBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSlotBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellum
