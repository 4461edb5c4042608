// pafged as a user runs it: the GEDCOM text of a file set, the round trip back
// through pafmake --keep-rin, the 7-bit form and the exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/programs.h"
#include "support/temp_dir.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;

// Stays above the two paths below: constants in one source file are initialised in the order they
// are defined, and both are built from this one.
const std::string kSource = KINLOOM_SOURCE_DIR;
const std::string kEveryKind = kSource + "/tests/tools/every_kind.ged";
const std::string kEveryKindExpected = kSource + "/tests/tools/every_kind.expected.ged";

// pafdump without its first line, which names the folder.
std::string Dump(const std::string& dir) {
  const test::ToolRun r = RunTool("pafdump", {dir});
  EXPECT_EQ(r.status, 0) << r.err;
  // Two sets in different folders can then compare equal. If the output has no newline, find gives
  // npos, npos + 1 wraps to 0 and the whole text is kept.
  return r.out.substr(r.out.find('\n') + 1);
}

std::string Make(const TempDir& s, const std::string& ged, const std::string& name, bool keepRin) {
  std::vector<std::string> args{"--quiet"};
  if (keepRin) args.push_back("--keep-rin");
  args.push_back(ged);
  args.push_back(s / name);
  const test::ToolRun r = RunTool("pafmake", args);
  // EXPECT, not ASSERT, because ASSERT returns without a value and works only in void functions.
  // After a failed run the path is still returned and the caller goes on.
  EXPECT_EQ(r.status, 0) << r.err;
  return s / name;
}

// The options are taken by value so that the folder can be added behind them. Without -o among
// them the GEDCOM text comes back on standard output.
std::string Export(const std::string& dir, std::vector<std::string> options = {}) {
  options.push_back(dir);
  const test::ToolRun r = RunTool("pafged", options);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(Pafged, EveryRecordKindAsGedcom) {
  TempDir s;
  const std::string text = Export(Make(s, kEveryKind, "set", false));
  // The golden file is for review; KINLOOM_UPDATE_GOLDEN=1 rewrites it.
  if (std::getenv("KINLOOM_UPDATE_GOLDEN")) WriteText(kEveryKindExpected, text);
  // With the update variable set this reads back what was just written, so only a run without it
  // checks pafged against the stored text.
  EXPECT_EQ(text, ReadText(kEveryKindExpected));
}

// GEDCOM -> set A -> pafged -> set B (numbers kept) -> pafged: the sets are equal by
// pafdump and the two GEDCOM texts are the same.
void RoundTrip(const std::string& ged) {
  TempDir s;
  const std::string a = Make(s, ged, "a", false);
  const std::string first = Export(a);
  WriteText(s / "a.ged", first);
  // Numbers are kept here because the dumps show RINs and MRINs: where set A has deleted records,
  // numbering afresh could close the holes and shift the numbers.
  const std::string b = Make(s, s / "a.ged", "b", true);
  EXPECT_EQ(Dump(a), Dump(b)) << ged;
  EXPECT_EQ(Export(b), first) << ged;
}

TEST(Pafged, RoundTripsTheTestAndDemoDatabases) {
  for (const std::string& ged : {kEveryKind, kSource + "/share/demo/demo1.ged", kSource + "/share/demo/demo2.ged"})
    RoundTrip(ged);
}

TEST(Pafged, RoundTripsRealData) {
  const std::string ged = test::RealGedcom();
  // An unset or missing file skips the test, so machines without the data still pass.
  if (ged.empty() || !fs::exists(ged)) GTEST_SKIP() << "no real GEDCOM file (KINLOOM_REAL_GEDCOM): " << ged;
  RoundTrip(ged);
}

TEST(Pafged, AsciiFormIsSevenBitAndNamesEveryChangedText) {
  TempDir s;
  const std::string set = Make(s, kEveryKind, "set", false);
  const test::ToolRun r = RunTool("pafged", {"--ascii", set});
  ASSERT_EQ(r.status, 0) << r.err;
  // Works whether char is signed or not: 0xC3, the first byte of a UTF-8 é, may be -61 as a char,
  // yet & 0x80 still gives 128. ASSERT stops at the first such byte.
  for (char c : r.out) ASSERT_EQ(c & 0x80, 0) << "a byte outside ASCII";
  EXPECT_NE(r.out.find("1 CHAR ASCII\n"), std::string::npos);
  EXPECT_NE(r.out.find("1 NAME Jean Emile Franz /Muller/\n"), std::string::npos);
  EXPECT_NE(r.out.find("2 CONT +==+ box | lines +==+ n ss e u\n"), std::string::npos);
  EXPECT_NE(r.err.find("warning: RIN 1 name: \"Jean Émile Franz /Müller/\" written as \"Jean Emile Franz /Muller/\""),
            std::string::npos)
      << r.err;
  // One letter may become two: ß is written as ss, so the text can grow.
  EXPECT_NE(r.err.find("warning: the submitter: \"Jürgen Weiß\" written as \"Jurgen Weiss\""), std::string::npos);
}

TEST(Pafged, OutputFileAndExitStatuses) {
  TempDir s;
  const std::string set = Make(s, kEveryKind, "set", false);
  // -o: the whole file, a count on standard output, no temporary file left.
  WriteText(s / "out.ged", "old");
  test::ToolRun r = RunTool("pafged", {"-o", s / "out.ged", set});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "pafged: " + (s / "out.ged") + ": 7 individuals, 3 families\n");
  // The earlier "old" is gone and the file holds the same text that a run without -o prints.
  EXPECT_EQ(ReadText(s / "out.ged"), ReadText(kEveryKindExpected));
  EXPECT_FALSE(fs::exists(s / "out.ged.part"));

  // Status 2 is for a wrong command line, 1 for a folder that can't be read as a set, 3 for output
  // that can't be written.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // a part of standard error
  } cases[] = {
      {{}, 2, "Usage: pafged"},
      {{"--bogus", set}, 2, "pafged: unknown option --bogus"},
      {{set, set}, 2, "Usage: pafged"},
      {{"-o"}, 2, "pafged: -o needs a file name"},
      {{s / "nowhere"}, 1, "nowhere is not a directory"},
      {{s.path().string()}, 1, "no INDIV2.DAT; this is not a PAF 2.x data-file set"},
      {{"-o", s / "no/such/dir/x.ged", set}, 3, "pafged: cannot write"},
  };
  for (const Case& c : cases) {
    r = RunTool("pafged", c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    // Only a part is matched, since some messages may contain the temporary folder's path, which
    // changes from run to run.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status != 0) {
      // A failed run leaves standard output empty, so a redirected result never holds half a file.
      EXPECT_EQ(r.out, "");
    }
  }
  r = RunTool("pafged", {"--help"});
  EXPECT_EQ(r.status, 0);
  // rfind from position 0 can match only at the start, so this is a "starts with" test.
  EXPECT_EQ(r.out.rfind("Usage: pafged", 0), 0u);
  r = RunTool("pafged", {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("pafged ", 0), 0u);
}

TEST(PafmakeKeepRin, RinLinesPlaceTheRecordsOnlyWhenAsked) {
  TempDir s;
  WriteText(s / "rin.ged",
            "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Late/\n1 RIN 4\n1 FAMS @F1@\n"
            "0 @I2@ INDI\n1 NAME Bob /Early/\n1 RIN 1\n1 FAMS @F1@\n"
            "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n1 RIN 2\n0 TRLR\n");
  test::ToolRun r = RunTool("pafmake", {"--keep-rin", s / "rin.ged", s / "kept"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string kept = Dump(s / "kept");
  // Ann asks for 4 and Bob for 1, so records 2 and 3 are filled as deleted ones and the deleted
  // chain starts at 2. The family's 2 leaves MRIN 1 deleted in the same way.
  EXPECT_NE(kept.find("INDIV2.DAT    count 4, first deleted 2"), std::string::npos) << kept;
  EXPECT_NE(kept.find("RIN 4  LATE, Ann"), std::string::npos);
  EXPECT_NE(kept.find("MRIN 1  deleted"), std::string::npos);
  EXPECT_NE(kept.find("MRIN 2  husband 1 EARLY, Bob; wife 4 LATE, Ann"), std::string::npos);
  // Without the option the RIN lines are another program's record ids: passed over quietly.
  r = RunTool("pafmake", {s / "rin.ged", s / "plain"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string plain = Dump(s / "plain");
  // Numbers now follow the file order: Ann 1, Bob 2 and the family 1, with no holes.
  EXPECT_NE(plain.find("RIN 1  LATE, Ann"), std::string::npos) << plain;
  EXPECT_NE(plain.find("MRIN 1  husband 2 EARLY, Bob; wife 1 LATE, Ann"), std::string::npos);
}

}  // namespace
}  // namespace kl::test
