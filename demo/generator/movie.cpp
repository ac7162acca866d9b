#include "movie.h"

#include <algorithm>
#include <cmath>

#include "canvas.h"

namespace demo {

namespace {

using vellum::Picture;

constexpr int kStars = 12;
// Each star comes on in one frame and the next frame holds it, then the
// shooting star crosses, then the sky rests.
constexpr int kStarFrames = 2 * kStars;
constexpr int kStreakFrames = 6;
constexpr int kRestFrames = 4;

struct StarPlace {
  int x, y;
};

StarPlace StarAt(int i) {
  // Spread over the sky above the dome, the same every build.
  const int x = 20 + int(Hash01(i, 1, 71) * float(kMovieWidth - 40));
  const int y = 14 + int(Hash01(i, 2, 71) * 120.0f);
  return {x, y};
}

void Put(Picture& p, int x, int y, Colour c) {
  if (x >= 0 && y >= 0 && x < p.Width() && y < p.Height()) p.SetPixel(x, y, c);
}

// A small twinkle: a bright centre and four softer arms.
void DrawStar(Picture& p, StarPlace s) {
  const Colour arm = Rgb(150, 170, 230);
  Put(p, s.x, s.y, Rgb(255, 255, 240));
  for (int d = 1; d <= 2; ++d) {
    const Colour c = d == 1 ? arm : Rgb(80, 90, 150);
    Put(p, s.x - d, s.y, c);
    Put(p, s.x + d, s.y, c);
    Put(p, s.x, s.y - d, c);
    Put(p, s.x, s.y + d, c);
  }
}

Picture Sky() {
  Picture p(kMovieWidth, kMovieHeight);
  for (int y = 0; y < kMovieHeight; ++y) {
    const Colour row = Mix(Rgb(8, 10, 40), Rgb(60, 30, 90), float(y) / kMovieHeight);
    for (int x = 0; x < kMovieWidth; ++x) p.SetPixel(x, y, row);
  }
  // The dome's dark shoulder along the bottom.
  const float cx = kMovieWidth / 2.0f, cy = kMovieHeight + 120.0f;
  for (int y = 150; y < kMovieHeight; ++y)
    for (int x = 0; x < kMovieWidth; ++x) {
      const float dx = (x - cx) / 260.0f, dy = (y - cy) / 200.0f;
      if (dx * dx + dy * dy <= 1.0f) p.SetPixel(x, y, Rgb(14, 12, 24));
    }
  return p;
}

// The shooting star's streak at step k: a short line fading to its tail.
void DrawStreak(Picture& p, int k) {
  const int headX = 60 + 36 * k, headY = 20 + 14 * k;
  for (int t = 0; t < 28; ++t) {
    const float fade = 1.0f - float(t) / 28.0f;
    const Colour c = Mix(p.PixelAt(std::clamp(headX - t, 0, kMovieWidth - 1),
                                   std::clamp(headY - t / 2, 0, kMovieHeight - 1)),
                         Rgb(255, 250, 220), fade);
    Put(p, headX - t, headY - t / 2, c);
  }
}

}  // namespace

std::vector<Picture> StarMovieFrames() {
  std::vector<Picture> frames;
  Picture sky = Sky();
  frames.push_back(sky);
  for (int i = 0; i < kStars; ++i) {
    DrawStar(sky, StarAt(i));
    frames.push_back(sky);  // the star comes on
    frames.push_back(sky);  // and holds
  }
  for (int k = 0; k < kStreakFrames; ++k) {
    Picture streak = sky;
    DrawStreak(streak, k);
    frames.push_back(streak);
  }
  for (int k = 0; k < kRestFrames; ++k) frames.push_back(sky);
  return frames;
}

Pcm StarMovieSound() {
  const int frames = 1 + kStarFrames + kStreakFrames + kRestFrames;
  const double period = kMoviePeriodMs / 1000.0;
  Track t(22050, 1, frames * period + 0.5);
  const float notes[] = {96, 100, 103, 98, 101, 105, 108, 103, 100, 98, 101, 96};
  for (int i = 0; i < kStars; ++i)
    PlayNote(t, Instrument::Bell, (1 + 2 * i) * period, 0.12, notes[i], 0.45f);
  const double streak = (1 + kStarFrames) * period;
  PlaySweep(t, streak, kStreakFrames * period, 1800, 900, 0.35f, 3);
  PlayNote(t, Instrument::Pad, 0.0, frames * period, 72, 0.2f);
  return t.ToPcm(0.6f);
}

}  // namespace demo
