// The headless engine the engine-level fuzz targets drive: one platform for
// the whole run (its paint box is large to make anew), an engine of its
// own for each input, with nothing on disk (no archive to find, and a
// settings write has nowhere to land).
#pragma once

#include <memory>

#include "platform/headless/headless_platform.h"
#include "shell/engine.h"

namespace fuzzing {

inline std::unique_ptr<vellum::Engine> MakeFuzzEngine() {
  static vellum::HeadlessPlatform platform([] {
    vellum::HeadlessOptions headless;
    headless.maxMs = 1;
    return headless;
  }());
  vellum::EngineOptions options;
  options.gameDir = "/nonexistent/vellum-fuzz";
  options.configPath = options.gameDir / "settings.ini";
  options.seed = 1;
  return std::make_unique<vellum::Engine>(platform, options);
}

}  // namespace fuzzing
