// The SDL front end with a game controller, on a virtual X display: a
// virtual controller of SDL's own is plugged in, pressed, leaned and pulled
// out, and the engine's side hears buttons and pointer moves.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "support/muted_window.h"

namespace {

using vellum::PadButton;

class Recorder : public vellum::PlatformHandler {
 public:
  std::vector<std::pair<PadButton, bool>> buttons;
  std::vector<std::pair<int, int>> moves;

  void OnPadButton(PadButton button, bool down) override { buttons.emplace_back(button, down); }
  void OnMouseMove(int x, int y) override { moves.emplace_back(x, y); }
  void OnMouseDown(vellum::MouseButton, int, int) override {}
  void OnMouseUp(vellum::MouseButton, int, int) override {}
  void OnKeyDown(vellum::Key, char, vellum::KeyModifiers) override {}
  void OnKeyPress(char) override {}
  void OnMouseWheel(int) override {}
  void OnCloseRequest() override {}
  void OnTerminate() override {}
  void OnTimerTick() override {}
  void OnPaint() override {}
  void OnFocusChange(bool) override {}
  std::string DumpState() override { return "{}"; }
};

// A controller of SDL's own making, with every button and axis a
// standard one has.
int PlugInController() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  return SDL_JoystickAttachVirtualEx(&desc);
}

// Pumps the platform for `ms` milliseconds of real time.
void PumpFor(vellum::SdlPlatform& platform, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    platform.PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(SdlGamepad, ButtonsAndTheStickReachTheEngineAndControllersComeAndGo) {
  testing_support::MutedWindow window("pad");
  if (window.NoDisplay()) GTEST_SKIP() << "no Xvfb";
  ASSERT_TRUE(window.Opened()) << window.Error();
  vellum::SdlPlatform& platform = window.Platform();
  Recorder recorder;
  platform.SetHandler(&recorder);

  int index = PlugInController();
  ASSERT_GE(index, 0) << SDL_GetError();
  PumpFor(platform, 100);
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(joystick, nullptr) << "the front end did not open the controller";

  const std::pair<SDL_GameControllerButton, PadButton> pairs[] = {
      {SDL_CONTROLLER_BUTTON_A, PadButton::A},
      {SDL_CONTROLLER_BUTTON_B, PadButton::B},
      {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
      {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
  };
  std::vector<std::pair<PadButton, bool>> expected;
  for (const auto& [sdl, pad] : pairs) {
    SDL_JoystickSetVirtualButton(joystick, sdl, 1);
    PumpFor(platform, 30);
    SDL_JoystickSetVirtualButton(joystick, sdl, 0);
    PumpFor(platform, 30);
    expected.emplace_back(pad, true);
    expected.emplace_back(pad, false);
  }
  EXPECT_EQ(recorder.buttons, expected);

  // Full lean to the right: the pointer glides right along its row.
  platform.WarpPointer(100, 300);
  recorder.moves.clear();
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  PumpFor(platform, 300);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
  PumpFor(platform, 50);
  ASSERT_FALSE(recorder.moves.empty());
  EXPECT_GT(recorder.moves.back().first, 100 + 100);
  EXPECT_EQ(recorder.moves.back().second, 300);
  // Resting, it moves nothing more.
  const size_t resting = recorder.moves.size();
  PumpFor(platform, 100);
  int x = 0, y = 0;
  platform.GetPointer(x, y);
  EXPECT_EQ(recorder.moves.size(), resting);
  EXPECT_EQ(x, recorder.moves.back().first);

  // Pulled out and plugged in again: the new one works as well.
  SDL_JoystickDetachVirtual(index);
  PumpFor(platform, 100);
  index = PlugInController();
  ASSERT_GE(index, 0) << SDL_GetError();
  PumpFor(platform, 100);
  joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(joystick, nullptr) << "the front end did not open the new controller";
  recorder.buttons.clear();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  PumpFor(platform, 30);
  EXPECT_EQ(recorder.buttons, (std::vector<std::pair<PadButton, bool>>{{PadButton::A, true}}));
  SDL_JoystickDetachVirtual(index);
  platform.SetHandler(nullptr);
}

}  // namespace
