// vetck: the data-check program offered at the end of a Merge run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/programs.h"
#include "support/temp_dir.h"

namespace kl::test {
namespace {

const std::string kFixture = std::string(KINLOOM_SOURCE_DIR) + "/tests/tools/family.ged";

// Fills the folder with a sound file set made from the fixture. ASSERT_EQ leaves only this
// function when pafmake fails, so the calling test still goes on.
void Make(const TempDir& out) {
  const test::ToolRun r = RunTool("pafmake", {"--quiet", kFixture, out.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
}

TEST(Vetck, SoundFileSetGetsItsCountsAndACleanBill) {
  TempDir out;
  Make(out);
  const test::ToolRun r = RunTool("vetck", {out.path().string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const char* want : {"  Title      Fixture family\n", "  INDIV2.DAT    7 records, first deleted 6\n",
                           "No problems found: every link of the file set is consistent.\n"})
    EXPECT_NE(r.out.find(want), std::string::npos) << "missing: " << want << "\n" << r.out;
}

TEST(Vetck, ProblemsAreListedUnderTheirFileAndCounted) {
  TempDir out;
  Make(out);
  std::vector<uint8_t> indiv = ReadBytes(out / "INDIV2.DAT");
  // Record n starts n * 92 bytes into the file, so RIN 4 begins at 368 and this clears byte 442.
  indiv[4 * 92 + 74] = 0;  // RIN 4 drops RIN 3 from the child chain
  WriteBytes(out / "INDIV2.DAT", indiv);
  std::vector<uint8_t> marr = ReadBytes(out / "MARR2.DAT");
  // Records here are 28 bytes long: MRIN 2 begins at 56 and this sets byte 79.
  marr[2 * 28 + 23] = 1;  // MRIN 2's chain loops back to MRIN 1
  WriteBytes(out / "MARR2.DAT", marr);
  const test::ToolRun r = RunTool("vetck", {out.path().string()});
  EXPECT_EQ(r.status, 1);
  // Comparing positions shows that the problem stands below its file's heading, not merely
  // somewhere in the report.
  const size_t indivHead = r.out.find("Individuals (INDIV2.DAT):\n");
  const size_t childChain = r.out.find("  RIN 3: names MRIN 1 as its parents, but is not in its child chain\n");
  ASSERT_NE(indivHead, std::string::npos) << r.out;
  ASSERT_NE(childChain, std::string::npos) << r.out;
  EXPECT_LT(indivHead, childChain);
  EXPECT_NE(r.out.find(" problems found. Restore the files from a back-up"), std::string::npos) << r.out;

  // Status 2 is kept apart from 1, problems found: here the folder is not there, then none is
  // given.
  EXPECT_EQ(RunTool("vetck", {out / "nowhere"}).status, 2);
  EXPECT_EQ(RunTool("vetck", {}).status, 2);
}

}  // namespace
}  // namespace kl::test
