/*
 * Checks how the match tables are sized and how they behave once allocated. The first three tests
 * call SizeMatchTables alone, with the settings and three record counts, and the last one
 * allocates tables from given sizes and works on them through run.match.
 */
#include "match/match_tables.h"

#include <gtest/gtest.h>

#include "core/run.h"

namespace kl {
namespace {

TEST(MatchTables, SourceTwoLargerThanTheSettingsGetsRoom) {
  Settings s;
  s.MaxIndivSize = 100;
  s.MaxMarrSize = 50;
  // Source #1: 80 individuals; Source #2: 300 individuals, 120 marriages.
  const MatchTableSizes z = SizeMatchTables(s, 80, 300, 120);
  EXPECT_EQ(z.IndivCmpd, 300);
  EXPECT_EQ(z.Indiv1To2Ptr, 380);  // every Source #2 individual may be added to Source #1
  EXPECT_EQ(z.MarrCmpd, 120);
  EXPECT_EQ(z.Stack, 121);  // MRINs 0..120 can each be pushed once
}

TEST(MatchTables, SettingsLargerThanTheFilesAreKept) {
  Settings s;
  s.MaxIndivSize = 5000;
  s.MaxMarrSize = 2000;
  // The files need 20, 10 + 20 = 30 and 5 entries, less than the settings allow, so the settings
  // stand.
  const MatchTableSizes z = SizeMatchTables(s, 10, 20, 5);
  EXPECT_EQ(z.IndivCmpd, 5000);
  EXPECT_EQ(z.Indiv1To2Ptr, 5000);
  EXPECT_EQ(z.MarrCmpd, 2000);
}

TEST(MatchTables, SizesNeverPassTheLargestRecordNumber) {
  Settings s;
  s.MaxIndivSize = 32767;
  s.MaxMarrSize = 32767;
  // The sums 30000 + 30000 = 60000 and 32767 + 1 = 32768 do not fit in 16 bits; both must stop at
  // 32767 and not wrap to a negative size.
  const MatchTableSizes z = SizeMatchTables(s, 30000, 30000, 32767);
  EXPECT_EQ(z.Indiv1To2Ptr, 32767);
  EXPECT_EQ(z.Stack, 32767);  // NumStack is 16-bit
}

TEST(MatchTables, AllocationIsZeroFilledAndAccessOutsideIsHarmless) {
  kl::Run run;
  AllocateMatchTables(run, MatchTableSizes{10, 12, 6, 7});
  MatchState& m = run.match;
  // Last() is the highest usable index, so a size of 10 takes index 10 and refuses 11.
  EXPECT_EQ(m.IndivCmpd.Last(), 10);
  EXPECT_EQ(m.Indiv1To2Ptr.Last(), 12);
  EXPECT_EQ(m.MarrCross.Last(), 6);
  EXPECT_EQ(m.StackCapacity(), 7);
  EXPECT_TRUE(m.IndivCmpd.Set(10, -4));
  EXPECT_EQ(m.IndivCmpd[10], -4);
  EXPECT_FALSE(m.IndivCmpd.Set(11, 1));
  EXPECT_FALSE(m.IndivCmpd.Set(-1, 1));
  EXPECT_EQ(m.IndivCmpd[11], 0);
  EXPECT_EQ(m.IndivCmpd[-32768], 0);
  AllocateMatchTables(run, MatchTableSizes{10, 12, 6, 7});
  EXPECT_EQ(m.IndivCmpd[10], 0);  // a new run starts from zero
}

}  // namespace
}  // namespace kl
