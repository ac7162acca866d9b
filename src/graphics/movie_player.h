// Playing the movies of the animation archives (`anim` at their own size,
// `animq` doubled). A movie holds the engine for its whole length: it runs
// its own loop inside the call, paced by the platform clock, pumping
// messages after every frame; input meanwhile only posts EffectInterrupt.
//
// Frames that are late are skipped rather than slowing the movie down. A
// patch that play lands on right after skipped frames is left out (it was
// made for a picture that was never shown); a resynchronisation point landed
// on draws the latest key frame among the skipped ones instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "graphics/movie_entry.h"
#include "graphics/picture.h"

namespace vellum {

class CodedSource;
class Engine;
class JsonWriter;

// A sound track under this many bytes is read whole and played on the
// animation channel; a larger one is streamed through the music ring.
constexpr uint32_t kWholeSoundTrackLimit = 4'000'000;

// Doubles frame F (w × h, both at least 2) into D (2w × 2h): each row is
// spread with the average of neighbours between, the odd rows are the
// average of the even rows around them, and the last pixel pair and the
// last row pair repeat the ones before them. The average of two pixels is,
// per byte, (a div 2) + (b div 2). D is resized to fit.
void DoubleFrame(const Picture& frame, Picture& doubled);

class MoviePlayer {
 public:
  explicit MoviePlayer(Engine& engine);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // `anim`: name,x,y,skippable. The movie at its own size at (x, y); its
  // last frame stays in the composed screen picture.
  void PlayMovie(std::string_view text);
  // `animq`: the movie doubled at (x, y) over a white screen, with the
  // exact periods 33.333 ms for a stored 33 and 66.666 ms for a stored 15.
  void PlayMovieDoubled(std::string_view text);

  bool Playing() const { return playing_; }
  // `movie` for the state dump: null, or the name and the current frame.
  void WriteDump(JsonWriter& json) const;

 private:
  struct Arguments {
    std::string name;  // CP932, as written
    int x = 0, y = 0;
    int32_t skippable = 0;
  };
  Arguments ParseArguments(std::string_view text);
  void Play(std::string_view text, bool doubled);
  // A note on stderr with --verbose: why a movie did not play.
  void Note(const std::string& name, const std::string& text) const;

  // Reads and decodes frame i; false when it does not decode.
  bool DecodeFrame(int i);
  // Draws frame i as its kind says (a key frame whole, a patch at its place).
  void DrawFrame(int i);
  // After skipped frames, a resynchronisation point at `pos` redraws the
  // latest key frame among them, unless a patch comes first.
  void Resynchronise(int pos, int64_t skipped);
  // The picture the movie ends on, into the composed screen picture and
  // onto the paint box.
  void KeepLastFrame();
  void ShowArea(const Rect& area);

  Engine& engine_;
  // The movie playing.
  bool playing_ = false;
  bool doubled_ = false;
  std::string name_;
  int64_t pos_ = 0;
  int x_ = 0, y_ = 0;
  MovieEntry entry_;
  std::unique_ptr<CodedSource> file_;  // the entry's bytes in its archive
  Bytes data_;
  Picture decoded_;
  Picture frame_;  // animq: the frame as built so far
  Picture doubledPicture_;
};

}  // namespace vellum
