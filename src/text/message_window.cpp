#include "text/message_window.h"

#include "shell/engine.h"

namespace vellum {

// Drawing arrives with the text issue.
void MessageWindow::OpenPage() {
  TextCol = 0;
  TextRow = 0;
}

void MessageWindow::AnimateClickIcon() {}
void MessageWindow::EraseClickIcon() {}
void MessageWindow::RecomposeScreen() {}

}  // namespace vellum
