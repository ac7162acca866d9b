// The save-slot file: its byte layout, the header line, and the refusal of
// files that are not whole slots; and where saves go.
#include "persist/save_slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "common/file_io.h"
#include "common/text_encoding.h"
#include "graphics/scene.h"
#include "persist/save_location.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "support/engine_fixture.h"
#include "text/backlog.h"
#include "text/message_window.h"

namespace vellum {
namespace {

void Put32(Bytes& b, size_t at, int32_t v) { StoreLE32(b.data() + at, uint32_t(v)); }
void PutStr(Bytes& b, size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); }

// A slot written byte by byte from the layout table, each block holding a
// value of its own, so that a block read from the wrong place shows.
Bytes HandMadeSlot() {
  Bytes b(144978, 0);
  PutStr(b, 0, "2026/12/15 09:30:05  Title");
  PutStr(b, 96, "my comment");
  b[128] = 0x81;                        // F000 and F007
  b[256] = 0x11, b[256 + 1023] = 0x22;  // the kept block's ends
  Put32(b, 1280 + 4 * 1, 5);            // V001
  Put32(b, 1280 + 4 * 999, -9);         // V999
  Put32(b, 5280 + 4 * 5, 12);           // S005
  Put32(b, 5280 + 4 * 199, 77);         // S199
  b[6080 + 10239] = 0x80;               // the last read mark
  b[16320] = 0x04;                      // T0002
  Put32(b, 17570 + 4 * 0, 2);           // call depth
  Put32(b, 17570 + 4 * 9, 4321);        // the ninth return offset
  Put32(b, 17570 + 4 * 26, 1234);       // resume offset
  Put32(b, 17570 + 4 * 32, 1);          // window empty
  PutStr(b, 17826 + 70 * 199, "last log line");
  PutStr(b, 31826, "line buffer");
  PutStr(b, 33874 + 30 * 8, "CALL9");
  PutStr(b, 33874 + 270, "SCRIPT");
  PutStr(b, 33874 + 300, "LOADED");
  PutStr(b, 33874 + 330, "A01");
  PutStr(b, 33874 + 360, std::string(59, 'c'));
  PutStr(b, 33874 + 450, "REC");
  PutStr(b, 33874 + 480, "LOOP");
  PutStr(b, 33874 + 510, "V0001");
  PutStr(b, 33874 + 540, "NAME");
  PutStr(b, 34898 + 32 * 19, "entry19");
  PutStr(b, 35538 + 100 * 19, "row19");
  b[37538 + 1999] = 7;
  PutStr(b, 39538 + 2000 * 19, "page19");
  Put32(b, 79538 + 4 * 19, 3);
  PutStr(b, 79618 + 128 * 19, "A01,B02");
  PutStr(b, 82178 + 256 * 19, "V1 V2 ");
  Put32(b, 87298 + 4 * 19, 1);
  b[87378] = 1, b[87378 + 2] = 3, b[144977] = 9;
  return b;
}

TEST(SlotFile, EveryBlockIsReadFromItsOffsetAndWrittenBackToTheByte) {
  const Bytes file = HandMadeSlot();
  std::string why;
  std::optional<SlotContents> c = DecodeSlot(file, &why);
  ASSERT_TRUE(c) << why;
  EXPECT_EQ(c->headerText, "2026/12/15 09:30:05  Title");
  EXPECT_EQ(c->comment, "my comment");
  EXPECT_EQ(c->fFlags[0], 0x81);
  EXPECT_EQ(c->keptBlock[0], 0x11);
  EXPECT_EQ(c->keptBlock[1023], 0x22);
  EXPECT_EQ(c->v[1], 5);
  EXPECT_EQ(c->v[999], -9);
  EXPECT_EQ(c->s[5], 12);
  EXPECT_EQ(c->s[199], 77);
  EXPECT_EQ(c->readMarks[10239], 0x80);
  EXPECT_EQ(c->tFlags[0], 0x04);
  EXPECT_EQ(c->state[kStCallDepth], 2);
  EXPECT_EQ(c->state[kStCallReturns + 8], 4321);
  EXPECT_EQ(c->state[kStResumeOffset], 1234);
  EXPECT_EQ(c->state[kStWindowEmpty], 1);
  EXPECT_EQ(std::memcmp(c->lineLog.data() + 70 * 199, "last log line", 13), 0);
  EXPECT_EQ(std::memcmp(c->lineBuffer.data(), "line buffer", 11), 0);
  EXPECT_EQ(c->callNames[8], "CALL9");
  EXPECT_EQ(c->scriptName, "SCRIPT");
  EXPECT_EQ(c->loadedName, "LOADED");
  EXPECT_EQ(c->backgroundName, "A01");
  EXPECT_EQ(c->characterText, std::string(59, 'c'));
  EXPECT_EQ(c->recordedSceneName, "REC");
  EXPECT_EQ(c->loopingEffect, "LOOP");
  EXPECT_EQ(c->lastVoice, "V0001");
  EXPECT_EQ(c->nameBuffer, "NAME");
  EXPECT_EQ(std::memcmp(c->nameTable.data() + 32 * 19, "entry19", 7), 0);
  EXPECT_EQ(std::memcmp(c->pageChars.data() + 1900, "row19", 5), 0);
  EXPECT_EQ(c->pageAttrs[1999], 7);
  EXPECT_EQ(std::memcmp(c->pageRing.data() + 2000 * 19, "page19", 6), 0);
  EXPECT_EQ(c->pageS023[19], 3);
  EXPECT_EQ(c->pageNames[19], "A01,B02");
  EXPECT_EQ(c->pageVoices[19], "V1 V2 ");
  EXPECT_EQ(c->pageFullScreen[19], 1);
  ASSERT_EQ(c->thumbnail.size(), 57600u);
  EXPECT_EQ(c->thumbnail[0], 1);
  EXPECT_EQ(c->thumbnail[2], 3);
  EXPECT_EQ(c->thumbnail[57599], 9);

  EXPECT_EQ(EncodeSlot(*c), file);
}

TEST(SlotFile, TextFieldsStopAtTheirEndAndKeepTheirTerminator) {
  Bytes file(144978, 0);
  // A background name that fills its 30 bytes with no zero runs into the
  // character text; the reader stops at the field's end.
  PutStr(file, 33874 + 330, std::string(30, 'b'));
  PutStr(file, 33874 + 360, "next");
  std::optional<SlotContents> c = DecodeSlot(file, nullptr);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->backgroundName, std::string(30, 'b'));

  // Written back, a field keeps a zero at its end; a two-byte character
  // that would cross it is left out whole.
  c->backgroundName = std::string(28, 'b') + "\x82\xA0";  // 28 bytes and あ
  c->comment = std::string(40, 'x');
  Bytes out = EncodeSlot(*c);
  EXPECT_EQ(out[33874 + 330 + 27], 'b');
  EXPECT_EQ(out[33874 + 330 + 28], 0);
  EXPECT_EQ(out[33874 + 330 + 29], 0);
  EXPECT_EQ(out[96 + 29], 'x');  // the comment holds 30 bytes of text
  EXPECT_EQ(out[96 + 30], 0);
}

TEST(SlotFile, AnythingButAWholeSlotIsRefused) {
  for (size_t size : {size_t(0), size_t(128), size_t(144977), size_t(144979)}) {
    std::string why;
    EXPECT_FALSE(DecodeSlot(Bytes(size, 0), &why)) << size;
    EXPECT_NE(why.find(std::to_string(size) + " bytes"), std::string::npos) << why;
  }
}

TEST(SlotFile, HeaderLineIsCutAtByte94WithMapMarkAfterTheCut) {
  std::tm when{};
  when.tm_year = 2026 - 1900, when.tm_mon = 0, when.tm_mday = 2;
  when.tm_hour = 3, when.tm_min = 4, when.tm_sec = 5;
  const std::string sjisA = "\x82\xA0";  // あ
  struct Case {
    std::string title;
    bool map;
    std::string want;
  } cases[] = {
      {"Scene", false, "2026/01/02 03:04:05  Scene"},
      {"Scene", true, "2026/01/02 03:04:05  Scene(Map)"},
      // 21 bytes of date and 73 of title make 94.
      {std::string(80, 't'), false, "2026/01/02 03:04:05  " + std::string(73, 't')},
      {std::string(80, 't'), true, "2026/01/02 03:04:05  " + std::string(68, 't') + "(Map)"},
      // A two-byte character across the cut is left out whole.
      {std::string(72, 't') + sjisA, false, "2026/01/02 03:04:05  " + std::string(72, 't')},
  };
  for (const Case& c : cases) {
    std::string header = SlotHeaderText(when, c.title, c.map);
    EXPECT_EQ(header, c.want) << c.title.size() << " " << c.map;
    SlotContents contents;
    contents.headerText = header;
    Bytes file = EncodeSlot(contents);
    EXPECT_EQ(file[94], 0);
    EXPECT_EQ(file[95], 0);
  }
}

TEST(SaveLocation, AGameFolderThatCannotBeWrittenSendsSavesToAFolderOfItsOwn) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("vellum-save-location-" + std::to_string(::getpid()));
  fs::create_directories(root / "games" / "MyGame");
  fs::create_directories(root / "other" / "MyGame");
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  std::string notice;
  EXPECT_EQ(ChooseSaveDir(root / "games" / "MyGame", true, &notice), root / "games" / "MyGame");
  EXPECT_TRUE(notice.empty());
  // Saves made when the folder had the game folder's name alone come along.
  fs::create_directories(root / "data" / "vellum" / "MyGame");
  WriteFileAtomic(root / "data" / "vellum" / "MyGame" / "save0.dat", std::string_view("old"));
  const fs::path chosen = ChooseSaveDir(root / "games" / "MyGame/", false, &notice);
  EXPECT_EQ(chosen.parent_path(), root / "data" / "vellum");
  const std::string name = chosen.filename().string();
  EXPECT_EQ(name.substr(0, 7), "MyGame-") << name;
  EXPECT_EQ(name.size(), 7u + 8u) << name;
  EXPECT_TRUE(fs::is_directory(chosen));
  EXPECT_TRUE(fs::exists(chosen / "save0.dat"));
  EXPECT_FALSE(fs::exists(root / "data" / "vellum" / "MyGame"));
  EXPECT_NE(notice.find(chosen.string()), std::string::npos);
  // The same folder again, however it is written, gets the same place; a
  // read-only game of the same name elsewhere gets one of its own.
  EXPECT_EQ(ChooseSaveDir(root / "games" / "." / "MyGame", false, &notice), chosen);
  const fs::path other = ChooseSaveDir(root / "other" / "MyGame", false, &notice);
  EXPECT_NE(other, chosen);
  EXPECT_EQ(other.filename().string().substr(0, 7), "MyGame-");
  EXPECT_FALSE(fs::exists(other / "save0.dat"));
  // A missing game folder is the start-up check's to report.
  notice.clear();
  EXPECT_EQ(ChooseSaveDir(root / "none", false, &notice), root / "none");
  ::unsetenv("XDG_DATA_HOME");
  fs::remove_all(root);
}

// An engine over a small game whose main script is loaded, as a save
// finds it.
struct SlotEngine {
  testing_support::EngineFixture fixture;
  Engine& engine = fixture.Engine();
  SaveSlots& slots = engine.SaveSlots();
  SlotEngine() {
    engine.Interpreter().LoadScript("MAIN", 1);
    engine.Scene().BackgroundName = "S840";
  }
};

TEST(SaveSlotEngine, TheSurnameDecidesS006AndANonPlayingTrackStaysStopped) {
  const std::string defaultSurname = *Utf8ToCp932("真城");
  for (const std::string& surname : {defaultSurname, std::string("Other")}) {
    SlotEngine e;
    e.engine.Vars().SetName(0, surname);
    e.engine.Vars().SetS(5, 0);
    ASSERT_TRUE(e.slots.SaveSlot(3, true));
    e.engine.Vars().SetS(6, 7);
    ASSERT_TRUE(e.slots.LoadSlot(3, true));
    EXPECT_EQ(e.engine.Vars().S(6), surname == defaultSurname ? 0 : 1) << surname;
    EXPECT_EQ(e.engine.Vars().S(5), 0);
    EXPECT_EQ(e.engine.Settings().lastSaveSlot, 3);
  }
}

TEST(SaveSlotEngine, NumbersFromTheFileAreKeptWithinWhatTheEngineHolds) {
  SlotEngine e;
  SlotContents c = e.slots.Capture();
  c.state[kStCallDepth] = 50;
  c.state[kStTextCol] = 5000;
  c.state[kStTextRow] = -3;
  c.state[kStCharSize] = 99;
  c.state[kStEngineMode] = 6;
  c.state[kStLogLineCount] = 900;
  c.state[kStLogWritePos] = -70;
  c.state[kStResumeOffset] = 1 << 30;
  c.state[kStLinePos] = 99999;
  c.state[kStWaitTicks] = -5;
  c.lineBuffer.fill('x');  // no terminator at all
  e.slots.Restore(c);
  Engine& en = e.engine;
  EXPECT_EQ(en.Interpreter().CallDepth, Interpreter::kMaxCallDepth);
  EXPECT_EQ(en.MessageWindow().TextCol(), PageGrid::kColumns - 1);
  EXPECT_EQ(en.MessageWindow().TextRow(), 0);
  EXPECT_EQ(en.MessageWindow().Page().CharSize(), 2);
  EXPECT_EQ(en.Run().EngineMode, 0);
  EXPECT_EQ(en.Backlog().LineCount(), Backlog::kLines);
  EXPECT_EQ(en.Backlog().WritePos(), Backlog::kLines * Backlog::kLineSize);
  EXPECT_EQ(en.Interpreter().ReadPos, int(en.Interpreter().MainScript().size()));
  EXPECT_EQ(en.Run().WaitTicks, 0);
  EXPECT_EQ(en.Interpreter().LineBuffer.back(), 0);
  // The engine goes on from there.
  en.Interpreter().ScriptStep();
}

TEST(SaveSlotEngine, ASlotWhoseScriptIsMissingIsRefusedAndNothingChanges) {
  SlotEngine e;
  e.engine.Vars().SetV(1, 5);
  ASSERT_TRUE(e.slots.SaveSlot(4, true));
  auto bytes = ReadWholeFile(e.slots.SlotFile(4));
  ASSERT_TRUE(bytes);
  std::memcpy(bytes->data() + slot_layout::kNames + 300, "GONE", 5);  // the loaded name
  ASSERT_TRUE(WriteFileAtomic(e.slots.SlotFile(4), *bytes));
  e.engine.Vars().SetV(1, 9);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(e.slots.LoadSlot(4, true));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("save04.dat: not loaded: its script \"GONE\""), std::string::npos) << said;
  EXPECT_EQ(e.engine.Vars().V(1), 9);
  EXPECT_FALSE(e.engine.Run().Busy);
}

// A slot the story could not go on from is refused whole, as one whose
// script is missing is: the state stays as it was, the player is told.
TEST(SaveSlotEngine, ASlotThatWouldStandStillOrReturnNowhereIsRefused) {
  struct Case {
    const char* what;
    void (*spoil)(SlotContents&);
    const char* why;
  };
  const Case cases[] = {
      {"a wait without end", [](SlotContents& c) { c.state[kStWaitTicks] = 0x7FFFFFFF; },
       "waits 2147483647 ticks"},
      {"a typing delay without end", [](SlotContents& c) { c.state[kStCharDelay] = 1 << 24; },
       "a character"},
      {"a call returning to a missing script",
       [](SlotContents& c) {
         c.state[kStCallDepth] = 2;
         c.callNames[0] = "MAIN";
         c.callNames[1] = "GONE";
       },
       "\"GONE\" its call 2 returns to"},
      {"a call returning to no script", [](SlotContents& c) { c.state[kStCallDepth] = 1; },
       "its call 1"},
  };
  for (const Case& c : cases) {
    SlotEngine e;
    SlotContents contents = e.slots.Capture();
    c.spoil(contents);
    std::filesystem::create_directories(e.slots.SlotFile(4).parent_path());
    ASSERT_TRUE(WriteFileAtomic(e.slots.SlotFile(4), EncodeSlot(contents)));
    e.engine.Vars().SetV(1, 9);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(e.slots.LoadSlot(4, true)) << c.what;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.why), std::string::npos) << c.what << ": " << said;
    EXPECT_NE(said.find("ロードできませんでした。"), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(e.engine.Vars().V(1), 9) << c.what;
  }
  // Waits and calls a scene does make load as ever.
  SlotEngine e;
  SlotContents contents = e.slots.Capture();
  contents.state[kStWaitTicks] = SaveSlots::kMaxWaitTicks;
  contents.state[kStCallDepth] = 1;
  contents.callNames[0] = "main";
  std::filesystem::create_directories(e.slots.SlotFile(4).parent_path());
  ASSERT_TRUE(WriteFileAtomic(e.slots.SlotFile(4), EncodeSlot(contents)));
  EXPECT_TRUE(e.slots.LoadSlot(4, true));
  EXPECT_EQ(e.engine.Run().WaitTicks, SaveSlots::kMaxWaitTicks);
  EXPECT_EQ(e.engine.Interpreter().CallDepth, 1);
}

}  // namespace
}  // namespace vellum
