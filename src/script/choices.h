// Choice lists, click maps and switches (arrive with the choices; until
// then no choice is ever waiting).
#pragma once

#include "graphics/picture.h"

namespace vellum {

class Engine;

class Choices {
 public:
  explicit Choices(Engine& engine) : engine_(engine) {}

  // button 0: left; 1: right (the click map's cancel).
  void AnswerChoice(int) {}
  void ChoiceHover(int, int) {}
  void ClickMapHover(int, int) {}

  int Count() const { return 0; }
  // 1-based, 0 for none.
  int Highlighted() const { return 0; }
  // The choice box in the picture.
  Rect Box() const { return {}; }

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
