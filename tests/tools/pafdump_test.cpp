// pafdump: the readable dump, and --check over sound and damaged file sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "paf/check.h"
#include "paf/records.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/temp_dir.h"

namespace kl::test {
namespace {

const std::string kFixture = std::string(KINLOOM_SOURCE_DIR) + "/tests/tools/family.ged";

// A failed ASSERT_EQ returns from this helper alone; the calling test still runs on.
void Make(const std::string& ged, const TempDir& out) {
  const test::ToolRun r = RunTool("pafmake", {"--quiet", ged, out.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
}

// Checks the dump of the fixture family piece by piece. The record numbers named here are the ones
// the damage cases below build on, so a change to the fixture's people, marriages or notes moves
// both.
TEST(Pafdump, ShowsRecordsNotesChainsAndNames) {
  TempDir out;
  Make(kFixture, out);
  const test::ToolRun r = RunTool("pafdump", {out.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each text is looked for on its own, so neither order nor extra output matters. A text ending
  // in a newline also proves that nothing follows it on its line. EXPECT keeps going, so one run
  // lists all the missing texts.
  for (const char* want : {
           "REPTITL2.DAT  title \"Fixture family\", extra 0, base RIN 1, base MRIN 1",
           "RIN 1  SMITH, John William\n",
           "  birth: 5 Mar 1850 [73 A1 96 00]; place \"Springfield, Sangamon, Illinois, USA\"\n",
           "  death: About 1920 [78 00 01 00]\n",
           "  baptism: 12 Jun 1880 [75 83 32]; temple 8 \"SLAKE\"\n",
           "  endowment: Submitted [00 07 00]\n",
           "  parents MRIN 0, next older RIN 0, own MRIN 1, ID # \"A-17\", notes 2\n",
           "  marriages: 1 2\n",
           "    |First line\n    |second\n    |\n    |Third\n",
           "RIN 6  deleted; next deleted RIN 7\n",
           "MRIN 1  husband 1 SMITH, John William; wife 2 JONES, Mary\n",
           "  marriage: 1 Jan 1875 [75 30 86 00]; place \"Springfield, , Illinois, \"\n",
           "  children, oldest first:\n    3 SMITH, Anna\n    4 SMITH, Peter Dr.\n",
           "MRIN 3  deleted; next deleted MRIN 0\n",
           "Deleted individuals: 6 -> 7 -> 0\n",
           "Deleted marriages: 3 -> 0\n",
           "Free note records (from record 1): 4 -> 5 -> 0\n",
           "name 1     less 2     greater 3     \"Smith\"\n",
       })
    EXPECT_NE(r.out.find(want), std::string::npos) << "missing: " << want;
}

TEST(Pafdump, CheckPassesASoundFileSet) {
  TempDir out;
  Make(kFixture, out);
  const test::ToolRun r = RunTool("pafdump", {"--check", out.path().string()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("no problems"), std::string::npos);
}

// Each case damages one field of a sound file set; --check must name the damage.
TEST(Pafdump, CheckCatchesDamagedLinks) {
  // The cases rely on the fixture's chains. Bytes 74 and 75 of a person link to the next older
  // child, and the chain of MRIN 1 runs 4 -> 3: zero in RIN 4 cuts off RIN 3, while 4 in RIN 3
  // leads back to RIN 4. Likewise the deleted chain runs 6 -> 7 -> 0, so writing 6 into RIN 7
  // closes a loop and writing 0 into RIN 6 strands RIN 7.
  struct Case {
    const char* what;
    const char* file;
    // Record number times record length, plus the byte within the record; record 0 is the header.
    // The lengths are 92 for people, 28 for marriages, 21 for names and 256 for notes, so 4 * 92 +
    // 74 = 442 is byte 74 of RIN 4.
    size_t offset;
    // Written over the bytes already there. Link numbers are stored low byte first, so {99, 0} is
    // 99, while the header count is text, so {' ', '9', ' '} counts 9. The zero after "Zed" ends
    // the name, hiding what is left of the old one.
    std::vector<uint8_t> bytes;
    // Has to appear somewhere in the output, so further messages caused by the same damage do not
    // fail the case.
    const char* expected;
  } cases[] = {
      {"broken child chain",
       "INDIV2.DAT",
       4 * 92 + 74,
       {0, 0},
       "RIN 3: names MRIN 1 as its parents, but is not in its child chain"},
      {"child chain into a stranger",
       "INDIV2.DAT",
       4 * 92 + 74,
       {5, 0},
       "MRIN 1: child RIN 5 names MRIN 0 as its parents"},
      {"child chain loop", "INDIV2.DAT", 3 * 92 + 74, {4, 0}, "MRIN 1: the child chain loops back to RIN 4"},
      {"loop in a note chain", "NOTES2.DAT", 2 * 256, {2, 0}, "RIN 1: the note chain loops back to note record 2"},
      {"note chain into the free chain",
       "NOTES2.DAT",
       2 * 256,
       {4, 0},
       "RIN 1: the note chain reaches note record 4, which is on the free chain"},
      {"loop in the free chain",
       "NOTES2.DAT",
       5 * 256,
       {4, 0},
       "note record 5: the free chain loops back to note record 4"},
      {"name tree out of order",
       "NAME2.DAT",
       2 * 21 + 2,
       {'Z', 'e', 'd', 0},
       "name 2: \"Zed\" is out of order in the tree under name 1"},
      {"name tree loop", "NAME2.DAT", 7 * 21 + 19, {1, 0}, "name 7: links to name 1, which is already in the tree"},
      {"name number beyond the file",
       "INDIV2.DAT",
       2 * 92 + 2,
       {99, 0},
       "RIN 2: given name 1: name number 99 outside 0 to 15"},
      {"marriage chain loop", "MARR2.DAT", 2 * 28 + 23, {1, 0}, "RIN 1: the marriage chain loops back to MRIN 1"},
      {"spouse outside the chain",
       "INDIV2.DAT",
       5 * 92 + 76,
       {0, 0},
       "MRIN 2: not in the marriage chain of its wife, RIN 5"},
      {"wrong spouse in the chain",
       "MARR2.DAT",
       2 * 28 + 2,
       {2, 0},
       "RIN 5: the marriage chain reaches MRIN 2, which names neither as husband nor as wife"},
      {"deleted chain loop", "INDIV2.DAT", 7 * 92, {6, 0}, "RIN 7: the deleted chain loops back to RIN 6"},
      {"deleted record off the chain",
       "INDIV2.DAT",
       6 * 92,
       {0, 0},
       "RIN 7: a deleted record that is not on the deleted chain"},
      {"header beyond the records",
       "MARR2.DAT",
       0,
       {' ', '9', ' '},
       "MARR2.DAT holds 3 records, but its header counts 9"},
      {"the largest count",
       "INDIV2.DAT",
       0,
       {' ', '3', '2', '7', '6', '7'},
       "INDIV2.DAT holds 7 records, but its header counts 32767"},
      {"a husband who is a woman", "INDIV2.DAT", 1 * 92 + 10, {'F'}, "MRIN 1: husband RIN 1 is female"},
      {"a wife who is a man", "INDIV2.DAT", 2 * 92 + 10, {'m'}, "MRIN 1: wife RIN 2 is male"},
  };
  // Made once and then copied for each case, so that the damage of one case never reaches the next
  // and pafmake runs a single time.
  TempDir sound;
  Make(kFixture, sound);
  for (const Case& c : cases) {
    TempDir out;
    for (const auto& e : std::filesystem::directory_iterator(sound.path()))
      std::filesystem::copy_file(e.path(), out.path() / e.path().filename());
    std::vector<uint8_t> b = ReadBytes(out / c.file);
    // Keeps the copy below inside the buffer, so a case changes bytes but never the file's size. A
    // failure here ends the whole test, not just this case.
    ASSERT_LE(c.offset + c.bytes.size(), b.size()) << c.what;
    std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + static_cast<long>(c.offset));
    WriteBytes(out / c.file, b);
    const test::ToolRun r = RunTool("pafdump", {"--check", out.path().string()});
    // Status 1 says that problems were found; 2 is the answer for a folder that cannot be read at
    // all.
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.what << ":\n" << r.out;
    // The dump itself still ends, loops and all.
    EXPECT_EQ(RunTool("pafdump", {out.path().string()}).status, 0) << c.what;
  }
}

// Blanks the sex of both spouses of MRIN 1. The last two damage cases above show that a definite
// wrong sex is reported; an unknown one must not be.
TEST(Pafdump, CheckTakesAnUnknownSexForEitherSpouse) {
  TempDir out;
  Make(kFixture, out);
  for (size_t rin : {1, 2}) {
    std::vector<uint8_t> b = ReadBytes(out / "INDIV2.DAT");
    // Byte 10 of a person is the sex: offset 102 for RIN 1 and 194 for RIN 2.
    b[rin * 92 + 10] = ' ';
    WriteBytes(out / "INDIV2.DAT", b);
  }
  const test::ToolRun r = RunTool("pafdump", {"--check", out.path().string()});
  EXPECT_EQ(r.status, 0) << r.out;
}

// One file is removed and another emptied. Both count as problems in a readable folder, so the
// status is 1, and links leading into the lost records are reported besides the files themselves.
TEST(Pafdump, CheckReportsMissingFilesAndTheirDirectory) {
  TempDir out;
  Make(kFixture, out);
  std::filesystem::remove(out / "NOTES2.DAT");
  test::WriteText(out / "NAME2.DAT", "");
  const test::ToolRun r = RunTool("pafdump", {"--check", out.path().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("NOTES2.DAT is missing"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("RIN 1: note record 2, but NOTES2.DAT holds none"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NAME2.DAT is empty"), std::string::npos) << r.out;
  // With no names left, 0 is the one valid number, hence "0 to 0"; the undamaged fixture allows 0
  // to 15.
  EXPECT_NE(r.out.find("RIN 1: surname: name number 1 outside 0 to 0"), std::string::npos) << r.out;
  // The plain dump has to get through the same damaged folder and still report success.
  EXPECT_EQ(RunTool("pafdump", {out.path().string()}).status, 0);
  EXPECT_EQ(RunTool("pafdump", {"--check", out / "nowhere"}).status, 2);
  const test::ToolRun help = RunTool("pafdump", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: pafdump"), std::string::npos);
}

// The checker as a library: file names are matched without regard to case.
TEST(CheckFileSetLinks, ReadsAFileSetWithLowerCaseNames) {
  TempDir out;
  Make(kFixture, out);
  for (const auto& e : std::filesystem::directory_iterator(out.path())) {
    std::string lower = e.path().filename().string();
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Renaming while iterating may bring a file up again under its new name; it is then renamed to
    // itself, which changes nothing.
    std::filesystem::rename(e.path(), out.path() / lower);
  }
  FileSetImage img;
  std::string error;
  ASSERT_TRUE(LoadFileSetImage(out.path().string(), img, error)) << error;
  // Confirms that the six files were found under their lower-case names before the links between
  // them are judged.
  EXPECT_TRUE(img.hasIndiv && img.hasMarr && img.hasNames && img.hasNotes && img.hasTitle && img.hasSubmitter);
  EXPECT_TRUE(CheckFileSetLinks(img).empty());
  EXPECT_EQ(img.titleText(), "Fixture family");
}

// Skipped unless the environment names a GEDCOM file that exists, so the suite still passes on a
// machine without one.
TEST(RealData, Royal92BuildsAndChecksClean) {
  const std::string ged = test::RealGedcom();
  if (ged.empty() || !std::filesystem::exists(ged))
    GTEST_SKIP() << "no real GEDCOM file (KINLOOM_REAL_GEDCOM): " << ged;
  TempDir out;
  Make(ged, out);
  const test::ToolRun r = RunTool("pafdump", {"--check", out.path().string()});
  // The output is cut to 4000 characters because a database of this size could list a great many
  // problems.
  EXPECT_EQ(r.status, 0) << r.out.substr(0, 4000);
  FileSetImage img;
  std::string error;
  ASSERT_TRUE(LoadFileSetImage(out.path().string(), img, error)) << error;
  // The two counts and the person below belong to one particular export; naming another GEDCOM
  // file in the variable makes this test fail.
  EXPECT_EQ(img.indivHeader().RecordCount, 3010);
  EXPECT_EQ(img.marrHeader().RecordCount, 1422);
  // The first person of the export: Victoria, born 24 May 1819.
  const IndivRec v = img.indivRec(1);
  // Index 0 holds the surname and index 4 the title. Name texts have a fixed width filled up with
  // zero bytes, so UpToNul has to cut them before they compare equal to a plain string.
  EXPECT_EQ(UpToNul(img.nameRec(v.NameNo[0]).NameText), "Hanover");
  EXPECT_EQ(UpToNul(img.nameRec(v.NameNo[4]).NameText), "Queen of England");
  // Compares the date in its stored form, all four bytes, and not as the dump words it.
  EXPECT_EQ(std::vector<uint8_t>(v.BirthDate.begin(), v.BirthDate.end()),
            (std::vector<uint8_t>{0x71, 0xB2, 0xE2, 0x00}));
}

TEST(DemoDatabases, BothBuildAndCheckClean) {
  // Declared outside the loop because the folder and the image of each pass are gone when the two
  // names are compared.
  std::string firstName[2];
  for (int k = 0; k < 2; ++k) {
    const std::string name = "demo" + std::to_string(k + 1);
    const std::string ged = std::string(KINLOOM_SOURCE_DIR) + "/share/demo/" + name + ".ged";
    TempDir out;
    // Run directly and without --quiet, unlike in Make, because the check below is on what pafmake
    // writes to standard error.
    const test::ToolRun made = RunTool("pafmake", {ged, out.path().string()});
    ASSERT_EQ(made.status, 0) << name << "\n" << made.err;
    EXPECT_EQ(made.err, "") << name << ": the shipped demo should make no warnings";
    const test::ToolRun r = RunTool("pafdump", {"--check", out.path().string()});
    EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
    FileSetImage img;
    std::string error;
    ASSERT_TRUE(LoadFileSetImage(out.path().string(), img, error)) << error;
    // Both ends are allowed: a demo may hold from 40 to 80 individual records, so additions to the
    // GEDCOM files have to stay within that.
    const int16_t n = img.indivHeader().RecordCount;
    EXPECT_GE(n, 40) << name;
    EXPECT_LE(n, 80) << name;
    const IndivRec first = img.indivRec(1);
    // Given name, a blank, then surname, each cut at its first zero byte.
    firstName[k] =
        UpToNul(img.nameRec(first.NameNo[1]).NameText) + " " + UpToNul(img.nameRec(first.NameNo[0]).NameText);
  }
  // The shipped configuration starts both walks at RIN 1: the same person in both.
  EXPECT_EQ(firstName[0], firstName[1]);
}

}  // namespace
}  // namespace kl::test
