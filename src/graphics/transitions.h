// The numbered screen transitions and the frame clock they step by.
#pragma once

namespace vellum {

class Engine;

class Transitions {
 public:
  explicit Transitions(Engine& engine) : engine_(engine) {}

  // Brings the composed screen picture onto the paint box, starting from the
  // previous screen picture; clears Busy at its end.
  void RunTransition(int number);

 private:
  Engine& engine_;
};

}  // namespace vellum
