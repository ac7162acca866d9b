// The message window: the page of text at the bottom of the picture, its
// write position and layout, and whether it is on screen. The interpreter
// hands it one character at a time. Drawing (the window image, glyphs, the
// click-wait icon, fades) arrives with the window's own feature; until then
// every operation keeps the page and the window state only.
#pragma once

#include "graphics/picture.h"

#include <string>
#include <string_view>

#include "text/page_grid.h"

namespace vellum {

class Engine;
class JsonWriter;

class MessageWindow {
 public:
  explicit MessageWindow(Engine& engine) : engine_(engine) {}

  // The page of text (row 0 holds the speaker name in window mode).
  PageGrid& Page() { return page_; }
  const PageGrid& Page() const { return page_; }
  int TextCol() const { return page_.Column(); }
  int TextRow() const { return page_.Row(); }

  // Write position 0/0, both grids zeroed, page empty, normal size, colour 0,
  // nothing typed.
  void ClearPage();
  // Starts a new page: ClearPage, then shows the window; clears PageFinish.
  void OpenPage();
  // Shows the window if it is not shown (no fade).
  void ShowWindow();
  // Closes the window (window mode, when shown); resets the write position,
  // size and colour in any case.
  void CloseWindow();
  // Places one character (1 or 2 bytes) on the page; a wrap ends the
  // backlog line so that backlog lines follow the window's rows.
  void TypeCharacter(std::string_view character);
  // Stores the speaker name in row 0 of the page.
  void DrawSpeakerName(std::string_view name);
  // Ruby text over the next `count` full-width characters; it never moves
  // the write position and is not stored in the page.
  void DrawRuby(int count, std::string_view text);
  // The colour of the next typed characters.
  void SetTextColour(int colour);
  // Switches between window (0) and full-screen text mode (1).
  void SwitchTextMode(int mode);
  // The completion rate (0..100) drawn at the top right of the picture.
  void DrawCompletionRate(int percent);
  // One frame of the click-wait icon, from the 55 ms timer.
  void AnimateClickIcon();
  void EraseClickIcon();
  // Rebuilds the composed screen (scene and window) and shows it.
  void RecomposeScreen();
  // One character (1 or 2 bytes) in text colour `colour` at (x, y) of a
  // picture, as the choice box draws its answers.
  void DrawCharacterAt(Picture& picture, std::string_view character, int colour, int x, int y);
  // Text in a plain font `height` pixels high, for labels and answers.
  void DrawPlainText(Picture& picture, std::string_view text, int x, int y, int height,
                     Colour colour);

  // 0 no window, 1 the normal window, 2 full-screen text (input routing
  // reads it).
  int WindowStyle = 0;

  // "page" (the 20 rows of the grid as UTF-8), "TextCol", "TextRow".
  void WriteDump(JsonWriter& json) const;

 private:
  bool FullScreenText() const;

  Engine& engine_;
  PageGrid page_;
};

}  // namespace vellum
