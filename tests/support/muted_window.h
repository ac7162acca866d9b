// The SDL front end's own window on a virtual X display, without an audio
// device: what each test of the front end starts from.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sdl/sdl_platform.h"
#include "support/virtual_display.h"

namespace testing_support {

class MutedWindow {
 public:
  explicit MutedWindow(const std::string& title) {
    if (display_.Name().empty()) return;
    setenv("DISPLAY", display_.Name().c_str(), 1);
    vellum::SdlOptions options;
    options.mute = true;
    platform_ = std::make_unique<vellum::SdlPlatform>(options);
    if (!platform_->Open(title, &error_)) platform_.reset();
  }
  // Xvfb is not installed or would not start: the test is skipped.
  bool NoDisplay() const { return display_.Name().empty(); }
  bool Opened() const { return platform_ != nullptr; }
  const std::string& Error() const { return error_; }
  vellum::SdlPlatform& Platform() { return *platform_; }

 private:
  VirtualDisplay display_;  // outlives the window
  std::unique_ptr<vellum::SdlPlatform> platform_;
  std::string error_;
};

}  // namespace testing_support
