/*
 * Checks the family step, CompMergFamily, on small families written as GEDCOM text and on the two
 * demo databases. Each test opens both sources, scripts the answers, and passes a pair of marriage
 * numbers, Source #1 first, where 0 means no family is known on that side. Match tables, counters,
 * stack and log are checked after the step; the sources are then closed and the records and links
 * read back from disk. IndivCmpd and MarrCmpd are indexed by Source #2 number and hold the Source
 * #1 number.
 */
#include "merge/compare_family.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compare_family_fixture.h"
#include "match/cross_ref.h"
#include "match/family_stack.h"
#include "match/match_state.h"
#include "merge/add_records.h"
#include "merge/compare_indiv.h"
#include "paf/indiv.h"
#include "paf/names.h"

namespace kl::test {
namespace {

std::string Ged(const std::string& title, const std::string& body) {
  // Body is joined directly to the trailer record, so it has to end with a line end, as the texts
  // from Person and Fam do.
  return "0 HEAD\n1 TITL " + title + "\n1 SUBM @S1@\n0 @S1@ SUBM\n1 NAME Una Tester\n" + body + "0 TRLR\n";
}

// Links holds whole level 1 lines, each with its line end. The tests count on I1 becoming RIN 1
// and so on, so new persons belong in number order.
std::string Person(const std::string& xref, const std::string& name, char sex, int year, const std::string& links) {
  return "0 @" + xref + "@ INDI\n1 NAME " + name + "\n1 SEX " + std::string(1, sex) + "\n1 BIRT\n2 DATE " +
         std::to_string(year) + "\n" + links;
}

// An empty husband or wife leaves that line out, which makes a family with one parent. Children
// are named oldest first: the last one becomes LastChild of the marriage.
std::string Fam(const std::string& xref, const std::string& husband, const std::string& wife,
                const std::vector<std::string>& children = {}) {
  std::string s = "0 @" + xref + "@ FAM\n";
  if (!husband.empty()) s += "1 HUSB @" + husband + "@\n";
  if (!wife.empty()) s += "1 WIFE @" + wife + "@\n";
  for (const std::string& c : children) s += "1 CHIL @" + c + "@\n";
  return s;
}

std::vector<FamilyPair> Stack(const Run& run) {
  // Entries start at index 1 and run to NumStack, so slot 0 is skipped here.
  return {run.match.FamilyStack.begin() + 1, run.match.FamilyStack.begin() + 1 + run.match.NumStack};
}

// The comparison lines of the log, in order ("  RIN # 2 <Comp> 2: ...").
std::vector<std::string> Compared(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);)
    if (l.find("<Comp>") != std::string::npos) {
      // Flat removes the indent and joins blank runs; the loop below it takes off the one trailing
      // blank that Flat can leave.
      std::string f = Flat(l);
      while (!f.empty() && f.back() == ' ') f.pop_back();
      out.push_back(f);
    }
  return out;
}

// Answers like AnswerEverything, but says no when asked whether two individuals
// are the same.
int16_t DifferentPersons(const std::vector<std::string>& rows) {
  // Looked for first, because AnswerEverything says yes to any page with a plain y/n hint.
  for (const std::string& r : rows)
    if (r.find("Are these two individuals the same?") != std::string::npos) return 'n';
  return AnswerEverything(rows);
}

class CompareFamilyTest : public ::testing::Test {
 protected:
  // The order of these members matters: sets is built with the address of term, and run refers
  // into sets.
  AnsweringTerminal term;
  FamilySets sets{&term};
  kl::Run& run = sets.run;
};

// Hal and Ivy with their son Jo in both sources; Source #2 also knows their younger
// daughter Kit and her own family, and both know Hal's parents and Jo's family.
const std::string kWards1 =
    Ged("First", Person("I1", "Hal /Ward/", 'M', 1800, "1 FAMS @F1@\n1 FAMC @F2@\n") +
                     Person("I2", "Ivy /Ward/", 'F', 1802, "1 FAMS @F1@\n") +
                     Person("I3", "Jo /Ward/", 'M', 1825, "1 FAMC @F1@\n1 FAMS @F3@\n") +
                     Person("I4", "Old /Ward/", 'M', 1770, "1 FAMS @F2@\n") + Fam("F1", "I1", "I2", {"I3"}) +
                     Fam("F2", "I4", "", {"I1"}) + Fam("F3", "I3", ""));
// F1 to F3 are the same families under the same numbers as in Source #1; only F4, Kit's own
// family, has no counterpart there.
const std::string kWards2 = Ged("Second", Person("I1", "Hal /Ward/", 'M', 1800, "1 FAMS @F1@\n1 FAMC @F2@\n") +
                                              Person("I2", "Ivy /Ward/", 'F', 1802, "1 FAMS @F1@\n") +
                                              Person("I3", "Jo /Ward/", 'M', 1825, "1 FAMC @F1@\n1 FAMS @F3@\n") +
                                              Person("I4", "Old /Ward/", 'M', 1770, "1 FAMS @F2@\n") +
                                              Person("I5", "Kit /Ward/", 'F', 1828, "1 FAMC @F1@\n1 FAMS @F4@\n") +
                                              Fam("F1", "I1", "I2", {"I3", "I5"}) + Fam("F2", "I4", "", {"I1"}) +
                                              Fam("F3", "I3", "") + Fam("F4", "", "I5"));

TEST_F(CompareFamilyTest, FamilyInBothComparesMotherFatherChildrenThenTheMarriageAndPushesTheNeighbours) {
  sets.Open(kWards1, kWards2);
  term.keys({'y', 'y'});  // add Kit; save the marriage with her
  // With 1 as the last argument the children's families are pushed too; the tests that pass 0 find
  // only the parents' family on the stack.
  CompMergFamily(run, "Descendants ", 1, 1, 1);
  EXPECT_EQ(term.pending(), 0u);

  const std::string log = sets.Log();
  // The mother comes before the father. Kit has no comparison line, because she is added and there
  // is nobody in Source #1 to compare her with.
  EXPECT_EQ(Compared(log),
            (std::vector<std::string>{"RIN # 2 <Comp> 2: WARD, Ivy", "RIN # 1 <Comp> 1: WARD, Hal",
                                      "RIN # 3 <Comp> 3: WARD, Jo", "MRIN # 1 <Comp> 1: WARD, Hal & WARD, Ivy"}))
      << log;
  EXPECT_NE(Flat(log).find("* Changes: Added WARD, Kit as a Child,"), std::string::npos) << log;

  const int16_t kit = run.match.IndivCmpd[5];
  // Source #1 starts with four individuals, so the added one gets RIN 5, which here equals her
  // Source #2 RIN.
  ASSERT_EQ(kit, 5);
  // Hal's parents, then the children youngest first: Kit's family, which Source #1
  // does not have yet, and Jo's.
  EXPECT_EQ(Stack(run), (std::vector<FamilyPair>{{2, 2}, {0, 4}, {3, 3}}));
  EXPECT_EQ(run.match.MarrCmpd[1], 1);

  sets.Close();
  const FileSetImage img = sets.Image1();
  // Kit is the youngest, so the marriage now points at her and she points on to Jo, RIN 3.
  EXPECT_EQ(img.marrRec(1).LastChild, kit);
  EXPECT_EQ(img.indivRec(kit).NextOlder, 3);
  EXPECT_EQ(img.indivRec(kit).ParentMrin, 1);
  // Her own family is only waiting on the stack as {0, 4}, so her record must not name a marriage
  // yet.
  EXPECT_EQ(img.indivRec(kit).OwnMrin, 0);
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});
}

TEST_F(CompareFamilyTest, ChildRefusedIsListedAndMarkedDeclined) {
  sets.Open(kWards1, kWards2);
  std::vector<std::string> listed;
  // Collects the lines meant for the RIN list, so the refused child can be checked there.
  run.hooks.rinListLine = [&](std::string_view line) { listed.emplace_back(line); };
  term.keys({'n', 'c'});  // do not add Kit; continue after the warning
  CompMergFamily(run, "Ancestors ", 1, 1, 0);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(listed, std::vector<std::string>{RinListEntry(5, "WARD, Kit")});
  EXPECT_EQ(run.match.IndivCmpd[5], kDeclined);
  // Refusing one child does not stop the step: the marriage itself is still compared.
  EXPECT_EQ(run.match.MarrCmpd[1], 1);
  // Nothing was added or replaced, so the log must not report a change.
  EXPECT_EQ(Flat(sets.Log()).find("* Changes:"), std::string::npos);
  EXPECT_EQ(Stack(run), (std::vector<FamilyPair>{{2, 2}}));  // ancestors only
}

TEST_F(CompareFamilyTest, ChildAddedToAFullChildrenListIsStillAddedWithAWarning) {
  sets.Open(kWards1, kWards2);
  // Lowered after Open, so the limit applies to the compare alone and both file sets are complete
  // on disk.
  run.settings.ChildrenWithMarriage = 1;  // Jo fills the Source #1 list
  term.keys({'c', 'y', 'c', 'y'});        // Source #2 has two: warning; add Kit; warning; save
  CompMergFamily(run, "Ancestors ", 1, 1, 0);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(run.counters.Warning, 2);
  EXPECT_NE(sets.Log().find("was added but is not compared with the other children"), std::string::npos);
  sets.Close();
  // Kit heads the chain of children on disk although the list in memory had no room for her.
  EXPECT_EQ(sets.Image1().marrRec(1).LastChild, 5);
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});
}

// Source #1: Hal without a wife. Source #2: Max (another man) and Ivy.
TEST_F(CompareFamilyTest, DifferentFatherAfterAnAddedMotherStillWritesTheMarriageThatNamesHer) {
  const std::string one = Ged("First", Person("I1", "Hal /Ward/", 'M', 1800, "1 FAMS @F1@\n") + Fam("F1", "I1", ""));
  const std::string two =
      Ged("Second", Person("I1", "Max /Other/", 'M', 1790, "1 FAMS @F1@\n") +
                        Person("I2", "Ivy /Ward/", 'F', 1802, "1 FAMS @F1@\n") + Fam("F1", "I1", "I2"));
  sets.Open(one, two);
  term.setPolicy(DifferentPersons);
  CompMergFamily(run, "Ancestors ", 1, 1, 0);
  // The mother is handled first, so Ivy is already added when the fathers turn out to differ and
  // the step breaks off with an error.
  EXPECT_EQ(run.counters.XError, 1);
  EXPECT_EQ(run.counters.Warning, 1);
  const std::string log = sets.Log();
  EXPECT_NE(log.find("Different Fathers, MRIN's Source #1: 1 & Source #2: 1"), std::string::npos) << log;
  EXPECT_EQ(run.match.MarrCmpd[1], 0);  // the marriage was not compared
  EXPECT_EQ(Compared(log), std::vector<std::string>{}) << log;
  const int16_t ivy = run.match.IndivCmpd[2];
  ASSERT_EQ(ivy, 2);
  sets.Close();
  const FileSetImage img = sets.Image1();
  // Ivy's record names marriage 1, so the marriage has to name her in return. Leaving it unwritten
  // after the error would break that link, and the link check below would report it.
  EXPECT_EQ(img.marrRec(1).Wife, ivy);
  EXPECT_EQ(img.marrRec(1).Husband, 1);
  EXPECT_EQ(img.indivRec(ivy).OwnMrin, 1);
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});
}

TEST_F(CompareFamilyTest, DifferentMothersLeaveTheRestOfTheFamilyAlone) {
  const std::string two = Ged("Second", Person("I1", "Hal /Ward/", 'M', 1800, "1 FAMS @F1@\n1 FAMC @F2@\n") +
                                            Person("I2", "Una /Else/", 'F', 1805, "1 FAMS @F1@\n") +
                                            Person("I3", "Kit /Ward/", 'F', 1828, "1 FAMC @F1@\n") +
                                            Person("I4", "Old /Ward/", 'M', 1770, "1 FAMS @F2@\n") +
                                            Fam("F1", "I1", "I2", {"I3"}) + Fam("F2", "I4", "", {"I1"}));
  sets.Open(kWards1, two);
  // Taken after Open, so that a difference at the end can only come from the family step.
  const auto before = FolderFiles(sets.dir1());
  term.setPolicy(DifferentPersons);
  CompMergFamily(run, "Ancestors ", 1, 1, 0);
  EXPECT_NE(sets.Log().find("Different Mothers, MRIN's Source #1: 1 & Source #2: 1"), std::string::npos);
  EXPECT_EQ(run.counters.XError, 1);
  EXPECT_EQ(run.counters.Warning, 1);
  EXPECT_EQ(Compared(sets.Log()), std::vector<std::string>{});  // father, children and marriage untouched
  // The mothers are asked about first. Their refusal ends the step before Hal or Kit is looked at,
  // so both entries are still 0.
  EXPECT_EQ(run.match.IndivCmpd[1], 0);
  EXPECT_EQ(run.match.IndivCmpd[3], 0);
  EXPECT_EQ(run.match.MarrCmpd[1], 0);
  EXPECT_EQ(run.match.NumStack, 0);
  sets.Close();
  // Compared after Close, when the files are no longer in use by the run.
  EXPECT_EQ(FolderFiles(sets.dir1()), before);
}

TEST_F(CompareFamilyTest, FamilyOnlyInSource2IsAddedWithKnownMembersAndItsParentsPushed) {
  sets.Open(kWards1, kWards2);
  // Kit's own family (Source #2 MRIN 4) has no counterpart; Kit herself is new.
  term.keys({'y'});  // add the family
  // The first 0 says that no Source #1 family is known for Source #2 marriage 4.
  CompMergFamily(run, "Ancestors ", 0, 4, 0);
  EXPECT_EQ(term.pending(), 0u);
  const int16_t newMrin = run.match.MarrCmpd[4];
  // Source #1 begins with marriages 1 to 3 and individuals 1 to 4, so larger numbers prove that
  // new records were made.
  ASSERT_GT(newMrin, 3);
  const int16_t kit = run.match.IndivCmpd[5];
  ASSERT_GT(kit, 4);
  // Kit's parents' family is pushed with the Source #1 side still unknown.
  EXPECT_EQ(Stack(run), (std::vector<FamilyPair>{{0, 1}}));
  sets.Close();
  const FileSetImage img = sets.Image1();
  EXPECT_EQ(img.marrRec(newMrin).Wife, kit);
  EXPECT_EQ(img.indivRec(kit).OwnMrin, newMrin);
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});
}

// The children of a Source #1 marriage, youngest first, as the links on disk run.
std::vector<std::string> ChildrenOn(const FileSetImage& img, int16_t mrin) {
  std::vector<std::string> out;
  // Follows NextOlder from the youngest child until a link of 0; the limit of 20 keeps a looping
  // chain from hanging the test.
  for (int16_t rin = img.marrRec(mrin).LastChild; rin > 0 && out.size() < 20; rin = img.indivRec(rin).NextOlder)
    out.push_back(NameOn(img, rin));
  return out;
}

TEST_F(CompareFamilyTest, ChildrenAddedAroundAKnownOneKeepTheSource2Order) {
  const std::string parents =
      Person("I1", "Hal /Ward/", 'M', 1800, "1 FAMS @F1@\n") + Person("I2", "Ivy /Ward/", 'F', 1802, "1 FAMS @F1@\n");
  const std::string one =
      Ged("First", parents + Person("I3", "Paul /Ward/", 'M', 1827, "1 FAMC @F1@\n") + Fam("F1", "I1", "I2", {"I3"}));
  // Paul is the only child known to Source #1, as RIN 3 there and RIN 4 here. Anna is older than
  // he is and Rose and Tom are younger, so children must be linked in on both sides of him.
  const std::string two = Ged("Second", parents + Person("I3", "Anna /Ward/", 'F', 1825, "1 FAMC @F1@\n") +
                                            Person("I4", "Paul /Ward/", 'M', 1827, "1 FAMC @F1@\n") +
                                            Person("I5", "Rose /Ward/", 'F', 1829, "1 FAMC @F1@\n") +
                                            Person("I6", "Tom /Ward/", 'M', 1831, "1 FAMC @F1@\n") +
                                            Fam("F1", "I1", "I2", {"I3", "I4", "I5", "I6"}));
  sets.Open(one, two);
  term.setPolicy(AnswerEverything);
  CompMergFamily(run, "Ancestors ", 1, 1, 0);
  EXPECT_EQ(run.counters.RINAddedCtr, 3);
  sets.Close();
  // Youngest first, the reverse of the order in the Source #2 text. The surname leads because
  // NameOn joins the name parts in the order of the record.
  EXPECT_EQ(ChildrenOn(sets.Image1(), 1),
            (std::vector<std::string>{"Ward Tom", "Ward Rose", "Ward Paul", "Ward Anna"}));
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});
}

// Source #2 has Hal and Ivy with their son Jo; Source #1 has the couple married
// without children, and Jo (when it has him) without parents. The popped pair names
// no Source #1 family: the couple's marriage is used, never a second one.
TEST_F(CompareFamilyTest, FamilyOfACoupleMarriedInSource1IsComparedWithThatMarriage) {
  const std::string couple =
      Person("I1", "Hal /Ward/", 'M', 1800, "1 FAMS @F1@\n") + Person("I2", "Ivy /Ward/", 'F', 1802, "1 FAMS @F1@\n");
  const std::string jo = Person("I3", "Jo /Ward/", 'M', 1825, "");
  const std::string two =
      Ged("Second", couple + Person("I3", "Jo /Ward/", 'M', 1825, "1 FAMC @F1@\n") + Fam("F1", "I1", "I2", {"I3"}));
  struct Case {
    const char* what;
    bool joInSource1;
    bool pairedBefore;  // the couple and Jo compared earlier in the walk
    const char* change;
  };
  // "Inserted" is expected where Jo already has a Source #1 record that only needs linking,
  // "Added" where a record must be made for him.
  for (const Case& c : {Case{"all compared before", true, true, "Inserted WARD, Jo as a Child,"},
                        Case{"nobody paired yet", true, false, "Inserted WARD, Jo as a Child,"},
                        Case{"Jo new", false, false, "Added WARD, Jo as a Child,"}}) {
    SCOPED_TRACE(c.what);
    AnsweringTerminal t;
    FamilySets s(&t);
    s.Open(Ged("First", couple + (c.joInSource1 ? jo : "") + Fam("F1", "I1", "I2")), two);
    if (c.pairedBefore) {
      for (int16_t rin : {1, 2, 3}) {
        // Both directions are set, Source #2 to Source #1 and back, so that the tables agree. One
        // number serves for both because the two texts list the three persons in the same order.
        s.run.match.IndivCmpd.Set(rin, rin);
        s.run.match.Indiv1To2Ptr.Set(rin, rin);
      }
    }
    t.setPolicy(AnswerEverything);
    // Set before the step, since only pages shown from now on are counted.
    t.watch(" Add Family ");
    CompMergFamily(s.run, "Ancestors ", 0, 1, 0);
    EXPECT_EQ(t.watchedShown(), 0);
    EXPECT_EQ(s.run.match.MarrCmpd[1], 1);
    EXPECT_EQ(s.run.counters.MRINAddedCtr, 0);
    const std::string log = Flat(s.Log());
    EXPECT_NE(log.find("is the couple's marriage Source #1, MRIN # 1"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("* Changes: ") + c.change), std::string::npos) << log;
    const int16_t jo1 = s.run.match.IndivCmpd[3];
    // RIN 3 in every case: Jo's existing record, or the next free number after Hal and Ivy when he
    // is new.
    EXPECT_EQ(jo1, 3);
    EXPECT_EQ(s.run.counters.RINAddedCtr, c.joInSource1 ? 0 : 1);
    s.Close();
    const FileSetImage img = s.Image1();
    // The record count shows a second marriage even if nothing links to it, which the link check
    // alone might not.
    EXPECT_EQ(img.marrHeader().RecordCount, 1);  // no second marriage, no family without parents
    EXPECT_EQ(img.marrRec(1).Husband, 1);
    EXPECT_EQ(img.marrRec(1).Wife, 2);
    EXPECT_EQ(ChildrenOn(img, 1), std::vector<std::string>{"Ward Jo"});
    EXPECT_EQ(img.indivRec(jo1).ParentMrin, 1);
    EXPECT_EQ(img.indivRec(1).OwnMrin, 1);
    EXPECT_EQ(s.LinkProblems1(), std::vector<std::string>{});
  }
}

// Ivy has no dates, so only Hal is found by the exact tests; Ivy is the wife of his
// marriage all the same, identical in every field and paired without asking.
TEST_F(CompareFamilyTest, UndatedSpouseOfAKnownPersonsMarriageIsPairedThroughThatMarriage) {
  // Ivy is written out by hand because Person always adds a birth date.
  const std::string couple =
      Person("I1", "Hal /Ward/", 'M', 1800, "1 FAMS @F1@\n") + "0 @I2@ INDI\n1 NAME Ivy /Ward/\n1 SEX F\n1 FAMS @F1@\n";
  sets.Open(
      Ged("First", couple + Fam("F1", "I1", "I2")),
      Ged("Second", couple + Person("I3", "Jo /Ward/", 'M', 1825, "1 FAMC @F1@\n") + Fam("F1", "I1", "I2", {"I3"})));
  run.settings.PairIdentical = 1;
  term.setPolicy(AnswerEverything);
  // The policy would answer this question with yes and the pairing would look the same, so the
  // count of pages is what proves that it was not asked.
  term.watch("Are these two individuals the same?");
  CompMergFamily(run, "Ancestors ", 0, 1, 0);
  EXPECT_EQ(term.watchedShown(), 0);
  EXPECT_EQ(run.match.IndivCmpd[2], 2);
  EXPECT_EQ(run.match.MarrCmpd[1], 1);
  // Ivy is the one counted: she is paired as identical through Hal's marriage, not by the exact
  // tests.
  EXPECT_EQ(run.counters.IdenticalPairedCtr, 1);
  sets.Close();
  const FileSetImage img = sets.Image1();
  EXPECT_EQ(img.marrHeader().RecordCount, 1);
  EXPECT_EQ(ChildrenOn(img, 1), std::vector<std::string>{"Ward Jo"});
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});
}

TEST_F(CompareFamilyTest, PoppedPairsWithoutASource2FamilyOrBeyondTheFilesDoNothing) {
  struct Case {
    int16_t marr1, marr2, errors;
  };
  // A Source #2 number of 0 is passed over silently. 9 lies beyond the three marriages of Source
  // #1 and the four of Source #2, so each of those cases counts one error.
  for (const Case& c : {Case{1, 0, 0}, Case{9, 1, 1}, Case{1, 9, 1}}) {
    SCOPED_TRACE(std::to_string(c.marr1) + "/" + std::to_string(c.marr2));
    AnsweringTerminal t;
    FamilySets s(&t);
    s.Open(kWards1, kWards2);
    const auto before = FolderFiles(s.dir1());
    // The single key answers the error message. No policy is set, so any further question would
    // end in an exception.
    if (c.errors) t.keys({'r'});
    CompMergFamily(s.run, "Ancestors ", c.marr1, c.marr2, 1);
    EXPECT_EQ(t.pending(), 0u);
    EXPECT_EQ(s.run.counters.XError, c.errors);
    EXPECT_EQ(s.run.match.NumStack, 0);
    s.Close();
    EXPECT_EQ(FolderFiles(s.dir1()), before);
  }
}

// The two demo databases walked from their first individuals down and up every
// line, every question answered so that the walk adds and replaces what it can.
TEST(DemoWalkTest, EveryWalkedFamilyEndsConsistentWithEachSource2PersonOnce) {
  AnsweringTerminal term;
  term.setPolicy(AnswerEverything);
  FamilySets sets(&term);
  kl::Run& run = sets.run;
  sets.OpenFiles(std::string(KINLOOM_SOURCE_DIR) + "/share/demo/demo1.ged",
                 std::string(KINLOOM_SOURCE_DIR) + "/share/demo/demo2.ged");
  // Source #2 is only read by a merge; this copy is compared with the files again at the very end.
  const auto source2 = FolderFiles(sets.dir2());
  // Any RIN above this number was added during the walk.
  const int16_t startIndiv1 = run.paf.NumIndiv1;

  // The start of a run: pair and compare the first individuals, push their families.
  IndivRec first2;
  ReadIndiv(run, kIndiv2, 1, first2);
  NameCrossIndiv(run, first2);
  std::vector<IndivRec> list(1);
  ReadIndiv(run, kIndiv1, 1, list[0]);
  const std::string name2 = IndivName(run, first2, 1);
  int16_t result = 0;
  CrossRefIndiv(run, first2, name2, 1, list, result, 1);
  // The rest of the test builds on list[0] being the partner of the first Source #2 individual, so
  // it stops here if they were not paired.
  ASSERT_EQ(result, 1);
  CompMergeIndiv(run, list[0], first2, name2);
  // Without a parents' family there would be no line to walk upwards.
  ASSERT_GT(first2.ParentMrin, 0);
  Push(run, list[0].ParentMrin, first2.ParentMrin);
  if (first2.OwnMrin > 0) Push(run, list[0].OwnMrin, first2.OwnMrin);

  // A set, so a Source #2 family that is popped more than once is checked once.
  std::set<int16_t> walked;
  for (int pops = 0; run.match.NumStack > 0; ++pops) {
    // Families push their neighbours in turn, so a walk that keeps pushing known ones would not
    // end; the limit turns that into a failure.
    ASSERT_LT(pops, 500) << "the walk does not end";
    int16_t m1 = 0, m2 = 0;
    Pop(run, m1, m2);
    walked.insert(m2);
    CompMergFamily(run, "Descendants ", m1, m2, 1);
  }
  EXPECT_GT(walked.size(), 5u);
  EXPECT_EQ(run.counters.XError, 0) << sets.Log();

  // Every Source #2 member of a walked family maps to one Source #1 individual of
  // its own, which maps back to it.
  std::set<int16_t> persons2;
  for (int16_t m2 : walked) {
    MarrRec m;
    ReadMarrg(run, kMarr2, m2, m);
    for (int16_t p : {m.Husband, m.Wife})
      if (p > 0) persons2.insert(p);
    // Takes in all children of the marriage by following NextOlder from the youngest. These reads
    // need the data files open, so they come before Close.
    for (int16_t c = m.LastChild; c > 0;) {
      persons2.insert(c);
      IndivRec r;
      ReadIndiv(run, kIndiv2, c, r);
      c = r.NextOlder;
    }
  }
  std::map<int16_t, int16_t> by1;
  std::vector<std::pair<int16_t, int16_t>> added;  // Source #1 RIN, Source #2 RIN
  for (int16_t p : persons2) {
    const int16_t p1 = run.match.IndivCmpd[p];
    EXPECT_GT(p1, 0) << "Source #2 RIN " << p << " is not in Source #1";
    if (p1 <= 0) continue;
    // emplace fails when the Source #1 RIN is already taken, which means two Source #2 persons
    // were merged into one.
    EXPECT_TRUE(by1.emplace(p1, p).second) << "Source #1 RIN " << p1 << " stands for two Source #2 persons";
    EXPECT_EQ(run.match.Indiv1To2Ptr[p1], p);
    if (p1 > startIndiv1) added.emplace_back(p1, p);
  }
  EXPECT_FALSE(added.empty());
  // The counter must match the new individuals found through walked families. One added twice, or
  // added without being a member of a walked family, makes the numbers differ.
  EXPECT_EQ(run.counters.RINAddedCtr, static_cast<int16_t>(added.size()));

  sets.Close();
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});
  const FileSetImage img1 = sets.Image1(), img2 = sets.Image2();
  // The header on disk has to agree as well: the individuals at the start plus those added.
  EXPECT_EQ(img1.indivHeader().RecordCount, startIndiv1 + static_cast<int16_t>(added.size()));
  for (const auto& [rin1, rin2] : added) {
    // Names are compared as text, because each source has its own name table and the name numbers
    // need not agree.
    EXPECT_EQ(NameOn(img1, rin1), NameOn(img2, rin2));
    EXPECT_EQ(img1.indivRec(rin1).Sex, img2.indivRec(rin2).Sex);
    EXPECT_EQ(img1.indivRec(rin1).BirthDate, img2.indivRec(rin2).BirthDate);
  }
  EXPECT_EQ(FolderFiles(sets.dir2()), source2);
}

}  // namespace
}  // namespace kl::test
