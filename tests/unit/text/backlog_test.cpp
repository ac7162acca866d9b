/*
 * Drives the backlog of a headless engine to its limits: 200 kept lines, 69 bytes a line and 20
 * page snapshots. Text is appended piece by piece and lines are ended explicitly, while a snapshot
 * gathers its contents from the message window, scene, variables and pending voices.
 */
#include "text/backlog.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/scene.h"
#include "platform/headless/headless_platform.h"
#include "shell/engine.h"
#include "text/message_window.h"

namespace vellum {
namespace {

class BacklogTest : public ::testing::Test {
 protected:
  BacklogTest() : platform_(HeadlessOptions{}), engine_(platform_, Options()) {}
  static EngineOptions Options() {
    EngineOptions options;
    options.gameDir = "/nonexistent/vellum-backlog-test";
    options.configPath = options.gameDir / "settings.ini";
    return options;
  }
  Backlog& log() { return engine_.Backlog(); }

  // Must stay declared before engine_, which is constructed from it and has to be destroyed first.
  HeadlessPlatform platform_;
  Engine engine_;
};

TEST_F(BacklogTest, KeepsTheNewest200Lines) {
  for (int i = 0; i < 250; ++i) {
    log().AppendText(std::to_string(i));
    log().NewBacklogLine();
  }
  log().AppendText("now");
  EXPECT_EQ(log().LineCount(), 200);
  EXPECT_EQ(log().Line(0), "50");
  EXPECT_EQ(log().Line(199), "249");
  EXPECT_EQ(log().Line(200), "now");  // the line being written
  EXPECT_EQ(log().WritePos(), 200 * Backlog::kLineSize + 3);
}

TEST_F(BacklogTest, ALineHolds69BytesOfWholeCharacters) {
  for (int i = 0; i < 34; ++i) log().AppendText("\x82\xa0");  // あ: 68 bytes
  log().AppendText("\x82\xa2");                               // い no longer fits whole
  log().AppendText("!");
  log().AppendText("?");
  // The refused character would have made 70 bytes. The single byte after it still fits as the
  // 69th, and the next is dropped rather than carried into the following line.
  EXPECT_EQ(log().Line(0).size(), 69u);
  EXPECT_EQ(log().Line(0).back(), '!');
  log().NewBacklogLine();
  EXPECT_EQ(log().Line(1), "");
}

TEST_F(BacklogTest, SnapshotsFillARingOfTwentyPages) {
  engine_.Scene().BackgroundName = "A01";
  engine_.Scene().CharacterText = "B01,B02";
  engine_.Vars().SetS(23, 4);
  for (int page = 0; page < 21; ++page) {
    engine_.MessageWindow().Page().SetSpeakerName(std::to_string(page));
    log().AddPageVoice("v" + std::to_string(page));
    log().PageSnapshot();
    // The snapshot takes the pending voices with it, so a page holds only its own.
    EXPECT_TRUE(log().PageVoices().empty());
  }
  // The count runs on past the ring's size, and the 21st page lands in slot 20 % 20 = 0.
  EXPECT_EQ(log().PageCount(), 21);
  // Page 20 took the place of page 0.
  EXPECT_EQ(log().PageAt(0).chars[0], '2');
  EXPECT_EQ(log().PageAt(0).voices, "v20 ");
  EXPECT_EQ(log().PageAt(1).voices, "v1 ");
  EXPECT_EQ(log().PageAt(1).pictureNames, "A01,B01,B02");
  EXPECT_EQ(log().PageAt(1).s023, 4);
}

}  // namespace
}  // namespace vellum
