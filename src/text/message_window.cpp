#include "text/message_window.h"

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/scene.h"
#include "shell/engine.h"
#include "text/backlog.h"

namespace vellum {

bool MessageWindow::FullScreenText() const { return engine_.Vars().S(150) != 0; }

void MessageWindow::ClearPage() {
  page_.Clear();
  engine_.Run().PageCharCount = 0;
}

void MessageWindow::OpenPage() {
  ClearPage();
  RunState& run = engine_.Run();
  run.PageFinish = false;
  if (FullScreenText()) {
    WindowStyle = 2;
    return;
  }
  run.WindowShown = true;
  WindowStyle = 1;
}

void MessageWindow::ShowWindow() { engine_.Run().WindowShown = true; }

void MessageWindow::CloseWindow() {
  page_.SetPosition(0, 0);
  page_.SetCharSize(0);
  page_.SetColour(0);
  WindowStyle = 0;
  RunState& run = engine_.Run();
  if (!run.WindowShown) return;
  // The fade arrives with the window's drawing.
  run.WindowShown = false;
  page_.SetEmpty(true);
}

void MessageWindow::TypeCharacter(std::string_view character) {
  const bool fullScreen = FullScreenText();
  if (!fullScreen && !engine_.Run().WindowShown) OpenPage();
  const Placement placement = page_.Place(character, fullScreen);
  if (placement.wrapped) engine_.Backlog().NewBacklogLine();
  engine_.Run().PageCharCount = page_.CharCount();
}

void MessageWindow::DrawSpeakerName(std::string_view name) { page_.SetSpeakerName(name); }

void MessageWindow::DrawRuby(int, std::string_view) {
  // A ruby on an empty window page stands over where the first narration
  // character will go.
  if (!FullScreenText() && page_.Empty()) page_.SetPosition(2, 1);
}

void MessageWindow::SetTextColour(int colour) { page_.SetColour(colour); }

void MessageWindow::SwitchTextMode(int mode) {
  Variables& vars = engine_.Vars();
  if (mode == vars.S(150)) return;
  ClearPage();
  if (vars.S(150) != 0) {
    vars.SetS(150, 0);
    WindowStyle = 1;
  } else {
    vars.SetS(150, 1);
    WindowStyle = 2;
  }
  engine_.Scene().UpdateScreen(6);
}

// Drawing arrives with the window's feature.
void MessageWindow::DrawCompletionRate(int) {}
void MessageWindow::AnimateClickIcon() {}
void MessageWindow::EraseClickIcon() {}

// Until the window is drawn, the composed screen is the scene alone.
void MessageWindow::RecomposeScreen() {
  engine_.Scene().Composed().CopyFrom(engine_.Scene().ScenePicture());
}

void MessageWindow::DrawCharacterAt(Picture&, std::string_view, int, int, int) {}
void MessageWindow::DrawPlainText(Picture&, std::string_view, int, int, int, Colour) {}

void MessageWindow::WriteDump(JsonWriter& json) const {
  json.Key("page");
  json.BeginArray();
  for (int row = 0; row < PageGrid::kRows; ++row) json.String(Cp932ToUtf8Lossy(page_.RowText(row)));
  json.EndArray();
  json.Key("TextCol");
  json.Int(TextCol());
  json.Key("TextRow");
  json.Int(TextRow());
}

}  // namespace vellum
