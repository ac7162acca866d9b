// The window's default size follows the desktop's scale, as far as the
// screen holds it; an asked scale wins.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/sdl/sdl_platform.h"
#include "support/virtual_display.h"

namespace {

TEST(SdlWindowScale, FollowsTheDesktopScaleWhereItFits) {
  testing_support::VirtualDisplay display("2560x1600x24");
  if (display.Name().empty()) GTEST_SKIP() << "no Xvfb";
  setenv("DISPLAY", display.Name().c_str(), 1);
  const struct {
    const char* gdkScale;  // null: not set
    int asked;             // 0: the default
    int expected;
  } cases[] = {
      {nullptr, 0, 1},  // Xvfb tells no density
      {"2", 0, 2},
      {"3", 0, 2},      // 2400 × 1872 does not fit 2560 × 1600
      {"2", 1, 1},
      {"junk", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gdkScale ? c.gdkScale : "unset") + " asked " + std::to_string(c.asked));
    if (c.gdkScale) setenv("GDK_SCALE", c.gdkScale, 1);
    else unsetenv("GDK_SCALE");
    vellum::SdlOptions options;
    options.windowScale = c.asked;
    options.mute = true;
    vellum::SdlPlatform platform(options);
    std::string error;
    ASSERT_TRUE(platform.Open("scale", &error)) << error;
    EXPECT_EQ(platform.WindowScale(), c.expected);
    EXPECT_DOUBLE_EQ(platform.DisplayScale(), double(c.expected));
  }
  unsetenv("GDK_SCALE");
}

}  // namespace
