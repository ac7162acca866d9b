// The game's random sequence: a 32-bit linear congruential generator
// (seed * 0x08088405 + 1), with Random(n) taking the high 32 bits of
// seed * n. Owned by the engine; headless runs seed it with --seed.
#pragma once

#include <cstdint>

namespace vellum {

class RandomSource {
 public:
  explicit RandomSource(uint32_t seed = 0) : seed_(seed) {}
  void Seed(uint32_t seed) { seed_ = seed; }
  uint32_t SeedValue() const { return seed_; }
  // A number in 0 .. range-1 (0 when range <= 0).
  int Next(int range) {
    seed_ = seed_ * 0x08088405u + 1u;
    if (range <= 0) return 0;
    return int((uint64_t(seed_) * uint32_t(range)) >> 32);
  }

 private:
  uint32_t seed_;
};

}  // namespace vellum
