/*
 * Checks the queries that follow the links between records: the children of a marriage, the
 * marriages of a person, and the families of paired children that go on the stack. Three fixtures
 * build small databases in which the record numbers are known beforehand, and their constructors
 * finish with Open, which writes the records to disk. Links must therefore be set before Open,
 * while marks in the match tables are set after it. Where a query stops at a warning or error box,
 * the test queues the key for that box before the call.
 */
#include "match/family_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_fixture.h"

namespace kl {
namespace {

using test::MatchFixture;
using test::P;

// Reads the first count entries, not the whole vector, because the queries report their result
// through count. Entry k, counted from 1, is in slot k - 1.
std::vector<int16_t> RinsOf(const std::vector<IndivRec>& list, int16_t count) {
  std::vector<int16_t> rins;
  for (int16_t k = 1; k <= count; ++k) rins.push_back(list[static_cast<size_t>(k - 1)].Rin);
  return rins;
}

// Source #2: a couple (RINs 1, 2) and `children` children (RINs 3...), the youngest
// being the last RIN; NUMBER OF CHILDREN WITH MARRIAGE is 4.
struct ChildrenFixture : MatchFixture {
  // loop: the oldest child points back at the next younger one.
  explicit ChildrenFixture(int children, bool loop = false) {
    AddIndiv1(P('M', "Smith", "John"));
    AddIndiv2(P('M', "Smith", "John"));
    AddIndiv2(P('F', "Brown", "Mary"));
    // Children are added oldest first but each is put in front, so three children give {5, 4, 3},
    // the order in which the chain runs.
    std::vector<int16_t> youngestFirst;
    for (int i = 0; i < children; ++i) {
      youngestFirst.insert(youngestFirst.begin(), AddIndiv2(P('F', "Smith", "Child" + std::to_string(i))).Rin);
    }
    // Gives Source #1 a marriage as well, because an empty file is reported on opening.
    AddMarr1(1, 0);
    LinkChildren(indiv2, AddMarr2(1, 2), youngestFirst);
    // Slot 2 is RIN 3, the oldest child, whose link would be 0. With three children the chain
    // becomes 5, 4, 3, 4, 3 and so on without end.
    if (loop) indiv2[2].NextOlder = 4;
    Open();
  }
};

// Four children with room for four: a full list is not yet too many, so no box appears and no key
// is queued.
TEST(GetChildren, AtTheLimitAllChildrenAndNoWarning) {
  ChildrenFixture f(4);
  std::vector<IndivRec> kids;
  int16_t count = 0;
  GetChildren(f.run, 4, f.marr2[0], count, kids);
  EXPECT_EQ(RinsOf(kids, count), (std::vector<int16_t>{6, 5, 4, 3}));  // youngest first
  EXPECT_EQ(f.run.counters.Warning, 0);
}

// The chain starts at the youngest, RIN 7, so the child lost when the room runs out is the oldest,
// RIN 3.
TEST(GetChildren, OverTheLimitWarnsAndKeepsTheFirstOnes) {
  ChildrenFixture f(5);
  f.term.key(key::Enter);  // "Continue with action"
  std::vector<IndivRec> kids;
  int16_t count = 0;
  GetChildren(f.run, 4, f.marr2[0], count, kids);
  EXPECT_EQ(RinsOf(kids, count), (std::vector<int16_t>{7, 6, 5, 4}));
  EXPECT_EQ(f.run.counters.Warning, 1);
  EXPECT_NE(f.Log().find("The Number of children in this marriages is larger than"), std::string::npos);
}

// count is both input and output: with 2 going in, the children are put in slots 2 and 3, and the
// records before them stay as they were.
TEST(GetChildren, AppendsAfterTheGivenCountAndTranslatesSourceTwoNames) {
  ChildrenFixture f(2);
  const int16_t child = f.Name("Child0");
  // Open maps every name number to itself, which would hide a missing translation. Child0 is now
  // mapped to Smith, and both names exist already, so Name just looks up their numbers.
  f.run.paf.NameCross[static_cast<size_t>(child)] = f.Name("Smith");  // a visible translation
  std::vector<IndivRec> kids(2);
  int16_t count = 2;
  GetChildren(f.run, 4, f.marr2[0], count, kids);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(RinsOf(kids, count), (std::vector<int16_t>{0, 0, 4, 3}));
  EXPECT_EQ(kids[3].NameNo[1], f.Name("Smith"));  // RIN 3 is Child0
  EXPECT_EQ(kids[3].ParentMrin, 1);               // links stay Source #2 numbers
}

// The walk must end when it meets a child a second time. The three children are kept, and the
// fault is counted as an error, not as the warning for too many children.
TEST(GetChildren, ChainThatLoopsIsReportedAndEnds) {
  ChildrenFixture f(3, true);
  f.term.key(key::Enter);
  std::vector<IndivRec> kids;
  int16_t count = 0;
  GetChildren(f.run, 4, f.marr2[0], count, kids);
  EXPECT_EQ(RinsOf(kids, count), (std::vector<int16_t>{5, 4, 3}));
  EXPECT_EQ(f.run.counters.XError, 1);
  EXPECT_EQ(f.run.counters.Warning, 0);
}

// Source #1: a man (RIN 1) with `n` marriages to wives RIN 2.., chained in order;
// wife 2 also married a second husband (RIN 9).
struct MarriagesFixture : MatchFixture {
  // For two marriages the wives are RINs 2 and 3, and the marriages are MRIN 1 (1 with 2), MRIN 2
  // (1 with 3) and MRIN 3 (9 with 2). The filler people bring the list to eight, so that the
  // second husband is RIN 9 whatever n a test uses.
  explicit MarriagesFixture(int n) {
    AddIndiv1(P('M', "Smith", "John"));
    for (int i = 0; i < n; ++i) AddIndiv1(P('F', "Wife", std::to_string(i)));
    while (indiv1.size() < 8) AddIndiv1(P('U', "Other"));
    AddIndiv1(P('M', "Second", "Husband"));
    for (int i = 0; i < n; ++i) {
      // The reference is used up before the next AddMarr1, which may move the records.
      MarrRec& m = AddMarr1(1, static_cast<int16_t>(2 + i));
      if (i + 1 < n) m.HusbNextMrin = static_cast<int16_t>(m.Mrin + 1);
    }
    indiv1[0].OwnMrin = 1;
    if (n > 0) {
      MarrRec& other = AddMarr1(9, 2);
      // Wife 2's chain runs from MRIN 1 over WifeNextMrin to the later marriage, apart from the
      // husband's chain through the same record.
      marr1[0].WifeNextMrin = other.Mrin;
      indiv1[1].OwnMrin = 1;
      indiv1[8].OwnMrin = other.Mrin;
    }
    AddIndiv2(P('M', "Smith", "John"));
    AddMarr2(1, 0);
    Open();
  }
};

TEST(OtherMarriages, HusbandAndWifeChains) {
  MarriagesFixture f(2);
  std::vector<MarrRec> list;
  // A value no query returns, so the check shows that count was set and not added to.
  int16_t count = -1;
  HusbandsOther(f.run, f.indiv1[0], 1, 3, count, list);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0].Mrin, 1);
  EXPECT_EQ(list[1].Mrin, 2);
  WifesOther(f.run, f.indiv1[1], 1, 3, count, list);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0].Mrin, 1);
  EXPECT_EQ(list[1].Mrin, 3);
  // The result counts the whole chain, the first marriage included. The man's chain and the
  // woman's chain are both followed, each giving 2.
  EXPECT_EQ(CheckIfOtherMarriages(f.run, f.indiv1[0], 1, 3), 2);
  EXPECT_EQ(CheckIfOtherMarriages(f.run, f.indiv1[1], 1, 3), 2);
  EXPECT_EQ(f.run.counters.Warning, 0);
}

// Four marriages with room for three: the result is cut to 3, so callers can use it as the length
// of the list.
TEST(OtherMarriages, MoreThanTheRoomWarnsAndKeepsTheFirst) {
  MarriagesFixture f(4);  // NUMBER OF MARRIAGES PER INDIVIDUAL is 3
  f.term.key(key::Enter);
  EXPECT_EQ(CheckIfOtherMarriages(f.run, f.indiv1[0], 1, 3), 3);
  EXPECT_EQ(f.run.counters.Warning, 1);
  EXPECT_NE(f.Log().find("The Number of marriages for this individual is larger than"), std::string::npos);
}

TEST(OtherMarriages, SexNeitherMaleNorFemaleWarnsEvenWithoutMarriage) {
  MarriagesFixture f(0);
  f.term.key(key::Enter);
  EXPECT_EQ(CheckIfOtherMarriages(f.run, f.indiv1[2], 1, 3), 0);
  EXPECT_EQ(f.run.counters.Warning, 1);
  EXPECT_NE(f.Log().find("Individual is married but isn't Male or Female."), std::string::npos);
}

// A child of each source, paired (IndivCmpd of the Source #2 child positive), each
// with an own marriage; `otherMarriage2` gives the Source #2 child a second one.
struct ChildFamilyFixture : MatchFixture {
  // Two empty marriages come first in Source #2, so the child's family is MRIN 3 there but MRIN 1
  // in Source #1. A mix-up of the two numbers would show in the expected pair {1, 3}.
  ChildFamilyFixture(int16_t ownMrin1, bool otherMarriage2) {
    AddIndiv1(P('M', "Smith", "John")).OwnMrin = ownMrin1;
    AddIndiv1(P('F', "Brown", "Mary")).OwnMrin = 1;
    AddMarr1(1, 2);
    AddIndiv2(P('M', "Smith", "John")).OwnMrin = 3;
    AddIndiv2(P('F', "Brown", "Mary")).OwnMrin = 3;
    AddIndiv2(P('F', "Green", "Ann"));
    AddMarr2(0, 0);
    AddMarr2(0, 0);
    MarrRec& m = AddMarr2(1, 2);
    if (otherMarriage2) {
      m.HusbNextMrin = AddMarr2(1, 3).Mrin;
      indiv2[2].OwnMrin = 4;
    }
    Open();
    // Comes after Open, which allocates the match tables. A positive value marks Source #2 RIN 1
    // as compared with Source #1 RIN 1.
    run.match.IndivCmpd.Set(1, 1);
  }
  std::vector<FamilyPair> Stack() {
    // Slot 0 of the stack is not used: the entries are in slots 1 to NumStack.
    const MatchState& m = run.match;
    return {m.FamilyStack.begin() + 1, m.FamilyStack.begin() + 1 + m.NumStack};
  }
};

TEST(ChkChildMultMargPush, PushesTheChildrensFamiliesWithoutAsking) {
  ChildFamilyFixture f(1, false);
  ChkChildMultMargPush(f.run, f.indiv2[0]);
  EXPECT_EQ(f.Stack(), (std::vector<FamilyPair>{{1, 3}}));
  EXPECT_TRUE(f.term.exhausted());
}

// OwnMrin 0 means the counterpart has no family of its own. The 0 is passed on as the Source #1
// side of the pair.
TEST(ChkChildMultMargPush, CounterpartWithoutOwnFamilyIsPushedForAddingLater) {
  ChildFamilyFixture f(0, false);
  ChkChildMultMargPush(f.run, f.indiv2[0]);
  EXPECT_EQ(f.Stack(), (std::vector<FamilyPair>{{0, 3}}));
}

TEST(ChkChildMultMargPush, FamilyComparedAlreadyIsLeftAlone) {
  ChildFamilyFixture f(1, false);
  f.run.match.MarrCmpd.Set(3, 1);
  ChkChildMultMargPush(f.run, f.indiv2[0]);
  EXPECT_TRUE(f.Stack().empty());
}

TEST(ChkChildMultMargPush, OtherMarriagesWarnThenAskWhetherToTruncate) {
  struct Case {
    std::string answers;  // after the warning box
    std::vector<FamilyPair> stack;
  };
  // A y truncates, so nothing is pushed. In "xn" the x is neither y nor n and is asked again, and
  // the n then lets the family {1, 3} go on the stack.
  for (const Case& c : {Case{"y", {}}, Case{"xn", {{1, 3}}}}) {
    ChildFamilyFixture f(1, true);
    f.term.key(key::Enter).type(c.answers);
    ChkChildMultMargPush(f.run, f.indiv2[0]);
    EXPECT_EQ(f.Stack(), c.stack) << c.answers;
    EXPECT_EQ(f.run.counters.Warning, 1);
    EXPECT_TRUE(f.term.exhausted());
    EXPECT_NE(f.Log().find("SMITH, John    from Source #2 has other marriages"), std::string::npos) << f.Log();
    // The counterpart has a single marriage, so the message must not name Source #1.
    EXPECT_EQ(f.Log().find("from Source #1"), std::string::npos);
  }
}

}  // namespace
}  // namespace kl
