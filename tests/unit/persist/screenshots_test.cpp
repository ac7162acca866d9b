/*
 * Checks how screenshot files are named and where they are put, with a scratch folder and a
 * changed environment. The first test creates each file it is given a name for, so the next call
 * must find another. The second changes HOME and XDG_PICTURES_DIR for the whole process and puts
 * them back at the end.
 */
#include "persist/screenshots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace vellum {
namespace {

TEST(Screenshots, NamesAreTheLocalTimeNumberedPastTakenOnes) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "vellum-shot-names";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 9;
  t.tm_hour = 7;
  t.tm_min = 5;
  t.tm_sec = 3;
  // A negative value lets mktime work out daylight saving itself, so 07:05:03 stays the local time
  // in the name.
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  const char* expected[] = {"vellum-20240309-070503.png", "vellum-20240309-070503-2.png",
                            "vellum-20240309-070503-3.png"};
  for (const char* name : expected) {
    const auto path = FreeScreenshotName(folder, when);
    EXPECT_EQ(path, folder / name);
    // Creating the file makes this name taken; without it the next round would get the same name
    // again.
    std::ofstream(path) << "taken";
  }
  std::filesystem::remove_all(folder);
}

TEST(Screenshots, FolderFollowsPicturesDirThenHome) {
  const char* savedPictures = std::getenv("XDG_PICTURES_DIR");
  const char* savedHome = std::getenv("HOME");
  // Copied before the first setenv, which may invalidate the pointers getenv returned.
  const std::string keepPictures = savedPictures ? savedPictures : "";
  const std::string keepHome = savedHome ? savedHome : "";
  setenv("HOME", "/home/player", 1);
  setenv("XDG_PICTURES_DIR", "/data/Bilder", 1);
  EXPECT_EQ(ScreenshotFolder(), "/data/Bilder/vellum");
  // A relative path counts as unset, hence the fall back to HOME.
  setenv("XDG_PICTURES_DIR", "relative/ignored", 1);
  EXPECT_EQ(ScreenshotFolder(), "/home/player/Pictures/vellum");
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(ScreenshotFolder(), "/home/player/Pictures/vellum");
  unsetenv("HOME");
  EXPECT_TRUE(ScreenshotFolder().empty());
  std::string error;
  // The empty folder must make saving fail with a reason.
  EXPECT_FALSE(SaveScreenshot(Picture(8, 8), ScreenshotFolder(), 0, &error));
  EXPECT_FALSE(error.empty());
  // Both variables are unset here, so one that was missing at the start needs no restoring.
  if (savedPictures) setenv("XDG_PICTURES_DIR", keepPictures.c_str(), 1);
  if (savedHome) setenv("HOME", keepHome.c_str(), 1);
}

}  // namespace
}  // namespace vellum
