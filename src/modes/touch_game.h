// The touch mini-game (EngineMode 11): the player touches a still picture.
// Up to eight areas react to hovering, clicks, drags and bends (the picture
// pulled like rubber), and each area's event lines answer with pictures,
// animations, cross-fades, voices and variable changes; an event may call a
// scenario script, and the game goes on where it left off when that script
// ends. One game is one file "funi/NAME.fpe" beside the archives.
//
// Events run inside the input handler that started them. Animations wait in
// loops that let messages in, so input can arrive in the middle of an
// event: the game's busy flag makes it return at once.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/picture.h"
#include "modes/fpe_file.h"
#include "modes/mode_input.h"
#include "modes/touch_bend.h"
#include "modes/touch_events.h"

namespace vellum {

class Engine;
class JsonWriter;

class TouchGame : public ModeInput {
 public:
  // The application's cursors the events can show: "ICON n" shows cursor
  // n + 24, drawn from the picture "sys_curNN" (NN = n + 24; the colour in
  // its left half, the mask in its right half, the hot spot in the middle).
  static constexpr int kFirstCursor = 25;
  static constexpr int kCursorCount = 10;

  explicit TouchGame(Engine& engine);
  ~TouchGame() override;

  // The `funi` command with the game's name (CP932).
  void Start(std::string_view name);
  // The end of a script called by an event: the game and the event go on.
  void ResumeAfterCall();
  // A return to the title: the game (running or waiting on a called script)
  // is over and no resume is pending.
  void Abandon();
  bool Running() const { return running_; }

  void Press(MouseButton button, int x, int y) override;
  void Hover(int x, int y) override;
  void Release(int x, int y) override;

  // "touch": null, or {file, area, cursor, caption}.
  void WriteDump(JsonWriter& json) const;

 private:
  // %n: the script variable V(600 + n).
  int32_t P(int n) const;
  void SetP(int n, int32_t value);

  // The end of the game: back to the scenario after its `funi` line.
  void End();
  // Reads the file into file_; false (file_ left empty) when it cannot.
  bool ReadFile(std::string_view name);

  // The first switched-on area under (x, y) that reacts there (kind 1, or
  // kind 2 or 3 over a non-zero grid cell); -1 for none.
  int AreaAt(int x, int y) const;
  // The cell of x (or y) relative to the area's centre: offset / cell − 8.
  int CellX(int area, int x) const;
  int CellY(int area, int y) const;

  // Runs the event `name` of the current area's list, if it has one.
  void RunEvent(std::string_view name);
  // Runs the lines of `area`'s list from `index` up to the next "$" line.
  void RunLines(int area, size_t index);
  // One "@" command; true when the event stops after it.
  bool RunCommand(size_t index, std::string_view afterAt);
  void CallScript(size_t index, std::string_view arg);
  void PutPicture(int n);
  void Animate(std::string_view list);
  void Fade(std::string_view arg);
  void Icon(int n);
  void RandomVoice(int pool);
  void DrawCaption(std::string_view text);
  void ShowCursor(int n);

  // The bend of the current area drawn for (dx, dy), and the wobble back.
  void DrawBend(int dx, int dy);
  void SnapBack(int dx, int dy);

  // Puts `source` on the paint box with its top-left at (x, y), clipped.
  void Show(const Picture& source, int x, int y);
  // Waits `ms` while letting messages in.
  void Wait(int ms);

  Engine& engine_;
  bool running_ = false;
  std::string name_;  // CP932, as the script gave it
  FpeFile file_;
  int currentArea_ = 7;
  int gesture_ = 0;  // 0 none, 1 drag, 2 click, 3 bend
  int lastDragM_ = 0, lastDragK_ = 0;
  int hovered_ = 0;  // 0 none, else area + 1
  bool busy_ = false;
  int resumeArea_ = 7;
  int commonDepth_ = 0;  // $COMMON running inside $COMMON
  BendMask bend_;
  Picture bendWork_;
  std::map<int, std::vector<std::string>> pools_;
  std::string caption_;  // the caption drawn last (CP932)
};

}  // namespace vellum
