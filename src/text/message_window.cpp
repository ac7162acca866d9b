#include "text/message_window.h"

#include "graphics/scene.h"
#include "shell/engine.h"

namespace vellum {

// Drawing arrives with the text issue.
void MessageWindow::OpenPage() {
  TextCol = 0;
  TextRow = 0;
}

void MessageWindow::AnimateClickIcon() {}
void MessageWindow::EraseClickIcon() {}
// Until the window is drawn, the composed screen is the scene alone.
void MessageWindow::RecomposeScreen() {
  engine_.Scene().Composed().CopyFrom(engine_.Scene().ScenePicture());
}

}  // namespace vellum
