// The numbered screen transitions and the frame clock they step by.
#pragma once

#include <cstdint>

namespace vellum {

class Engine;

class Transitions {
 public:
  explicit Transitions(Engine& engine) : engine_(engine) {}

  // Brings the composed screen picture onto the paint box, starting from the
  // previous screen picture; clears Busy at its end.
  void RunTransition(int number);

  // The frame clock every blocking effect steps by: marks now.
  void StartFrameClock();
  // Lets pending messages run, then sleeps to the end of the current period
  // and returns how many periods have passed since the mark (at least 1),
  // so that a slow machine drops steps instead of slowing down.
  int WaitFrame(int periodMs);

 private:
  Engine& engine_;
  uint64_t frameMark_ = 0;
};

}  // namespace vellum
