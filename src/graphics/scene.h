// The screen pictures the scene is composed in, and their presentation in
// the picture area.
#pragma once

#include <array>
#include <string>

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
