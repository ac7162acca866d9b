// The player's own display keys, end to end in the headless mode: the
// screenshot keys (F12, Print Screen) write the picture area into the
// pictures folder and show the notice; Alt+Enter and F11 switch full
// screen on and off and keep the choice in the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "graphics/picture.h"

namespace e2e {
namespace {

using vellum::Picture;

// A background where every pixel differs from its neighbours in some channel.
Picture Gradient() {
  Picture p(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      p.SetPixel(x, y, vellum::Colour((x & 0xFF) | (y & 0xFF) << 8 | ((x + y) >> 3 & 0xFF) << 16));
  return p;
}

std::vector<fs::path> PngsIn(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".png") found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// A headless run of `game` over `input` with extra environment entries.
RunResult PlayWithEnv(const Game& game, const std::string& input,
                      const std::vector<std::string>& env) {
  const fs::path inputPath = game.File("input.txt");
  WriteText(inputPath, input);
  return RunAndSignal(VELLUM_BIN,
                      {"--headless", "--game-dir", game.Dir().string(), "--config",
                       game.Config().string(), "--input", inputPath.string(), "--seed", "1"},
                      env, 0, 0);
}

TEST(Display, ScreenshotKeysSaveThePictureAreaAndShowTheNotice) {
  Game game{{{"main", "*gra A10\n"}}};
  game.AddPictures({{"A10", Gradient()}});
  const fs::path pictures = game.File("pictures");
  RunResult r =
      PlayWithEnv(game,
                  ShotLine(game, 1000, "ref") + "1000 key F12\n" + DumpLine(game, 1300, "notice") +
                      ShotLine(game, 1300, "banner") +
                      "4000 key PrintScreen\n"
                      "7000 key Shift+F12\n"
                      "10000 quit\n",
                  {"XDG_PICTURES_DIR=" + pictures.string(), "HOME=" + game.File("home").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Picture ref = ReadScreenshot(game.File("ref.png"));
  EXPECT_TRUE(Dump(game, "notice")["MenuLocked"].boolean);  // the banner is up
  EXPECT_NE(ReadScreenshot(game.File("banner.png")).PixelAt(400, 240), ref.PixelAt(400, 240));

  // Three shots, three files however fast they came; none shows the banner.
  const auto shots = PngsIn(pictures / "vellum");
  ASSERT_EQ(shots.size(), 3u) << r.err;
  for (const auto& shot : shots) {
    EXPECT_EQ(shot.filename().string().rfind("vellum-", 0), 0u) << shot;
    const Picture p = ReadScreenshot(shot);
    ASSERT_EQ(p.Width(), 800);
    ASSERT_EQ(p.Height(), 600);
    int differences = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) differences += p.PixelAt(x, y) != ref.PixelAt(x, y);
    EXPECT_EQ(differences, 0) << shot;
  }
  EXPECT_FALSE(fs::exists(game.File("home")));
}

TEST(Display, ScreenshotsGoUnderHomeWithoutAPicturesFolder) {
  Game game;
  RunResult r = PlayWithEnv(game, "500 key F12\n3000 quit\n",
                            {"XDG_PICTURES_DIR=", "HOME=" + game.File("home").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(PngsIn(game.File("home") / "Pictures" / "vellum").size(), 1u) << r.err << r.out;
}

TEST(Display, AltEnterAndF11SwitchFullScreen) {
  Game game;
  std::string input;
  const char* keys[] = {"Alt+Enter", "F11", "F11", "alt+enter"};
  for (int i = 0; i < 4; ++i) {
    const int t = 500 * (i + 1);
    input += At(t, std::string("key ") + keys[i]) +
             DumpLine(game, t + 100, "d" + std::to_string(i)) +
             At(t + 100, "wscreenshot " + game.File("w" + std::to_string(i) + ".png").string());
  }
  input += At(2600, "key Enter") + DumpLine(game, 2700, "plain") + At(3000, "quit");
  ASSERT_EQ(game.Play(input).exitCode, 0);
  for (int i = 0; i < 4; ++i) {
    const bool on = i % 2 == 0;
    const Json d = Dump(game, "d" + std::to_string(i));
    EXPECT_EQ(d["FullScreenActive"].boolean, on) << keys[i];
    EXPECT_EQ(d["display"]["fullscreen"].boolean, on) << keys[i];
    EXPECT_EQ(d["display"]["scale"].Int(), 1) << keys[i];
    EXPECT_EQ(d["settings"]["SMode"].Int(), on ? 1 : 0) << keys[i];
    // Full screen has no menu strip above the picture.
    EXPECT_EQ(ReadScreenshot(game.File("w" + std::to_string(i) + ".png")).Height(), on ? 600 : 624)
        << keys[i];
  }
  // Enter alone is the game's key, not the switch.
  EXPECT_FALSE(Dump(game, "plain")["FullScreenActive"].boolean);
  // The last switch is kept for the next start.
  EXPECT_NE(ReadText(game.Config()).find("SMode=0"), std::string::npos) << ReadText(game.Config());
}

}  // namespace
}  // namespace e2e
