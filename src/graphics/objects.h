// Sprite objects, the parts picture, timed pictures, animated backgrounds and
// movies.
#pragma once

#include <string_view>

#include "graphics/picture.h"

namespace vellum {

class Engine;

class Objects {
 public:
  explicit Objects(Engine& engine) : engine_(engine) {}

  // The `obj_` command with the text after "obj_".
  void ObjectCommand(std::string_view text);
  // `partsload`: name, or name1,name2.
  void LoadParts(std::string_view text);
  // `ptset`: x1,y1,x2,y2,dx,dy.
  void PutPart(std::string_view text);
  // `direct`: name,ms,x,y.
  void ShowDirect(std::string_view text);
  // `bg_anim`: END, speed,name..., or OFS,...
  void BackgroundAnimation(std::string_view text);
  // `anim`: name,x,y,skippable.
  void PlayMovie(std::string_view text);
  // `animq`: the movie at twice its size.
  void PlayMovieDoubled(std::string_view text);

  // The parts picture loaded by `partsload` or `direct`.
  const Picture& PartsPicture() const { return parts_; }

 private:
  [[maybe_unused]] Engine& engine_;
  Picture parts_;
};

}  // namespace vellum
