// The screen pictures the scene is composed in, and their presentation in
// the picture area.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "graphics/picture.h"

namespace vellum {

class Engine;

class Scene {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr int kCharacterWidth = 200;

  explicit Scene(Engine& engine);

  // Creates the work pictures: the six screen pictures and the five pairs
  // of character pictures.
  void CreatePictures();

  Picture& Background() { return background_; }
  Picture& ScenePicture() { return scene_; }
  Picture& Composed() { return composed_; }
  Picture& Previous() { return previous_; }
  Picture& EffectWork() { return effectWork_; }
  Picture& Spare() { return spare_; }

  // Copies the composed screen picture to the picture area and marks it.
  void PresentComposed();
  // Copies one rectangle of the composed screen picture to the picture area.
  void PresentComposed(const Rect& area);

  // The remembered background and last picture names (CP932).
  std::string BackgroundName;
  std::string LastPictureName;
  // The current character text (CP932, at most 59 bytes), set by `spr`.
  std::string CharacterText;
  // Set by `grb`: pictures are prepared but the screen stays as it is until
  // a later update.
  bool NoUpdateMark = false;

  // The scene commands; composition and transitions arrive with the scene
  // feature, until then they change nothing on screen.
  void ShowGraphic(std::string_view pictureText);
  void ClearCharacters(std::string_view text);
  // Returns the transition number for the update that follows.
  int SetCharacters(std::string_view characterText);
  // Recomposes and shows the screen with a transition (negative: none).
  void UpdateScreen(int transition);
  void FixScreen();
  void RefreshScreen();
  // Rebuilds the scene from the remembered background and character text
  // (after a fast skip, which loads no pictures).
  void RebuildScene();

 private:
  struct CharacterPicture {
    Picture colour;
    Picture mask;
    std::string name;
  };

  Engine& engine_;
  Picture background_, scene_, composed_, previous_, effectWork_, spare_;
  std::array<CharacterPicture, 5> characters_;
};

}  // namespace vellum
