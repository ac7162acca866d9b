// The system data shared by all saves (save0.dat).
#pragma once

namespace vellum {

class Engine;

class SystemData {
 public:
  explicit SystemData(Engine& engine) : engine_(engine) {}

  // Writes the system data.
  void Save();

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
