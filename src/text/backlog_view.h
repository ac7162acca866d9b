// The viewing aids: the backlog view, the page history, the hidden window
// and the cover picture (arrive with the backlog; until then they do
// nothing).
#pragma once

#include "platform/platform.h"

namespace vellum {

class Engine;

class BacklogView {
 public:
  explicit BacklogView(Engine& engine) : engine_(engine) {}

  void OpenBacklog() {}
  void CloseBacklog() {}
  void BacklogPress(MouseButton, int, int) {}
  void BacklogPointerMove(int, int) {}
  void BacklogRelease() {}
  void ScrollBacklog(int) {}
  void OpenPageHistory() {}
  // +1 one page back, -1 one page forward.
  void PageStep(int) {}
  void ClosePageHistory() {}
  void HideWindow() {}
  void RestoreWindow() {}
  void ShowCover() {}
  void RemoveCover() {}
  bool CoverShown() const { return false; }

 private:
  [[maybe_unused]] Engine& engine_;
};

}  // namespace vellum
