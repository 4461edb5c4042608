// Comparing a paired marriage, saving it together with the changes of the family
// step, and documenting it in the notes of both Source #1 spouses.
#include "merge/compare_marriage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare_fixture.h"
#include "match/match_state.h"
#include "merge/add_records.h"
#include "paf/indiv.h"

namespace kl::test {
namespace {

// The note block expected for a marriage, with the header values that Make and the stopped clock
// produce. An empty inner gives the header and both marks with nothing between them.
std::vector<std::string> Today(const std::vector<std::string>& inner) {
  std::vector<std::string> b = {"", "Changes made by VARK: on 03-14-2026 at 09:05", "Title - Second research",
                                "Submitter - Ruth Ashgrove", "******* Start *******"};
  b.insert(b.end(), inner.begin(), inner.end());
  b.push_back("******** End ********");
  return b;
}

// A couple (or only the wife) and their marriage.
std::string Family(const std::string& marrDate, const std::string& divorced, bool husband = true) {
  // With a couple the husband becomes RIN 1 and the wife RIN 2. Without him she is the only person
  // and becomes RIN 1, which decides the number a test passes to Notes1.
  std::string g;
  if (husband) g += "0 @I1@ INDI\n1 NAME Arthur /Ashgrove/\n1 SEX M\n1 FAMS @F1@\n";
  g += "0 @I2@ INDI\n1 NAME Gertrude /Holmes/\n1 SEX F\n1 FAMS @F1@\n0 @F1@ FAM\n";
  if (husband) g += "1 HUSB @I1@\n";
  g += "1 WIFE @I2@\n1 MARR\n2 DATE " + marrDate + "\n2 PLAC Heptonstall, Halifax, Yorkshire, England\n";
  // An empty value leaves the DIV line out altogether, so "" against "Y" is a difference in the
  // divorce flag.
  if (!divorced.empty()) g += "1 DIV " + divorced + "\n";
  return g;
}

// Drives one marriage pair through comparison and saving. Make prepares and marks the pair,
// Compare stands in for the surrounding family step, and the byte copies cover the marriage file
// too.
class CompMergeMarriageTest : public CompareTest {
 protected:
  void Make(const std::string& fam1, const std::string& fam2) {
    Build(Ged("First research", "Ruth Ashgrove", fam1), Ged("Second research", "Ruth Ashgrove", fam2));
    // Only the marriage is marked as made and not yet compared. The spouses are not paired, since
    // the comparison is handed their records directly.
    run.match.MarrCmpd.Set(1, -1);
    indivBefore = ReadBytes(dir1 + "INDIV2.DAT");
    marrBefore = ReadBytes(dir1 + "MARR2.DAT");
    notesBefore = ReadBytes(dir1 + "NOTES2.DAT");
  }
  // Compares Source #1 MRIN 1 with Source #2 MRIN 1; the spouses as Source #1 has them.
  MarrRec Compare(int16_t changedOnEntry = 0, std::string changes = "") {
    MarrRec m1 = Marr1(1);
    // Copied before the merge alters m1, because WriteFamily is given both the final record and
    // the one first read.
    const MarrRec asRead = m1;
    IndivRec husband = Indiv1(m1.Husband), wife = Indiv1(m1.Wife);
    // Carries what the family step had already changed before the marriage was compared: a count
    // and the text for the log. The defaults mean that nothing is pending.
    FamilyChanges family{changedOnEntry, std::move(changes)};
    CompMergeMarriage(run, m1, husband, wife, Marr2(1), family);
    WriteFamily(run, m1, asRead);  // as the family step does when it is done
    return m1;
  }
  bool FilesUnchanged() {
    return ReadBytes(dir1 + "INDIV2.DAT") == indivBefore && ReadBytes(dir1 + "MARR2.DAT") == marrBefore &&
           ReadBytes(dir1 + "NOTES2.DAT") == notesBefore;
  }
  Bytes indivBefore, marrBefore, notesBefore;
};

TEST_F(CompMergeMarriageTest, IdenticalMarriageWithoutAdditionsIsOnlyLoggedAndMarked) {
  Make(Family("4 JUN 1896", ""), Family("4 JUN 1896", ""));
  Compare();
  // The name text comes from the program's own formatter, so this line tests the numbers and
  // layout around it rather than the names.
  EXPECT_EQ(Log(), "  MRIN #    1 <Comp>     1: " + MarriageNames(run, 4, 1, 2) + "\n");
  EXPECT_EQ(run.match.MarrCmpd[1], 1);
  EXPECT_EQ(run.counters.NumMarrCompared1, 1);
  EXPECT_EQ(run.counters.NumMarrCompared2, 1);
  EXPECT_FALSE(anyPageShows(term, "MARRIAGE INFORMATION"));
  EXPECT_TRUE(FilesUnchanged());
}

TEST_F(CompMergeMarriageTest, AdditionsOfTheFamilyStepAreSavedAndDocumentedForBothSpouses) {
  Make(Family("4 JUN 1896", ""), Family("4 JUN 1896", ""));
  term.keys({'y'});
  // The two marriages are equal, so the pending child alone must bring up the save question.
  Compare(1, "* Added Child, ");
  EXPECT_TRUE(anyPageShows(term, " Do you want to save these changes?"));
  EXPECT_EQ(LogLinesWith("* Changes"), std::vector<std::string>{"* Changes: * Added Child,"});
  EXPECT_EQ(run.counters.MRINChangeCtr, 1);
  // The added child is named in the log only. The notes of both spouses still receive a block,
  // with no lines inside it.
  EXPECT_EQ(Notes1(1), Today({}));
  EXPECT_EQ(Notes1(2), Today({}));
  EXPECT_TRUE(LinkProblems(dir1).empty());
}

TEST_F(CompMergeMarriageTest, ReplacedDateLandsInTheFileAndInTheOnlySpousesNotes) {
  // Passing false leaves out the husband on both sides, so the merge has one spouse to document
  // and must cope with the missing one.
  Make(Family("4 JUN 1896", "", false), Family("14 JUN 1896", "", false));
  term.keys({'R', 'y'});
  const MarrRec merged = Compare();
  // Marr1 reads the file again after WriteFamily, so this shows that the replaced date reached the
  // disk.
  EXPECT_EQ(Marr1(1), merged);
  EXPECT_EQ(merged.MarrDate, Marr2(1).MarrDate);
  EXPECT_EQ(Notes1(1), Today({"Marriage Day Changed from \"4 Jun 1896\" to \"14 Jun 1896\""}));
  EXPECT_TRUE(LinkProblems(dir1).empty());
}

TEST_F(CompMergeMarriageTest, DocumentedDateIsSavedInBothSpousesNotesAndLogged) {
  Make(Family("4 JUN 1896", ""), Family("14 JUN 1896", ""));
  term.keys({'D', 'y'});
  const MarrRec merged = Compare();
  EXPECT_TRUE(anyPageShows(term, " Do you want to save these changes?"));
  // Document keeps the Source #1 date. The next check shows that the two dates really differ,
  // without which this one would prove little.
  EXPECT_EQ(merged.MarrDate, Marr1(1).MarrDate);
  EXPECT_NE(merged.MarrDate, Marr2(1).MarrDate);
  const std::string line = "Conflicting Marriage Day; \"4 Jun 1896\" vs. \"14 Jun 1896\"";
  EXPECT_EQ(LogLinesWith("* Changes"), std::vector<std::string>{"* Changes: " + line + ","});
  EXPECT_EQ(Notes1(1), Today({line}));
  EXPECT_EQ(Notes1(2), Today({line}));
  // Only the notes and the log record the conflict; the marriage file must not change by a single
  // byte.
  EXPECT_EQ(ReadBytes(dir1 + "MARR2.DAT"), marrBefore);
  EXPECT_TRUE(LinkProblems(dir1).empty());
  EXPECT_TRUE(term.exhausted());
}

TEST_F(CompMergeMarriageTest, DeclinedSaveRepeatsThePassWithTheAdditionsStillPending) {
  Make(Family("4 JUN 1896", ""), Family("14 JUN 1896", "Y"));
  // Pass 1: replace the date, leave the divorce flag, decline. Pass 2: leave both, accept.
  term.keys({'R', 'N', 'n', 'N', 'N', 'y'});
  const MarrRec merged = Compare(1, "* Added Child, ");
  // The date replaced in the refused pass must not survive into the accepted one.
  EXPECT_EQ(merged.MarrDate, Marr1(1).MarrDate);
  EXPECT_NE(merged.MarrDate, Marr2(1).MarrDate);
  EXPECT_EQ(LogLinesWith("Differences"), std::vector<std::string>{"  Differences: Marriage Day, Divorce Flag,"});
  // Only the addition is listed, which shows that the refused date change was dropped from the
  // text while the entry from the family step was kept.
  EXPECT_EQ(LogLinesWith("* Changes"), std::vector<std::string>{"* Changes: * Added Child,"});
  EXPECT_EQ(Notes1(2), Today({}));
  EXPECT_EQ(run.console.shownPage(), 0);
  EXPECT_TRUE(term.exhausted());
}

TEST_F(CompMergeMarriageTest, CompareModeListsAndSavesOnlyTheFamilyStepsAdditions) {
  run.settings.CompareMode = 1;
  Make(Family("4 JUN 1896", ""), Family("14 JUN 1896", "Y"));
  // This first run has nothing pending, so the differences are listed and all three files stay as
  // they were.
  const MarrRec untouched = Compare();  // no key: no menu, no question
  EXPECT_TRUE(FilesUnchanged());
  EXPECT_EQ(LogLinesWith("Differences"), std::vector<std::string>{"  Differences: Marriage Day, Divorce Flag,"});
  // The first comparison marked the pair as done. It is set back to -1 because a second one would
  // otherwise be reported and left.
  run.match.MarrCmpd.Set(1, -1);
  // There is still no key in the script, so in this mode the pending addition has to be saved
  // without a question.
  const MarrRec merged = Compare(1, "* Added Child, ");
  // The date and divorce flag still differ between the sources, but the marriage record must come
  // out the same as in the run without additions.
  EXPECT_EQ(merged, untouched);
  EXPECT_EQ(Notes1(1), Today({}));
}

TEST_F(CompMergeMarriageTest, MarriageNotPairedOrAlreadyComparedIsReportedAndLeft) {
  Make(Family("4 JUN 1896", ""), Family("14 JUN 1896", ""));
  // Zero means that the marriage has no partner, which is reported as an error.
  run.match.MarrCmpd.Set(1, 0);
  term.keys({'r'});  // the error's "Return to program"
  Compare();
  // A positive number means that the comparison was already made, which is only a warning. The
  // value 5 differs from the real MRIN 1, so the check at the end can tell an untouched entry from
  // one marked again.
  run.match.MarrCmpd.Set(1, 5);
  term.keys({'c'});  // the warning's "Continue"
  Compare();
  // One of each shows that the two states are told apart and that neither call reports twice.
  EXPECT_EQ(run.counters.XError, 1);
  EXPECT_EQ(run.counters.Warning, 1);
  EXPECT_NE(Log().find("Tried to compare non cross referanced marriage. Source 2;# 1"), std::string::npos);
  EXPECT_NE(Log().find("Tried to compare all ready compared marriage. Source 2;# 1"), std::string::npos);
  EXPECT_TRUE(LogLinesWith("<Comp>").empty());
  EXPECT_EQ(run.match.MarrCmpd[1], 5);
  EXPECT_TRUE(FilesUnchanged());
}

}  // namespace
}  // namespace kl::test
