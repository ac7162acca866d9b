// Staff rolls: the staff roll proper (`sroll`: zooming, cross-fading
// pictures under scan lines with blocks of text faded over them, drawn on
// every tick of the 55 ms timer), the slide-show roll (`roll`: pictures,
// text windows and timed waits, line by line) and the credit column of the
// data script "endroll" (`special` 5). Each runs inside its command,
// letting pending messages in while it waits, and returns to the script
// when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/picture.h"
#include "modes/mode_input.h"

namespace vellum {

class Engine;
class GlyphRasteriser;
class JsonWriter;
struct RollLine;

class StaffRoll : public ModeInput {
 public:
  explicit StaffRoll(Engine& engine);
  ~StaffRoll() override;

  // The `roll` command.
  void RunRoll(std::string_view text);
  // The `sroll` command.
  void RunScrollingRoll(std::string_view text);
  // The credit roll of the data script "endroll".
  void RunEndRoll();

  // The 55 ms timer in EngineMode 3: one staff-roll frame, when a `sroll`
  // runs and no frame is being drawn.
  void TimerTick();
  // A mouse press in EngineMode 3 ends a `sroll`.
  void Press(MouseButton button, int x, int y) override;

  // The close question: a roll waits while it is open, and ends when the
  // answer is to quit.
  void QuestionOpened();
  void QuestionClosed(bool quitting);

  // "roll": null, or {kind, line, frame, frame_ms, text}; text is the text
  // on the screen (UTF-8 lines).
  void WriteDump(JsonWriter& json) const;

 private:
  struct Sroll;
  struct Roll;

  // The rolls end on their end flag, or once the window is gone.
  bool Ended() const;
  // Lets messages in while the close question holds the roll.
  void WhilePaused();
  // A face by its CP932 name, or the text font's when it is not installed.
  GlyphRasteriser& Face(std::string_view cp932Name);
  // A picture by name, at the screen's size over black; false (and `out`
  // as it was) when it cannot be loaded.
  bool LoadScreenPicture(std::string_view name, Picture& out);

  // `sroll`
  void SrollFrame();
  void RenderSrollText();
  void SrollWait(int tenths);
  // `roll`
  void RollCommand(const RollLine& line);
  void RollPicture(std::string_view name, int mode);
  void RollPut(int n);
  void RollErase(int n);
  void RollWait(int tenths);
  void RenderRollWindow();
  // Shows a rectangle of `source` on the paint box at the same place.
  void Show(const Picture& source, const Rect& area);

  Engine& engine_;
  std::unique_ptr<Sroll> sroll_;
  std::unique_ptr<Roll> roll_;
  std::unique_ptr<GlyphRasteriser> face_;
  std::string faceName_;
  // What the dump shows of the roll that runs.
  std::string kind_;
  std::vector<std::string> text_;  // the lines drawn last, or the credits
  int line_ = 0;
  int frames_ = 0;
  uint64_t frameMs_ = 0;
  int offset_ = 0;  // the end roll's scroll offset
  bool ended_ = false;
  bool paused_ = false;
};

}  // namespace vellum
