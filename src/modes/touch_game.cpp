/*
 * Runs a touch mini-game: it loads pictures, touch areas and event lists from a file, turns the
 * mouse into drag, click and bend gestures, and runs the event lines that answer them. Start loads
 * the file and runs $INIT; Press picks an area and its gesture, Hover follows it and Release
 * finishes it with $COMMON. Events pass through RunEvent, RunLines and RunCommand, and share their
 * values with the scenario through the script variables. `busy_` keeps the mouse from starting an
 * event while another runs. A called script suspends the event until ResumeAfterCall, and End may
 * come in the middle of an event, so `running_` is tested again after each one.
 */
#include "modes/touch_game.h"

#include <algorithm>
#include <cstdio>

#include "common/file_io.h"
#include "common/json_writer.h"
#include "common/text_encoding.h"
#include "graphics/scene.h"
#include "graphics/transitions.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "sound/sound.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"

namespace vellum {
namespace {

namespace fs = std::filesystem;

// The variables of the game with a fixed meaning (%n = V(600 + n)).
constexpr int kCursorFrame = 2;
constexpr int kPointerX = 4, kPointerY = 5;
constexpr int kStartX = 6, kStartY = 7;
constexpr int kStartCellX = 8, kStartCellY = 9;
constexpr int kCellX = 10, kCellY = 11;
// The grid value at the drag's distance from its start, or −1 when that distance leaves the grid.
constexpr int kDragValue = 12;
// The picture shown last. PutPicture and Fade do nothing when asked for the same number again.
constexpr int kLastPicture = 13;
// How far a bend may be pulled, in tenths of half the area's width and height.
constexpr int kBendLimit = 14;
constexpr int kCursor = 16;
constexpr int kCaptionX = 17, kCaptionY = 18, kCaptionColumns = 19;
// When not 0, the next change of cursor plays one round of frames and then clears this.
constexpr int kAnimateCursor = 90;
constexpr int kAreaOff = 91;  // %91..%98: area 0..7 switched off

// S091: the line a called script resumes the event at; S092: a game runs.
constexpr int kResumeLine = 91;
constexpr int kGameRunning = 92;

// The list of this area also holds the events that belong to the whole game: $INIT, $COMMON and
// the $CVPOOL sections.
constexpr int kGameWideArea = 7;
constexpr int kAnimFrameMs = 50;
constexpr int kAnimMaxPictures = 20;
constexpr int kFadePeriodMs = 40;
constexpr int kFadeDefaultSteps = 8;
constexpr int kCursorFrames = 21;
constexpr int kCursorStepMs = 15;
constexpr int kCaptionHeight = 180;
constexpr int kCaptionLineHeight = 32;
constexpr int kCaptionDefaultColumns = 12;
// A $COMMON that runs COMMON again would recurse without end.
constexpr int kMaxCommonDepth = 8;

// The whole strings must match, so an event line with a trailing blank is not found under its
// plain name.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Cp932UpperCase(a) == Cp932UpperCase(b);
}

}  // namespace

TouchGame::TouchGame(Engine& engine) : engine_(engine) {}
TouchGame::~TouchGame() = default;

// These are the variables that %n names in event lines, so an event can change a gesture's start
// point or limits while the gesture lasts.
int32_t TouchGame::P(int n) const { return engine_.Vars().V(kTouchVariableBase + n); }
void TouchGame::SetP(int n, int32_t value) { engine_.Vars().SetV(kTouchVariableBase + n, value); }

// On any failure `file_` stays as it was, which Start has just made empty, and the reason is
// printed only in verbose mode. The game then runs without pictures or events.
bool TouchGame::ReadFile(std::string_view name) {
  auto note = [&](const std::string& why) {
    if (engine_.Options().verbose)
      std::fprintf(stderr, "vellum: touch game \"%s\": %s\n", Cp932ToUtf8Lossy(name).c_str(),
                   why.c_str());
    return false;
  };
  const std::optional<fs::path> path = FindGameFile(engine_.Options().gameDir, name);
  if (!path) return note("no file funi/" + Cp932ToUtf8Lossy(name) + ".fpe; the game starts empty");
  std::error_code ec;
  const uintmax_t size = fs::file_size(*path, ec);
  // The size is tested before reading, so that an oversized file is never loaded into memory.
  if (ec || size > FpeFile::kMaxFileBytes)
    return note(path->string() + ": too large for a game file; the game starts empty");
  std::string error;
  const std::optional<Bytes> bytes = ReadWholeFile(*path, &error);
  if (!bytes) return note(error + "; the game starts empty");
  std::optional<FpeFile> parsed = ParseFpe(*bytes, &error);
  if (!parsed) return note(path->string() + ": " + error + "; the game starts empty");
  file_ = std::move(*parsed);
  for (int a = 0; a < FpeFile::kAreas; ++a) {
    const FpeArea& area = file_.areas[size_t(a)];
    if (area.disabled)
      note(path->string() + ": area " + std::to_string(a) + " " + AreaFault(area) +
           "; it can never be touched");
  }
  return true;
}

void TouchGame::Start(std::string_view name) {
  std::string why;
  // The name is tested before anything changes, so a refused name leaves the variables and a
  // running game as they were.
  if (!IsPlainGameName(name, &why)) {
    // The name comes from script text: it may only name a file in "funi".
    if (engine_.Options().verbose)
      std::fprintf(stderr, "vellum: touch game \"%s\" refused: %s\n",
                   Cp932ToUtf8Lossy(name).c_str(), why.c_str());
    return;
  }
  Variables& vars = engine_.Vars();
  // A fresh game: empty grids, tables and lists until the file fills them.
  file_ = FpeFile{};
  pools_.clear();
  caption_.clear();
  if (vars.S(kGameRunning) == 0) vars.SetS(kGameRunning, 1);
  ReadFile(name);
  name_ = std::string(name);
  running_ = true;
  gesture_ = 0;
  hovered_ = 0;
  lastDragM_ = lastDragK_ = 0;

  Scene& scene = engine_.Scene();
  // Picture 0 is the background. It becomes the scene's picture and the composed one, on which
  // later pictures are laid, and DrawBend takes its pixels from it.
  if (!file_.pictures.empty()) {
    Picture& background = file_.pictures[0].pixels;
    scene.ScenePicture().CopyFrom(background);
    scene.Composed().CopyFrom(background);
    Show(background, 0, 0);
    background.CopyFrom(scene.Composed(), 0, 0, background.Width(), background.Height(), 0, 0);
  }
  // The mode is set before $INIT runs, so that an $INIT that calls a script
  // or ends the game leaves the mode as that command set it.
  engine_.Run().EngineMode = 11;
  currentArea_ = kGameWideArea;
  busy_ = true;
  RunEvent("$INIT");
  busy_ = false;
}

// Drops all that came from the file, so a reference to an area, picture or line must not be used
// after a command or wait until `running_` has been tested.
void TouchGame::End() {
  file_ = FpeFile{};
  pools_.clear();
  bend_ = BendMask{};
  bendWork_ = Picture{};
  running_ = false;
  busy_ = false;
  gesture_ = 0;
  engine_.Vars().SetS(kGameRunning, 0);
  engine_.Run().EngineMode = 0;
  // The scenario gets its own pointer back.
  ShowCursor(0);
}

// Clears the pending resume even when no game runs, so that a later return from a script does not
// try to go on with an event.
void TouchGame::Abandon() {
  engine_.Vars().SetS(kResumeLine, 0);
  if (running_) End();
}

void TouchGame::ResumeAfterCall() {
  Variables& vars = engine_.Vars();
  const int line = vars.S(kResumeLine);
  // Cleared before the event goes on, because the remaining lines may call another script and
  // store a new resume line.
  vars.SetS(kResumeLine, 0);
  // A resume line left from a game no longer running (a game loaded over
  // it) has nothing to resume: the scenario goes on reading.
  if (!running_) return;
  engine_.Run().EngineMode = 11;
  currentArea_ = resumeArea_;
  busy_ = true;
  // A line past the end of the list runs nothing, so a stale number does no harm beyond ending the
  // event.
  RunLines(resumeArea_, size_t(std::max(line, 0)));
  busy_ = false;
}

// Where areas overlap, the lowest number wins. Kind 1 is touched anywhere in its rectangle, kinds
// 2 and 3 only where the grid cell is not 0; elsewhere the search goes on to the next area.
int TouchGame::AreaAt(int x, int y) const {
  for (int a = 0; a < FpeFile::kAreas; ++a) {
    if (P(kAreaOff + a) != 0) continue;
    const FpeArea& area = file_.areas[size_t(a)];
    if (area.disabled || !area.Contains(x, y)) continue;
    if (area.kind == 1) return a;
    if (area.kind == 2 || area.kind == 3) {
      // Multiplying before dividing spreads the cells over the full width, even of a narrow area:
      // 25 pixels into a width of 170 is 25 · 17 / 170 = 2.
      const int cx = int(int64_t(x - area.left) * FpeArea::kGridSide / (area.right - area.left));
      const int cy = int(int64_t(y - area.top) * FpeArea::kGridSide / (area.bottom - area.top));
      if (area.Cell(cx, cy) != 0) return a;
    }
  }
  return -1;
}

// An area narrower (or lower) than 17 pixels has cells of size 0; its cell
// numbers count as 0 rather than dividing by zero.
int TouchGame::CellX(int a, int x) const {
  const FpeArea& area = file_.areas[size_t(a)];
  const int64_t cell = (int64_t(area.right) - area.left) / FpeArea::kGridSide;
  // Cells are numbered from −8, with 0 in the middle: in a width of 170 the offset 85 is cell 8 −
  // 8 = 0. The cell size is rounded down, so in a width of 180 the offset 175 gives 17 − 8 = 9,
  // and a pointer outside the area gives numbers beyond that range too.
  return int(cell == 0 ? 0 : (int64_t(x) - area.left) / cell) - 8;
}

int TouchGame::CellY(int a, int y) const {
  const FpeArea& area = file_.areas[size_t(a)];
  const int64_t cell = (int64_t(area.bottom) - area.top) / FpeArea::kGridSide;
  return int(cell == 0 ? 0 : (int64_t(y) - area.top) / cell) - 8;
}

void TouchGame::Press(MouseButton, int x, int y) {
  if (!running_ || gesture_ != 0 || busy_) return;
  const int a = AreaAt(x, y);
  if (a < 0) {
    gesture_ = 0;
    return;
  }
  const FpeArea& area = file_.areas[size_t(a)];
  busy_ = true;
  // AreaAt returns only areas of kind 1, 2 or 3, so from here on a gesture is under way, and
  // another press is ignored until it has ended.
  gesture_ = area.kind;
  currentArea_ = a;
  // Start and current values are set together before the event runs, so its lines already read the
  // new gesture's position.
  SetP(kPointerX, x);
  SetP(kStartX, x);
  SetP(kPointerY, y);
  SetP(kStartY, y);
  SetP(kStartCellX, CellX(a, x));
  SetP(kCellX, CellX(a, x));
  SetP(kStartCellY, CellY(a, y));
  SetP(kCellY, CellY(a, y));
  lastDragM_ = lastDragK_ = 0;
  switch (gesture_) {
    case 1:
      SetP(kDragValue, 0);
      // Picture 0 counts as shown at the start of a drag, so asking for it has no effect until
      // another picture has been put.
      SetP(kLastPicture, 0);
      RunEvent("$DRAG_START");
      break;
    case 2:
      RunEvent("$CLICK_START");
      break;
    case 3:
      // The mask is built once per bend and reused for every move and for the swing back.
      bend_.Build(area.right - area.left, area.bottom - area.top);
      RunEvent("$BEND_START");
      break;
  }
  // When the event ended the game, End has already cleared the flag.
  if (running_) busy_ = false;
}

void TouchGame::Hover(int x, int y) {
  if (!running_) return;
  // The pointer is stored even while an event runs, so that an event in the middle of a wait can
  // read where it is now.
  SetP(kPointerX, x);
  SetP(kPointerY, y);
  if (busy_) return;
  busy_ = true;
  if (gesture_ != 0) {
    const int a = currentArea_;
    const FpeArea& area = file_.areas[size_t(a)];
    SetP(kCellX, CellX(a, x));
    SetP(kCellY, CellY(a, y));
    const int64_t w = int64_t(area.right) - area.left, h = int64_t(area.bottom) - area.top;
    const int dx = x - P(kStartX), dy = y - P(kStartY);
    if (gesture_ == 1) {
      const int64_t cellW = w / FpeArea::kGridSide, cellH = h / FpeArea::kGridSide;
      // The distance from the start in whole cells, rounded towards 0: with cells 10 wide, −9 is 0
      // and 25 is 2.
      const int m = cellW == 0 ? 0 : int(dx / cellW);
      const int k = cellH == 0 ? 0 : int(dy / cellH);
      // The event runs once per cell entered, not once per mouse move.
      if (m != lastDragM_ || k != lastDragK_) {
        lastDragM_ = m;
        lastDragK_ = k;
        const bool inside = m >= -8 && m <= 8 && k >= -8 && k <= 8;
        // The grid is read by distance, not by position: its middle cell (8, 8) stands for no
        // movement.
        SetP(kDragValue, inside ? area.Cell(m + 8, k + 8) : -1);
        RunEvent("$DRAG_MOVE");
      }
    } else if (gesture_ == 3) {
      const int64_t limit = P(kBendLimit);
      // With %14 at 5 and an area 200 wide the limit is 5 · 100 / 10 = 50, so a pull of 51 lets go
      // by itself.
      if (std::abs(int64_t(dx)) > limit * (w / 2) / 10 ||
          std::abs(int64_t(dy)) > limit * (h / 2) / 10) {
        SnapBack(dx, dy);
        RunEvent("$BEND_END");
        // With the gesture over, the button's later release runs neither $BEND_END a second time
        // nor $COMMON.
        gesture_ = 0;
      } else {
        // Drawn before the event, so that pictures the event puts lie on top of the bent area.
        DrawBend(dx, dy);
        RunEvent("$BEND_MOVE");
      }
    }
  } else {
    const int a = AreaAt(x, y);
    if (a >= 0) {
      // `hovered_` is the area number plus 1, with 0 for none, so $ON_MOUSE runs once on entering
      // an area and again only after the pointer has been elsewhere.
      if (hovered_ != a + 1) {
        currentArea_ = a;
        RunEvent("$ON_MOUSE");
        hovered_ = a + 1;
      }
    } else {
      hovered_ = 0;
      if (P(kCursor) != 0) {
        SetP(kCursor, 0);
        ShowCursor(0);
      }
    }
  }
  if (running_) busy_ = false;
}

void TouchGame::Release(int x, int y) {
  if (!running_ || busy_ || engine_.Vars().S(kResumeLine) != 0) return;
  busy_ = true;
  // A click has no end event of its own; its release goes straight to $COMMON.
  if (gesture_ == 1) {
    RunEvent("$DRAG_END");
  } else if (gesture_ == 3) {
    SnapBack(x - P(kStartX), y - P(kStartY));
    RunEvent("$BEND_END");
  }
  // An event that ended the game or called a script ends the release too.
  if (running_ && engine_.Vars().S(kResumeLine) == 0) {
    if (gesture_ != 0) {
      currentArea_ = kGameWideArea;
      RunEvent("$COMMON");
    }
    gesture_ = 0;
  }
  if (running_) busy_ = false;
}

// Looks in the list of `currentArea_`, which the caller must have set, and runs the lines after
// the first match. An event without a matching line does nothing.
void TouchGame::RunEvent(std::string_view name) {
  if (!running_ || currentArea_ < 0 || currentArea_ >= FpeFile::kAreas) return;
  const std::vector<std::string>& lines = file_.events[size_t(currentArea_)];
  for (size_t i = 0; i < lines.size(); ++i) {
    if (EqualsIgnoringCase(lines[i], name)) {
      RunLines(currentArea_, i + 1);
      return;
    }
  }
}

void TouchGame::RunLines(int area, size_t index) {
  // The list is looked up afresh on every line: a command may end the game,
  // which empties it.
  const std::vector<std::string>& lines = file_.events[size_t(area)];
  while (running_ && index < lines.size()) {
    // The next "$" line ends the event, but only with the "$" in the first column, as the raw line
    // is tested.
    if (!lines[index].empty() && lines[index][0] == '$') return;
    const EventLine line = PrepareEventLine(lines[index]);
    const char first = line.text.empty() ? '\0' : line.text[0];
    // Lines with any other first character, "}" and "~" among them, do nothing when reached.
    if (first == '%') {
      RunTouchAssignment(line.text, engine_.Vars(), engine_.Random());
    } else if (first == '{') {
      if (!TestTouchCondition(std::string_view(line.text).substr(1), engine_.Vars(),
                              engine_.Random())) {
        // The line found is a "{" to test next, or the line after a "}" or "~".
        index = AfterFalseCondition(lines, index).next;
        continue;
      }
    } else if (first == '@') {
      // True means the event must stop here, because it was handed over to a script or to $COMMON,
      // or the game has ended.
      if (RunCommand(index, std::string_view(line.text).substr(1))) return;
    }
    ++index;
  }
}

// `afterAt` comes from the prepared line, so arguments such as sound and script names arrive
// upper-cased.
bool TouchGame::RunCommand(size_t index, std::string_view afterAt) {
  std::string_view arg;
  switch (MatchTouchCommand(afterAt, arg)) {
    case TouchCommand::None:
    case TouchCommand::Go:
    case TouchCommand::Wait:
      return false;
    case TouchCommand::Script:
      CallScript(index, arg);
      return true;
    case TouchCommand::Put:
      PutPicture(ParseTouchNumber(arg));
      return false;
    case TouchCommand::Anim:
      Animate(arg);
      return false;
    case TouchCommand::Cv:
      engine_.Sound().PlaySound(std::string(arg));
      return false;
    case TouchCommand::Exit:
      End();
      return true;
    case TouchCommand::Fade:
      Fade(arg);
      return false;
    case TouchCommand::Common:
      // $COMMON takes the place of the rest of the event and does not return to it. Past the depth
      // limit the event simply ends.
      currentArea_ = kGameWideArea;
      if (commonDepth_ < kMaxCommonDepth) {
        ++commonDepth_;
        RunEvent("$COMMON");
        --commonDepth_;
      }
      return true;
    case TouchCommand::Abort:
      ShowCursor(0);
      SetP(kCursor, 0);
      // Without a gesture the release runs no closing events, while the lines after this command
      // still run.
      gesture_ = 0;
      return false;
    case TouchCommand::Icon:
      Icon(ParseTouchNumber(arg));
      return false;
    case TouchCommand::Rcv:
      RandomVoice(ParseTouchNumber(arg));
      return false;
  }
  return false;
}

void TouchGame::CallScript(size_t index, std::string_view arg) {
  Scene& scene = engine_.Scene();
  Interpreter& interpreter = engine_.Interpreter();
  Variables& vars = engine_.Vars();
  RunState& run = engine_.Run();
  // The called script's scene starts from what the game shows.
  scene.Background().CopyFrom(scene.Composed());
  scene.ScenePicture().CopyFrom(scene.Composed());
  // The line after the command is stored, so the number is at least 1 and 0 can mean that nothing
  // is pending.
  vars.SetS(kResumeLine, int32_t(index + 1));
  resumeArea_ = currentArea_;
  const ScriptTarget target = ParseScriptTarget(arg);
  const int depth = interpreter.CallDepth;
  bool called = false;
  if (depth >= 0 && depth < Interpreter::kMaxCallDepth) {
    // The return place is written above the current depth and counts only once CallDepth grows, so
    // a script that fails to load leaves the call stack as it was.
    interpreter.CallReturns[size_t(depth)] = interpreter.ReadPos;
    interpreter.CallNames[size_t(depth)] = interpreter.ScriptName;
    if (interpreter.LoadScript(std::string(target.name), 1)) {
      called = true;
      interpreter.ScriptName =
          std::string(target.name.substr(0, Interpreter::kMaxScriptNameBytes));
      engine_.ResetRunState();
      interpreter.CallDepth += 1;
      run.EngineMode = 0;
      if (target.hasLabel) interpreter.GotoLabel(target.label);
      vars.SetS(150, 0);
      run.WindowShown = false;
      engine_.MessageWindow().InvalidateWindowImage();
      engine_.MessageWindow().ComposeWindowImage();
    }
  }
  // A script that cannot be called leaves no resume pending: with one, every
  // release would be ignored and the game could not go on.
  if (!called) vars.SetS(kResumeLine, 0);
  gesture_ = 0;
  ShowCursor(0);
  SetP(kCursor, 0);
}

// Changes only what is on the screen. A picture that is to stay must also be copied into the
// composed picture by the caller; bends and captions are not, so later drawing that starts from
// there does not contain them.
void TouchGame::Show(const Picture& source, int x, int y) {
  Platform& platform = engine_.Platform();
  platform.PaintBox().CopyFrom(source, 0, 0, source.Width(), source.Height(), x, y);
  // Only the part inside the picture area is marked for redrawing, and nothing when the picture
  // lies wholly outside.
  const Rect shown = Intersect({x, y, source.Width(), source.Height()},
                               {0, 0, Platform::kPictureWidth, Platform::kPictureHeight});
  if (!shown.Empty()) platform.Invalidate(shown);
  platform.Present();
}

void TouchGame::Wait(int ms) {
  Transitions& transitions = engine_.Transitions();
  transitions.WaitUntilTick(engine_.Platform().NowMs() + uint64_t(std::max(ms, 0)));
}

// Picture numbers beyond the file's pictures draw nothing (the original
// read past its tables).
void TouchGame::PutPicture(int n) {
  if (n < 0 || n == P(kLastPicture) || n >= int(file_.pictures.size())) return;
  SetP(kLastPicture, n);
  const FpePicture& p = file_.pictures[size_t(n)];
  Show(p.pixels, p.x, p.y);
  engine_.Scene().Composed().CopyFrom(p.pixels, 0, 0, p.pixels.Width(), p.pixels.Height(), p.x,
                                      p.y);
}

// Shows a comma list of pictures one after another. An item "@ms" sets the time for those after
// it: "4,5,@100,6" shows 4 and 5 for 50 ms each and 6 for 100 ms.
void TouchGame::Animate(std::string_view list) {
  int frameMs = kAnimFrameMs;
  int last = -1;
  int shown = 0;
  while (running_ && shown < kAnimMaxPictures) {
    const size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    if (!item.empty() && item.front() == '@') {
      frameMs = ParseTouchNumber(item.substr(1));
    } else if (!item.empty()) {
      // Numbers outside the file's pictures count towards the limit too, though they show nothing
      // and take no time.
      ++shown;
      const int n = ParseTouchNumber(item);
      if (n >= 0 && n < int(file_.pictures.size())) {
        const FpePicture& p = file_.pictures[size_t(n)];
        Show(p.pixels, p.x, p.y);
        SetP(kLastPicture, n);
        last = n;
        Wait(frameMs);
      }
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  // Only the last frame enters the composed picture; the ones before it were on the screen alone.
  if (running_ && last >= 0) {
    const FpePicture& p = file_.pictures[size_t(last)];
    engine_.Scene().Composed().CopyFrom(p.pixels, 0, 0, p.pixels.Width(), p.pixels.Height(), p.x,
                                        p.y);
  }
}

void TouchGame::Fade(std::string_view arg) {
  const int n = ParseTouchNumber(arg);
  if (n == P(kLastPicture)) return;
  // Stored before the range test, so a number without a picture also replaces the one remembered.
  SetP(kLastPicture, n);
  if (n < 0 || n >= int(file_.pictures.size())) return;
  const size_t comma = arg.find(',');
  int steps = comma == std::string_view::npos ? 0 : ParseTouchNumber(arg.substr(comma + 1));
  // 0 or missing means 8; so does a negative count (it would divide by
  // zero or never end), and the weight always grows by at least 1.
  if (steps <= 0) steps = kFadeDefaultSteps;
  // With 8 steps the weight grows by 256 / 9 = 28, through 28, 56 and so on to 252. With 300 steps
  // the division gives 0, and the minimum of 1 keeps the fade moving.
  const int step = std::max(1, 256 / (steps + 1));

  const FpePicture& p = file_.pictures[size_t(n)];
  Picture& composed = engine_.Scene().Composed();
  // A copy of what lies beneath, so that every weight mixes the same two pictures instead of the
  // previous mix.
  Picture under(p.pixels.Width(), p.pixels.Height());
  under.CopyFrom(composed, p.x, p.y, under.Width(), under.Height(), 0, 0);
  Picture mix = under;
  Transitions& transitions = engine_.Transitions();
  transitions.StartFrameClock();
  // The step is multiplied by the frames WaitFrame reports, so a slow machine skips weights rather
  // than lengthening the fade.
  for (int w = 0; running_ && (w += step * transitions.WaitFrame(kFadePeriodMs)) < 255;) {
    engine_.Blender().FadePictures(under, p.pixels, w, mix);
    Show(mix, p.x, p.y);
  }
  // `p` belongs to the file's data, which End empties, so it may be used below only while the game
  // still runs.
  if (!running_) return;
  // The loop stops short of full weight, so the picture itself is drawn last.
  Show(p.pixels, p.x, p.y);
  composed.CopyFrom(p.pixels, 0, 0, p.pixels.Width(), p.pixels.Height(), p.x, p.y);
}

void TouchGame::Icon(int n) {
  if (n == P(kCursor)) return;
  SetP(kCursor, n);
  ShowCursor(n);
  if (n == 0 || P(kAnimateCursor) == 0) return;
  const int32_t start = P(kCursorFrame);
  for (int k = 0; k < kCursorFrames && running_; ++k) {
    // Taking the remainder twice keeps the frame in 0..20 even when the start is negative: −3
    // gives 18.
    SetP(kCursorFrame, ((start + k) % kCursorFrames + kCursorFrames) % kCursorFrames);
    Wait(kCursorStepMs);
  }
  // The round of 21 frames, about 315 ms, ends on the frame it began with.
  SetP(kCursorFrame, start);
  SetP(kAnimateCursor, 0);
}

// Cursor n comes from the picture numbered n + 24, so 1 loads "sys_cur25". The left half of the
// sheet is the colour, the right half the mask, and the hot spot is the middle. Without a usable
// sheet the number is passed on with empty pictures.
void TouchGame::ShowCursor(int n) {
  CursorImage cursor;
  cursor.number = n;
  const int id = n + 24;
  if (n != 0 && id >= kFirstCursor && id < kFirstCursor + kCursorCount) {
    char name[16];
    std::snprintf(name, sizeof name, "sys_cur%02d", id);
    Picture sheet;
    if (engine_.LoadPicture(name, sheet) && sheet.Width() >= 2) {
      const int w = sheet.Width() / 2, h = sheet.Height();
      cursor.colour.Resize(w, h);
      cursor.colour.CopyFrom(sheet, 0, 0, w, h, 0, 0);
      cursor.mask.Resize(w, h);
      cursor.mask.CopyFrom(sheet, w, 0, w, h, 0, 0);
      cursor.hotX = w / 2;
      cursor.hotY = h / 2;
    }
  }
  engine_.Platform().SetCursor(cursor);
}

void TouchGame::RandomVoice(int n) {
  // Entries are taken from a shuffled pool until it is empty, so each is played once before the
  // section is read and shuffled again.
  std::vector<std::string>& pool = pools_[n];
  if (pool.empty()) {
    // The pools' sections lie in the game-wide list, among its events.
    const std::vector<std::string>& lines = file_.events[kGameWideArea];
    const std::string section = "$CVPOOL" + std::to_string(n);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!EqualsIgnoringCase(lines[i], section)) continue;
      for (size_t j = i + 1; j < lines.size() && !(!lines[j].empty() && lines[j][0] == '$'); ++j)
        pool.push_back(lines[j]);
      break;
    }
    for (size_t i = 0; i < pool.size(); ++i)
      std::swap(pool[i], pool[size_t(engine_.Random().Next(int(pool.size())))]);
    // A section that is missing or has no lines plays nothing; taking the front of an empty pool
    // would be undefined.
    if (pool.empty()) return;
  }
  // Copied because the erase below destroys the pool's own string, while the caption still needs a
  // view of the text.
  const std::string entry = pool.front();
  pool.erase(pool.begin());
  const size_t comma = entry.find(',');
  // An entry is a sound name, optionally followed by a comma and its caption. Without a comma the
  // whole entry is the name and an earlier caption stays.
  engine_.Sound().PlaySound(entry.substr(0, comma));
  if (comma != std::string::npos) DrawCaption(std::string_view(entry).substr(comma + 1));
}

void TouchGame::DrawCaption(std::string_view text) {
  caption_ = std::string(text);
  GlyphRenderer& glyphs = engine_.Glyphs();
  const int pitch = glyphs.Settings().fontSize + 3;
  const int columns = P(kCaptionColumns) == 0 ? kCaptionDefaultColumns : P(kCaptionColumns);
  // Never wider than the picture area, whatever %19 says.
  const int width = int(std::clamp<int64_t>(int64_t(pitch) * columns + 20, 0, Scene::kWidth));
  const int x = P(kCaptionX), y = P(kCaptionY);
  Picture caption(width, kCaptionHeight);
  // The ground comes from the composed picture, which holds no captions, so the new text replaces
  // an earlier one at the same place instead of overprinting it.
  caption.CopyFrom(engine_.Scene().Composed(), x, y, width, kCaptionHeight, 0, 0);
  for (const CaptionCell& cell : LayoutCaption(text, columns, pitch)) {
    // A last odd byte is drawn with a zero second byte, as the pairs are read.
    const char pair[2] = {cell.bytes[0], cell.bytes.size() > 1 ? cell.bytes[1] : '\0'};
    glyphs.PrepareGlyph(std::string_view(pair, 2));
    glyphs.DrawGlyph(caption, pitch * cell.column, kCaptionLineHeight * cell.row);
  }
  Show(caption, x, y);
}

// Needs the mask that Press built for the current area. The pixels come from picture 0, so
// pictures put since then do not show in the bent area.
void TouchGame::DrawBend(int dx, int dy) {
  if (file_.pictures.empty()) return;
  const FpeArea& area = file_.areas[size_t(currentArea_)];
  bend_.Draw(file_.pictures[0].pixels, {area.left, area.top, bend_.Width(), bend_.Height()}, dx,
             dy, bendWork_);
  Show(bendWork_, area.left, area.top);
}

void TouchGame::SnapBack(int dx, int dy) {
  Transitions& transitions = engine_.Transitions();
  transitions.StartFrameClock();
  int drawn = 0;
  // `s` advances by the frames that have passed, starting from the first wait, so late steps are
  // skipped and the swing keeps its length.
  for (int s = 0; running_ && (s += transitions.WaitFrame(BendMask::kSnapPeriodMs)) <= BendMask::kSnapSteps;) {
    const auto [ox, oy] = BendMask::SnapOffset(s, dx, dy);
    DrawBend(ox, oy);
    drawn = s;
  }
  // On a slow machine the steps that settle it may have been dropped.
  if (running_ && drawn < BendMask::kSnapSteps - 4) DrawBend(0, 0);
}

void TouchGame::WriteDump(JsonWriter& json) const {
  json.Key("touch");
  // A game that waits for a called script still counts as active: the mode is then no longer 11,
  // but a resume line is pending.
  const bool active = running_ && (engine_.Run().EngineMode == 11 ||
                                   engine_.Vars().S(kResumeLine) != 0);
  if (!active) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("file");
  json.String(Cp932ToUtf8Lossy(name_));
  json.Key("area");
  json.Int(currentArea_);
  json.Key("cursor");
  json.Int(engine_.Platform().CursorNumber());
  json.Key("caption");
  json.String(Cp932ToUtf8Lossy(caption_));
  json.EndObject();
}

}  // namespace vellum
