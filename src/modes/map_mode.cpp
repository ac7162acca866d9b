/*
 * Runs the walking map: place and facing live in script variables, and the lines of the script
 * "mapctrl" decide what is seen and can be done there. Load comes first; Enter then scans the
 * place, draws it and sets engine mode 4. Hover picks the button under the pointer, and Press and
 * Move act through PressButton, which changes place or facing, scans again and redraws. TakeJump
 * leaves the map for a script.
 */
#include "modes/map_mode.h"

#include <cstdio>

#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/blend_rows.h"
#include "graphics/scene.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "script/expression.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/engine.h"
#include "text/message_window.h"

namespace vellum {
namespace {

constexpr int kModeMap = 4;
// These are numbers of script variables. V112 is the index in script_.lines of the line Scan
// matched last, with 0 standing for none.
constexpr int kPosition = 110, kFacing = 111, kLine = 112, kClock = 100;
// Mini-maps exist for the areas (V110 / 100) 5..7.
constexpr int kFirstMiniMapArea = 5, kLastMiniMapArea = 7;
constexpr int kMiniTitleX = 10, kMiniTitleY = 10;
constexpr int kMiniBoardX = 10, kMiniBoardY = 34;
// Where the facing marker of spots 1..9 stands on the board (spot 6 sits
// two pixels left of its column).
constexpr int kSpotX[9] = {23, 85, 147, 23, 85, 145, 23, 85, 147};
constexpr int kSpotY[9] = {34, 34, 34, 3, 3, 3, 62, 62, 62};
// The transition of each move: forward, right, back, left.
constexpr int kMoveTransition[5] = {0, 21, 22, 6, 23};
constexpr int kArrivalTransition = 6;

bool Within(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

}  // namespace

void MapMode::Load() {
  Interpreter& interpreter = engine_.Interpreter();
  script_ = interpreter.LoadScript("mapctrl", 2) ? ParseMapScript(interpreter.DataScript()) : MapScript{};
  engine_.LoadPicture("sys_mcb", compass_);
  engine_.LoadPicture("sys_mab", action_);
  for (int a = 0; a < 3; ++a) {
    engine_.LoadPicture("sys_mpm" + std::to_string(a + kFirstMiniMapArea), miniTitles_[a]);
    engine_.LoadPicture("sys_mpb" + std::to_string(a + kFirstMiniMapArea), miniBoards_[a]);
  }
  for (int f = 0; f < 4; ++f) engine_.LoadPicture("sys_mpc" + std::to_string(f), markers_[f]);
  // DrawPanels takes each panel's width and height from its work picture, so these need their
  // sizes before the first drawing.
  compassWork_ = Picture(kCompassSize, kCompassSize);
  actionWork_ = Picture(kActionWidth, kActionHeight);
}

// The mask keeps the result in 0..3 whatever V111 holds (-1 gives 3, 5 gives 1), so it can index
// the letters, the markers and the neighbours.
int MapMode::Facing() const { return engine_.Vars().V(kFacing) & 3; }

std::string MapMode::PrepareAndScan() {
  char name[24];
  // Position 512 with facing 2 gives "ABG512S"; a line found by Scan may replace this name.
  std::snprintf(name, sizeof name, "ABG%03d%c", engine_.Vars().V(kPosition), "NESW"[Facing()]);
  background_ = name;
  overlay_.clear();
  return Scan();
}

std::string MapMode::Scan() {
  Variables& vars = engine_.Vars();
  const MapPosition* p = script_.Find(vars.V(kPosition));
  if (!p) return {};
  vars.SetV(kLine, 0);
  const int clock = vars.V(kClock);
  // Lines are tried in order, and a later match replaces the picture of an earlier one. The first
  // match with an action ends the scan, so the lines below it have no effect. The clock range
  // leaves out its end: 10 to 20 takes 10 and 19, not 20.
  for (int i = p->firstLine; i < p->endLine; ++i) {
    const std::optional<MapLine> line = ParseMapLine(script_.lines[size_t(i)]);
    if (!line || clock < line->from || clock >= line->to || !MapFacingMatches(line->facing, Facing()))
      continue;
    if (!line->condition.empty() && !TestCondition(line->condition, vars, engine_.Random())) continue;
    vars.SetV(kLine, i);
    if (!line->picture.empty()) (line->picture[0] == 'B' ? overlay_ : background_) = line->picture;
    if (!line->action.empty()) return line->action;
  }
  return {};
}

void MapMode::Enter() {
  const std::string action = PrepareAndScan();
  // An action starting with '!' fires on arrival. Here it jumps before the map is drawn or the
  // mode is set, whereas PressButton shows the new place first.
  if (!action.empty() && action[0] == '!') {
    TakeJump(action.substr(1));
    return;
  }
  engine_.Run().EngineMode = kModeMap;
  DrawMap();
  engine_.Transitions().RunTransition(kArrivalTransition);
}

void MapMode::DrawMap() {
  Scene& scene = engine_.Scene();
  Variables& vars = engine_.Vars();
  engine_.LoadPicture(background_, scene.Background());
  scene.BackgroundName = std::string(Cp932Prefix(background_, Scene::kBackgroundNameMax));
  scene.CharacterText = std::string(Cp932Prefix(overlay_, Scene::kCharacterTextMax));
  scene.SetCharacters(overlay_);
  scene.ComposeScene();
  // The old view must be saved before the new one overwrites it; in the other order both pictures
  // would hold the new one.
  scene.Previous().CopyFrom(scene.Composed());
  scene.Composed().CopyFrom(scene.ScenePicture());

  const int position = vars.V(kPosition);
  // Position 506 is area 5, spot 6: its marker goes to x 10 + 145 and y 34 + 3. Spots outside 1..9
  // get the board without a marker.
  const int area = position / 100;
  if (area >= kFirstMiniMapArea && area <= kLastMiniMapArea) {
    Blender& blender = engine_.Blender();
    Picture& composed = scene.Composed();
    blender.DrawSheetStacked(composed, kMiniTitleX, kMiniTitleY, miniTitles_[area - kFirstMiniMapArea]);
    blender.DrawSheetStacked(composed, kMiniBoardX, kMiniBoardY, miniBoards_[area - kFirstMiniMapArea]);
    const int spot = position % 100;
    if (spot >= 1 && spot <= 9)
      blender.DrawSheetStacked(composed, kMiniBoardX + kSpotX[spot - 1], kMiniBoardY + kSpotY[spot - 1],
                               markers_[Facing()]);
  }
  hovered_ = 0;
  DrawPanels(false, false);
}

void MapMode::DrawPanels(bool pressed, bool toScreen) {
  const int h = hovered_;
  int compassCell = 1, actionCell = 1;
  // Cell 1 is the idle look, cells 2..5 the hovered looks of buttons 1..4 and 6..9 the pressed
  // ones: button 3 takes cell 4, or 8 when pressed.
  if (h >= 1 && h <= 4) compassCell = pressed ? 5 + h : 1 + h;
  if (h == 5) actionCell = pressed ? 3 : 2;
  Picture& composed = engine_.Scene().Composed();
  Picture& box = engine_.Platform().PaintBox();
  const Blender& blender = engine_.Blender();
  // Each cell is blended through its sheet's mask cell (cell 0) over what
  // the composed picture holds there; a sheet too small for the cell is
  // left out.
  auto panel = [&](const Picture& sheet, Picture& work, int cell, int x, int y) {
    const int w = work.Width(), h = work.Height();
    work.CopyFrom(composed, x, y, w, h, 0, 0);
    if (sheet.Width() >= w * (cell + 1) && sheet.Height() >= h) {
      const int groups = GroupsForPixels(w);
      for (int r = 0; r < h; ++r)
        blender.MaskBlendRow(work.Row(r), sheet.Row(r) + size_t(w) * 3 * size_t(cell), groups,
                             sheet.Row(r), work.Row(r));
    }
    Picture& target = toScreen ? box : composed;
    // When drawing to the screen the composed picture is only read, so it keeps its idle panels
    // and a highlight needs no undoing there.
    target.CopyFrom(work, 0, 0, w, h, x, y);
    if (toScreen) engine_.Platform().Invalidate({x, y, w, h});
  };
  panel(compass_, compassWork_, compassCell, kCompassX, kCompassY);
  panel(action_, actionWork_, actionCell, kActionX, kActionY);
}

void MapMode::Hover(int x, int y) {
  // 0 means no button. Right and bottom edges are outside an area; the point (705, 497) lies in
  // both 3 and 4, and 4 wins.
  int button = 0;
  // Later tests win where the areas overlap.
  if (Within(x, y, 705, 430, 743, 463)) button = 1;
  if (Within(x, y, 741, 463, 773, 498)) button = 2;
  if (Within(x, y, 705, 497, 743, 530)) button = 3;
  if (Within(x, y, 673, 462, 706, 498)) button = 4;
  if (engine_.Vars().V(kLine) != 0 && Within(x, y, 660, 540, 788, 596)) button = 5;
  if (button == hovered_) return;
  hovered_ = button;
  DrawPanels(false, true);
}

void MapMode::Press(MouseButton, int x, int y) {
  // PressButton acts on hovered_, so that must first match the pressed point.
  Hover(x, y);
  PressButton();
}

void MapMode::Move(int button) {
  // Keys arrive while a move's transition lets messages in; a second move
  // inside the first would run a transition within a transition.
  const RunState& run = engine_.Run();
  if (run.Busy || run.EffectRunning) return;
  hovered_ = button;
  PressButton();
}

void MapMode::PressButton() {
  Variables& vars = engine_.Vars();
  // Copied, because DrawMap sets hovered_ to 0 before the move's transition is looked up below.
  const int button = hovered_;
  if (button != 0) {
    DrawPanels(true, true);
    engine_.Platform().Present();
  }
  const MapPosition* here = script_.Find(vars.V(kPosition));
  if (!here) return;
  switch (button) {
    case 1: {
      const int destination = here->neighbours[size_t(Facing())];
      if (destination == 0) return;
      const MapPosition* there = script_.Find(destination);
      // A true entry condition jumps to a script in place of the move, and V110 keeps the old
      // place.
      if (there && !there->entryCondition.empty() &&
          TestCondition(there->entryCondition, vars, engine_.Random())) {
        TakeJump(there->entryJump);
        return;
      }
      vars.SetV(kPosition, destination);
      break;
    }
    case 2: vars.SetV(kFacing, vars.V(kFacing) + 1); break;
    case 3: vars.SetV(kFacing, vars.V(kFacing) + 2); break;
    case 4: vars.SetV(kFacing, vars.V(kFacing) - 1); break;
    case 5: {
      // V112 is a script variable, so its value is checked before it serves as an index. Actions
      // with '!' belong to arrival and are not taken here.
      const int line = vars.V(kLine);
      if (line <= 0 || line >= int(script_.lines.size())) return;
      const std::optional<MapLine> l = ParseMapLine(script_.lines[size_t(line)]);
      if (l && !l->action.empty() && l->action[0] != '!') TakeJump(l->action);
      return;
    }
    default: return;
  }
  // Turns wrap round: left from 0 gives -1, stored as 3; right from 3 gives 4, stored as 0.
  vars.SetV(kFacing, vars.V(kFacing) & 3);
  const std::string action = PrepareAndScan();
  DrawMap();
  if (!action.empty() && action[0] == '!') {
    engine_.Transitions().RunTransition(kArrivalTransition);
    TakeJump(action.substr(1));
    return;
  }
  engine_.Transitions().RunTransition(kMoveTransition[button]);
}

void MapMode::TakeJump(const std::string& text) {
  Scene& scene = engine_.Scene();
  Picture& composed = scene.Composed();
  // The map's controls leave the screen.
  for (Rect r : {Rect{kCompassX, kCompassY, kCompassSize, kCompassSize},
                 Rect{kActionX, kActionY, kActionWidth, kActionHeight}}) {
    composed.CopyFrom(scene.ScenePicture(), r.x, r.y, r.w, r.h, r.x, r.y);
    scene.PresentComposed(r);
  }
  const MapJump jump = SplitMapJump(text);
  Interpreter& interpreter = engine_.Interpreter();
  RunState& run = engine_.Run();
  interpreter.ScriptName = jump.script.substr(0, Interpreter::kMaxScriptNameBytes);
  run.WindowShown = false;
  engine_.ResetRunState();
  interpreter.LoadScript(jump.script, 1);
  // The label is looked for after the load, since it belongs to the new script.
  if (jump.hasLabel) interpreter.GotoLabel(jump.label);
  engine_.MessageWindow().InvalidateWindowImage();
  engine_.MessageWindow().ComposeWindowImage();
  run.EngineMode = 0;
}

void MapMode::WriteDump(JsonWriter& json) const {
  json.Key("map");
  // The key is already written, so it needs a value in other modes too: null.
  if (engine_.Run().EngineMode != kModeMap) {
    json.Null();
    return;
  }
  const Variables& vars = engine_.Vars();
  json.BeginObject();
  json.Key("position");
  json.Int(vars.V(kPosition));
  json.Key("facing");
  json.Int(vars.V(kFacing));
  json.Key("line");
  json.Int(vars.V(kLine));
  json.Key("background");
  json.String(Cp932ToUtf8Lossy(background_));
  json.Key("overlay");
  json.String(Cp932ToUtf8Lossy(overlay_));
  json.Key("hovered");
  json.Int(hovered_);
  json.EndObject();
}

}  // namespace vellum
