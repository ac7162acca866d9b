/*
 * Runs the menu bar, its pop-up menus, the yes/no prompt, the notice banner and the way back to
 * the title. A bar button or a right click opens a pop-up or a dialog or starts an action, and a
 * chosen pop-up item is carried out once the pop-up is closed. The prompt does not block: AskYesNo
 * draws it and leaves its purpose in the run state, PromptPointerMove tracks the answer, and
 * PromptClick restores the picture and acts. The banner does block and plays its own frames. Both
 * set MenuLocked and then call UpdateMenuBar, which has to follow each change of that flag for the
 * buttons to match it.
 */
#include "ui/system_menu.h"

#include <algorithm>

#include "common/json_writer.h"
#include "graphics/blend_rows.h"
#include "graphics/scene.h"
#include "graphics/transitions.h"
#include "modes/cg_viewer.h"
#include "modes/recollection.h"
#include "modes/touch_game.h"
#include "persist/save_load_dialog.h"
#include "persist/save_slots.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "text/backlog_view.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"
#include "text/plain_text.h"
#include "text/player_text.h"
#include "ui/imgui/window_ui.h"
#include "ui/name_entry.h"
#include "ui/quick_buttons.h"
#include "ui/record_name.h"
#include "ui/settings_dialog.h"

namespace vellum {

// The platform is handed a plain pointer to the layer, while ownership stays with layer_.
SystemMenu::SystemMenu(Engine& engine)
    : engine_(engine),
      settingsDialog_(std::make_unique<vellum::SettingsDialog>(engine)),
      nameEntry_(std::make_unique<vellum::NameEntry>(engine)),
      recordName_(std::make_unique<vellum::RecordName>(engine)),
      layer_(std::make_unique<WindowUi>(engine)) {
  engine_.Platform().SetWindowLayer(layer_.get());
}

// The body runs before the members are destroyed, so the platform lets go of the layer while it
// still exists.
SystemMenu::~SystemMenu() { engine_.Platform().SetWindowLayer(nullptr); }

// A press is dropped when the index is out of range, the engine is busy, the panel is locked or
// that button is disabled.
void SystemMenu::MenuButton(int button) {
  RunState& run = engine_.Run();
  // Taken from MenuBar() and not from menuBar_, so the save button also reflects whether the state
  // can be saved at this moment.
  const MenuBarState bar = MenuBar();
  if (button < 0 || button >= int(bar.buttonEnabled.size())) return;
  if (run.Busy || !bar.panelEnabled || !bar.buttonEnabled[size_t(button)]) return;
  const bool storyButton =
      button == MenuBarState::kLoad || button == MenuBarState::kSave || button == MenuBarState::kText;
  // During an effect the load, save and text buttons do nothing, while the end and settings
  // buttons still work.
  if (storyButton && run.EffectRunning) return;
  switch (button) {
    case MenuBarState::kEnd:
      // Forced, so skip and auto play stop even when the player has chosen to keep them running at
      // choices.
      CancelSkipAndAuto(true);
      ShowPopup(PopupMenu::End, kEndPopupX, kPopupY);
      break;
    case MenuBarState::kLoad:
      engine_.Sound().PlaySound("SSE06");
      engine_.SaveLoadDialog().Open(false);
      break;
    case MenuBarState::kSave:
      engine_.Sound().PlaySound("SSE05");
      engine_.SaveLoadDialog().Open(true);
      break;
    case MenuBarState::kText:
      // The button toggles its menu.
      if (run.MenuPopupOpen) ClosePopup();
      else ShowPopup(PopupMenu::Text, kTextPopupX, kPopupY);
      break;
    case MenuBarState::kSettings:
      CancelSkipAndAuto(true);
      engine_.Sound().PlaySound("SSE07");
      settingsDialog_->Open();
      break;
    default:
      break;
  }
}

void SystemMenu::OpenNameEntry() { nameEntry_->Open(); }

void SystemMenu::AutoSliderMoved(int position) {
  // The lower bound keeps S026 from going above 10, and the upper one keeps it from reaching 0,
  // which would mean auto play is off. Position 10 gives 1 and position 1 gives 10.
  position = std::clamp(position, 1, 10);
  engine_.Vars().SetS(26, 11 - position);
  engine_.QuickButtons().ShowAutoSlider();
}

// The flag in the run state decides, not popup_: RightClickAction clears the flag directly, and
// popup_ may then still name the old menu.
PopupMenu SystemMenu::OpenPopup() const {
  return engine_.Run().MenuPopupOpen ? popup_ : PopupMenu::None;
}

void SystemMenu::ShowPopup(PopupMenu which, int x, int y) {
  popup_ = which;
  popupX_ = x;
  popupY_ = y;
  // Passing None counts as closing, so the flag and the kind of menu cannot disagree here.
  engine_.Run().MenuPopupOpen = which != PopupMenu::None;
}

void SystemMenu::ClosePopup() {
  popup_ = PopupMenu::None;
  engine_.Run().MenuPopupOpen = false;
}

void SystemMenu::ChoosePopupItem(PopupItem item) {
  // Closed before the item runs, so an action that opens a prompt, a dialog or the backlog starts
  // with no menu marked open.
  ClosePopup();
  Sound& sound = engine_.Sound();
  switch (item) {
    case PopupItem::ReturnToTitle:
      // This only puts up the question. The return itself happens in PromptClick, once the answer
      // is yes.
      AskYesNo(PlayerText("タイトルへ戻りますか？"), kPromptReturnToTitle);
      break;
    case PopupItem::QuitGame:
      engine_.CloseMainWindow();
      break;
    case PopupItem::SceneSkip:
      sound.StopVoice();
      sound.StopLoopingEffect();
      // Only replay flag 2 belongs to the recollection; with another value this item just stops
      // the sounds.
      if (engine_.Run().ReplayFlag == 2) engine_.Recollection().EndScene(false);
      break;
    case PopupItem::EndReplay:
      sound.StopVoice();
      sound.StopLoopingEffect();
      // Here any flag other than 2 is taken as a replay of the CG viewer, which ends it in its own
      // way.
      if (engine_.Run().ReplayFlag == 2) engine_.Recollection().EndScene(true);
      else engine_.CgViewer().EndReplay();
      break;
    case PopupItem::AutoPlay:
      StartAutoPlay();
      break;
    case PopupItem::MessageSkip:
      StartSkip();
      break;
    case PopupItem::Backlog:
      engine_.BacklogView().OpenBacklog();
      break;
    case PopupItem::HideWindow:
      engine_.BacklogView().HideWindow();
      break;
  }
}

void SystemMenu::CancelSkipAndAuto(bool force) {
  // An unforced call obeys the player's setting, and with it off neither skip nor auto play is
  // touched.
  if (!force && engine_.Settings().breakOnSelect == 0) return;
  engine_.Input().StopSkip();
  Variables& v = engine_.Vars();
  if (v.S(26) != 0) {
    // S027 is not updated here, so the next start uses the speed remembered earlier and not the
    // one just cancelled.
    v.SetS(26, 0);
    const RunState& run = engine_.Run();
    // The panel is put on the screen only where it belongs: window shown, S150 at 0 and mode 0.
    if (run.WindowShown && v.S(150) == 0 && run.EngineMode == 0) engine_.QuickButtons().Redraw(1);
  }
}

// S026 is the running speed, with 0 for off, and S027 remembers the last one. Turning off at speed
// 6 stores 6 in S027, and turning on again brings S026 back to 6.
void SystemMenu::ToggleAutoPlay(int startedBy) {
  Variables& v = engine_.Vars();
  if (v.S(26) != 0) {
    v.SetS(61, 0);
    v.SetS(27, v.S(26));
    v.SetS(26, 0);
  } else {
    // Unlike the menu's entry, which starts at 4, an unset last speed
    // starts at 3 here.
    v.SetS(61, startedBy);
    // Values outside 1..10 are replaced, not clamped: both 0 and 12 become 3.
    if (v.S(27) < 1 || v.S(27) > 10) v.SetS(27, 3);
    v.SetS(26, v.S(27));
  }
}

void SystemMenu::StartAutoPlay() {
  Variables& v = engine_.Vars();
  // Only 0 counts as unset here; another value is used as it is.
  if (v.S(27) == 0) v.SetS(27, 4);
  v.SetS(26, v.S(27));
  engine_.QuickButtons().ShowAutoSlider();
}

void SystemMenu::StartSkip() {
  engine_.Sound().StopVoice();
  // S060 is the skip button's state, so it is set before the redraw that shows it.
  engine_.Vars().SetS(60, 1);
  engine_.QuickButtons().Redraw(1);
  engine_.Run().SkipActive = 1;
}

void SystemMenu::RightClickAction() {
  RunState& run = engine_.Run();
  if (run.MenuPopupOpen) {
    // A second right click closes the open pop-up menu.
    ClosePopup();
    return;
  }
  // The cases follow the order of the settings dialog's list: menu, auto play, skip, backlog, hide
  // window, cover. An unknown value does nothing.
  switch (engine_.Settings().rightClickMode) {
    case 0: {
      // The text menu opens beside the pointer.
      const int top = Platform::PictureTop(engine_.Platform().CurrentDisplayMode(), true);
      ShowPopup(PopupMenu::Text, engine_.Input().PointerX + 16, engine_.Input().PointerY + top);
      break;
    }
    case 1:
      StartAutoPlay();
      break;
    case 2:
      StartSkip();
      break;
    case 3:
      engine_.BacklogView().OpenBacklog();
      run.MenuPopupOpen = false;
      break;
    case 4:
      engine_.BacklogView().HideWindow();
      run.MenuPopupOpen = false;
      break;
    case 5:
      engine_.BacklogView().ShowCover();
      break;
    default:
      break;
  }
}

namespace {

// Colours hold red in the lowest byte and blue in the third, which is why yellow is 0x00FFFF and
// the dark blue tint below is 0x804000.
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;
constexpr Colour kGray = 0x808080;
constexpr Colour kYellow = 0x00FFFF;

// The prompt: a strip of the picture from y 150, its answers at x 300 and
// 390, 44 pixels below the strip's top; "はい" takes the pointer over a
// 70 × 30 box.
constexpr int kPromptTop = 150;
constexpr int kPromptHeight = 88;
constexpr int kPromptEdgeRows = 16;
constexpr int kPromptPoints = 24;
constexpr int kQuestionY = 12;
constexpr int kAnswerY = 44;
constexpr int kYesX = 300;
constexpr int kNoX = 390;
// In picture coordinates: its top, 194, is the strip's top 150 plus the answer's 44, so moving
// either means moving this box too.
constexpr Rect kYesBox{300, 194, 70, 30};

// The banner: 52 rows from y 214 of the screen, tinted dark blue.
constexpr int kNoticeTop = 214;
constexpr int kNoticeHeight = 52;
constexpr int kNoticeEdgeRows = 8;
constexpr Colour kNoticeTint = 0x804000;
constexpr int kNoticeTextHeight = 48;
constexpr int kNoticeFramePeriodMs = 20;
constexpr int kNoticeFadeStep = 16;

constexpr int kScreenWidth = 800;

// Built afresh for each use, so it follows the present bold setting. ShowNotice passes 0 points
// and works out the size afterwards.
PlainFont MessageFont(Engine& engine, int points) {
  GlyphRenderer& glyphs = engine.Glyphs();
  // The player's own words are UTF-8 (a translation's, when its table
  // replaces them).
  return PlainFont{&glyphs.Rasteriser(), points, glyphs.Settings().bold, TextCodec::Utf8};
}

// Copies the strip into the paint box and marks just those rows for repainting. The composed
// picture is not changed, so a caller that wants it to match must do that itself.
void ShowOnScreen(Engine& engine, const Picture& strip, int top) {
  engine.Platform().PaintBox().CopyFrom(strip, 0, 0, strip.Width(), strip.Height(), 0, top);
  engine.Platform().Invalidate({0, top, strip.Width(), strip.Height()});
}

}  // namespace

// Darkens the strip in place, fading from almost untouched at the top and bottom edges to about a
// quarter of the brightness between them.
void DarkenPromptStrip(Picture& strip) {
  const int bytes = strip.Stride();
  const int height = strip.Height();
  auto scale = [&](int row, int level) {
    // Guards strips with fewer rows than the edges need. In one under 32 rows, some rows are
    // scaled from both ends.
    if (row < 0 || row >= height) return;
    uint8_t* p = strip.Row(row);
    // The level is a fraction of 256, applied to each byte of the row: a byte of 200 at level 63
    // gives 12600 >> 8 = 49.
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t((level * p[i]) >> 8);
  };
  for (int r = 0; r < kPromptEdgeRows; ++r) {
    // Levels fall from 255 in the outermost row to 255 − 12 × 15 = 75 in the sixteenth, close to
    // the 63 used for the middle.
    scale(r, 255 - 12 * r);
    scale(height - 1 - r, 255 - 12 * r);
  }
  for (int r = kPromptEdgeRows; r < height - kPromptEdgeRows; ++r) scale(r, 63);
}

void TintNoticeStrip(Picture& strip, const Picture& tint, const Blender& blender) {
  // The smaller of the two sizes is used, so neither picture is read or written past its end.
  const int height = std::min(strip.Height(), tint.Height());
  const int pixels = std::min(strip.Width(), tint.Width());
  auto mix = [&](int row, int weight) {
    if (row < 0 || row >= height) return;
    blender.FadeRow(strip.Row(row), tint.Row(row), pixels, weight, strip.Row(row));
  };
  for (int r = 0; r < kNoticeEdgeRows; ++r) {
    // Weights go 0, 20, up to 140 over the eight edge rows, mirrored at the bottom, and the rows
    // between take 160.
    mix(r, 20 * r);
    mix(height - 1 - r, 20 * r);
  }
  for (int r = kNoticeEdgeRows; r < height - kNoticeEdgeRows; ++r) mix(r, 160);
}

// Returns at once with the prompt on screen. The purpose stays in SystemMenuOpen until PromptClick
// takes it.
void SystemMenu::AskYesNo(std::string_view question, int purpose) {
  RunState& run = engine_.Run();
  Picture& composed = engine_.Scene().Composed();
  coveredStrip_.Resize(kScreenWidth, kPromptHeight);
  // The pixels under the prompt are saved before anything is drawn. The prompt is painted on a
  // copy, so coveredStrip_ stays as PromptClick needs it.
  coveredStrip_.CopyFrom(composed, 0, kPromptTop, kScreenWidth, kPromptHeight, 0, 0);
  promptStrip_ = coveredStrip_;
  run.MenuLocked = true;
  UpdateMenuBar();

  DarkenPromptStrip(promptStrip_);
  const PlainFont font = MessageFont(engine_, kPromptPoints);
  const int width = PlainTextWidth(font, question);
  // Centred by its measured width: a question 240 pixels wide starts at x 280.
  DrawPlainText(promptStrip_, font, question, (kScreenWidth - width) / 2, kQuestionY, kWhite);
  DrawPlainText(promptStrip_, font, PlayerText("はい"), kYesX, kAnswerY, kGray);
  DrawPlainText(promptStrip_, font, PlayerText("いいえ"), kNoX, kAnswerY, kYellow);
  // Matches the look just drawn, with "いいえ" in yellow, so a click without moving the pointer
  // answers no.
  yesHighlighted_ = false;
  run.SystemMenuOpen = purpose;

  // Goes into the composed picture as well as the screen, so a later repaint from the composed
  // picture keeps the prompt.
  composed.CopyFrom(promptStrip_, 0, 0, kScreenWidth, kPromptHeight, 0, kPromptTop);
  ShowOnScreen(engine_, promptStrip_, kPromptTop);
}

void SystemMenu::PromptPointerMove(int x, int y) {
  // An empty strip means that no prompt is open.
  if (promptStrip_.Empty()) return;
  // The right and bottom edges are outside: x 300 to 369 and y 194 to 223 count as being on "はい".
  const bool on = x >= kYesBox.x && x < kYesBox.Right() && y >= kYesBox.y && y < kYesBox.Bottom();
  // Redraws only when the pointer enters or leaves the box, not at each move.
  if (on == yesHighlighted_) return;
  yesHighlighted_ = on;
  // Drawn over the previous look without clearing it, straight onto the
  // screen: the composed picture keeps the prompt as first drawn.
  Picture& box = engine_.Platform().PaintBox();
  const PlainFont font = MessageFont(engine_, kPromptPoints);
  const int y0 = kPromptTop + kAnswerY;
  Rect changed = DrawPlainText(box, font, PlayerText("はい"), kYesX, y0, on ? kYellow : kGray);
  // Both answers change colour together, so the repainted area covers the two texts.
  changed = Union(changed,
                  DrawPlainText(box, font, PlayerText("いいえ"), kNoX, y0, on ? kGray : kYellow));
  if (!changed.Empty()) engine_.Platform().Invalidate(changed);
}

// Any click answers the prompt, wherever it lands: it is yes only if "はい" was highlighted and the
// button was not the right one.
void SystemMenu::PromptClick(MouseButton button) {
  RunState& run = engine_.Run();
  if (!coveredStrip_.Empty()) {
    engine_.Scene().Composed().CopyFrom(coveredStrip_, 0, 0, kScreenWidth, kPromptHeight, 0,
                                        kPromptTop);
    ShowOnScreen(engine_, coveredStrip_, kPromptTop);
  }
  // Emptying the strips is what marks the prompt as gone for PromptPointerMove.
  coveredStrip_ = Picture();
  promptStrip_ = Picture();
  run.MenuLocked = false;
  UpdateMenuBar();

  const int purpose = run.SystemMenuOpen;
  // The purpose is copied and cleared before the action starts, so loading or returning to the
  // title does not run with the prompt still marked open.
  run.SystemMenuOpen = 0;
  // The right button is always "いいえ", whatever the pointer rests on.
  const bool yes = button != MouseButton::Right && yesHighlighted_;
  yesHighlighted_ = false;
  if (!yes) return;
  switch (purpose) {
    case kPromptQuickLoad:
      engine_.SaveSlots().LoadSlot(SaveSlots::kQuickSlot, false);
      break;
    case kPromptReturnToTitle:
      ReturnToTitle();
      break;
    default:
      break;
  }
}

// Blocks through fade in, hold and fade out, with the menu bar locked throughout, and then puts
// back the pixels it covered.
void SystemMenu::ShowNotice(std::string_view text, int holdMs) {
  RunState& run = engine_.Run();
  Platform& platform = engine_.Platform();
  Blender& blender = engine_.Blender();
  run.MenuLocked = true;
  UpdateMenuBar();

  // T: the banner as shown; O: the screen it covers; B: the tint, then the
  // frames of the fades.
  Picture shown(kScreenWidth, kNoticeHeight);
  // Taken from the paint box and not from the composed picture, as the banner must fade from and
  // back to what is really on the screen.
  shown.CopyFrom(platform.PaintBox(), 0, kNoticeTop, kScreenWidth, kNoticeHeight, 0, 0);
  // Has to be copied before the tinting below, which changes `shown` in place.
  const Picture covered = shown;
  Picture work(kScreenWidth, kNoticeHeight);
  work.Fill(kNoticeTint);
  TintNoticeStrip(shown, work, blender);

  PlainFont font = MessageFont(engine_, 0);
  // The size comes from the cell height: the text is to fill 48 of the banner's 52 rows, whatever
  // the face.
  font.points = PointsForCellHeight(*font.face, kNoticeTextHeight, font.bold);
  const int x = (kScreenWidth - PlainTextWidth(font, text)) / 2;
  // A black shadow three pixels right and down, drawn first so that the white text lies over it.
  DrawPlainText(shown, font, text, x + 3, 6, kBlack);
  DrawPlainText(shown, font, text, x, 3, kWhite);

  const int groups = GroupsForPixels(kScreenWidth);
  Transitions& clock = engine_.Transitions();
  // Draws one mix of covered and finished banner, then waits. It returns how many frame periods
  // have passed, at least 1 so that both fades are sure to end.
  auto showFrame = [&](int level) {
    blender.SetFadeLevel(level);
    for (int r = 0; r < kNoticeHeight; ++r)
      blender.FadeRowShared(covered.Row(r), shown.Row(r), groups, work.Row(r));
    ShowOnScreen(engine_, work, kNoticeTop);
    platform.Present();
    return std::max(clock.WaitFrame(kNoticeFramePeriodMs), 1);
  };
  clock.StartFrameClock();
  // On time this takes 16 steps, levels 0 to 240, about 320 ms. A wait that reports 2 periods
  // moves the level by 32, so a slow machine drops steps and keeps the duration.
  for (int level = 0; level < 256;) level += kNoticeFadeStep * showFrame(level);

  // The loop ends before level 256 is drawn, so the finished banner is shown here outright.
  ShowOnScreen(engine_, shown, kNoticeTop);
  platform.Present();
  // A negative hold counts as 0; cast to unsigned as it is, it would become a very long sleep.
  platform.SleepMs(uint32_t(std::max(holdMs, 0)));

  // The fade out keeps time from its own start: counted from the fade in,
  // the hold would pass for frames already late and cut it to one step.
  clock.StartFrameClock();
  for (int level = 256 - kNoticeFadeStep; level >= 0;) level -= kNoticeFadeStep * showFrame(level);

  // Late frames can carry the loop past level 0 without drawing it, so the covered pixels are put
  // back exactly.
  ShowOnScreen(engine_, covered, kNoticeTop);
  platform.Present();
  run.MenuLocked = false;
  UpdateMenuBar();
}

// Leaves the present scene in order: sound and replay marks first, then the window, the call stack
// and the script, and last the waiting states.
void SystemMenu::ReturnToTitle() {
  Variables& v = engine_.Vars();
  RunState& run = engine_.Run();
  Sound& sound = engine_.Sound();
  v.SetS(4, 0);
  sound.PlayMusic(0);
  sound.StopLoopingEffect();
  // The choice record starts again from the title.
  v.SetS(151, 1);
  v.SetS(152, v.S(153));
  SceneSkipShown = false;
  EndReplayShown = false;
  // A replay left for the title is over: the title is no scene to return from.
  run.ReplayFlag = 0;
  // So are the map and a touch game the scene was called from: with their
  // marks left (S090, the map's return depth; S091, the game's resume line)
  // the title's first `call` would return into them.
  v.SetS(90, 0);
  engine_.TouchGame().Abandon();
  if (run.InputWait == 1) run.InputWait = 0;  // a waiting list is dropped

  engine_.MessageWindow().CloseWindow();
  Interpreter& interpreter = engine_.Interpreter();
  // Emptied before the title script is loaded, so that no return can lead back into the scene just
  // left.
  interpreter.ClearCallStack();
  interpreter.ScriptName = "MAIN2";
  interpreter.LoadScript("MAIN2", 1);
  // Whatever waited (a list, a click map, the selection tree, a page) is
  // left behind.
  run.InputWait = 0;
  run.TextWait = 0;
  run.EngineMode = 0;
}

// Works out the stored state of the buttons from the lock, S000 and S028. It has to be called
// again after one of them changes.
void SystemMenu::UpdateMenuBar() {
  MenuBarState& bar = menuBar_;
  // A lock turns all buttons off and skips the rest, so the level is looked at again only when the
  // bar is unlocked.
  if (engine_.Run().MenuLocked) {
    bar.buttonEnabled.fill(false);
    bar.panelEnabled = false;
    return;
  }
  bar.panelEnabled = true;
  bar.buttonEnabled[MenuBarState::kEnd] = true;
  bar.buttonEnabled[MenuBarState::kSettings] = true;
  auto setStoryButtons = [&](bool save, bool loadAndText) {
    bar.buttonEnabled[MenuBarState::kSave] = save;
    bar.buttonEnabled[MenuBarState::kLoad] = loadAndText;
    bar.buttonEnabled[MenuBarState::kText] = loadAndText;
  };
  // Any other level leaves the three as they were.
  switch (engine_.Vars().S(0)) {
    case 0:
      setStoryButtons(true, true);
      break;
    case 1:
      setStoryButtons(false, true);
      break;
    case 2:
    case 3:
      setStoryButtons(false, false);
      break;
    default:
      break;
  }
  // Comes after the level so that it can overrule it: with S028 at 0 saving is off even at level
  // 0.
  if (engine_.Vars().S(28) == 0) bar.buttonEnabled[MenuBarState::kSave] = false;
}

// Works on a copy, so a moment when saving is impossible does not stick: the stored flag shows
// again as soon as the state can be saved.
MenuBarState SystemMenu::MenuBar() const {
  MenuBarState bar = menuBar_;
  if (!engine_.SaveSlots().StateCanBeSaved()) bar.buttonEnabled[MenuBarState::kSave] = false;
  return bar;
}

void SystemMenu::WriteDump(JsonWriter& json) const {
  // The captions in the bar's order: 終了, ロード, セーブ, テキスト, 設定.
  static constexpr const char* kCaptions[] = {"終了", "ロード", "セーブ", "テキスト", "設定"};
  json.Key("menu_bar");
  json.BeginObject();
  const MenuBarState bar = MenuBar();
  // The loop number serves both as caption index and as button index, so the captions must stay in
  // the order of the button constants.
  for (int i = 0; i < 5; ++i) {
    json.Key(kCaptions[i]);
    json.Bool(bar.buttonEnabled[size_t(i)]);
  }
  json.EndObject();
  json.Key("popup");
  // Asks OpenPopup, so a menu whose flag has been cleared is written as an empty string.
  switch (OpenPopup()) {
    case PopupMenu::End: json.String("PopupMenu1"); break;
    case PopupMenu::Text: json.String("PopupMenu3"); break;
    case PopupMenu::None: json.String(""); break;
  }
  const vellum::SaveLoadDialog& dialog = engine_.SaveLoadDialog();
  json.Key("dialog");
  // Only one name is written, the first open dialog in this order, or an empty string when none is
  // open.
  if (dialog.IsOpen()) json.String(dialog.SaveMode() ? "save" : "load");
  else if (settingsDialog_->IsOpen()) json.String("settings");
  else if (nameEntry_->IsOpen()) json.String("name");
  else if (recordName_->IsOpen()) json.String("record");
  else json.String("");
}

}  // namespace vellum
