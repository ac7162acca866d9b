// The screen pictures the scene is composed in, the character layer, and
// the screen update that brings a new scene onto the picture area.
//
// A frame is built off-screen in a fixed order: background, characters, the
// colour filter (scene picture), then the message window over it (composed
// screen picture). A transition then brings the composed picture onto the
// paint box, starting from the previous screen picture.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/picture.h"

namespace vellum {

class Engine;

class Scene {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr int kCharacterWidth = 200;
  static constexpr int kSlots = 5;
  // The saved scene fields hold 29 and 59 bytes plus their terminators.
  static constexpr size_t kBackgroundNameMax = 29;
  static constexpr size_t kCharacterTextMax = 59;

  explicit Scene(Engine& engine);

  // Creates the work pictures: the six screen pictures and the five
  // character slots (200 × 600 until something is loaded into them).
  void CreatePictures();

  Picture& Background() { return background_; }
  Picture& ScenePicture() { return scene_; }
  const Picture& ScenePicture() const { return scene_; }
  Picture& Composed() { return composed_; }
  Picture& Previous() { return previous_; }
  Picture& EffectWork() { return effectWork_; }
  Picture& Spare() { return spare_; }

  // `gra`, `grb` and the inline `gra` tag: a background (A), a solid colour
  // (S) or a character (B), by the name's first letter.
  void ShowGraphic(std::string_view argument);
  // The mark `grb` sets (and `gra` clears): the picture changes but the
  // screen stays until a later update.
  bool NoUpdateMark = false;
  // `clrb`: takes characters off, the last letter saying which (L, R, all).
  void ClearCharacters(std::string_view argument);
  // Places the characters of a comma-separated list; returns the transition
  // number given at its end (1 when none).
  int SetCharacters(std::string_view characterText);
  void ComposeScene();
  void ApplySceneFilter();
  // Composes the scene and brings it on screen with transition `number`
  // (negative: none).
  void UpdateScreen(int number);
  // `fix`: what is on the paint box becomes the scene.
  void FixScreen();
  // `update`: the window is redrawn over the scene and shown.
  void RefreshScreen();
  // The repaint of the picture area.
  void PaintPictureArea();

  // Copies the composed screen picture to the picture area and marks it.
  void PresentComposed();
  void PresentComposed(const Rect& area);

  // Saved with a game (CP932).
  std::string BackgroundName;
  std::string CharacterText;
  std::string LastPictureName;
  // Rebuilds the background and characters from the remembered background
  // name and character text (after a fast skip, which loads no backgrounds).
  void RebuildScene();

  int LayoutSize() const { return layoutSize_; }
  const std::string& PositionName(int i) const { return positionNames_[size_t(i)]; }
  const std::string& SlotName(int slot) const { return slots_[size_t(slot)].name; }

 private:
  struct CharacterSlot {
    Picture colour;
    Picture mask;
    std::string name;
  };

  void DrawCharacter(int position, int centre);
  void ShowNewBackground(int transition);
  void SetBackgroundName(std::string_view name);
  void SetCharacterText(std::string text);

  Engine& engine_;
  Picture background_, scene_, composed_, previous_, effectWork_, spare_;
  std::array<CharacterSlot, kSlots> slots_;
  int replacement_ = 0;
  int layoutSize_ = 0;
  std::array<std::string, kSlots> positionNames_;
  std::array<int, kSlots> positionSlots_{};
};

// The argument of `gra`, `grb` and the inline `gra` tag: the picture name,
// then options (a transition number, L or R for the side).
struct GraphicArgument {
  std::string name;
  int transition = -1;  // none
  bool left = false;
  bool right = false;
};
GraphicArgument ParseGraphicArgument(std::string_view argument);

// The five comma-separated fields of a character text, upper-cased: a
// character picture name, "-" (the position keeps its character), empty, or
// (the last named field) a transition number.
using CharacterFields = std::array<std::string, 5>;
CharacterFields SplitCharacterText(std::string_view characterText);
// The character pictures a character text names (masks aside), as far as
// the text itself tells: a "-" keeps what was there.
std::vector<std::string> CharacterTextPictures(std::string_view characterText);
// A character picture's mask: the name with M in place of its first letter.
std::string MaskPictureName(std::string_view characterName);

// A colour digit of a picture name: 0-9, a-f give value × 16, g gives 255,
// anything else 0.
int ColourDigit(char c);
// The colour of a solid-colour name ("S" and three colour digits).
Colour SolidColour(std::string_view name);

}  // namespace vellum
