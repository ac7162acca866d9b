// The story's text reaches the desktop's clipboard: what the front end puts
// there another X client (xclip, as clipboard-reading tools do) reads back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "platform/sdl/sdl_platform.h"
#include "support/muted_window.h"

namespace {

// Runs `xclip -o` while the window keeps answering the X server (the
// clipboard's owner hands its text over through events).
std::string ReadClipboard(vellum::SdlPlatform& platform, bool& ran) {
  auto reader = std::async(std::launch::async, [&ran] {
    std::string text;
    FILE* pipe = popen("timeout 10 xclip -o -selection clipboard 2>/dev/null", "r");
    if (!pipe) return text;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    ran = pclose(pipe) == 0;
    return text;
  });
  while (reader.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    platform.PumpMessages();
  return reader.get();
}

TEST(SdlClipboard, TextPutOnTheClipboardIsReadByOtherPrograms) {
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
  testing_support::MutedWindow window("clipboard");
  if (window.NoDisplay()) GTEST_SKIP() << "no Xvfb";
  ASSERT_TRUE(window.Opened()) << window.Error();
  vellum::SdlPlatform& platform = window.Platform();

  for (const std::string text : {"小春「あっ、いたいた！　ねえ航一」", "二行目\nもう一行"}) {
    platform.SetClipboardText(text);
    EXPECT_EQ(platform.ClipboardText(), text);
    bool ran = false;
    EXPECT_EQ(ReadClipboard(platform, ran), text);
    EXPECT_TRUE(ran) << "xclip failed";
  }
}

}  // namespace
