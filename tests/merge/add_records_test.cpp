/*
 * Adds Source #2 families and persons to Source #1 in small file sets built from GEDCOM text, with
 * the user's keys queued on a terminal beforehand. A typical test opens the sets, queues the keys,
 * adds a family or a single member, and checks the match tables, counters and log. It then closes
 * the sets, and only after that reads Source #1 back or compares its folder with an earlier copy.
 * The last test goes through this twice over one decisions file, so that the second pass depends
 * on what the first one stored.
 */
#include "merge/add_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compare_family_fixture.h"
#include "match/decisions.h"
#include "match/family_queries.h"
#include "match/match_state.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "report/format.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace kl::test {
namespace {

// The body goes in as it stands between the submitter and the trailer, so it must consist of whole
// level 0 records that end in a newline. The xref S1 is taken already.
std::string Ged(const std::string& title, const std::string& body) {
  return "0 HEAD\n1 TITL " + title + "\n1 SUBM @S1@\n0 @S1@ SUBM\n1 NAME Una Tester\n" + body + "0 TRLR\n";
}

// A year of 0 leaves the birth event out. The extra text follows the birth lines directly, so it
// has to start at level 1 to belong to the person and must end in a newline.
std::string Person(const std::string& xref, const std::string& name, char sex, int year,
                   const std::string& extra = "") {
  std::string s = "0 @" + xref + "@ INDI\n1 NAME " + name + "\n1 SEX " + std::string(1, sex) + "\n";
  if (year) s += "1 BIRT\n2 DATE " + std::to_string(year) + "\n";
  return s + extra;
}

// The log and the wanted text both pass through Flat before the search, so they are compared in
// the same form.
bool Logged(FamilySets& s, const std::string& text) { return Flat(s.Log()).find(Flat(text)) != std::string::npos; }

// A Source #2 family as the family step reads it: members translated to Source #1
// names, the children youngest first.
struct Family2 {
  MarrRec marr;
  IndivRec husband, wife;
  // The number of children that count. AddFamilyOf cuts kids to this length before it passes them
  // on.
  int16_t n = 0;
  std::vector<IndivRec> kids;
};

// The marriage has to be read first: it supplies the RINs of husband and wife and is what
// GetChildren starts from.
Family2 Read2(kl::Run& run, int16_t mrin) {
  Family2 f;
  ReadMarrg(run, kMarr2, mrin, f.marr);
  NameCrossMarriag(run, f.marr);
  ReadIndiv(run, kIndiv2, f.marr.Husband, f.husband);
  NameCrossIndiv(run, f.husband);
  ReadIndiv(run, kIndiv2, f.marr.Wife, f.wife);
  NameCrossIndiv(run, f.wife);
  // With kFamilyOfThree this gives kids[0] = Cora (RIN 5), kids[1] = Ben (RIN 4) and kids[2] =
  // Anna (RIN 3). Tests that add a single child pick it by these positions.
  GetChildren(run, kIndiv2, f.marr, f.n, f.kids);
  return f;
}

// Adds family Mrin of Source #2 as a whole and writes its marriage, as the family
// step does; returns Added.
int16_t AddFamilyOf(kl::Run& run, int16_t mrin, MarrRec& newMarr, IndivRec& father1, std::vector<IndivRec>& kids1,
                    int16_t& n1, std::string_view couple = "the couple") {
  Family2 f = Read2(run, mrin);
  f.kids.resize(static_cast<size_t>(f.n));
  const AddedFamily a = AddFamily(run, 20, f.marr, couple, {f.husband, f.wife, f.kids});
  // AddFamily hands the finished marriage record back and leaves the writing to its caller. A
  // family that was not added is not written, which the tests for unchanged folders rely on.
  if (a.added) WriteFamily(run, a.marr, MarrRec{});
  newMarr = a.marr;
  father1 = a.members1.father;
  // These are Source #1 records, oldest first, the reverse of f.kids. A child that was skipped is
  // missing here, so n1 can be smaller than f.n.
  kids1 = a.members1.kids;
  n1 = static_cast<int16_t>(kids1.size());
  return a.added ? 1 : 0;
}

class AddRecordsTest : public ::testing::Test {
 protected:
  // For tests that have no interest in the father's record, which is dropped here.
  int16_t AddWhole(int16_t mrin, MarrRec& newMarr, std::vector<IndivRec>& kids1, int16_t& n1) {
    IndivRec father1;
    return AddFamilyOf(run, mrin, newMarr, father1, kids1, n1);
  }

  // The terminal is declared before the sets because they keep its address from construction on;
  // members are destroyed in reverse order, so it also outlives them. The reference run points
  // into sets and must come after it.
  AnsweringTerminal term;
  FamilySets sets{&term};
  kl::Run& run = sets.run;
};

// Every file of a set needs one record at least.
const std::string kOneUnrelated =
    Ged("First", Person("I1", "Zed /Other/", 'M', 1800, "1 FAMS @F1@\n") + "0 @F1@ FAM\n1 HUSB @I1@\n");

// RINs follow the order of the records: Adam 1, Eve 2, Anna 3, Ben 4, Cora 5, and the family is
// MRIN 1. The tests use these numbers directly. Only Anna has a note of her own, which shows
// whether notes are carried over.
const std::string kFamilyOfThree =
    Ged("Second", Person("I1", "Adam /Brook/", 'M', 1820, "1 FAMS @F1@\n") +
                      Person("I2", "Eve /Stone/", 'F', 1822, "1 FAMS @F1@\n") +
                      Person("I3", "Anna /Brook/", 'F', 1845, "1 FAMC @F1@\n1 NOTE Anna's own note\n") +
                      Person("I4", "Ben /Brook/", 'M', 1847, "1 FAMC @F1@\n") +
                      Person("I5", "Cora /Brook/", 'F', 1850, "1 FAMC @F1@\n") +
                      "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n1 CHIL @I5@\n");

TEST_F(AddRecordsTest, AddFamilyLinksTheChildrenOldestFirstAndWritesTheMarriageLast) {
  sets.Open(kOneUnrelated, kFamilyOfThree);
  term.keys({'y'});  // the family; its members are added without further questions
  MarrRec newMarr;
  std::vector<IndivRec> kids1;
  int16_t n1 = 0;
  ASSERT_EQ(AddWhole(1, newMarr, kids1, n1), 1);
  EXPECT_EQ(term.pending(), 0u);
  // The members went in without questions, yet the automatic flag has to read 0 afterwards, so
  // that the next family is asked about again.
  EXPECT_EQ(run.merge.Aut0, 0);

  ASSERT_EQ(n1, 3);
  const int16_t a = kids1[0].Rin, b = kids1[1].Rin, c = kids1[2].Rin;
  sets.Close();
  const FileSetImage img = sets.Image1();
  EXPECT_EQ(NameOn(img, a), "Brook Anna");
  EXPECT_EQ(NameOn(img, b), "Brook Ben");
  EXPECT_EQ(NameOn(img, c), "Brook Cora");
  const MarrRec m = img.marrRec(newMarr.Mrin);
  // The chain runs from the youngest to the oldest: LastChild is Cora, her NextOlder is Ben, his
  // is Anna, and hers is 0 as the end. The order of kids1 is the other way round.
  EXPECT_EQ(m.LastChild, c);
  EXPECT_EQ(img.indivRec(c).NextOlder, b);
  EXPECT_EQ(img.indivRec(b).NextOlder, a);
  EXPECT_EQ(img.indivRec(a).NextOlder, 0);
  for (int16_t k : {a, b, c}) EXPECT_EQ(img.indivRec(k).ParentMrin, newMarr.Mrin);
  EXPECT_EQ(img.indivRec(m.Husband).OwnMrin, newMarr.Mrin);
  EXPECT_EQ(img.indivRec(m.Wife).OwnMrin, newMarr.Mrin);
  EXPECT_EQ(NameOn(img, m.Husband), "Brook Adam");
  EXPECT_EQ(NameOn(img, m.Wife), "Stone Eve");
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});

  // IndivCmpd leads from a Source #2 RIN to the Source #1 RIN and Indiv1To2Ptr leads back, so both
  // entries must be set for each person. For Anna that is 3 to a, and a to 3.
  EXPECT_EQ(run.match.MarrCmpd[1], newMarr.Mrin);
  EXPECT_EQ(run.match.IndivCmpd[3], a);
  EXPECT_EQ(run.match.Indiv1To2Ptr[a], 3);
  // Two parents and three children make five new RINs, although the user answered a single
  // question.
  EXPECT_EQ(run.counters.RINAddedCtr, 5);
  EXPECT_EQ(run.counters.MRINAddedCtr, 1);
  EXPECT_EQ(run.counters.NumMarrCompared2, 1);
  EXPECT_EQ(run.counters.NumIndivCompared2, 5);
  const std::string m2 = NumText(newMarr.Mrin);
  EXPECT_TRUE(Logged(sets, "* Added Family: Source #2, MRIN # 1: the couple as Source #1, MRIN #" + m2)) << sets.Log();
  EXPECT_TRUE(Logged(sets, "* Added Child: Source #2, RIN # 3: BROOK, Anna as Source #1, RIN #" + NumText(a) +
                               " to Source #1, MRIN #" + m2 + ": the couple"));
  // Each new person's note holds the documentation line and, for Anna, her own note.
  const std::vector<std::string> annasNote = NotesOn(img, a);
  EXPECT_TRUE(AnyHolds(annasNote, "Added as a Child in Marriage #" + m2));
  EXPECT_TRUE(AnyHolds(annasNote, "Anna's own note"));
  EXPECT_TRUE(AnyHolds(NotesOn(img, b), "Added as a Child in Marriage #" + m2));
}

TEST_F(AddRecordsTest, AddFamilyKeepsAnAutomaticRunAutomatic) {
  sets.Open(kOneUnrelated, kFamilyOfThree);
  // With the flag at 1 even the question about the family falls away. AddFamily must leave the
  // flag as it found it: the test above starts from 0 and expects 0, this one starts from 1 and
  // expects 1, so simply clearing it at the end would fail here.
  run.merge.Aut0 = 1;
  MarrRec newMarr;
  std::vector<IndivRec> kids1;
  int16_t n1 = 0;
  EXPECT_EQ(AddWhole(1, newMarr, kids1, n1), 1);  // no window: the terminal has no key
  EXPECT_EQ(run.merge.Aut0, 1);
}

TEST_F(AddRecordsTest, RefusedFamilyIsMarkedAndWritesNothing) {
  sets.Open(kOneUnrelated, kFamilyOfThree);
  // Taken after Open, so that a difference later on can only come from the attempt to add.
  const auto before = FolderFiles(sets.dir1());
  term.keys({'x', 'n'});  // only y or n answers
  MarrRec newMarr;
  std::vector<IndivRec> kids1;
  int16_t n1 = 0;
  EXPECT_EQ(AddWhole(1, newMarr, kids1, n1), 0);
  EXPECT_EQ(term.pending(), 0u);
  // A refused family gets its own mark, which sets it apart from an entry of 0. It still counts as
  // compared, while its members keep 0 because nothing was decided about them one by one.
  EXPECT_EQ(run.match.MarrCmpd[1], kDeclined);
  EXPECT_EQ(run.counters.NumMarrCompared2, 1);
  EXPECT_EQ(run.counters.RINAddedCtr, 0);
  EXPECT_EQ(run.match.IndivCmpd[1], 0);
  EXPECT_TRUE(Logged(sets, "* Family wasn't Added:  Source #2, MRIN # 1: the couple to Source #1"));
  sets.Close();
  EXPECT_EQ(FolderFiles(sets.dir1()), before);
}

TEST_F(AddRecordsTest, AFamilyFoundDamagedBeforeTheRunIsNotCopied) {
  sets.Open(kOneUnrelated, kFamilyOfThree);
  const auto before = FolderFiles(sets.dir1());
  // The list holds Source #2 MRINs. No key is queued, so the family has to be declined before its
  // question comes up; the table gets the same mark as after a refusal, and only the log text
  // tells the two apart.
  run.merge.DamagedMarr2 = {1};
  MarrRec newMarr;
  std::vector<IndivRec> kids1;
  int16_t n1 = 0;
  EXPECT_EQ(AddWhole(1, newMarr, kids1, n1), 0);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(run.match.MarrCmpd[1], kDeclined);
  EXPECT_EQ(run.counters.RINAddedCtr, 0);
  EXPECT_TRUE(Logged(sets, "* Family wasn't Added:  Source #2, MRIN # 1: the couple is damaged"));
  sets.Close();
  EXPECT_EQ(FolderFiles(sets.dir1()), before);
}

// Source #1: Frank married in marriage 12; marriage 30 is the first deleted one, so
// the new marriage gets MRIN 30.
const std::string kFrankMarried =
    Ged("First", Person("I1", "Frank /Hill/", 'M', 1800, "1 FAMS @F12@\n") +
                     Person("I2", "Gail /Moss/", 'F', 1801, "1 FAMS @F12@\n") +
                     "0 @F12@ FAM\n1 _MRIN 12\n1 HUSB @I1@\n1 WIFE @I2@\n" + "0 @F30@ FAM\n1 _MRIN 30\n1 _DEL\n");
// Frank agrees with the Frank of Source #1 in name, sex and year, and Hope is not in Source #1. He
// is RIN 1 in both sets.
const std::string kFrankSecondWife = Ged("Second", Person("I1", "Frank /Hill/", 'M', 1800, "1 FAMS @F1@\n") +
                                                       Person("I2", "Hope /Lane/", 'F', 1810, "1 FAMS @F1@\n") +
                                                       "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n");

// Compare mode asks nothing that only protects real data: it links him and logs it.
TEST_F(AddRecordsTest, MarriedFatherLinkedIntoTheNewMarriageHeadsHisChainWhenTheUserAgrees) {
  struct Case {
    int16_t answer;  // 0: Compare mode, no question
    // Expected in the files afterwards: the husband of marriage 30, the OwnMrin of Frank, and the
    // HusbNextMrin of marriage 30.
    int16_t husband, ownMrin, husbNext;
  };
  // When Frank is linked, marriage 30 goes to the head of his chain: his OwnMrin changes from 12
  // to 30, and marriage 30 names 12 as his next, so both can still be reached from him. When the
  // user says no, marriage 30 has husband 0 and Frank keeps 12. Compare mode must end like a yes.
  for (const Case& c : {Case{'y', 1, 30, 12}, Case{'n', 0, 12, 0}, Case{0, 1, 30, 12}}) {
    SCOPED_TRACE(static_cast<char>(c.answer));
    AnsweringTerminal t;
    FamilySets s(&t);
    s.run.settings.CompareMode = c.answer == 0 ? 1 : 0;
    s.Open(kFrankMarried, kFrankSecondWife);
    // With this entry AddFamily takes Frank as the existing RIN 1 and makes no new person of him,
    // which is what leads to the question about his other marriage.
    s.run.match.IndivCmpd.Set(1, 1);  // Frank was compared already
    t.watch("already in another Marriage");
    // Compare mode gets no keys at all, so there the family is added without its question too.
    if (c.answer != 0) t.keys({'y', c.answer});  // add the family; link the married father?
    MarrRec newMarr;
    IndivRec father1;
    std::vector<IndivRec> kids1;
    int16_t n1 = 0;
    ASSERT_EQ(AddFamilyOf(s.run, 1, newMarr, father1, kids1, n1, "Frank & Hope"), 1);
    ASSERT_EQ(newMarr.Mrin, 30);
    EXPECT_EQ(t.pending(), 0u);
    // The father comes back as Frank even when the user refused to link him. Who really became the
    // husband can be seen only in the marriage record.
    EXPECT_EQ(father1.Rin, 1);
    s.Close();
    const FileSetImage img = s.Image1();
    const MarrRec m = img.marrRec(30);
    EXPECT_EQ(m.Husband, c.husband);
    EXPECT_EQ(m.HusbNextMrin, c.husbNext);
    EXPECT_EQ(img.indivRec(1).OwnMrin, c.ownMrin);
    // The old marriage keeps its husband in all three cases; only the links that order his
    // marriages move.
    EXPECT_EQ(img.marrRec(12).Husband, 1);
    EXPECT_EQ(NameOn(img, m.Wife), "Lane Hope");
    EXPECT_EQ(s.LinkProblems1(), std::vector<std::string>{});
    // The question is on the screen exactly when there is a user to answer it. In Compare mode the
    // log line takes its place.
    EXPECT_EQ(t.watchedShown() > 0, c.answer != 0);
    EXPECT_EQ(Logged(s, "Father #1 is already in another Marriage, Add to Marriage anyway? Yes (Compare mode)"),
              c.answer == 0);
  }
}

// Kids2 are A (known, no parents in Source #1), B (known, already someone's child)
// and C (new), oldest first.
TEST_F(AddRecordsTest, AddFamilyLinksKnownChildrenWithoutParentsAndSkipsTheOthers) {
  // RIN 1 is Anna without parents, RIN 2 is Ben as the child of marriage 1, and RIN 3 is the
  // father in that marriage.
  const std::string one = Ged(
      "First", Person("I1", "Anna /Brook/", 'F', 1845) + Person("I2", "Ben /Brook/", 'M', 1847, "1 FAMC @F1@\n") +
                   Person("I3", "Old /Brook/", 'M', 1800, "1 FAMS @F1@\n") + "0 @F1@ FAM\n1 HUSB @I3@\n1 CHIL @I2@\n");
  sets.Open(one, kFamilyOfThree);
  run.match.IndivCmpd.Set(3, 1);  // Anna
  run.match.IndivCmpd.Set(4, 2);  // Ben
  term.keys({'y', 'r'});          // add the family; return from the error about Ben
  MarrRec newMarr;
  std::vector<IndivRec> kids1;
  int16_t n1 = 0;
  ASSERT_EQ(AddWhole(1, newMarr, kids1, n1), 1);
  EXPECT_EQ(term.pending(), 0u);
  // Ben is left out of the returned children, so Anna and Cora are the two that remain of three.
  ASSERT_EQ(n1, 2);
  EXPECT_EQ(kids1[0].Rin, 1);
  const int16_t cora = kids1[1].Rin;
  // A child who already has parents is a counted error, but it does not stop the family: Cora, who
  // comes after Ben, is still added.
  EXPECT_EQ(run.counters.XError, 1);
  EXPECT_TRUE(Logged(sets, "Child #1 is already in a Marriage in AddFamily"));
  sets.Close();
  const FileSetImage img = sets.Image1();
  EXPECT_EQ(img.marrRec(newMarr.Mrin).LastChild, cora);
  // The chain closes over the gap: the NextOlder of Cora is Anna, RIN 1, and not Ben between them.
  EXPECT_EQ(img.indivRec(cora).NextOlder, 1);
  EXPECT_EQ(img.indivRec(1).ParentMrin, newMarr.Mrin);
  EXPECT_EQ(img.indivRec(2).ParentMrin, 1);  // Ben stays where he was
  // A person Source #1 had already is documented as Inserted, while a new one is documented as
  // Added.
  EXPECT_TRUE(AnyHolds(NotesOn(img, 1), "Inserted as a Child in Marriage #" + NumText(newMarr.Mrin)));
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});
}

// Source #1 has the members of the family but not the family (its marriage record was
// lost there): Adam, Eve, Anna and Ben are taken as they are, only Cora is new.
TEST_F(AddRecordsTest, AddFamilyTakesMembersSourceOneHasWithoutTheFamily) {
  // Zed takes RIN 1, so Adam, Eve, Anna and Ben are RINs 2 to 5. None of these four has a link to
  // a family.
  const std::string one =
      Ged("First", Person("I1", "Zed /Other/", 'M', 1800, "1 FAMS @F1@\n") + "0 @F1@ FAM\n1 HUSB @I1@\n" +
                       Person("I2", "Adam /Brook/", 'M', 1820) + Person("I3", "Eve /Stone/", 'F', 1822) +
                       Person("I4", "Anna /Brook/", 'F', 1845) + Person("I5", "Ben /Brook/", 'M', 1847));
  sets.Open(one, kFamilyOfThree);
  // The family; Anna's note differs from hers in Source #2: skip it, no change. Nobody
  // is married already, so nothing more is asked.
  term.keys({'y', 's', 'n'});
  MarrRec newMarr;
  std::vector<IndivRec> kids1;
  int16_t n1 = 0;
  // No entry of IndivCmpd was set beforehand, unlike in the test above, so AddFamily has to find
  // these four by itself.
  ASSERT_EQ(AddWhole(1, newMarr, kids1, n1), 1);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(run.counters.RINAddedCtr, 1);
  ASSERT_EQ(n1, 3);
  EXPECT_EQ(kids1[0].Rin, 4);
  EXPECT_EQ(kids1[1].Rin, 5);
  const int16_t cora = kids1[2].Rin;
  EXPECT_EQ(cora, 6);
  // Each RIN is one higher than in Source #2 because Zed comes first. Cora fits the same sum by
  // position: Source #2 RIN 5 becomes 6, the next free number after five records.
  for (int16_t r2 = 1; r2 <= 5; ++r2) EXPECT_EQ(run.match.IndivCmpd[r2], r2 + 1) << "Source #2 RIN " << r2;
  EXPECT_TRUE(Logged(sets, "  RIN #    2 <Comp>     1: BROOK, Adam")) << sets.Log();
  EXPECT_TRUE(Logged(sets, "* Inserted Child:  Source #1, RIN # 5: BROOK, Ben"));
  sets.Close();
  const FileSetImage img = sets.Image1();
  EXPECT_EQ(img.indivHeader().RecordCount, 6);  // one individual more: Cora
  const MarrRec m = img.marrRec(newMarr.Mrin);
  EXPECT_EQ(m.Husband, 2);
  EXPECT_EQ(m.Wife, 3);
  EXPECT_EQ(m.LastChild, cora);
  EXPECT_EQ(img.indivRec(cora).NextOlder, 5);
  EXPECT_EQ(img.indivRec(5).NextOlder, 4);
  EXPECT_EQ(img.indivRec(2).OwnMrin, newMarr.Mrin);
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});
}

// Children who have parents in Source #1 already are added as new members; of two
// namesakes that both pass the exact tests the user chooses, and no copy is made of
// the one chosen.
TEST_F(AddRecordsTest, AddFamilyOffersNamesakesAndAddsChildrenWithParentsAgain) {
  // Anna is RIN 2 and has a father. The two Bens, RINs 3 and 4, are alike in every detail given,
  // so only the user can choose. Adam is born in 1821 here but in 1820 in Source #2.
  const std::string one =
      Ged("First", Person("I1", "Zed /Other/", 'M', 1800, "1 FAMS @F1@\n") +
                       Person("I2", "Anna /Brook/", 'F', 1845, "1 FAMC @F1@\n") +
                       "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n" + Person("I3", "Ben /Brook/", 'M', 1847) +
                       Person("I4", "Ben /Brook/", 'M', 1847) + Person("I5", "Adam /Brook/", 'M', 1821));
  struct Case {
    const char* what;
    std::initializer_list<int16_t> answers;  // after the family's yes
    int16_t ben;                             // Source #1 RIN of Ben afterwards; 0 = a new one
  };
  // In the first case the n refuses RIN 3 and the y takes RIN 4. In the second neither is
  // accepted, and Ben gets a record of his own.
  for (const Case& c :
       {Case{"the second namesake taken", {'n', 'y'}, 4}, Case{"both refused: a new Ben", {'n', 'n', 'n'}, 0}}) {
    SCOPED_TRACE(c.what);
    AnsweringTerminal t;
    FamilySets s(&t);
    s.Open(one, kFamilyOfThree);
    t.watch("2 Possibilities,  Are these two individuals the same?");
    t.keys({'y'});
    t.keys(c.answers);
    MarrRec newMarr;
    IndivRec father1;
    std::vector<IndivRec> kids1;
    int16_t n1 = 0;
    ASSERT_EQ(AddFamilyOf(s.run, 1, newMarr, father1, kids1, n1), 1);
    EXPECT_EQ(t.pending(), 0u);
    EXPECT_GT(t.watchedShown(), 0);
    // Adam, Eve, Anna and Cora are new in both cases, which makes 4; a new Ben makes 5. Anna
    // counts because the one in Source #1 already has parents.
    EXPECT_EQ(s.run.counters.RINAddedCtr, c.ben ? 4 : 5);  // Adam was born another year
    const int16_t ben = s.run.match.IndivCmpd[4];
    if (c.ben) {
      EXPECT_EQ(ben, c.ben);
    } else {
      // RINs 1 to 5 are in use, so a new record must lie above them.
      EXPECT_GT(ben, 5);
    }
    s.Close();
    const FileSetImage img = s.Image1();
    // The Anna who was there before stays with her own father.
    EXPECT_EQ(img.indivRec(2).ParentMrin, 1);
    EXPECT_EQ(img.indivRec(ben).ParentMrin, newMarr.Mrin);
    // A namesake who was not chosen must not be drawn into the family. When Ben is new, both old
    // ones are checked.
    for (int16_t other : {int16_t{3}, int16_t{4}}) {
      if (other == ben) continue;
      EXPECT_EQ(img.indivRec(other).ParentMrin, 0);
    }
    EXPECT_EQ(s.LinkProblems1(), std::vector<std::string>{});
  }
}

TEST_F(AddRecordsTest, IndividualNotAddedIsDeclinedListedAndWritesNothing) {
  struct Case {
    const char* what;
    int16_t maxIndiv;  // 0: room enough
    int16_t answer;    // 0: no question may be asked
    int16_t errors;
    int damage = 0;  // 1: found damaged before the run, 2: a deleted record
  };
  // The second case sets the limit to 1 while Source #1 already holds one individual, so the next
  // RIN, 2, would pass it. That one alone is a counted error, which the user leaves with r; the
  // two cases without an answer must not wait for a key.
  for (const Case& c : {Case{"the user says no", 0, 'n', 0}, Case{"the RIN would not fit", 1, 0, 1},
                        Case{"damaged in Source #2", 0, 0, 0, 1}, Case{"deleted in Source #2", 0, 0, 0, 2}}) {
    SCOPED_TRACE(c.what);
    AnsweringTerminal t;
    FamilySets s(&t);
    s.Open(kOneUnrelated, kFamilyOfThree);
    if (c.maxIndiv) s.run.settings.MaxIndivSize = c.maxIndiv;  // Source #1 holds one individual
    std::vector<std::string> listed;
    s.run.hooks.rinListLine = [&](std::string_view l) { listed.emplace_back(l); };
    const auto before = FolderFiles(s.dir1());
    if (c.answer) t.keys({c.answer});
    else if (c.errors) t.keys({'r'});  // the counted error
    Family2 f = Read2(s.run, 1);
    // Neither is copied, and no question is asked: the user was shown them before the run.
    if (c.damage == 1) s.run.merge.DamagedIndiv2 = {5};
    // The deletion mark is set on the copy in memory alone, while the file still has her as F.
    // AddIndividual therefore has to judge by the record it is given.
    if (c.damage == 2) f.kids[0].Sex = 'D';
    IndivRec newRec;
    // A leftover RIN, to show that the call empties the record when it adds nobody. Otherwise a
    // caller could take 99 for the new person.
    newRec.Rin = 99;
    EXPECT_FALSE(AddIndividual(s.run, 5, "Child", newRec, f.kids[0], f.marr, "the couple"));
    EXPECT_EQ(newRec, IndivRec{});
    EXPECT_EQ(t.pending(), 0u);
    // The mark is the same whatever the reason was, and so are the line for the list and the log
    // text below.
    EXPECT_EQ(s.run.match.IndivCmpd[5], kDeclined);
    EXPECT_EQ(s.run.counters.XError, c.errors);
    EXPECT_EQ(s.run.counters.RINAddedCtr, 0);
    EXPECT_EQ(listed, std::vector<std::string>{"     5  BROOK, Cora"});
    EXPECT_TRUE(Logged(s, "* Didn't Add Child:  Source #2, RIN # 5: BROOK, Cora to Source #1, MRIN # 1: the couple"));
    s.Close();
    EXPECT_EQ(FolderFiles(s.dir1()), before);
  }
}

TEST_F(AddRecordsTest, ParentsThatCannotBeAddedLeaveTheMarriageAlone) {
  struct Case {
    const char* what;
    bool mother;
    int16_t rin2;      // Source #2 individual offered
    bool hasSpouse;    // Source #1 marriage already has one
    const char* text;  // counted message, or "" for none
    int16_t key;
  };
  // The first two cases fail because the place in the marriage is taken, the next two because of
  // the sex, the fifth because the user refuses. RIN 1 is Adam and RIN 2 is Eve.
  const Case cases[] = {
      {"father, marriage has one", false, 1, true, "Marriage #1 already has a Father in AddFather", 'r'},
      {"mother, marriage has one", true, 2, true, "Marriage already has a Mother in AddMother", 'r'},
      {"a woman as father", false, 2, false, "Father is Not A Male, Not Added, continue at own risk", 'c'},
      {"a man as mother", true, 1, false, "Mother is Not A Female, Not Added, continue at own risk", 'c'},
      {"father refused", false, 1, false, "Father Not Added, continue at own risk", 'n'},
      {"no Source #2 father", false, 0, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnsweringTerminal t;
    FamilySets s(&t);
    s.Open(kOneUnrelated, kFamilyOfThree);
    // A refusal takes two keys: n for the question, then c to go on from the warning that follows
    // it.
    if (c.key == 'n') t.keys({'n', 'c'});
    else if (c.key) t.keys({c.key});
    IndivRec rec2;
    ReadIndiv(s.run, kIndiv2, c.rin2, rec2);
    NameCrossIndiv(s.run, rec2);
    MarrRec marr1;
    marr1.Mrin = 1;
    // The spouse is set only in this record in memory, which is then compared field for field
    // after the call.
    if (c.hasSpouse) (c.mother ? marr1.Wife : marr1.Husband) = 1;
    const MarrRec before = marr1;
    IndivRec newRec;
    newRec.Rin = 42;
    EXPECT_FALSE((c.mother ? AddMother : AddFather)(s.run, 19, newRec, rec2, marr1, "the couple"));
    EXPECT_EQ(marr1, before);
    EXPECT_EQ(t.pending(), 0u);
    EXPECT_EQ(s.run.paf.NumIndiv1, 1);
    // Without a Source #2 father the call ends quietly, with no warning or error counted, and
    // nothing is claimed about newRec. In the cases with a message the 42 must be gone.
    if (*c.text) {
      EXPECT_EQ(newRec, IndivRec{});
      EXPECT_TRUE(Logged(s, c.text));
    } else {
      EXPECT_EQ(s.run.counters.Warning + s.run.counters.XError, 0);
    }
  }
}

TEST_F(AddRecordsTest, AddChildMakesTheNewYoungestChildAndAddFatherTheHusband) {
  // Marriage 1 has a wife and one child but no husband, so there is room for a father, and a
  // youngest child is already there to be displaced.
  const std::string one = Ged("First", Person("I1", "Old /Brook/", 'F', 1800, "1 FAMS @F1@\n") +
                                           Person("I2", "Kid /Brook/", 'M', 1830, "1 FAMC @F1@\n") +
                                           "0 @F1@ FAM\n1 WIFE @I1@\n1 CHIL @I2@\n");
  sets.Open(one, kFamilyOfThree);
  Family2 f = Read2(run, 1);
  MarrRec marr1;
  ReadMarrg(run, kMarr1, 1, marr1);
  term.keys({'y', 'y'});
  IndivRec child, father;
  // Both calls change the same marr1 in memory, so the second one builds on the first. The new
  // individuals are stored by the calls themselves, the marriage is not.
  ASSERT_TRUE(AddChild(run, 1, child, f.kids[0], marr1, "Old"));
  ASSERT_TRUE(AddFather(run, 19, father, f.husband, marr1, "Old"));
  EXPECT_EQ(marr1.LastChild, child.Rin);
  EXPECT_EQ(marr1.Husband, father.Rin);
  WriteMarrg(run, kMarr1, 1, marr1);  // the caller's part
  sets.Close();
  const FileSetImage img = sets.Image1();
  // Cora goes in front of the child who was the youngest until now: LastChild moves from 2 to her,
  // and her NextOlder takes the 2.
  EXPECT_EQ(img.indivRec(child.Rin).NextOlder, 2);
  EXPECT_EQ(img.indivRec(child.Rin).ParentMrin, 1);
  EXPECT_EQ(img.indivRec(child.Rin).OwnMrin, 0);
  EXPECT_EQ(img.indivRec(father.Rin).OwnMrin, 1);
  EXPECT_EQ(img.indivRec(father.Rin).ParentMrin, 0);
  EXPECT_EQ(NameOn(img, child.Rin), "Brook Cora");
  EXPECT_EQ(sets.LinkProblems1(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kl::test

namespace kl::test {
namespace {

// Two runs of the same pair over one decisions file: the first declines, the second
// takes those answers; a person the first adds is kept as a pair for later merges.
TEST(AddRecordsDecisions, DeclinesAreTakenAgainAndAdditionsKeptAsPairs) {
  // The decisions file lies in a folder of its own, so it outlasts the first pair of sets and
  // stays out of the folder comparison at the end.
  const TempDir tmp("kl_add");
  const std::string file = tmp.file("PAIR.DEC");
  std::vector<std::pair<std::string, std::vector<uint8_t>>> declinedBefore;
  {
    AnsweringTerminal t;
    FamilySets s(&t);
    s.Open(kOneUnrelated, kFamilyOfThree);
    s.run.settings.DecisionsFile = file;
    // DecisionsFile must be set before this call. There is no such file yet in the first run, so
    // nothing is asked here and no key is queued for it.
    OpenDecisions(s.run, false);
    Family2 f = Read2(s.run, 1);
    IndivRec newRec;
    t.keys({'n', 'n'});  // Cora not added; the family not added
    EXPECT_FALSE(AddIndividual(s.run, 5, "Child", newRec, f.kids[0], f.marr, "the couple"));
    MarrRec newMarr;
    IndivRec father1;
    std::vector<IndivRec> kids1;
    int16_t n1 = 0;
    EXPECT_EQ(AddFamilyOf(s.run, 1, newMarr, father1, kids1, n1), 0);
    EXPECT_EQ(t.pending(), 0u);
    t.keys({'y'});  // Ben added
    // Ben is Source #2 RIN 4. The 5 in the call is the same as for Cora above and does not say
    // which person is meant; that comes from the record.
    EXPECT_TRUE(AddIndividual(s.run, 5, "Child", newRec, f.kids[1], f.marr, "the couple"));
    s.Close();
    const std::string text = ReadText(file);
    // The stored pair names the Source #2 RIN first, 4 for Ben, and then the Source #1 RIN he was
    // given.
    EXPECT_NE(text.find("M Y 4 " + std::to_string(newRec.Rin) + " "), std::string::npos) << text;
  }
  {
    AnsweringTerminal t;
    FamilySets s(&t);
    // The sets are built again from the same texts, so the Ben added above is not among them. What
    // carries over is the decisions file alone.
    s.Open(kOneUnrelated, kFamilyOfThree);
    s.run.settings.DecisionsFile = file;
    t.keys({'y'});  // use the answers held
    OpenDecisions(s.run, false);
    const auto before = FolderFiles(s.dir1());
    Family2 f = Read2(s.run, 1);
    IndivRec newRec;
    EXPECT_FALSE(AddIndividual(s.run, 5, "Child", newRec, f.kids[0], f.marr, "the couple"));
    EXPECT_EQ(s.run.match.IndivCmpd[5], kDeclined);
    MarrRec newMarr;
    IndivRec father1;
    std::vector<IndivRec> kids1;
    int16_t n1 = 0;
    EXPECT_EQ(AddFamilyOf(s.run, 1, newMarr, father1, kids1, n1), 0);
    EXPECT_EQ(s.run.match.MarrCmpd[1], kDeclined);
    EXPECT_EQ(t.pending(), 0u);
    EXPECT_EQ(t.answered(), 1) << "only the question whether to use them";
    // The two answers taken from the file are the no for Cora and the no for the family. Both
    // leave the same marks in the tables as if the user had just given them.
    EXPECT_EQ(s.run.counters.DecisionsRemembered, 2);
    EXPECT_TRUE(Logged(s, "= Remembered No  Add Child: Source #2, RIN # 5"));
    s.Close();
    EXPECT_EQ(FolderFiles(s.dir1()), before) << "nothing written for a remembered no";
  }
}

}  // namespace
}  // namespace kl::test
