#include "script/variables.h"

#include <gtest/gtest.h>

namespace vellum {
namespace {

TEST(Variables, FlagsIgnoreBitsOutsideTheirSet) {
  struct Case {
    FlagSet set;
    int lastBit;
    size_t storedBytes;
  } cases[] = {
      {FlagSet::F, 1023, 128},
      {FlagSet::E, 1023, 128},
      {FlagSet::T, 9999, 1250},
      {FlagSet::Cg, 1999, 250},
      {FlagSet::Recollection, 1999, 250},
      // Read marks are stored in 81,920 bits but numbered only to 80,000.
      {FlagSet::ReadMarks, 80000, 10240},
  };
  for (const auto& c : cases) {
    Variables vars;
    SCOPED_TRACE(c.lastBit);
    EXPECT_EQ(vars.FlagBytes(c.set).size(), c.storedBytes);
    vars.SetFlag(c.set, c.lastBit);
    EXPECT_TRUE(vars.TestFlag(c.set, c.lastBit));
    for (int bit : {-1, c.lastBit + 1, 1 << 30}) {
      vars.SetFlag(c.set, bit);
      vars.ClearFlag(c.set, bit);
      EXPECT_FALSE(vars.TestFlag(c.set, bit));
    }
    vars.ClearFlag(c.set, c.lastBit);
    for (uint8_t b : vars.FlagBytes(c.set)) EXPECT_EQ(b, 0);
  }
}

TEST(Variables, FlagBitsAreLeastSignificantFirst) {
  // The save files keep flag n in bit n mod 8 of byte n / 8.
  Variables vars;
  vars.SetFlag(FlagSet::F, 9);
  vars.SetFlag(FlagSet::F, 7);
  EXPECT_EQ(vars.FlagBytes(FlagSet::F)[0], 0x80);
  EXPECT_EQ(vars.FlagBytes(FlagSet::F)[1], 0x02);
}

TEST(Variables, ValueSpacesShareOneArray) {
  Variables vars;
  vars.SetV(999, 1);
  vars.SetS(0, 2);
  vars.SetG(9, 3);
  EXPECT_EQ(vars.Value(999), 1);
  EXPECT_EQ(vars.Value(2000), 2);
  EXPECT_EQ(vars.Value(3009), 3);
  vars.SetValue(1500, 4);  // an unnamed cell
  EXPECT_EQ(vars.Value(1500), 4);
  // Outside a space: reads 0, writes ignored.
  vars.SetV(1000, 5);
  vars.SetG(10, 5);
  vars.SetValue(3010, 5);
  vars.SetValue(-1, 5);
  EXPECT_EQ(vars.Value(1000), 0);
  EXPECT_EQ(vars.G(10), 0);
  EXPECT_EQ(vars.Value(3010), 0);
  EXPECT_EQ(vars.S(-1), 0);
  vars.ClearV();
  EXPECT_EQ(vars.V(999), 0);
  EXPECT_EQ(vars.S(0), 2);
}

TEST(Variables, NameTableKeepsEntriesAndTheLongTitle) {
  Variables vars;
  vars.SetName(0, std::string(40, 'a'));
  EXPECT_EQ(vars.Name(0), std::string(31, 'a'));
  vars.SetName(1, "b");
  EXPECT_EQ(vars.Name(1), "b");
  EXPECT_EQ(vars.NameTable()[32 + 1], 0);

  // A title runs from $9 into entry 10 and reads back whole through $9.
  const std::string title(70, 't');
  vars.SetTitle(title);
  EXPECT_EQ(vars.Name(9), title.substr(0, 63));
  EXPECT_EQ(vars.Name(10), title.substr(0, 31));
  vars.SetTitle("short");
  EXPECT_EQ(vars.Name(9), "short");
  EXPECT_EQ(vars.Name(10), "");

  // An entry without its NUL (as a damaged save could hold) reads only to
  // the end of the table.
  auto table = vars.NameTable();
  std::fill(table.begin(), table.end(), uint8_t('x'));
  EXPECT_EQ(vars.Name(19), std::string(32, 'x'));
  EXPECT_EQ(vars.Name(20), "");
}

}  // namespace
}  // namespace vellum
