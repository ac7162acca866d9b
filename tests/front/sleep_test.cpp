// A long sleep of the SDL front end (an effect step, a movie frame) keeps
// the window alive: the close button pressed meanwhile reaches the engine
// as a note before the sleep is over, while other input waits for the next
// pump; the session's end cuts the sleep short.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sdl/sdl_platform.h"
#include "support/muted_window.h"

namespace {

class Recorder : public vellum::PlatformHandler {
 public:
  int closes = 0, notedCloses = 0, keys = 0;

  void OnCloseRequest() override { ++closes; }
  void OnCloseRequestWhileAsleep() override { ++notedCloses; }
  void OnKeyDown(vellum::Key, char, vellum::KeyModifiers) override { ++keys; }
  void OnMouseDown(vellum::MouseButton, int, int) override {}
  void OnMouseMove(int, int) override {}
  void OnMouseUp(vellum::MouseButton, int, int) override {}
  void OnKeyPress(char) override {}
  void OnMouseWheel(int) override {}
  void OnTerminate() override {}
  void OnTimerTick() override {}
  void OnPaint() override {}
  void OnFocusChange(bool) override {}
  std::string DumpState() override { return "{}"; }
};

// Pushes `e` from another thread once `ms` milliseconds have passed (SDL's
// queue takes events from any thread).
std::thread PushLater(int ms, SDL_Event e) {
  return std::thread([ms, e]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    SDL_PushEvent(&e);
  });
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(SdlSleep, TheCloseButtonIsNotedDuringALongSleepAndOtherInputWaits) {
  testing_support::MutedWindow window("sleep");
  if (window.NoDisplay()) GTEST_SKIP() << "no Xvfb";
  ASSERT_TRUE(window.Opened()) << window.Error();
  vellum::SdlPlatform& platform = window.Platform();
  Recorder recorder;
  platform.SetHandler(&recorder);
  for (int i = 0; i < 5; ++i) platform.PumpMessages();

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_RETURN;
  std::thread keyPusher = PushLater(100, key);
  std::thread closePusher = PushLater(150, WindowEvent(SDL_WINDOWEVENT_CLOSE));
  std::thread exposePusher = PushLater(200, WindowEvent(SDL_WINDOWEVENT_EXPOSED));
  const uint64_t start = platform.NowMs();
  platform.SleepMs(600);
  const uint64_t slept = platform.NowMs() - start;
  keyPusher.join();
  closePusher.join();
  exposePusher.join();
  EXPECT_GE(slept, 600u);
  EXPECT_LT(slept, 2000u);
  EXPECT_EQ(recorder.notedCloses, 1);
  EXPECT_EQ(recorder.keys, 0);
  // The key comes with the next pump, and the close is not told twice.
  platform.PumpMessages();
  EXPECT_EQ(recorder.keys, 1);
  EXPECT_EQ(recorder.closes, 0);
  EXPECT_EQ(recorder.notedCloses, 1);

  // The session ending cuts a sleep short.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  std::thread quitPusher = PushLater(100, quit);
  const uint64_t before = platform.NowMs();
  platform.SleepMs(5000);
  quitPusher.join();
  EXPECT_LT(platform.NowMs() - before, 3000u);
  platform.SetHandler(nullptr);
}

}  // namespace
