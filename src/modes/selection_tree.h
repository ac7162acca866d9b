// The selection tree of story branches already reached.
#pragma once

namespace vellum {

class Engine;

class SelectionTree {
 public:
  explicit SelectionTree(Engine& engine) : engine_(engine) {}

  // The `seltree` command.
  void Open(int page);

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
