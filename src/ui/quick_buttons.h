// The quick-button panel in the lower right corner of the message window:
// skip, auto play, hide window, quick save, quick load, backlog and voice
// replay. Its looks come from sys_qbtn (four 136 × 152 cells side by side:
// normal, mask, under the pointer, pressed); each button's state lives in
// S060..S066 so that scripts can read and set it.
#pragma once

#include <array>

#include "graphics/picture.h"

namespace vellum {

class Engine;
class JsonWriter;

class QuickButtons {
 public:
  // The panel's place in the picture area.
  static constexpr int kLeft = 660;
  static constexpr int kTop = 434;
  static constexpr int kWidth = 136;
  static constexpr int kHeight = 152;
  // A state with this bit set draws normal and takes no pointer.
  static constexpr int kDisabled = 0x100;

  enum Button {
    kNone = 0,
    kSkip,
    kAutoPlay,
    kHideWindow,
    kQuickSave,
    kQuickLoad,
    kBacklog,
    kVoice
  };
  static constexpr int kButtonCount = 7;
  // Button n's rectangle in panel coordinates is kButtonRects[n - 1].
  static constexpr std::array<Rect, kButtonCount> kButtonRects{{
      {71, 92, 49, 17},   // skip
      {15, 18, 105, 17},  // auto play
      {15, 67, 105, 17},  // hide window
      {15, 117, 49, 17},  // quick save
      {71, 117, 49, 17},  // quick load
      {15, 92, 49, 17},   // backlog
      {15, 42, 105, 17},  // voice replay
  }};
  // The system variable holding button n's state.
  static constexpr int StateVariable(int button) { return 59 + button; }
  // The button under a point of the panel, or kNone.
  static int ButtonAt(int px, int py);

  // The menu bar's auto-play slider: shown only while auto play runs, at
  // 11 − S026 (so its right end is the fastest).
  struct AutoSlider {
    bool visible = false;
    int position = 0;
  };

  explicit QuickButtons(Engine& engine) : engine_(engine) {}

  // Pointer moves in normal play (x, y in the picture area).
  void Hover(int x, int y);
  // A left press on the hovered button. True when the press was used;
  // after a choice click the voice replay button takes nothing.
  bool Press(bool afterChoice);
  // target 0: into the composed screen picture; 1: there and onto the
  // screen; 2: the panel composed only.
  void Redraw(int target);
  // Rebuilds the panel's base from the scene under it (with the window).
  void BuildPanel();
  // A frame of an animated background has just been shown: the panel goes
  // over it, on that frame's own pixels, wherever the panel shows.
  void ShowOverAnimation();
  void ShowAutoSlider();

  const AutoSlider& Slider() const { return slider_; }
  int Hovered() const { return hovered_; }
  const Picture& ComposedPanel() const { return composed_; }

  // "auto_slider": visible and position.
  void WriteDump(JsonWriter& json) const;

 private:
  // sys_qbtn holds all four cells.
  bool HaveSheet() const;
  void ComposePanel();
  // The normal look blended through the mask over `under`'s pixels at the
  // panel's place.
  void BlendNormalLook(const Picture& under, Picture& out) const;
  // The hover and pressed cells pasted over a panel, as the states say.
  void PasteHighlights(Picture& panel) const;
  // The panel on the screen (not only in the composed picture): drawn over
  // the animation's frame when one runs.
  void ShowOnScreen();
  // The pressed look stays on screen a moment before the action runs.
  void ShowPressed(int button);

  Engine& engine_;
  Picture base_;
  Picture composed_;
  int hovered_ = kNone;
  AutoSlider slider_;
};

}  // namespace vellum
