// Sprite objects, the parts picture, timed pictures, animated backgrounds and
// movies: the pictures scripts put on the screen besides the scene.
//
// Most of them draw straight onto the paint box and leave the scene pictures
// alone, so the next screen update takes them away again unless an object's
// `fix` (or the `fix` command) made them part of the composed picture.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/picture.h"
#include "text/message_window.h"

namespace vellum {

class Engine;
class JsonWriter;

// The comma-separated fields of an argument text (one empty field for an
// empty text).
std::vector<std::string_view> SplitFields(std::string_view text);

class Objects {
 public:
  static constexpr int kObjectCount = 32;
  static constexpr int kMaxFrames = 16;
  static constexpr int kMaxSequence = 128;

  explicit Objects(Engine& engine);

  // The `obj_` command with the text after "obj_".
  void ObjectCommand(std::string_view text);
  // `partsload`: name, or name1,name2.
  void LoadParts(std::string_view text);
  // `ptset`: x1,y1,x2,y2,dx,dy.
  void PutPart(std::string_view text);
  // `direct`: name,ms,x,y.
  void ShowDirect(std::string_view text);
  // `bg_anim`: END, speed,name..., or OFS,speed,level,dx,dy...
  void BackgroundAnimation(std::string_view text);
  // `anim`: name,x,y,skippable.
  void PlayMovie(std::string_view text);
  // `animq`: the movie at twice its size.
  void PlayMovieDoubled(std::string_view text);

  // The idle pass's share: on every pass whose number is a multiple of the
  // speed, the next frame of a running background animation.
  void IdleAnimationStep(int idlePasses);
  // The next frame of the sequence, copied onto the paint box.
  void AdvanceBackgroundAnimation();
  bool AnimationRunning() const { return !frames_.empty(); }

  // The parts picture loaded by `partsload` or `direct`.
  const Picture& PartsPicture() const { return parts_; }

  // "objects" (the loaded entries: index, sheet name, last position) and
  // "bg_anim" (frame count, speed, current frame).
  void WriteDump(JsonWriter& json) const;

 private:
  struct SpriteObject {
    Picture sheet;  // colour in the top half, mask in the bottom half
    Picture work;   // the object composed over what it covers
    bool loaded = false;
    std::string name;  // CP932, as the script named it
    int x = 0, y = 0;  // where it was last placed
  };

  // Blends the object over the area at (x, y) of `under` into its work
  // picture.
  void ComposeObject(SpriteObject& object, const Picture& under, int x, int y);
  // Copies the work picture onto the paint box at (x, y).
  void ShowWork(const SpriteObject& object, int x, int y);
  void ShowOnPaintBox(const Picture& source, int sx, int sy, int w, int h, int dx, int dy);
  // The frames of the offset mode: the composed picture blended with itself
  // displaced by (dx, dy) at `level`.
  void BuildOffsetFrame(int level, int dx, int dy, Picture& frame) const;
  // A "#" field: the frame order.
  void SetSequence(std::string_view digits);
  void ReleaseFrames();

  Engine& engine_;
  std::array<SpriteObject, kObjectCount> objects_;
  Picture backBuffer_;
  bool haveBackBuffer_ = false;
  Picture parts_;

  // The background animation. The message window keeps a view of the
  // frames and fills their window pictures.
  std::vector<AnimationFrame> frames_;
  std::array<int, kMaxSequence> sequence_{};
  int sequenceLength_ = 0;
  int sequencePos_ = -1;  // the first advance shows the first entry
  int currentFrame_ = 0;
  int speed_ = 0;
};

}  // namespace vellum
