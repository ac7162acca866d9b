// An engine with a message window picture and a click-wait icon of known
// bytes, a patterned scene, and reference arithmetic to hold the screen to.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/text_encoding.h"
#include "graphics/picture.h"
#include "graphics/scene.h"
#include "support/engine_fixture.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"

namespace vellum::test {

// sys_tw: colour rows over mask rows; the mask takes every value 0..255
// across the window.
inline Picture WindowFramePicture() {
  Picture tw(640, 272);
  for (int r = 0; r < 136; ++r) {
    for (int x = 0; x < 640; ++x) {
      tw.SetPixel(x, r, Colour(0x30) << 16 | Colour(0x60 + r % 50) << 8 | 0x90);
      const uint8_t m = uint8_t(x + 2 * r);
      tw.SetPixel(x, 136 + r, Colour(m) << 16 | Colour(m) << 8 | m);
    }
  }
  return tw;
}

// The colour of click-icon frame k; its mask is 255 throughout.
inline Colour IconColour(int k) {
  return Colour(20 * k + 10) << 16 | Colour(200 - 20 * k) << 8 | Colour((k * 37) & 0xFF);
}

inline Picture ClickIconPicture() {
  Picture sheet(192, 48);
  for (int k = 0; k < 8; ++k) {
    sheet.FillRect({24 * k, 0, 24, 24}, IconColour(k));
    sheet.FillRect({24 * k, 24, 24, 24}, 0xFFFFFF);
  }
  return sheet;
}

// A mask byte of 255 still keeps 1/256 of nothing: colour × 255 / 256.
inline Colour FullMaskBlend(Colour c) {
  auto ch = [&](int shift) { return Colour(((c >> shift & 0xFF) * 255) >> 8) << shift; };
  return ch(16) | ch(8) | ch(0);
}

inline std::string Sj(const char* utf8) { return *Utf8ToCp932(utf8); }

inline Picture Crop(const Picture& p, Rect r) {
  Picture out(r.w, r.h);
  out.CopyFrom(p, r.x, r.y, r.w, r.h, 0, 0);
  return out;
}

// The window image by the rule: (scene × (255 − m) + frame × m) / 256 per
// byte over x 16..655, y 454..589.
inline Picture ExpectedWindowImage(const Picture& scene, const Picture& tw) {
  Picture out(640, 136);
  for (int r = 0; r < 136; ++r) {
    const uint8_t* d = scene.Row(454 + r) + 16 * 3;
    const uint8_t* s = tw.Row(r);
    const uint8_t* m = tw.Row(136 + r);
    uint8_t* o = out.Row(r);
    for (int i = 0; i < 640 * 3; ++i) o[i] = uint8_t((d[i] * (255 - m[i]) + s[i] * m[i]) >> 8);
  }
  return out;
}

// The scene with the window over it.
inline Picture SceneWithWindow(const Picture& scene, const Picture& tw) {
  Picture out = scene;
  out.CopyFrom(ExpectedWindowImage(scene, tw), 0, 0, 640, 136, 16, 454);
  return out;
}

inline Picture Scaled(const Picture& p, int level) {
  Picture out = p;
  for (int y = 0; y < out.Height(); ++y) {
    uint8_t* row = out.Row(y);
    for (int i = 0; i < out.Width() * 3; ++i) row[i] = uint8_t((row[i] * level) >> 8);
  }
  return out;
}

// `before` with the area of `source` pasted in.
inline Picture WithArea(Picture before, const Picture& source, Rect area) {
  area = Intersect(area, before.Bounds());
  before.CopyFrom(source, area.x, area.y, area.w, area.h, area.x, area.y);
  return before;
}

class WindowTest : public ::testing::Test {
 protected:
  void Start(testing_support::FixtureOptions options = {}) {
    options.pictures["SYS_TW"] = WindowFramePicture();
    options.pictures["SYS_CLICKW"] = ClickIconPicture();
    fixture_ = std::make_unique<testing_support::EngineFixture>(options);
    // A pattern, so that a picture out of place shows.
    Picture& background = E().Scene().Background();
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        background.SetPixel(x, y,
                            Colour(x & 0xFF) << 16 | Colour(y & 0xFF) << 8 | ((x + y) & 0xFF));
    E().Scene().UpdateScreen(-1);
  }
  void SetUp() override { Start(); }

  Engine& E() { return fixture_->Engine(); }
  MessageWindow& W() { return E().MessageWindow(); }
  GlyphRenderer& G() { return E().Glyphs(); }
  Picture& ScenePicture() { return E().Scene().ScenePicture(); }
  Picture& Composed() { return E().Scene().Composed(); }
  Picture& Box() { return E().Platform().PaintBox(); }
  const Picture& Tw() { return E().SystemPictures().tw; }
  uint64_t Now() { return E().Platform().NowMs(); }

  // `picture` with the small glyph of `character` drawn at (x, y) in the
  // renderer's current colour.
  Picture WithGlyph(Picture picture, const std::string& character, int x, int y) {
    G().PrepareGlyph(character);
    G().DrawGlyph(picture, x, y);
    return picture;
  }

  std::unique_ptr<testing_support::EngineFixture> fixture_;
};

}  // namespace vellum::test
