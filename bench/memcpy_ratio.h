// A figure as a ratio to a memcpy of the same bytes measured in the same
// run: the copy is timed just before and just after the benchmark's own
// loop, so a machine busy with other work slows both alike. Both sides are
// timed in the thread's processor time, as the library times its loops, so
// being switched out by other programs counts on neither side.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vellum {

class MemcpyRatio {
 public:
  // Measures the baseline for copying `bytes` and starts the clock; make
  // it right before the benchmark's loop.
  MemcpyRatio(benchmark::State& state, size_t bytes)
      : state_(state), bytes_(bytes), before_(MemcpyMicros()), start_(Now()) {}

  // In place of the library's PauseTiming and ResumeTiming, so that the
  // paused stretch is left out here too.
  void Pause() {
    state_.PauseTiming();
    paused_ -= Now();
  }
  void Resume() {
    paused_ += Now();
    state_.ResumeTiming();
  }

  // Call right after the loop: adds the counters vs_memcpy (the loop's time
  // per iteration over the copy's) and memcpy_us (the copy's time).
  void Report() {
    const double loop = Now() - start_ - paused_;
    const double memcpyMicros = (before_ + MemcpyMicros()) / 2;
    state_.counters["vs_memcpy"] =
        loop / double(std::max<int64_t>(1, state_.iterations())) / memcpyMicros;
    state_.counters["memcpy_us"] = memcpyMicros;
  }

 private:
  // The thread's processor time in microseconds.
  static double Now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
  }

  // The median of a run of whole copies, source and destination apart
  // from the benchmark's own pictures.
  double MemcpyMicros() {
    constexpr int kRuns = 21;
    std::vector<uint8_t>& from = Buffer(0);
    std::vector<uint8_t>& to = Buffer(1);
    double times[kRuns];
    for (double& t : times) {
      const double start = Now();
      std::memcpy(to.data(), from.data(), bytes_);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
      t = Now() - start;
    }
    std::nth_element(times, times + kRuns / 2, times + kRuns);
    return times[kRuns / 2];
  }

  std::vector<uint8_t>& Buffer(int which) {
    static std::vector<uint8_t> buffers[2];
    std::vector<uint8_t>& b = buffers[which];
    if (b.size() < bytes_) b.assign(bytes_, uint8_t(which + 1));
    return b;
  }

  benchmark::State& state_;
  size_t bytes_;
  double before_;
  double start_;
  double paused_ = 0;
};

}  // namespace vellum
