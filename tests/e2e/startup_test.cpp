// Start-up, shutdown and the headless contract, end to end.
#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "platform/instance_lock.h"

namespace e2e {
namespace {

TEST(Startup, MissingGameDataEndsAtTheFirstIdlePassWithoutAQuestion) {
  Game game(std::map<std::string, std::string>{});  // no vg_data.vlm at all
  // The box waits for its answer before anything else happens.
  RunResult r = game.Play("0 answer ok\n0 dump " + game.File("d.json").string() + "\n" +
                          "1000 dump " + game.File("late.json").string() + "\n");
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("vg_data.vlm: missing"), std::string::npos) << r.err;
  Json d = ReadDump(game.File("d.json"));
  ASSERT_EQ(d["messages"].array.size(), 1u);
  EXPECT_EQ(d["messages"][0]["caption"].string, "Error!");
  EXPECT_EQ(d["messages"][0]["text"].string, "ゲームデータを読み込めません。");
  // The run ended at the first idle pass, long before the second dump.
  EXPECT_FALSE(std::filesystem::exists(game.File("late.json")));
  EXPECT_EQ(r.err.find("ゲームを終了しますか？"), std::string::npos);
}

TEST(Startup, SetupNotRunWarnsAndEnds) {
  Game game;
  WriteText(game.Config(), "[FARSTEAD]\nGameDir=NULL\n");
  RunResult r = game.Play("0 answer ok\n0 dump " + game.File("d.json").string() + "\n");
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("GameDir is NULL"), std::string::npos) << r.err;
  Json d = ReadDump(game.File("d.json"));
  ASSERT_EQ(d["messages"].array.size(), 1u);
  EXPECT_EQ(d["messages"][0]["caption"].string, "Warning");
  EXPECT_EQ(d["messages"][0]["text"].string, "先にセットアップを実行してください。");
  EXPECT_TRUE(d["QuitRequested"].boolean);
}

TEST(Startup, AStartThatCannotGoOnSaysWhatAndWhereAndExitsWithThree) {
  struct Case {
    const char* what;
    std::string archive;  // the bytes of vg_data.vlm
    const char* why;
  };
  const Case cases[] = {
      {"an empty file", "", "vg_data.vlm: the file is too short"},
      {"a count past the end", std::string("\x10\x27\0\0", 4), "vg_data.vlm: "},
      {"no entries at all", std::string(4, '\0'), "no script \"main\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game;
    WriteText(game.File("vg_data.vlm"), c.archive);
    RunResult r = game.Play("0 answer ok\n5000 dump " + game.File("late.json").string() + "\n");
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("ゲームデータを読み込めません。"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    // Not a black window forever: the program ended at once.
    EXPECT_FALSE(std::filesystem::exists(game.File("late.json")));
  }
}

TEST(Startup, ADamagedOptionalArchiveIsReportedOnceAndTheGameGoesOn) {
  Game game;
  WriteText(game.File("vg_gra2.vlm"), std::string("\xff\xff\0\0\x10\0\0\0", 8));
  RunResult r = game.Play("500 dump " + game.File("d.json").string() + "\n600 quit\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string line = "vg_gra2.vlm: archive ignored";
  const size_t first = r.err.find(line);
  EXPECT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(line, first + 1), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(game.File("d.json")));
}

// --verbose names each picture, sound and music track the game asks for
// and cannot have, once per name; without it nothing is said.
TEST(Startup, VerboseNamesMissingAndDamagedAssetsOncePerName) {
  Game game(std::map<std::string, std::string>{
      {"main", "*gra A_NOPE,0\n*gra A_NOPE,0\n*gra A_BAD,0\n*se NOSE\n*se NOSE\n*music 5\n*sleep 0\n"}});
  game.AddEntries("vg_gra.vlm", {{"A_BAD", vellum::Bytes{1, 2, 3}}});
  RunResult quiet = game.Play(At(1000, "quit"));
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("the game asks for"), std::string::npos) << quiet.err;

  RunResult r = game.Play(At(1000, "quit"), {"--verbose"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line : {"the picture A_NOPE the game asks for is not in the archives",
                           "the picture A_BAD the game asks for cannot be read (damaged)",
                           "the sound NOSE the game asks for is not in the archives",
                           "the music M05 the game asks for is not in the archives"}) {
    const size_t first = r.err.find(line);
    EXPECT_NE(first, std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find(line, first + 1), std::string::npos) << line << "\n" << r.err;
  }
}

TEST(Startup, CloseAsksTheQuestionAndCancelKeepsPlaying) {
  Game game;
  RunResult r = game.Play(
      "100 answer cancel\n"
      "100 close\n"
      "200 dump " + game.File("after_cancel.json").string() + "\n"
      "300 close\n"
      "350 key Enter\n"
      "400 dump " + game.File("never.json").string() + "\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  Json d = ReadDump(game.File("after_cancel.json"));
  ASSERT_EQ(d["messages"].array.size(), 1u);
  EXPECT_EQ(d["messages"][0]["text"].string, "ゲームを終了しますか？");
  EXPECT_TRUE(d["ScriptRunning"].boolean);
  // Enter answers the second question with OK, which ends the run.
  EXPECT_FALSE(std::filesystem::exists(game.File("never.json")));
}

TEST(SystemData, MarksOutliveTheRunAndDamageStartsAfresh) {
  Game game(std::map<std::string, std::string>{{"main", "!E005=1\nあ\n\\\n"}});
  // Closed through the question: the close keeps the marks.
  ASSERT_EQ(game.Play("500 close\n600 key Enter\n").exitCode, 0);
  PackScripts(game.Dir(), {{"main", "あ\n\\\n"}});
  ASSERT_EQ(game.Play("300 dump " + game.File("next.json").string() + "\n400 quit\n").exitCode, 0);
  const Json next = ReadDump(game.File("next.json"));
  const Json& e = next["E"];
  ASSERT_EQ(e.array.size(), 1u);
  EXPECT_EQ(e[0].Int(), 5);

  // E992 in the file: the message, the program ends, and the next start
  // finds every mark gone.
  std::string file = ReadText(game.File("save0.dat"));
  ASSERT_EQ(file.size(), 10880u);
  file[124] = 1;  // E992
  WriteText(game.File("save0.dat"), file);
  RunResult damaged = game.Play("0 answer ok\n");
  EXPECT_EQ(damaged.exitCode, 3) << damaged.err;
  EXPECT_NE(damaged.err.find("セーブデータが壊れています。"), std::string::npos) << damaged.err;
  ASSERT_EQ(game.Play("300 dump " + game.File("fresh.json").string() + "\n400 quit\n").exitCode, 0);
  EXPECT_TRUE(ReadDump(game.File("fresh.json"))["E"].array.empty());
  EXPECT_EQ(ReadText(game.File("save0.dat")), std::string(10880, '\0'));
}

TEST(Startup, IdenticalRunsGiveIdenticalDumpsAndPictures) {
  Game game;
  std::string input;
  for (int run = 0; run < 2; ++run) {
    std::string n = std::to_string(run);
    input = "500 click 400 300\n"
            "1000 dump " + game.File("d" + n + ".json").string() + "\n"
            "1000 screenshot " + game.File("s" + n + ".png").string() + "\n"
            "1100 quit\n";
    ASSERT_EQ(game.Play(input).exitCode, 0);
  }
  EXPECT_EQ(ReadText(game.File("d0.json")), ReadText(game.File("d1.json")));
  EXPECT_EQ(ReadText(game.File("s0.png")), ReadText(game.File("s1.png")));
  Json d = ReadDump(game.File("d0.json"));
  // Taken at its own time, inside the idle pass's wait that ends at 1020.
  EXPECT_EQ(d["time_ms"].Int(), 1000);
  // 30 ms idle passes and 55 ms ticks, in virtual time.
  EXPECT_EQ(d["IdlePasses"].Int(), 34);
  EXPECT_EQ(d["TimerTicks"].Int(), 18);
}

TEST(Startup, ASecondInstanceOfTheSameGameExitsWithOne) {
  Game game;
  vellum::InstanceLock running;
  ASSERT_TRUE(running.Acquire(game.Dir()));
  RunResult r = game.Play("0 quit\n");
  EXPECT_EQ(r.exitCode, 1);
  running.Release();
  EXPECT_EQ(game.Play("0 quit\n").exitCode, 0);
}

// What one player at a time must have is the save folder: two games (or
// two copies of one) given the same one never run at once.
TEST(Startup, AGameWhoseSaveFolderIsInUseExitsWithOne) {
  Game game, other;
  const fs::path saves = other.Dir() / "saves";
  fs::create_directories(saves);
  vellum::InstanceLock running;
  ASSERT_TRUE(running.Acquire(saves));
  RunResult r = game.Play("0 quit\n", {"--save-dir", saves.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(saves.string()), std::string::npos) << r.err;
  running.Release();
  EXPECT_EQ(game.Play("0 quit\n", {"--save-dir", saves.string()}).exitCode, 0);
}

TEST(CommandLine, BadArgumentsAndInputFilesExitWithTwo) {
  Game game;
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "", "unknown argument '--bogus'"},
      {{"second-folder"}, "", "unknown argument 'second-folder'"},  // the folder is given already
      {{"--seed", "x"}, "", "--seed"},
      {{"--window-scale", "0"}, "", "--window-scale"},
      {{}, "10 click 400\n", "line 1"},
      {{}, "10 quit\n5 quit\n", "line 2: time goes backwards"},
      {{}, "# fine\n10 key NoSuchKey\n", "line 2: unknown key"},
      {{}, "10 dance\n", "unknown action 'dance'"},
  };
  for (const auto& c : cases) {
    RunResult r = game.Play(c.input, c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  RunResult missing = RunVellum({"--headless", "--game-dir", (game.Dir() / "nope").string()});
  EXPECT_EQ(missing.exitCode, 2);
  // The folder may also be given as it stands, as a file manager opens one.
  RunResult plain = RunVellum({"--headless", "--config", game.Config().string(), "--max-ms", "100",
                               game.Dir().string()});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
}

TEST(Headless, WindowScreenshotHasTheMenuStripAboveThePicture) {
  Game game;
  ASSERT_EQ(game.Play("100 screenshot " + game.File("p.png").string() + "\n"
                      "100 wscreenshot " + game.File("w.png").string() + "\n"
                      "200 quit\n").exitCode, 0);
  vellum::Picture p = ReadScreenshot(game.File("p.png"));
  vellum::Picture w = ReadScreenshot(game.File("w.png"));
  EXPECT_EQ(p.Width(), 800);
  EXPECT_EQ(p.Height(), 600);
  EXPECT_EQ(w.Width(), 800);
  EXPECT_EQ(w.Height(), 624);
  EXPECT_EQ(p.PixelAt(400, 300), 0u);  // a black picture area at start
}

TEST(Headless, MuteMeansNoSoundDevice) {
  Game game;
  for (bool mute : {false, true}) {
    std::vector<std::string> extra;
    if (mute) extra.push_back("--mute");
    ASSERT_EQ(game.Play("100 dump " + game.File("d.json").string() + "\n200 quit\n", extra).exitCode, 0);
    EXPECT_EQ(ReadDump(game.File("d.json"))["SoundDevicePresent"].boolean, !mute);
  }
}

TEST(Headless, OutputFoldersAreMadeAsNeeded) {
  Game game;
  const fs::path shot = game.File("new/deeper/s.png"), dump = game.File("other/d.json");
  ASSERT_EQ(game.Play("100 screenshot " + shot.string() + "\n100 dump " + dump.string() +
                      "\n200 quit\n").exitCode,
            0);
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_TRUE(fs::exists(dump));
}

TEST(Headless, AudioOutIsAWaveOfTheRunsLength) {
  Game game;
  ASSERT_EQ(game.Play("1000 quit\n", {"--audio-out", game.File("a.wav").string()}).exitCode, 0);
  std::string wav = ReadText(game.File("a.wav"));
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 4), "WAVE");
  // 1.02 s of 44.1 kHz 16-bit stereo: the run ends at the pump at 1020 ms.
  EXPECT_EQ(wav.size() - 44, size_t(1020 * 441 / 10) * 4);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(Startup, StartValuesAndSettingsReachTheVariables) {
  Game game;
  WriteText(game.Config(),
            "[FARSTEAD]\n"
            "Vol2=abc\n"
            "clear=4\n"  // names compare without case
            "DatePanel=0\n"
            "TXWStyle=2\n"
            "Name2=翔太\n"
            "GV03=-7\n");
  ASSERT_EQ(game.Play("0 dump " + game.File("d.json").string() + "\n100 quit\n").exitCode, 0);
  Json d = ReadDump(game.File("d.json"));
  const Json& s = d["S"];
  const std::pair<const char*, int> expected[] = {
      {"0", 3},    {"8", 8},    {"20", 250}, {"21", 550}, {"27", 5},   {"80", 400},
      {"81", 250}, {"82", 550}, {"83", 200}, {"84", 400}, {"85", 600}, {"86", 100},
      {"87", 300}, {"88", 500}, {"89", 700}, {"100", 4},  {"51", 2},
  };
  for (const auto& [cell, value] : expected) EXPECT_EQ(s[cell].Int(), value) << "S" << cell;
  EXPECT_FALSE(s.Has("50"));  // DatePanel=0 leaves S050 at zero
  EXPECT_EQ(d["G"][3].Int(), -7);
  const char* names[] = {"真城", "翔太", "真城", "槙野", "沙耶香", "沙耶香", "俺", ""};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d["strings"][size_t(i)].string, names[i]) << "$" << i;
  EXPECT_EQ(d["settings"]["Vol2"].Int(), -1200);
  EXPECT_EQ(d["settings"]["Vol3"].Int(), -1800);
  EXPECT_EQ(d["settings"]["FontName"].string, "ＭＳ 明朝");
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A number the file holds outside its setting's range is used at the
// nearest end of it, and --verbose says so once.
TEST(Startup, SettingsOutOfTheirRangeAreKeptInIt) {
  Game game;
  WriteText(game.Config(), "[FARSTEAD]\nFONTSIZE=40\nVol1=500\n");
  RunResult r = game.Play("0 dump " + game.File("d.json").string() + "\n100 quit\n", {"--verbose"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Json d = ReadDump(game.File("d.json"));
  EXPECT_EQ(d["settings"]["FONTSIZE"].Int(), 18);
  EXPECT_EQ(d["settings"]["Vol1"].Int(), 0);
  const std::string said = "FONTSIZE=40 is outside 12..18: 18 is used";
  const size_t at = r.err.find(said);
  EXPECT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(said, at + 1), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Vol1=500 is outside -3000..0: 0 is used"), std::string::npos) << r.err;
  EXPECT_EQ(game.Play("100 quit\n").err.find("outside"), std::string::npos);
}

TEST(Startup, TheStoredScreenModeIsTakenAtTheStart) {
  for (const char* mode : {"1", "2"}) {
    Game game;
    WriteText(game.Config(), std::string("[FARSTEAD]\nSMode=") + mode + "\n");
    ASSERT_EQ(game.Play("100 dump " + game.File("d.json").string() + "\n"
                        "100 wscreenshot " + game.File("w.png").string() + "\n"
                        "200 quit\n").exitCode, 0);
    Json d = ReadDump(game.File("d.json"));
    // Full screen counts as such; the borderless window does not. Neither
    // has the framed window's strip above the picture.
    EXPECT_EQ(d["FullScreenActive"].boolean, mode[0] == '1') << mode;
    EXPECT_EQ(ReadScreenshot(game.File("w.png")).Height(), 600) << mode;
  }
}

}  // namespace
}  // namespace e2e
