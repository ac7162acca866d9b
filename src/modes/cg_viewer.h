// The CG viewer: gallery, scene replay and music rooms.
#pragma once

#include "modes/mode_input.h"

#include <string_view>

namespace vellum {

class Engine;

class CgViewer : public ModeInput {
 public:
  explicit CgViewer(Engine& engine) : engine_(engine) {}

  // The `viewer` command.
  void Open(std::string_view section);
  // `cgfull`: every entry of the CG list unlocked.
  void UnlockAll();
  // Ends a scene replay (replay flag 1) or hands a recollection (2) over.
  void EndReplay();
  // A background was shown: when it is in the gallery's picture list, its
  // seen flag is set (the list arrives with the gallery).
  void MarkSeen(std::string_view) {}

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
