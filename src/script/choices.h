// Choice lists, click maps and switches.
#pragma once

#include <string_view>

namespace vellum {

class Engine;

class Choices {
 public:
  explicit Choices(Engine& engine) : engine_(engine) {}

  // The `select` command: the answers from the blocks that follow.
  void BuildChoiceList();
  // The `clickmap` command.
  void BuildClickMap(std::string_view name);
  // The `switch` command (empty name: the blocks that follow).
  void Switch(std::string_view name);

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
