/*
 * Runs a screen on which scenes from a tabbed list are gathered into slots and played, singly or
 * as a queue. Enter notes where the script stands and draws the screen; PlayFrom starts a queued
 * scene, EndScene moves to the next, and ReturnToScreen goes back to the noted place. Lasting
 * drawing goes into the composed picture and is presented by Show, while hover effects go straight
 * onto the paint box and are wiped by Repaint. Press acts largely on what Hover last recorded in
 * hover_, so the two must see the same pointer position.
 */
#include "modes/recollection.h"

#include <algorithm>

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/scene.h"
#include "persist/system_data.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "sound/sound.h"
#include "text/font_locator.h"
#include "text/glyph_renderer.h"
#include "text/plain_text.h"
#include "ui/record_name.h"
#include "ui/system_menu.h"

namespace vellum {
namespace {

constexpr const char* kListScript = "sys_flashbak";
constexpr const char* kScreenPicture = "ss_kaiso";
constexpr const char* kLitPicture = "ss_kaiso2";
constexpr const char* kSparePicture = "ss_kaiso_p";
// Scene scripts are the scene's label after this prefix.
constexpr std::string_view kScenePrefix = "k_";
// The track the screen plays when a scene hands back to it.
constexpr int kScreenTrack = 10;

// "ＭＳ ゴシック": the list's and the panel's face.
constexpr std::string_view kGothic = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr int kListTextHeight = 10;
constexpr int kPanelTextHeight = 12;

constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;
// Colour values are blue, green, red from the high byte down.
constexpr Colour kLime = 0x00FF00;
constexpr Colour kRed = 0x0000FF;
constexpr Colour kBlue = 0xFF0000;
constexpr Colour kSelectedEntry = 0x3000FF;

// The tab areas, x and y inclusive.
struct Span {
  // Both ends belong to the area, hence the + 1 in Area: x from 62 to 119 is 58 pixels wide. The
  // Rects below exclude their far edge instead.
  int x0, x1, y0, y1;
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  Rect Area() const { return {x0, y0, x1 - x0 + 1, y1 - y0 + 1}; }
};
constexpr Span kTabs[kRecollectionTabs] = {{62, 119, 33, 125},  {126, 181, 33, 125},
                                           {184, 253, 33, 125}, {254, 309, 33, 125},
                                           {318, 373, 33, 125}, {382, 437, 33, 125}};

// The seven buttons, numbered from 1.
constexpr Rect kButtons[8] = {{},
                              {626, 0, 172, 34},    // leave
                              {707, 531, 80, 69},   // play the slot
                              {550, 531, 80, 69},   // clear the slot
                              {628, 531, 64, 69},   // delete the selected entry
                              {240, 504, 120, 55},  // add the selected scene
                              {107, 504, 120, 55},  // play the selected scene
                              {473, 531, 80, 69}};  // name the slot
constexpr int kLeave = 1, kPlaySlot = 2, kClearSlot = 3, kDeleteEntry = 4, kAddScene = 5,
              kPlayScene = 6, kNameSlot = 7;

constexpr Rect kSlotButtonRow{470, 467, 330, 64};
constexpr int kSlotButtonWidth = 66, kSlotButtonHeight = 32;
// Five buttons to a row: slot 7 stands at x 470 + 66 * 2 = 602, y 467 + 32 = 499. Hover holds the
// reverse of this sum, so both must change together.
Rect SlotButton(int s) {
  return {470 + kSlotButtonWidth * (s % 5), 467 + kSlotButtonHeight * (s / 5), kSlotButtonWidth,
          kSlotButtonHeight};
}

// The slot panel: taken from the screen at its place, drawn on, put back.
constexpr Rect kPanel{476, 41, 313, 414};
constexpr int kPanelNameX = 32, kPanelNameY = 4;
// Entries run down a column of 15 before the next begins: entry 17 is at x 184, y 79. These are
// panel coordinates; the panel's own corner is added for the screen.
int PanelEntryX(int i) { return 24 + 160 * (i / 15); }
int PanelEntryY(int i) { return 27 + 26 * (i % 15); }

bool Inside(const Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Three columns of 150 pixels and rows of 12: x 200, y 165 gives 1 + 3 * 2 = cell 7. Callers test
// the list's area first, which keeps the result within 0..89; outside it the number would not be a
// valid index.
int CellAt(int x, int y) { return (x - 25) / 150 + 3 * ((y - 140) / 12); }

}  // namespace

Recollection::Recollection(Engine& engine) : engine_(engine) {}
Recollection::~Recollection() = default;

void Recollection::LoadRecollectionList() {
  // Emptied first, so a failed load leaves no entries from an earlier list.
  list_ = {};
  Interpreter& interpreter = engine_.Interpreter();
  if (!interpreter.LoadScript(kListScript, 2)) return;
  list_ = ReadRecollectionList(interpreter.DataScript(), engine_.Codec());
}

// The name must arrive upper-cased. A scene and its header have separate flags, and a negative
// number means there is none to set.
void Recollection::UnlockRecollection(std::string_view upperName) {
  const RecollectionUnlock unlock = FindRecollectionUnlock(list_, upperName);
  Variables& vars = engine_.Vars();
  if (unlock.scene >= 0) vars.SetFlag(FlagSet::Recollection, unlock.scene);
  if (unlock.header >= 0) vars.SetFlag(FlagSet::Recollection, unlock.header);
}

// shown_ stays true while scenes play, when EngineMode is 0 and ReplayFlag is 2, so a replay begun
// from the screen counts as active too.
bool Recollection::Active() const {
  return shown_ && (engine_.Run().EngineMode == 8 || engine_.Run().ReplayFlag == 2);
}

// Returns a reference into the system data, so whatever callers write changes the stored slot at
// once.
RecordSlot& Recollection::Slot() {
  return engine_.SystemData().Slots().entries[size_t(std::clamp(slot_, 0, kRecordSlots - 1))];
}

std::array<uint8_t, kRecordNameField>& Recollection::SlotNameField() {
  return engine_.SystemData().Slots().names[size_t(std::clamp(slot_, 0, kRecordSlots - 1))];
}

GlyphRasteriser& Recollection::Face() {
  // The face is opened once at first use. A failed attempt is remembered too, and the engine's own
  // rasteriser then serves instead of a new try at every draw.
  if (!faceTried_) {
    faceTried_ = true;
    face_ = engine_.OpenFace(kGothic);
  }
  return face_ ? *face_ : engine_.Glyphs().Rasteriser();
}

void Recollection::Enter() {
  // A missing picture stays empty and draws nothing; the mode works without.
  screen_ = Picture();
  lit_ = Picture();
  spare_ = Picture();
  engine_.LoadPicture(kScreenPicture, screen_);
  engine_.LoadPicture(kLitPicture, lit_);
  engine_.LoadPicture(kSparePicture, spare_);
  panel_.Resize(kPanel.w, kPanel.h);
  tab_ = 0;
  slot_ = 0;
  const Interpreter& interpreter = engine_.Interpreter();
  // Must be taken before any scene is loaded: StartScene replaces the running script, and
  // ReturnToScreen can only go back to what is noted here.
  return_ = interpreter.Where();
  engine_.Run().EngineMode = 8;
  shown_ = true;
  hover_ = kHoverNone;
  selectedCell_ = kHoverNone;
  selectedEntry_ = 0;
  queue_.fill(0);
  position_ = 0;
  RedrawScreen();
  Show();
}

// ---- drawing ----

void Recollection::DrawTabs() {
  Picture& composed = engine_.Scene().Composed();
  // The background covers the whole composed picture, wiping the list and panel, so they have to
  // be drawn again after this.
  composed.CopyFrom(screen_);
  Highlight(composed, kTabs[tab_].Area());
  // The screen takes no skipping or auto play into the scenes it starts.
  Variables& vars = engine_.Vars();
  vars.SetS(26, 0);
  vars.SetS(60, 0);
  engine_.Run().SkipActive = 0;
}

void Recollection::DrawSceneList() {
  Variables& vars = engine_.Vars();
  // Hover and Press read layout_.cells to learn what lies under the pointer, so the layout must be
  // rebuilt whenever the tab changes. The flags passed in are those UnlockRecollection sets.
  layout_ = LayOutSceneList(list_, tab_,
                            [&vars](int n) { return vars.TestFlag(FlagSet::Recollection, n); });
  GlyphRasteriser& face = Face();
  const TextCodec codec = engine_.Codec();
  const PlainFont plain{&face, PointsForCellHeight(face, kListTextHeight, false), false, codec};
  const PlainFont bold{&face, PointsForCellHeight(face, kListTextHeight, true), true, codec};
  Picture& composed = engine_.Scene().Composed();
  for (const SceneListItem& item : layout_.items) {
    std::string_view text = list_.Display(item.entry);
    if (item.header) text.remove_prefix(1);  // without its "*"
    const int x = SceneCellX(item.cell), y = SceneCellY(item.cell);
    const PlainFont& font = item.header ? bold : plain;
    // The black copy, one pixel right and down, goes first so that the coloured text lies over its
    // shadow.
    DrawPlainText(composed, font, text, x + 1, y + 1, kBlack);
    const bool selected = !item.header && item.cell == selectedCell_;
    DrawPlainText(composed, font, text, x, y, selected ? kRed : kWhite);
  }
}

void Recollection::DrawSlotPanel() {
  Picture& composed = engine_.Scene().Composed();
  panel_.Resize(kPanel.w, kPanel.h);
  // A fresh piece of the background removes the former slot's texts; the button row is restored
  // below for the same reason, so that only the current slot's button is lit.
  panel_.CopyFrom(screen_, kPanel.x, kPanel.y, kPanel.w, kPanel.h, 0, 0);
  composed.CopyFrom(screen_, kSlotButtonRow.x, kSlotButtonRow.y, kSlotButtonRow.w, kSlotButtonRow.h,
                    kSlotButtonRow.x, kSlotButtonRow.y);
  Highlight(composed, SlotButton(slot_));
  // An empty name takes the slot's number, and keeps it.
  auto& field = SlotNameField();
  if (RecordSlotName(field).empty()) SetRecordSlotName(field, DefaultRecordSlotName(slot_));

  GlyphRasteriser& face = Face();
  const int points = PointsForCellHeight(face, kPanelTextHeight, false);
  // The slot's name is the player's, kept in CP932 whatever the game's text
  // is; the scenes are the list's.
  DrawPlainText(panel_, {&face, points, false, TextCodec::Cp932}, RecordSlotName(field),
                kPanelNameX, kPanelNameY, kWhite);
  const PlainFont font{&face, points, false, engine_.Codec()};
  const RecordSlot& slot = Slot();
  const int length = RecordSlotLength(slot);
  for (int i = 0; i < length; ++i) {
    // selectedEntry_ counts from 1, with 0 for none, while i counts from 0.
    const Colour colour = i + 1 == selectedEntry_ ? kSelectedEntry : kWhite;
    DrawPlainText(panel_, font, list_.Display(slot[size_t(i)]), PanelEntryX(i), PanelEntryY(i),
                  colour);
  }
  composed.CopyFrom(panel_, 0, 0, kPanel.w, kPanel.h, kPanel.x, kPanel.y);
}

// The order matters: DrawTabs lays down the background that the other two draw upon.
void Recollection::RedrawScreen() {
  DrawTabs();
  DrawSceneList();
  DrawSlotPanel();
}

void Recollection::Show() {
  engine_.Scene().PresentComposed();
  engine_.Platform().Present();
}

// Puts the composed picture back over hover effects without the Present call that Show makes; the
// hover helpers mark their own areas with Invalidate.
void Recollection::Repaint() { engine_.Scene().PresentComposed(); }

void Recollection::Highlight(Picture& target, const Rect& area) {
  // The same coordinates serve as source and target, so the lit picture has to match the screen's
  // layout pixel for pixel.
  target.CopyFrom(lit_, area.x, area.y, area.w, area.h, area.x, area.y);
}

void Recollection::HighlightOnPaintBox(const Rect& area) {
  Highlight(engine_.Platform().PaintBox(), area);
  engine_.Platform().Invalidate(area);
}

void Recollection::TextOnPaintBox(std::string_view text, int x, int y, int cellHeight,
                                  Colour colour) {
  GlyphRasteriser& face = Face();
  const PlainFont font{&face, PointsForCellHeight(face, cellHeight, false), false, engine_.Codec()};
  const Rect drawn = DrawPlainText(engine_.Platform().PaintBox(), font, text, x, y, colour);
  engine_.Platform().Invalidate(drawn);
}

// ---- input ----

void Recollection::Hover(int x, int y) {
  if (!shown_) return;
  // The scene list: a cell that holds a scene lights up.
  if (x >= 25 && x <= 474 && y >= 140 && y < 500) {
    const int k = CellAt(x, y);
    const int entry = layout_.cells[size_t(k)];
    if (entry != 0) {
      if (k != hover_) {
        Repaint();
        TextOnPaintBox(list_.Display(entry), SceneCellX(k), SceneCellY(k), kListTextHeight, kLime);
        hover_ = k;
      }
      return;
    }
  } else if (x >= 477 && x <= 700 && y >= 68 && y <= 457) {
    // The slot's entries.
    const int i = (y - 68) / 26 + 15 * ((x - 477) / 160);
    // The area covers places 0 to 29: x 650, y 100 gives 1 + 15 * 1 = 16. Places past the slot's
    // length hold nothing to light.
    if (i < kRecordSlotEntries && i < RecordSlotLength(Slot())) {
      if (hover_ != kHoverSlotEntry + i) {
        Repaint();
        Picture& box = engine_.Platform().PaintBox();
        box.CopyFrom(panel_, 0, 0, kPanel.w, kPanel.h, kPanel.x, kPanel.y);
        engine_.Platform().Invalidate(kPanel);
        // 500 and 68 are the panel's corner (476, 41) plus PanelEntryX and PanelEntryY's offsets
        // (24, 27), so the blue text falls exactly on the white one.
        TextOnPaintBox(list_.Display(Slot()[size_t(i)]), 500 + 160 * (i / 15), 68 + 26 * (i % 15),
                       kPanelTextHeight, kBlue);
        hover_ = kHoverSlotEntry + i;
      }
      return;
    }
  } else {
    // Some areas overlap, and the lower number wins: x 628 lies in both button 3 and button 4, and
    // 3 takes it.
    for (int b = 1; b <= 7; ++b) {
      if (!Inside(kButtons[b], x, y)) continue;
      if (hover_ != kHoverButton + b) {
        Repaint();
        HighlightOnPaintBox(kButtons[b]);
        hover_ = kHoverButton + b;
      }
      return;
    }
    if (x >= 470 && x <= 799 && y >= 467 && y <= 530) {
      // x 610, y 500 gives 140 / 66 + 5 * (33 / 32) = 2 + 5 = slot 7.
      const int s = (x - 470) / kSlotButtonWidth + 5 * ((y - 467) / kSlotButtonHeight);
      if (hover_ != kHoverSlotButton + s) {
        Repaint();
        // The selected slot's button is lit already.
        if (s != slot_) HighlightOnPaintBox(SlotButton(s));
        hover_ = kHoverSlotButton + s;
      }
      return;
    }
  }
  if (hover_ != kHoverNone) Repaint();
  hover_ = kHoverNone;
}

// Tabs and scene cells are found from the coordinates, but entries, slot buttons and the numbered
// buttons from hover_ alone. While a scene plays EngineMode is 0, so presses are ignored.
void Recollection::Press(MouseButton button, int x, int y) {
  if (!shown_ || engine_.Run().EngineMode != 8) return;
  for (int t = 0; t < kRecollectionTabs; ++t) {
    if (t == tab_ || !kTabs[t].Contains(x, y)) continue;
    tab_ = t;
    RedrawScreen();
    Show();
    return;
  }
  if (x > 24 && x < 475 && y > 139 && y < 500) {
    const int k = CellAt(x, y);
    // A right press on a scene only selects it, even when it is selected already; adding takes the
    // left button.
    if (layout_.cells[size_t(k)] != 0 && (k != selectedCell_ || button == MouseButton::Right)) {
      selectedCell_ = k;
      RedrawScreen();
      Show();
    } else if (button == MouseButton::Left) {
      // A second press on the selected scene (or one on an empty cell)
      // adds the selected scene to the slot.
      AddSelectedScene();
    }
  }
  if (hover_ >= kHoverSlotEntry && hover_ < kHoverSlotEntry + kRecordSlotEntries) {
    selectedEntry_ = hover_ - kHoverSlotEntry + 1;
    DrawSlotPanel();
    Show();
  } else if (hover_ >= kHoverSlotButton && hover_ < kHoverSlotButton + kRecordSlots) {
    slot_ = hover_ - kHoverSlotButton;
    DrawSlotPanel();
    Show();
  } else if (hover_ > kHoverButton && hover_ <= kHoverButton + 7) {
    const int b = hover_ - kHoverButton;
    HighlightOnPaintBox(kButtons[b]);
    RunButton(b);
  }
}

void Recollection::RunButton(int button) {
  switch (button) {
    case kLeave:
      Leave();
      return;
    case kPlaySlot:
      // Hover skips a target equal to hover_, so forgetting it lets the next move over this button
      // light it again.
      hover_ = kHoverNone;
      PlaySlot();
      return;
    case kClearSlot:
      hover_ = kHoverNone;
      // An entry of 0 marks the end of a slot, so zeros empty it. The slot's name is kept.
      Slot().fill(0);
      selectedEntry_ = 0;
      DrawSlotPanel();
      Show();
      return;
    case kDeleteEntry:
      if (selectedEntry_ >= 1 && selectedEntry_ <= kRecordSlotEntries) {
        // Deleting may move the selection, so the returned number replaces it before the panel is
        // drawn.
        selectedEntry_ = DeleteFromRecordSlot(Slot(), selectedEntry_);
        DrawSlotPanel();
        Show();
      }
      return;
    case kAddScene:
      hover_ = kHoverNone;
      AddSelectedScene();
      return;
    case kPlayScene:
      hover_ = kHoverNone;
      PlaySelectedScene();
      return;
    case kNameSlot:
      hover_ = kHoverNone;
      NameSlot();
      return;
    default:
      return;
  }
}

int Recollection::SelectedSceneEntry() const {
  // The range check keeps a selection that names no cell from indexing the layout; callers take 0
  // as no scene.
  if (selectedCell_ < 0 || selectedCell_ >= kSceneCells) return 0;
  return layout_.cells[size_t(selectedCell_)];
}

void Recollection::AddSelectedScene() {
  const int entry = SelectedSceneEntry();
  if (entry == 0) return;
  AddToRecordSlot(Slot(), entry);
  DrawSlotPanel();
  Show();
}

void Recollection::NameSlot() {
  auto& field = SlotNameField();
  const std::string name = engine_.SystemMenu().RecordName().Ask(RecordSlotName(field));
  // An empty answer doesn't last: DrawSlotPanel, called next, gives the slot its numbered default
  // name.
  SetRecordSlotName(field, name);
  DrawSlotPanel();
  Show();
}

// Frees the screen's pictures, which Enter loads anew. With shown_ false, Hover and Press do
// nothing and EndScene no longer comes back here; the slots stay in the system data.
void Recollection::Leave() {
  screen_ = Picture();
  lit_ = Picture();
  spare_ = Picture();
  panel_ = Picture();
  SystemMenu& menu = engine_.SystemMenu();
  menu.SceneSkipShown = false;
  menu.EndReplayShown = false;
  shown_ = false;
  hover_ = kHoverNone;
  engine_.Run().EngineMode = 0;
  // The script goes on after its `kaisou` line.
}

// ---- scenes ----

bool Recollection::ScenePlayable(int entry) const {
  // Tested first because the entry indexes the labels on the next line. The archives are only
  // searched, so asking doesn't disturb the running script.
  if (!list_.IsScene(entry)) return false;
  const std::string name = std::string(kScenePrefix) + list_.labels[size_t(entry)];
  return engine_.Archives().FindScript(Cp932UpperCase(name)).Found();
}

void Recollection::PlaySlot() {
  // Only the 30 places the panel shows are played.
  queue_.fill(0);
  const RecordSlot& slot = Slot();
  const int length = RecordSlotLength(slot);
  bool playable = false;
  for (int i = 0; i < length; ++i) {
    queue_[size_t(i)] = slot[size_t(i)];
    playable = playable || ScenePlayable(slot[size_t(i)]);
  }
  // With nothing playable, PlayFrom would run through the queue and end in ReturnToScreen, which
  // drops the selection and starts the screen's music again.
  if (!playable) return;
  PlayFrom(0);
}

void Recollection::PlaySelectedScene() {
  const int entry = SelectedSceneEntry();
  if (!ScenePlayable(entry)) return;
  queue_.fill(0);
  // A queue of one: when the scene ends, PlayFrom(1) meets a 0 and returns to the screen.
  queue_[0] = entry;
  PlayFrom(0);
}

void Recollection::PlayFrom(int position) {
  // A 0 ends the queue. With 5, 9, 0 queued and the script of 5 missing, 9 starts and position_
  // becomes 1; if none starts, the screen comes back.
  for (int p = position; p < kRecordSlotPlaces && queue_[size_t(p)] != 0; ++p) {
    // A scene whose script is missing is passed over rather than leaving
    // the player in the script that opened the screen.
    if (!StartScene(queue_[size_t(p)])) continue;
    position_ = p;
    SystemMenu& menu = engine_.SystemMenu();
    // Skipping is offered only when another entry is queued behind this one. The bound is tested
    // first, since the last place has no successor to read.
    menu.SceneSkipShown = p + 1 < kRecordSlotPlaces && queue_[size_t(p) + 1] != 0;
    menu.EndReplayShown = true;
    return;
  }
  ReturnToScreen();
}

// The run state is changed before the load is known to succeed. On failure PlayFrom either starts
// another scene, which sets it all again, or calls ReturnToScreen, which restores mode 8 and
// clears the replay flag.
bool Recollection::StartScene(int entry) {
  if (!list_.IsScene(entry)) return false;
  RunState& run = engine_.Run();
  Interpreter& interpreter = engine_.Interpreter();
  run.EngineMode = 0;
  run.ReplayFlag = 2;
  interpreter.CallDepth = 0;
  const std::string name = std::string(kScenePrefix) + list_.labels[size_t(entry)];
  interpreter.ScriptName = name;
  engine_.ResetRunState();
  run.WindowShown = false;
  return interpreter.LoadScript(name, 1);
}

// With `leave` set, the rest of the queue is dropped; otherwise the next scene follows. After the
// last place, position_ + 1 is past the queue and PlayFrom goes straight back to the screen.
void Recollection::EndScene(bool leave) {
  engine_.Sound().StopLoopingEffect();
  if (!shown_) {
    // No screen to go back to (a replay flag left from elsewhere): play goes on.
    engine_.Run().ReplayFlag = 0;
    return;
  }
  if (leave)
    ReturnToScreen();
  else
    PlayFrom(position_ + 1);
}

void Recollection::ReturnToScreen() {
  RunState& run = engine_.Run();
  Interpreter& interpreter = engine_.Interpreter();
  run.ReplayFlag = 0;
  engine_.ResetRunState();
  // Goes back to the place Enter noted, so that a later Leave continues the script that opened the
  // screen. Mode 8 is set again below to take presses; tab_ and slot_ are untouched, so the player
  // finds the same tab and slot.
  interpreter.ReturnTo(return_);
  run.WindowShown = false;
  run.EngineMode = 8;
  queue_.fill(0);
  position_ = 0;
  selectedCell_ = kHoverNone;
  hover_ = kHoverNone;
  RedrawScreen();
  Show();
  SystemMenu& menu = engine_.SystemMenu();
  menu.SceneSkipShown = false;
  menu.EndReplayShown = false;
  engine_.Sound().PlayMusic(kScreenTrack);
}

// ---- dump ----

void Recollection::WriteDump(JsonWriter& json) const {
  json.Key("recollection");
  if (!Active()) {
    json.Null();
    return;
  }
  RecollectionSlots& slots = engine_.SystemData().Slots();
  // The clamp repeats the one in Slot(), which this const method cannot call.
  const size_t slot = size_t(std::clamp(slot_, 0, kRecordSlots - 1));
  json.BeginObject();
  json.Key("tab");
  json.Int(tab_);
  json.Key("hovered");
  json.Int(hover_);
  json.Key("queue");
  json.BeginArray();
  for (int entry : queue_) {
    if (entry == 0) break;
    json.Int(entry);
  }
  json.EndArray();
  json.Key("position");
  json.Int(position_);
  // Whether the end menu offers シーンスキップ and 回想モード終了.
  const SystemMenu& menu = engine_.SystemMenu();
  json.Key("scene_skip");
  json.Bool(menu.SceneSkipShown);
  json.Key("end_replay");
  json.Bool(menu.EndReplayShown);
  json.Key("slot");
  json.Int(slot_);
  json.Key("slot_name");
  // Slot names are converted from CP932, whereas the list's texts further down go through the
  // engine's own conversion, because only those follow the game's codec.
  json.String(Cp932ToUtf8Lossy(RecordSlotName(slots.names[slot])));
  json.Key("slot_entries");
  json.BeginArray();
  const RecordSlot& entries = slots.entries[slot];
  for (int i = 0; i < RecordSlotLength(entries); ++i) json.Int(entries[size_t(i)]);
  json.EndArray();
  json.Key("scene");
  json.Int(SelectedSceneEntry());
  json.Key("entry");
  json.Int(selectedEntry_);
  // The entries in the cells, up to the last one that holds a scene.
  json.Key("cells");
  json.BeginArray();
  // Drops trailing empty cells but keeps gaps: 0, 4, 0, 7, 0, 0 is written as 0, 4, 0, 7, so an
  // index in the array is still the cell's number. With no scenes the array is empty.
  int last = kSceneCells - 1;
  while (last >= 0 && layout_.cells[size_t(last)] == 0) --last;
  for (int k = 0; k <= last; ++k) json.Int(layout_.cells[size_t(k)]);
  json.EndArray();
  // The texts the scene list shows, in cell order (headers without "*").
  json.Key("texts");
  json.BeginArray();
  for (const SceneListItem& item : layout_.items) {
    std::string_view text = list_.Display(item.entry);
    if (item.header) text.remove_prefix(1);
    json.String(engine_.TextToUtf8(text));
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace vellum
