// The window's close button while something holds the game: a blocking
// effect, a movie, a dialog. The request is never lost: it is noted while
// the effect runs (clicks meanwhile stay ignored) and the question comes
// once it has ended; "OK" then ends the run at once.
//
// Timing: the scene's quick cross-fade ends at t = 160, where each effect
// below starts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "graphics/png_io.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

constexpr const char* kQuestion = "ゲームを終了しますか？";

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Ten grey key frames of 100 ms, 200 × 150, packed into vg_anim.vlm as MOV.
void AddMovie(Game& game) {
  std::vector<std::string> args = {"movie", game.File("MOV.entry").string(), "--period", "100"};
  for (int k = 0; k < 10; ++k) {
    const fs::path png = game.File("f" + std::to_string(k) + ".png");
    ASSERT_TRUE(
        vellum::WritePng(png, SolidPicture(200, 150, vellum::Colour(0x202020 * (k % 7 + 1)))));
    args.push_back(png.string());
  }
  RunResult r = RunVlmtool(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunVlmtool({"pack", game.File("vg_anim.vlm").string(), game.File("MOV.entry").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

// The settings dialog's place in the 800 × 624 window: the strip's 設定
// button and the dialog's close button.
constexpr const char* kSettingsButton = "wclick 220 10";
constexpr const char* kSettingsClose = "wclick 554 463";

TEST(CloseRequest, DuringABlockingEffectIsAskedOnceItEndsAndOkEndsTheRun) {
  struct Case {
    const char* name;
    std::string command;  // run after the scene is up
    int close;            // when the close button is pressed
    int during;           // a moment later, the effect still running
    int done;             // long after the effect: the run must be over
    bool dialog;          // the close comes over a dialog
    std::string open;     // input before the close (opens the dialog)
    std::string finish;   // input after `during` (closes the dialog)
  } cases[] = {
      {"shake", "*shake 1,20,100", 400, 1000, 3000, false, "", ""},
      {"effect script", "*effect LONG", 400, 1100, 3000, false, "", ""},
      {"special 0 (white flashes)", "*special 0", 200, 400, 2000, false, "", ""},
      {"special 1 (vertical jolt)", "*special 1", 300, 600, 2000, false, "", ""},
      {"special 3 (sepia)", "*special 3", 300, 600, 2000, false, "", ""},
      {"subtitle", "*subtitle 第一話,はじまり", 1000, 3500, 8000, false, "", ""},
      // A movie that cannot be skipped plays to its end first.
      {"anim", "*anim MOV,0,0,0", 400, 1000, 3000, false, "", ""},
      {"animq", "*animq MOV,0,0,0", 400, 1000, 3000, false, "", ""},
      // The dialogs: the question once they are closed.
      {"settings dialog", "", 1100, 1200, 3000, true, At(1000, kSettingsButton),
       At(1300, kSettingsClose)},
      {"name dialog", "*setname", 500, 600, 3000, true, "", At(700, "key Enter")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(Scripts{{"main", "!S000=0\n*gra S48c,6\n" + c.command + "\n!V001=1\nおわり\n\\\n"},
                      {"effect", ":LONG\nF,500,Fg00,500,F,500\n"}});
    if (c.command.find("anim") != std::string::npos) AddMovie(game);
    // A click just before the close is ignored as always (a dialog's
    // clicks are its own).
    RunResult r =
        game.Play(At(0, "answer ok") + c.open +
                  (c.dialog ? "" : At(c.close - 10, "click 400 300")) + At(c.close, "close") +
                  DumpLine(game, c.during, "during") + c.finish + DumpLine(game, c.done, "done"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(game.File("during.json"))) << r.err;
    const Json during = Dump(game, "during");
    EXPECT_TRUE(during["Busy"].boolean);
    EXPECT_TRUE(during["ClosePending"].boolean);
    EXPECT_TRUE(during["messages"].array.empty());
    if (!c.command.empty()) {
      EXPECT_EQ(V(during, 1), 0);
    }
    // Asked once, after the effect; OK ended the run there.
    EXPECT_EQ(Count(r.err, kQuestion), 1u) << r.err;
    EXPECT_FALSE(fs::exists(game.File("done.json")));
  }
}

TEST(CloseRequest, ASkippableMovieEndsOnItAndAsksAtOnce) {
  Game game(Scripts{{"main", "*gra S48c,6\n*anim MOV,0,0,1\n!V001=1\nおわり\n\\\n"}});
  AddMovie(game);
  RunResult r = game.Play(At(0, "answer cancel") + At(400, "close") +
                          DumpLine(game, 1000, "after") + At(3000, "quit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json after = Dump(game, "after");
  EXPECT_TRUE(after["movie"].type == Json::Type::Null);
  EXPECT_EQ(after["S"]["40"].Int(), 1);
  ASSERT_EQ(after["messages"].array.size(), 1u);
  EXPECT_EQ(after["messages"][0]["text"].string, kQuestion);
  EXPECT_FALSE(after["ClosePending"].boolean);
  EXPECT_EQ(after["EffectInterrupt"].Int(), 0);
  // Cancelled: the story goes on.
  EXPECT_EQ(V(after, 1), 1);
}

TEST(CloseRequest, CancelledTheStoryGoesOnAndTheCoverAsksOnceRemoved) {
  // Cancel after a shake: one question, the script carries on.
  {
    Game game(Scripts{{"main", "*gra S48c,6\n*shake 1,20,100\n!V001=1\nおわり\n\\\n"}});
    RunResult r = game.Play(At(0, "answer cancel") + At(400, "close") + At(600, "close") +
                            DumpLine(game, 2000, "after") + At(2100, "quit"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json after = Dump(game, "after");
    ASSERT_EQ(after["messages"].array.size(), 1u);
    EXPECT_EQ(after["messages"][0]["caption"].string, "確認");
    EXPECT_FALSE(after["ClosePending"].boolean);
    EXPECT_TRUE(after["ScriptRunning"].boolean);
    EXPECT_EQ(V(after, 1), 1);
  }
  // The cover holds the game: the question waits for the click that
  // takes it down.
  {
    Game game(Scripts{{"main", "*gra S48c,6\nおわり\n\\\n"}});
    game.AddSettings("RightClickMode=5\n");
    RunResult r = game.Play(At(0, "answer ok") + At(500, "click 400 300 right") + At(600, "close") +
                            DumpLine(game, 800, "covered") + At(1000, "click 400 300") +
                            DumpLine(game, 2000, "done"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json covered = Dump(game, "covered");
    EXPECT_TRUE(covered["viewing"]["cover"].boolean);
    EXPECT_TRUE(covered["ClosePending"].boolean);
    EXPECT_TRUE(covered["messages"].array.empty());
    EXPECT_EQ(Count(r.err, kQuestion), 1u) << r.err;
    EXPECT_FALSE(fs::exists(game.File("done.json")));
  }
}

}  // namespace
}  // namespace e2e
