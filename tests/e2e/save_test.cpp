// Saving and loading end to end: quick saves by the Q key, quick loads by
// the panel's button and the prompt's "はい", across runs of the program;
// the files whole whatever happens to the program or the disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "e2e/harness.h"
#include "persist/save_slots.h"
#include "persist/system_data.h"
#include "settings/settings_store.h"
#include "sound/wady_encoder.h"

namespace e2e {
namespace {

using Scripts = std::map<std::string, std::string>;

// The quick-load button of the panel, then "はい" on the prompt. The load
// (its notice, then the scene's transition) holds input for about 1.5 s.
std::string QuickLoad(int t) {
  return std::to_string(t) + " click 745 559\n" + std::to_string(t + 300) + " click 330 205\n";
}

fs::path Slot(const Game& game, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "save%02d.dat", n);
  return game.Dir() / "save" / name;
}

std::optional<vellum::SlotContents> ReadSlot(const fs::path& file) {
  auto bytes = vellum::ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  return vellum::DecodeSlot(*bytes, nullptr);
}

// Two pages, each with its own background, music, value and text. Games
// start with saving forbidden (S000 = 3) until the script allows it.
const Scripts kTwoPages{{"main",
                         "!S000=0\n"
                         "*title 第一話\n"
                         "*music 1\n"
                         "*gra S840\n"
                         "!V001=5\n"
                         "一ページ目の文\n"
                         "\\\n"
                         "*music 2\n"
                         "*gra S048\n"
                         "!V001=7\n"
                         "二ページ目\n"
                         "\\\n"}};

void AddMusic(Game& game) {
  // Any bytes do as tracks here: the dump shows what was asked and played.
  game.AddEntries("vg_bgm.vlm", {{"M01", vellum::Bytes(64, 1)}, {"M02", vellum::Bytes(64, 2)}});
}

TEST(SaveSlots, AQuickSaveComesBackInTheNextRunExactlyAsItWas) {
  Game game(kTwoPages);
  AddMusic(game);
  // The save sound sounds for slots 1..20 only.
  vellum::PcmClip beep{44100, 1, std::vector<int16_t>(44100, 8000)};
  game.AddEntries("vg_se0.vlm", {{"SSE05", *vellum::EncodeWadyBlockEntry(beep)}});
  RunResult r = game.Play(DumpLine(game, 1500, "before") + ShotLine(game, 1500, "before") +
                          "1600 key Q\n" + DumpLine(game, 1700, "saving") +
                          DumpLine(game, 3000, "saved") + "3100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json saving = Dump(game, "saving");
  EXPECT_TRUE(saving["MenuLocked"].boolean);  // the notice is up
  EXPECT_NE(saving["channels"][1]["name"].string, "SSE05");
  Json before = Dump(game, "before");
  ASSERT_EQ(V(before, 1), 5);
  ASSERT_EQ(before["TextWait"].Int(), 1);
  Json saved = Dump(game, "saved");
  ASSERT_EQ(saved["slots"].array.size(), 1u);
  EXPECT_EQ(saved["slots"][0].Int(), 99);

  std::optional<vellum::SlotContents> slot = ReadSlot(Slot(game, 99));
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->comment, "Quick Save");
  // "yyyy/mm/dd hh:mm:ss", two blanks, the title in CP932.
  ASSERT_EQ(slot->headerText.size(), 21u + 6u);
  EXPECT_EQ(slot->headerText.substr(19), "  \x91\xE6\x88\xEA\x98\x62");
  EXPECT_EQ(slot->backgroundName, "S840");
  EXPECT_EQ(slot->v[1], 5);
  // The thumbnail is the scene shrunk, blue first: S840 is blue 0x80,
  // green 0x40, red 0.
  EXPECT_EQ(slot->thumbnail[0], 0x80);
  EXPECT_EQ(slot->thumbnail[1], 0x40);
  EXPECT_EQ(slot->thumbnail[2], 0x00);

  // The next run goes on to the second page, then loads the save.
  r = game.Play("1500 click 400 300\n" + DumpLine(game, 2500, "page2") + QuickLoad(2600) +
                DumpLine(game, 5000, "loaded") + ShotLine(game, 5000, "loaded") + "5100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Json page2 = Dump(game, "page2");
  ASSERT_EQ(V(page2, 1), 7);
  ASSERT_EQ(page2["background"].string, "S048");
  Json loaded = Dump(game, "loaded");
  for (const char* key : {"page", "background", "characters", "music", "V", "TextWait",
                          "WindowShown", "ReadPos", "ScriptName", "LoadedName", "CallDepth",
                          "InputWait", "EngineMode", "backlog"}) {
    EXPECT_EQ(loaded[key], before[key]) << key;
  }
  EXPECT_EQ(loaded["music"]["asked"].Int(), 1);
  EXPECT_FALSE(loaded["Busy"].boolean);
  EXPECT_EQ(loaded["SystemMenuOpen"].Int(), 0);
  vellum::Picture a = ReadScreenshot(game.File("before.png"));
  vellum::Picture b = ReadScreenshot(game.File("loaded.png"));
  EXPECT_TRUE(a == b) << "the loaded screen differs from the saved one";

  // And the game goes on from there: the second page again.
  r = game.Play(QuickLoad(1500) + "4000 click 400 300\n" + DumpLine(game, 5000, "on") + "5100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(V(Dump(game, "on"), 1), 7);
}

TEST(SaveSlots, ASaveAtAChoiceLoadsBackIntoTheChoice) {
  Game game(Scripts{{"main",
                     "!S000=0\n"
                     "*select\n"
                     "{一つ目\n!V001=1\n"
                     "{二つ目\n!V001=2\n"
                     "}\n"
                     "!V002=1\n"
                     "続き\n"
                     "\\\n"}});
  game.AddPictures({{"sys_sw", ButtonSheet(200, 40, 0x806040)}, {"sys_sw2", ButtonSheet(200, 40, 0x40A0F0)}});
  RunResult r = game.Play("300 key Q\n" + DumpLine(game, 1500, "choice") +
                          // The first answer's row: the box's top 190 − 21·2.
                          "1600 click 400 160\n" + DumpLine(game, 2500, "answered") + QuickLoad(2600) +
                          DumpLine(game, 5000, "loaded") + "5100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Dump(game, "choice")["InputWait"].Int(), 1);
  Json answered = Dump(game, "answered");
  ASSERT_EQ(answered["InputWait"].Int(), 0);
  ASSERT_EQ(V(answered, 1), 1);
  Json loaded = Dump(game, "loaded");
  EXPECT_EQ(loaded["InputWait"].Int(), 1);
  EXPECT_EQ(loaded["choices"]["count"].Int(), 2);
  EXPECT_EQ(V(loaded, 1), 0);
  EXPECT_EQ(V(loaded, 2), 0);
}

TEST(SaveSlots, ASlotThatIsNotWholeIsRefusedAndNothingChanges) {
  Game game(kTwoPages);
  RunResult r = game.Play("1600 key Q\n3000 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto bytes = vellum::ReadWholeFile(Slot(game, 99));
  ASSERT_TRUE(bytes);
  bytes->pop_back();
  WriteText(Slot(game, 99), std::string(bytes->begin(), bytes->end()));

  r = game.Play("1500 click 400 300\n" + DumpLine(game, 2500, "page2") + QuickLoad(2600) +
                DumpLine(game, 5000, "after") + "5100 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("save99.dat: not loaded: not a save slot: 144977 bytes"), std::string::npos)
      << r.err;
  Json page2 = Dump(game, "page2"), after = Dump(game, "after");
  for (const char* key : {"page", "background", "V", "ReadPos", "TextWait", "WindowShown"})
    EXPECT_EQ(after[key], page2[key]) << key;
}

// Every file the player owns as it was or as it became, whole: the quick
// slot (from the first page, where V001 is 5), the system data and the
// settings file.
void ExpectWholeFiles(const Game& game) {
  if (fs::exists(Slot(game, 99))) {
    std::optional<vellum::SlotContents> slot = ReadSlot(Slot(game, 99));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->v[1], 5);
  }
  if (auto system = vellum::ReadWholeFile(game.Dir() / "save0.dat")) {
    EXPECT_EQ(system->size(), vellum::kSystemFileSize);
  }
  if (auto slots = vellum::ReadWholeFile(game.Dir() / "kaiso.dat")) {
    EXPECT_EQ(slots->size(), vellum::kRecollectionFileSize);
  }
  if (fs::exists(game.Config())) {
    const std::string text = ReadText(game.Config());
    vellum::SettingsStore store;
    store.Parse(text);
    // Complete: the last line ended, and a screen mode once written is whole.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const int mode = store.ReadInt("SMode", -1);
    EXPECT_TRUE(mode >= -1 && mode <= 1) << text;
  }
}

TEST(SaveSlots, AKilledProgramAlwaysLeavesEveryFileOldOrNewAndWhole) {
  Game game(kTwoPages);
  // Quick saves (a slot and the system data) and full-screen switches (the
  // settings file), as fast as the keys go.
  std::string input;
  for (int t = 1600; t < 300000; t += 40) input += At(t, t % 80 == 0 ? "key Q" : "key F11");
  input += "300000 quit\n";
  const fs::path inputPath = game.File("saves.txt");
  WriteText(inputPath, input);
  const std::vector<std::string> args{"--headless", "--game-dir", game.Dir().string(), "--config",
                                      game.Config().string(), "--input", inputPath.string()};
  // Kills spread over the first seconds of real time, from the start-up on.
  for (int afterMs : {300, 450, 600, 750, 900, 1200, 1500, 2000, 2500, 3000}) {
    SCOPED_TRACE("killed after " + std::to_string(afterMs) + " ms");
    RunResult r = RunAndSignal(VELLUM_BIN, args, {}, SIGKILL, afterMs);
    ASSERT_EQ(r.exitCode, 128 + SIGKILL) << "ended before the kill";
    ExpectWholeFiles(game);
  }
  // The next start takes what was left as it is: nothing damaged.
  WriteText(game.File("quiet.txt"), At(1000, "quit"));
  RunResult next = e2e::Run(VELLUM_BIN, {"--headless", "--game-dir", game.Dir().string(), "--config",
                                         game.Config().string(), "--input", game.File("quiet.txt").string()});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(next.err.find("damaged"), std::string::npos) << next.err;
}

// A save from the dialog writes the slot and its comment at once: a kill at
// any moment leaves the slot with its comment, old or new, never without.
TEST(SaveSlots, ADialogSaveKilledAtAnyMomentKeepsItsComment) {
  Game game(kTwoPages);
  RunResult first = game.Play(At(1600, "key S") + At(1650, "text note") + At(1700, "key Enter") +
                              At(2500, "quit"));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(ReadSlot(Slot(game, 1))->comment, "note");
  // The dialog shows the slot's comment and saves it again, as fast as
  // the keys go.
  std::string input;
  for (int t = 1600; t < 300000; t += 60) input += At(t, "key S") + At(t + 20, "key Enter");
  input += "300000 quit\n";
  WriteText(game.File("saves.txt"), input);
  const std::vector<std::string> args{"--headless",
                                      "--game-dir",
                                      game.Dir().string(),
                                      "--config",
                                      game.Config().string(),
                                      "--input",
                                      game.File("saves.txt").string()};
  for (int afterMs : {500, 700, 900, 1100, 1300, 1500, 1700, 1900, 2100, 2300}) {
    SCOPED_TRACE("killed after " + std::to_string(afterMs) + " ms");
    RunResult r = RunAndSignal(VELLUM_BIN, args, {}, SIGKILL, afterMs);
    ASSERT_EQ(r.exitCode, 128 + SIGKILL) << "ended before the kill";
    std::optional<vellum::SlotContents> slot = ReadSlot(Slot(game, 1));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->comment, "note");
    EXPECT_EQ(slot->v[1], 5);
  }
}

// What a killed write left (a temporary file beside the one it was to
// replace) goes at the next start, in the save folder and beside the
// settings file; a write another process still makes, and files that are
// not the game's, stay.
TEST(SaveSlots, WritesCutShortByAKillAreClearedAtTheNextStart) {
  Game game(kTwoPages);
  const fs::path io = game.File("io");
  const pid_t child = Spawn({"/bin/true"}, {}, io, io);
  ASSERT_GT(child, 0);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string gone = ".tmp" + std::to_string(child);
  const std::string alive = ".tmp" + std::to_string(getpid());
  const fs::path saves = game.Dir() / "elsewhere";
  fs::create_directories(saves / "save");
  const fs::path left[] = {saves / ("save0.dat" + gone), saves / ("kaiso.dat" + gone),
                           saves / "save" / ("save07.dat" + gone), game.Config().string() + gone};
  const fs::path kept[] = {saves / "save" / ("save07.dat" + alive), saves / ("notes.txt" + gone),
                           saves / "save" / "save07.dat.tmpx", game.Dir() / ("save0.dat" + gone)};
  for (const fs::path& file : left) WriteText(file, "half");
  for (const fs::path& file : kept) WriteText(file, "half");
  RunResult r = game.Play("500 quit\n", {"--save-dir", saves.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const fs::path& file : left) EXPECT_FALSE(fs::exists(file)) << file;
  for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
}

// A limit on the size of files the player may write stands in for a full
// disk: a slot (145 KB) no longer fits, the small files still do.
TEST(SaveSlots, ASaveThatCannotBeWrittenSaysSoAndKeepsTheOldFile) {
  Game game(kTwoPages);
  RunResult first = game.Play("1600 key Q\n2500 quit\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string before = ReadText(Slot(game, 99));
  ASSERT_EQ(before.size(), vellum::slot_layout::kFileSize);

  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 100 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  RunResult full = game.Play("1600 key Q\n2000 answer ok\n2500 quit\n");
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_EQ(full.exitCode, 0) << full.err;
  EXPECT_NE(full.err.find("セーブできませんでした。"), std::string::npos) << full.err;
  EXPECT_EQ(ReadText(Slot(game, 99)), before);
  // No half-written file is left beside it.
  for (const auto& entry : fs::directory_iterator(Slot(game, 99).parent_path()))
    EXPECT_EQ(entry.path().filename(), "save99.dat");
  ExpectWholeFiles(game);
}

// Every file under a folder, by name relative to it, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = ReadText(entry.path());
  return files;
}

// Plays with `folder` read-only: by its mode for an ordinary user, by a
// read-only bind mount in a mount namespace of its own for root, whom modes
// do not stop. Nullopt when this machine allows neither.
std::optional<RunResult> PlayWithReadOnlyFolder(Game& game, const fs::path& folder,
                                                const std::string& input) {
  const std::vector<std::string> extra{"--save-dir", folder.string()};
  if (geteuid() != 0) {
    std::vector<fs::path> dirs{folder};
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_directory()) dirs.push_back(entry.path());
    for (const auto& d : dirs) fs::permissions(d, fs::perms::owner_write, fs::perm_options::remove);
    RunResult result = game.Play(input, extra);
    for (const auto& d : dirs) fs::permissions(d, fs::perms::owner_write, fs::perm_options::add);
    return result;
  }
  const std::string unshare = FindProgram("unshare");
  if (unshare.empty()) return std::nullopt;
  const std::string mountReadOnly =
      "mount --bind \"$0\" \"$0\" && mount -o remount,ro,bind \"$0\" \"$0\"";
  // The probe: the mount can be made, and then nothing can be written.
  RunResult probe = Run(unshare, {"-m", "sh", "-c", mountReadOnly + " && ! touch \"$0/probe\" 2>/dev/null",
                                  folder.string()});
  if (probe.exitCode != 0) return std::nullopt;
  return game.Play(input, extra, {unshare, "-m", "sh", "-c", mountReadOnly + " && exec \"$@\"", folder.string()});
}

// A save folder that cannot be written: the player is told, the game plays
// on, and whatever the folder held is left exactly as it was.
TEST(SaveSlots, AReadOnlySaveFolderSaysSoAndLosesNothing) {
  struct Case {
    const char* name;
    bool filesBefore;  // a writable run saved first
  };
  for (const Case& c : {Case{"fresh folder", false}, Case{"folder with saves", true}}) {
    SCOPED_TRACE(c.name);
    Game game(kTwoPages);
    const fs::path folder = game.Dir() / "saves";
    fs::create_directories(folder);
    if (c.filesBefore) {
      RunResult first = game.Play("1600 key Q\n2500 quit\n", {"--save-dir", folder.string()});
      ASSERT_EQ(first.exitCode, 0) << first.err;
      ASSERT_TRUE(fs::exists(folder / "save" / "save99.dat"));
    }
    const auto before = FilesUnder(folder);
    // Answers for the boxes that come: the start's (a fresh folder gets
    // kaiso.dat written at once) and the quick save's.
    std::optional<RunResult> run = PlayWithReadOnlyFolder(
        game, folder, "500 answer ok\n1600 key Q\n2000 answer ok\n2500 answer ok\n3000 quit\n");
    if (!run) GTEST_SKIP() << "no way to make a read-only folder here";
    ASSERT_EQ(run->exitCode, 0) << run->err;
    EXPECT_NE(run->err.find("セーブできませんでした。"), std::string::npos) << run->err;
    const bool toldAtStart = run->err.find("セーブデータを書き込めませんでした。") != std::string::npos;
    EXPECT_EQ(toldAtStart, !c.filesBefore) << run->err;
    EXPECT_EQ(FilesUnder(folder), before);

    // Writable again, the next run saves as ever and says nothing more.
    RunResult after = game.Play("1600 key Q\n2500 quit\n", {"--save-dir", folder.string()});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.err.find("できませんでした"), std::string::npos) << after.err;
    std::optional<vellum::SlotContents> slot = ReadSlot(folder / "save" / "save99.dat");
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->v[1], 5);
  }
}

}  // namespace
}  // namespace e2e
