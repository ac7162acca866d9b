// The demo's movie: stars lighting up one by one over the planetarium dome,
// then a shooting star, with a twinkle for every star. The generator writes
// its frames and sound track for `vlmtool movie`, which builds the entry.
#pragma once

#include <vector>

#include "graphics/picture.h"
#include "synth.h"

namespace demo {

constexpr int kMovieWidth = 320;
constexpr int kMovieHeight = 240;
constexpr int kMoviePeriodMs = 80;
// A key frame at least this often (vlmtool movie --resync).
constexpr int kMovieResyncEvery = 5;

std::vector<vellum::Picture> StarMovieFrames();
// The sound track, as long as the frames last.
Pcm StarMovieSound();

}  // namespace demo
