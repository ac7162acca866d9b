// The message window: the translucent panel at the bottom of the picture into
// which the scenario text is typed, one character at a time, under the
// speaker's name; and the full-screen text mode in which the text covers the
// whole picture over a dimmed scene. It owns the page of text, the window
// image blended over the scene (cached until the scene changes), the
// click-wait icon and the closing fade.
//
// The composed screen picture always holds scene, window and text; drawing
// copies only the changed cell or area onto the paint box.
#pragma once

#include <span>
#include <string_view>

#include "graphics/picture.h"
#include "text/page_grid.h"
#include "text/plain_text.h"

namespace vellum {

class Engine;
class GlyphRenderer;
class JsonWriter;

// One frame of a running background animation, with the window kept on it:
// the animation owns the frames, the window fills their window pictures.
struct AnimationFrame {
  Picture picture;      // 800 × 600
  Picture windowArea;   // 640 × 136: the clean frame under the window
  Picture windowImage;  // 640 × 136: the window blended over that area
};

class MessageWindow {
 public:
  // The window's place in the picture area and its image's size.
  static constexpr int kLeft = 16;
  static constexpr int kTop = 454;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 136;
  static constexpr int kIconSize = 24;

  explicit MessageWindow(Engine& engine);

  // The page of text (row 0 holds the speaker name in window mode).
  PageGrid& Page() { return page_; }
  const PageGrid& Page() const { return page_; }
  int TextCol() const { return page_.Column(); }
  int TextRow() const { return page_.Row(); }

  // Write position 0/0, both grids zeroed, page empty, normal size, colour 0,
  // nothing typed.
  void ClearPage();
  // Starts a new page: ClearPage, then the window (or the dimmed scene in
  // full-screen text mode) is shown without the old text.
  void OpenPage();
  // Shows the window if it is not shown: drawn into the composed picture
  // only (no fade, nothing copied to the paint box).
  void ShowWindow();
  // Closes the window with its fade (instant during skip). Resets the write
  // position, size and colour in any case.
  void CloseWindow();
  // Places one character (1 or 2 bytes) on the page and draws it.
  // `wordRest`: in a translation, the rest of the word the character
  // belongs to (what follows it in the same text up to a space), for the
  // word wrap.
  void TypeCharacter(std::string_view character, std::string_view wordRest = {});
  // Stores the speaker name in row 0 and draws it centred over the window.
  void DrawSpeakerName(std::string_view name);
  // Ruby text over the next `count` full-width characters: drawn small and
  // white, never stored, never moving the write position.
  void DrawRuby(int count, std::string_view text);
  // The colour of the characters typed next.
  void SetTextColour(int colour);
  // Switches between window (0) and full-screen text mode (1).
  void SwitchTextMode(int mode);
  // The completion rate (0..100), right-aligned at the top of the picture.
  void DrawCompletionRate(int percent);

  // Builds the window image from the scene (or takes the cached one).
  void ComposeWindowImage();
  // The scene picture changed: the cached window image is stale.
  void InvalidateWindowImage() { cacheValid_ = false; }
  // Rebuilds the composed screen picture after the scene changed.
  void RecomposeScreen();
  // Draws the window image, the quick buttons and the page text into the
  // composed screen picture.
  void PlaceWindow();
  // Draws the name and every stored character again.
  void RedrawPage();
  // Draws a page kept elsewhere (the page history) over the composed
  // screen picture and the paint box: in window mode the speaker name of
  // row 0 in colour 0 and rows 1..5, in full-screen text mode rows 0..15,
  // every character in text colour `colour`. Colour 0 is selected after.
  void DrawStoredPage(std::span<const uint8_t, PageGrid::kGridSize> chars, bool fullScreen,
                      int colour);
  // The scene scaled by S008 × 16 / 256 into the composed screen picture
  // (the backdrop of full-screen text).
  void DimScene();
  // The size the plain glyph path draws at follows the text mode and size.
  void ApplyTextFontSize();

  // One frame of the click-wait icon, from the 55 ms timer.
  void AnimateClickIcon();
  // Takes the click-wait icon off the paint box.
  void EraseClickIcon();
  // The icon's 24 × 24 area: fixed in the window, at the write position in
  // full-screen text mode.
  Rect ClickIconArea() const;

  // A background animation hands its frames over while it runs (an empty
  // span: none runs) and says which one is on screen.
  void SetAnimationFrames(std::span<AnimationFrame> frames);
  void SetCurrentAnimationFrame(int index) { currentFrame_ = index; }
  // The picture on screen: the current animation frame, or the composed one.
  const Picture& ShownPicture();

  // One character (1 or 2 bytes) in text colour `colour` at (x, y) of a
  // picture, as the choice box draws its answers.
  void DrawCharacterAt(Picture& picture, std::string_view character, int colour, int x, int y);
  // Text in a plain font whose cell is `height` pixels high, for labels and
  // answers.
  void DrawPlainText(Picture& picture, std::string_view text, int x, int y, int height,
                     Colour colour);
  // The plain font DrawPlainText draws with for a cell `height` pixels high.
  PlainFont PlainTextFont(int height);

  // 0 no window, 1 the normal window, 2 full-screen text (input routing
  // reads it).
  int WindowStyle = 0;

  const Picture& WindowImage() const { return windowImage_; }

  // "page" (the 20 rows of the grid as UTF-8), "TextCol", "TextRow",
  // "WindowStyle".
  void WriteDump(JsonWriter& json) const;

 private:
  // A translation's page: the proportional placement of a typed character,
  // and the characters of a stored row with where each goes.
  Placement PlaceProportional(std::string_view character, std::string_view wordRest,
                              bool fullScreen);
  template <typename Visit>
  void ForEachProportionalCharacter(std::span<const uint8_t, PageGrid::kGridSize> chars, int row,
                                    bool fullScreen, Visit visit);
  bool FullScreenText() const;
  GlyphRenderer& Glyphs();
  // Copies an area of `source` onto the paint box and marks it.
  void Show(const Picture& source, Rect area);
  void ShowAll(const Picture& source);
  // Blends the window frame over the 640 × 136 area at (x, y) of `under`.
  void BlendWindowOver(const Picture& under, int x, int y, Picture& out) const;
  void DrawTimeBadge();
  void FadeOut();

  Engine& engine_;
  PageGrid page_;
  Picture windowImage_;
  Picture cachedImage_;
  bool cacheValid_ = false;
  bool imageBuilt_ = false;  // the window image was blended at least once
  Picture iconWork_;
  int clickCount_ = 0;
  std::span<AnimationFrame> frames_;
  int currentFrame_ = 0;
  bool overflowNoted_ = false;  // a translation's page overflowed (said once)
};

}  // namespace vellum
