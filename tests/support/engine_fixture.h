// An engine over a headless platform and a game folder built in memory, for
// tests that drive parts directly.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "common/file_io.h"
#include "graphics/picture.h"
#include "graphics/picture_encoder.h"
#include "platform/headless/headless_platform.h"
#include "shell/engine.h"

namespace testing_support {

namespace fs = std::filesystem;

struct FixtureOptions {
  // Pictures (name -> picture) go into vg_gra.vlm.
  std::map<std::string, vellum::Picture> pictures;
  // The settings file's text (UTF-8).
  std::string settings = "[FARSTEAD]\n";
  // Input events for the headless platform.
  vellum::InputScript input;
  // Only these fonts (empty: the system's).
  std::vector<fs::path> fontFiles;
  // More script entries (name -> lines, each ending in a NUL) beside MAIN.
  std::map<std::string, vellum::Bytes> scripts;
};

class EngineFixture {
 public:
  // Pictures (name -> picture) go into vg_gra.vlm; an empty script archive
  // is always there so the engine starts. A test may bring its own headless
  // platform (one that watches the frames, say).
  explicit EngineFixture(const std::map<std::string, vellum::Picture>& pictures = {},
                         std::unique_ptr<vellum::HeadlessPlatform> platform = nullptr)
      : EngineFixture(WithPictures(pictures), std::move(platform)) {}

  explicit EngineFixture(const FixtureOptions& fixture,
                         std::unique_ptr<vellum::HeadlessPlatform> platform = nullptr)
      : platform_(std::move(platform)) {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("vellum-unit-" + std::to_string(rd()));
    fs::create_directories(dir_);
    std::vector<vellum::ArchiveEntry> scripts{{"MAIN", {0}}};
    for (const auto& [name, lines] : fixture.scripts) scripts.push_back({name, lines});
    vellum::WriteFileAtomic(dir_ / "vg_data.vlm", vellum::BuildScriptArchive(scripts));
    std::vector<vellum::ArchiveEntry> entries;
    for (const auto& [name, picture] : fixture.pictures)
      entries.push_back({name, vellum::EncodePackedPicture(picture)});
    if (!entries.empty())
      vellum::WriteFileAtomic(dir_ / "vg_gra.vlm", vellum::BuildDataArchive(entries));
    vellum::WriteFileAtomic(dir_ / "settings.ini", std::string_view(fixture.settings));
    if (!platform_) {
      vellum::HeadlessOptions headless;
      headless.input = fixture.input;
      platform_ = std::make_unique<vellum::HeadlessPlatform>(headless);
    }
    vellum::EngineOptions options;
    options.gameDir = dir_;
    options.configPath = dir_ / "settings.ini";
    options.seed = 1;
    options.fontFiles = fixture.fontFiles;
    engine_ = std::make_unique<vellum::Engine>(*platform_, options);
    engine_->Create();
  }
  ~EngineFixture() {
    engine_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static FixtureOptions WithPictures(const std::map<std::string, vellum::Picture>& pictures) {
    FixtureOptions options;
    options.pictures = pictures;
    return options;
  }

  vellum::Engine& Engine() { return *engine_; }
  vellum::HeadlessPlatform& Platform() { return *platform_; }
  const fs::path& Dir() const { return dir_; }

  static vellum::Picture Solid(int w, int h, vellum::Colour c) {
    vellum::Picture p(w, h);
    p.Fill(c);
    return p;
  }

 private:
  fs::path dir_;
  std::unique_ptr<vellum::HeadlessPlatform> platform_;
  std::unique_ptr<vellum::Engine> engine_;
};

}  // namespace testing_support
