#include "ui/quick_buttons.h"

#include "common/json_writer.h"
#include "graphics/blend_rows.h"
#include "graphics/scene.h"
#include "persist/save_slots.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "sound/sound.h"
#include "text/backlog_view.h"
#include "text/message_window.h"
#include "text/player_text.h"
#include "ui/system_menu.h"

namespace vellum {

namespace {

// Cells of sys_qbtn, left to right.
constexpr int kNormalCell = 0;
constexpr int kMaskCell = 1;
constexpr int kHoverCell = 2;
constexpr int kPressedCell = 3;

// How long a pressed button shows its pressed look before its action.
constexpr uint32_t kPressedLookMs = 100;

}  // namespace

int QuickButtons::ButtonAt(int px, int py) {
  for (int i = 0; i < kButtonCount; ++i) {
    const Rect& r = kButtonRects[size_t(i)];
    if (px >= r.x && px < r.Right() && py >= r.y && py < r.Bottom()) return i + 1;
  }
  return kNone;
}

bool QuickButtons::HaveSheet() const {
  const Picture& sheet = engine_.SystemPictures().qbtn;
  return sheet.Width() >= 4 * kWidth && sheet.Height() >= kHeight;
}

void QuickButtons::BlendNormalLook(const Picture& under, Picture& out) const {
  out.Resize(kWidth, kHeight);
  out.CopyFrom(under, kLeft, kTop, kWidth, kHeight, 0, 0);
  if (!HaveSheet()) return;
  const Picture& sheet = engine_.SystemPictures().qbtn;
  for (int r = 0; r < kHeight; ++r) {
    engine_.Blender().MaskBlendRow(out.Row(r), sheet.Row(r) + kNormalCell * kWidth * 3,
                                   GroupsForPixels(kWidth), sheet.Row(r) + kMaskCell * kWidth * 3,
                                   out.Row(r));
  }
}

void QuickButtons::BuildPanel() {
  // The normal look blended through the mask over the scene under the
  // panel; the hover and pressed cells are pasted over this as they are.
  BlendNormalLook(engine_.Scene().ScenePicture(), base_);
}

void QuickButtons::PasteHighlights(Picture& panel) const {
  const Variables& v = engine_.Vars();
  if (v.S(53) != 0) return;  // no highlights at all
  const Picture& sheet = engine_.SystemPictures().qbtn;
  for (int b = 1; b <= kButtonCount; ++b) {
    const int state = v.S(StateVariable(b));
    if (state & kDisabled) continue;
    int cell;
    if (state == 1)
      cell = kHoverCell;
    else if (state == 2)
      cell = kPressedCell;
    else
      continue;
    const Rect& r = kButtonRects[size_t(b - 1)];
    panel.CopyFrom(sheet, cell * kWidth + r.x, r.y, r.w, r.h, r.x, r.y);
  }
}

void QuickButtons::ComposePanel() {
  if (base_.Empty()) BuildPanel();
  composed_ = base_;
  PasteHighlights(composed_);
}

void QuickButtons::ShowOnScreen() {
  const Picture* panel = &composed_;
  // An animated background's frames carry the window but not the panel:
  // over a frame, the panel is blended over that frame's pixels.
  Picture overFrame;
  const Picture& shown = engine_.MessageWindow().ShownPicture();
  if (&shown != &engine_.Scene().Composed() &&
      shown.Bounds() == engine_.Scene().Composed().Bounds()) {
    BlendNormalLook(shown, overFrame);
    PasteHighlights(overFrame);
    panel = &overFrame;
  }
  if (panel->Empty()) return;
  engine_.Platform().PaintBox().CopyFrom(*panel, 0, 0, kWidth, kHeight, kLeft, kTop);
  engine_.Platform().Invalidate({kLeft, kTop, kWidth, kHeight});
}

void QuickButtons::ShowOverAnimation() {
  const RunState& run = engine_.Run();
  if (run.EngineMode != 0 || run.EffectRunning || run.BacklogOpen || !run.WindowShown ||
      engine_.Vars().S(150) != 0 || !HaveSheet())
    return;
  ShowOnScreen();
}

void QuickButtons::Redraw(int target) {
  RunState& run = engine_.Run();
  Variables& v = engine_.Vars();
  if (run.EngineMode != 0 || run.EffectRunning || v.S(150) != 0) return;
  // While auto play runs the panel is left as it is and only the slider
  // follows the speed.
  if (v.S(26) != 0) {
    ShowAutoSlider();
    return;
  }
  slider_.visible = false;

  // Skip takes no press on unread text when only read text may be skipped;
  // the quick save and load take none during a replay (whose state is not
  // the story's), and the quick save none in a scene the touch game waits
  // under (a slot cannot hold the game). The marks are not taken off here:
  // the next hover clears every state.
  int skip = v.S(StateVariable(kSkip));
  if (engine_.Settings().seen != 0 && !engine_.Interpreter().LineAlreadyRead)
    skip |= kDisabled;
  else
    skip &= ~kDisabled;
  v.SetS(StateVariable(kSkip), skip);
  if (run.ReplayFlag != 0) {
    for (int b : {kQuickSave, kQuickLoad})
      v.SetS(StateVariable(b), v.S(StateVariable(b)) | kDisabled);
  }
  if (!engine_.SaveSlots().StateCanBeSaved())
    v.SetS(StateVariable(kQuickSave), v.S(StateVariable(kQuickSave)) | kDisabled);

  if (!HaveSheet()) return;
  ComposePanel();
  if (!run.WindowShown || target == 2) return;
  engine_.Scene().Composed().CopyFrom(composed_, 0, 0, kWidth, kHeight, kLeft, kTop);
  if (target == 1) ShowOnScreen();
}

void QuickButtons::Hover(int x, int y) {
  const RunState& run = engine_.Run();
  Variables& v = engine_.Vars();
  if (v.S(150) != 0 || v.S(53) != 0 || !run.WindowShown || run.EngineMode != 0) return;
  // Every button (and S067 with them) loses its look; only the one under
  // the pointer lights up again.
  for (int i = 60; i <= 67; ++i) v.SetS(i, 0);
  int button = ButtonAt(x - kLeft, y - kTop);
  const int level = v.S(0);
  const bool replay = run.ReplayFlag != 0;
  if (button == kSkip && engine_.Settings().seen != 0 && !engine_.Interpreter().LineAlreadyRead)
    button = kNone;
  if (button == kQuickSave && (level == 1 || !engine_.SaveSlots().StateCanBeSaved()))
    button = kNone;
  if ((button == kQuickSave || button == kQuickLoad) && (level >= 2 || level < 0 || replay))
    button = kNone;
  if (button != hovered_) {
    if (button != kNone) v.SetS(StateVariable(button), 1);
    Redraw(1);
  }
  hovered_ = button;
}

void QuickButtons::ShowPressed(int button) {
  engine_.Vars().SetS(StateVariable(button), 2);
  Redraw(1);
  engine_.Platform().Present();
  engine_.Platform().SleepMs(kPressedLookMs);
}

bool QuickButtons::Press(bool afterChoice) {
  Variables& v = engine_.Vars();
  RunState& run = engine_.Run();
  switch (hovered_) {
    case kSkip:
      v.SetS(61, 0);
      if (run.SkipActive != 0) {
        v.SetS(StateVariable(kSkip), 0);
        run.SkipActive = 0;
      } else {
        v.SetS(StateVariable(kSkip), 2);
        run.SkipActive = 1 + engine_.Settings().skipMode;
      }
      Redraw(1);
      break;
    case kAutoPlay:
      engine_.SystemMenu().ToggleAutoPlay(1);
      ShowAutoSlider();
      break;
    case kHideWindow:
      engine_.BacklogView().HideWindow();
      break;
    case kQuickSave:
      ShowPressed(kQuickSave);
      engine_.SaveSlots().QuickSave();
      v.SetS(StateVariable(kQuickSave), 0);
      break;
    case kQuickLoad:
      // The pressed look stays until the button is released.
      ShowPressed(kQuickLoad);
      engine_.SystemMenu().AskYesNo(PlayerText("クイックロードしますか？"),
                                    SystemMenu::kPromptQuickLoad);
      break;
    case kBacklog:
      ShowPressed(kBacklog);
      engine_.BacklogView().OpenBacklog();
      v.SetS(StateVariable(kBacklog), 0);
      break;
    case kVoice:
      // The click that answered a choice is not a request to hear the
      // voice again.
      if (afterChoice) return false;
      engine_.Sound().ReplayLastVoice();
      break;
    default:
      return false;
  }
  hovered_ = kNone;
  return true;
}

void QuickButtons::ShowAutoSlider() {
  const int speed = engine_.Vars().S(26);
  slider_.visible = speed != 0;
  if (slider_.visible) slider_.position = 11 - speed;
}

void QuickButtons::WriteDump(JsonWriter& json) const {
  json.Key("auto_slider");
  json.BeginObject();
  json.Key("visible");
  json.Bool(slider_.visible);
  json.Key("position");
  json.Int(slider_.position);
  json.EndObject();
}

}  // namespace vellum
