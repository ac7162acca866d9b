// The system data: the union rule of save0.dat, kaiso.dat and GV00..GV09.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/file_io.h"
#include "persist/system_data.h"
#include "support/engine_fixture.h"

namespace vellum {
namespace {

using testing_support::EngineFixture;

// A file that cannot be read gives empty bytes, so the size and content checks fail instead of the
// helper.
Bytes ReadBytes(const std::filesystem::path& p) { return ReadWholeFile(p).value_or(Bytes{}); }

// Bits are counted from the lowest of each byte: bit 17 of the block at 640 is byte 642, mask
// 0x02. A bit past the end of the file reads as clear, so a file that is too short fails the
// EXPECT_TRUE checks without an access out of range.
bool Bit(const Bytes& file, size_t blockOffset, int bit) {
  const size_t i = blockOffset + size_t(bit) / 8;
  return i < file.size() && (file[i] >> (bit & 7) & 1);
}

// Constructing the fixture is enough to make the files; no Sync is called here.
TEST(SystemData, StartUpMakesBothFilesOfZeros) {
  EngineFixture fixture;
  EXPECT_EQ(ReadBytes(fixture.Dir() / "save0.dat"), Bytes(kSystemFileSize, 0));
  EXPECT_EQ(ReadBytes(fixture.Dir() / "kaiso.dat"), Bytes(kRecollectionFileSize, 0));
}

TEST(SystemData, MarksInTheFileAndInMemoryAreUnited) {
  EngineFixture fixture;
  Engine& engine = fixture.Engine();
  // The fixture has already started the engine, so this file replaces the one made at start-up and
  // Sync has to read it afresh to see the marks.
  Bytes file(kSystemFileSize, 0);
  file[128] = 1 << 5;       // CG mark 5
  file[0] = 1 << 3;         // E003, which the script has cleared meanwhile
  file[640 + 2] = 1 << 1;   // read mark 17
  WriteFileAtomic(fixture.Dir() / "save0.dat", file);
  engine.Vars().SetFlag(FlagSet::Cg, 7);
  // Mark 80000 is bit 0 of byte 640 + 10000, which shows that the block is written far beyond its
  // first bytes.
  engine.Vars().SetFlag(FlagSet::ReadMarks, 80000);
  // Clearing a flag in memory does not outlast a sync while the file still holds it: the union
  // only ever adds.
  engine.Vars().ClearFlag(FlagSet::E, 3);
  ASSERT_TRUE(engine.SystemData().Sync());

  for (int cg : {5, 7}) EXPECT_TRUE(engine.Vars().TestFlag(FlagSet::Cg, cg)) << cg;
  EXPECT_TRUE(engine.Vars().TestFlag(FlagSet::E, 3));  // back from the file
  EXPECT_TRUE(engine.Vars().TestFlag(FlagSet::ReadMarks, 17));
  const Bytes written = ReadBytes(fixture.Dir() / "save0.dat");
  ASSERT_EQ(written.size(), kSystemFileSize);
  EXPECT_TRUE(Bit(written, 128, 5));
  EXPECT_TRUE(Bit(written, 128, 7));
  EXPECT_TRUE(Bit(written, 0, 3));
  EXPECT_TRUE(Bit(written, 640, 17));
  EXPECT_TRUE(Bit(written, 640, 80000));
}

TEST(SystemData, ShortFilesAndBitsBeyondTheNumberedOnesKeepWhatTheyHold) {
  EngineFixture fixture;
  Engine& engine = fixture.Engine();
  // A short save0.dat: the bytes it lacks count as zero.
  WriteFileAtomic(fixture.Dir() / "save0.dat", Bytes{0x01});
  // Flag 9 belongs to the second byte, which the one-byte file lacks, while flag 0 comes from the
  // byte it has. Both must be set after the sync.
  engine.Vars().SetFlag(FlagSet::E, 9);
  ASSERT_TRUE(engine.SystemData().Sync());
  EXPECT_TRUE(engine.Vars().TestFlag(FlagSet::E, 0));
  EXPECT_TRUE(engine.Vars().TestFlag(FlagSet::E, 9));
  // CG bits 2000..2047 are numbered by nobody, but a file that has them
  // keeps them.
  Bytes file = ReadBytes(fixture.Dir() / "save0.dat");
  // Byte 255 of the CG block holds bits 2040 to 2047, and 0x80 is the highest of them, 2047.
  file[128 + 255] = 0x80;
  WriteFileAtomic(fixture.Dir() / "save0.dat", file);
  // The second sync works on what the first one left, so a bit lost at either step would show.
  ASSERT_TRUE(engine.SystemData().Sync());
  ASSERT_TRUE(engine.SystemData().Sync());
  EXPECT_EQ(ReadBytes(fixture.Dir() / "save0.dat")[128 + 255], 0x80);
}

// Read marks are treated differently from the other flags here: when the file is gone they are
// dropped from memory too, while E flag 4 is written to the new file.
TEST(SystemData, AFileDeletedWhileRunningComesBackFromMemoryWithoutReadMarks) {
  EngineFixture fixture;
  Engine& engine = fixture.Engine();
  engine.Vars().SetFlag(FlagSet::E, 4);
  engine.Vars().SetFlag(FlagSet::ReadMarks, 12);
  std::filesystem::remove(fixture.Dir() / "save0.dat");
  ASSERT_TRUE(engine.SystemData().Sync());
  EXPECT_FALSE(engine.Vars().TestFlag(FlagSet::ReadMarks, 12));
  const Bytes written = ReadBytes(fixture.Dir() / "save0.dat");
  EXPECT_TRUE(Bit(written, 0, 4));
  EXPECT_FALSE(Bit(written, 640, 12));
}

TEST(SystemData, RecollectionSlotsAndGlobalValuesAreWritten) {
  EngineFixture fixture;
  Engine& engine = fixture.Engine();
  RecollectionSlots& slots = engine.SystemData().Slots();
  // Entries are 4-byte little-endian numbers, 50 to a row, so [2][1] is number 101 at byte 404.
  // The names follow at byte 2000 with 64 bytes each, which puts name 9 at byte 2576.
  slots.entries[2][1] = -7;
  slots.names[9][0] = 'A';
  // The same Sync also puts global value 3 into the store, under the key GV03.
  engine.Vars().SetG(3, 42);
  ASSERT_TRUE(engine.SystemData().Sync());
  const Bytes kaiso = ReadBytes(fixture.Dir() / "kaiso.dat");
  ASSERT_EQ(kaiso.size(), kRecollectionFileSize);
  EXPECT_EQ(int32_t(LoadLE32(&kaiso[(2 * 50 + 1) * 4])), -7);
  EXPECT_EQ(kaiso[2000 + 9 * 64], 'A');
  EXPECT_EQ(engine.Store().ReadInt("GV03", 0), 42);

  // A short kaiso.dat fills only what it holds.
  RecollectionSlots read;
  read.names[0][0] = 'Z';
  // 2001 bytes hold the whole entry table but just one byte of name 0. A name that is cut short is
  // not taken, so the 'Z' stays although the file has a zero there.
  ReadRecollectionFile(ByteSpan(kaiso.data(), 2001), read);
  EXPECT_EQ(read.entries[2][1], -7);
  EXPECT_EQ(read.names[0][0], 'Z');
}

}  // namespace
}  // namespace vellum

namespace vellum {
namespace {

// A file's identity: an atomic rewrite puts a new file (a new inode) in
// place of the old one.
ino_t Inode(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(SystemData, FilesThatAlreadyHoldTheUnionAreNotRewritten) {
  EngineFixture fixture;
  Engine& engine = fixture.Engine();
  const auto system = fixture.Dir() / "save0.dat", recollection = fixture.Dir() / "kaiso.dat";
  // Taken after start-up, which creates both files; the sync that follows has nothing new to add.
  const ino_t systemBefore = Inode(system), recollectionBefore = Inode(recollection);
  ASSERT_TRUE(engine.SystemData().Sync());
  EXPECT_EQ(Inode(system), systemBefore);
  EXPECT_EQ(Inode(recollection), recollectionBefore);

  // One change for each file, since each is compared and replaced on its own account.
  engine.Vars().SetFlag(FlagSet::Cg, 9);
  engine.SystemData().Slots().entries[2][3] = 4;
  ASSERT_TRUE(engine.SystemData().Sync());
  EXPECT_NE(Inode(system), systemBefore);
  EXPECT_NE(Inode(recollection), recollectionBefore);
  EXPECT_TRUE(Bit(ReadBytes(system), 128, 9));
}

}  // namespace
}  // namespace vellum
