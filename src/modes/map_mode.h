// The map: a first-person walk between numbered positions. The player faces
// one of four directions at position V110 (facing V111), sees that view's
// background, turns and steps with the compass panel or the keys, and takes
// a place's action to leave the map for a script. A script called from
// there whose end comes at call depth S090 brings the player back.
#pragma once

#include <string>

#include "graphics/picture.h"
#include "modes/map_script.h"
#include "modes/mode_input.h"

namespace vellum {

class Engine;
class JsonWriter;

class MapMode : public ModeInput {
 public:
  // The panels and where they stand on the screen.
  static constexpr int kCompassSize = 128;
  static constexpr int kCompassX = 660, kCompassY = 416;
  static constexpr int kActionWidth = 128, kActionHeight = 56;
  static constexpr int kActionX = 660, kActionY = 540;

  explicit MapMode(Engine& engine) : engine_(engine) {}

  // Start-up: the data script "mapctrl" and the map's pictures.
  void Load();
  // The `map` command: enter the map at V110 facing V111.
  void Enter();
  // The end of a script called from the map.
  void ResumeAfterCall() { Enter(); }

  void Press(MouseButton button, int x, int y) override;
  void Hover(int x, int y) override;
  // Map moves: 1 forward, 2 turn right, 3 turn back, 4 turn left, 5 the
  // place's action.
  void Move(int button) override;

  const MapScript& Script() const { return script_; }
  int Hovered() const { return hovered_; }

  // "map": null, or {position, facing, line, background, overlay, hovered}.
  void WriteDump(JsonWriter& json) const;

 private:
  // The default view of V110/V111, then the position's lines; returns the
  // action of the first applying line that has one (empty: none).
  std::string PrepareAndScan();
  std::string Scan();
  void DrawMap();
  // The panels with `hovered` lit (or pressed), into the composed picture
  // or straight onto the screen.
  void DrawPanels(bool pressed, bool toScreen);
  void PressButton();
  void TakeJump(const std::string& text);
  int Facing() const;

  Engine& engine_;
  MapScript script_;
  Picture compass_, action_;
  Picture miniTitles_[3], miniBoards_[3], markers_[4];
  Picture compassWork_, actionWork_;
  std::string background_, overlay_;
  int hovered_ = 0;
};

}  // namespace vellum
