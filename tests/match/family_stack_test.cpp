/*
 * Checks the stack of family pairs still to be compared. Push decides by range, by earlier pushes
 * and by the state of the comparison whether a pair goes in, and Pop gives back the last one.
 * Three things in the match state work together: NumStack is the present height, NPush counts the
 * pushes stored, and MarrCross marks a Source #2 family as queued for the rest of the run.
 * Refusals for range or lack of room open a box and count as errors, while duplicates are dropped
 * silently.
 */
#include "match/family_stack.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "match_fixture.h"

namespace kl {
// Has to stand in kl itself and not in the unnamed namespace, because GoogleTest finds it through
// the namespace of its argument. With it a failed comparison prints pairs such as (1,10).
void PrintTo(const FamilyPair& p, std::ostream* os) { *os << "(" << p.Marr1 << "," << p.Marr2 << ")"; }
namespace {

using test::MatchFixture;
using test::P;

// Source #1 with 5 marriages, Source #2 with 30; tables for 100.
struct StackFixture : MatchFixture {
  // The counts are well below the table size, so the tests can tell an MRIN above the count (31 to
  // 100) from one outside the tables (above 100).
  StackFixture() {
    AddIndiv1(P('M', "Smith"));
    AddIndiv2(P('M', "Smith"));
    for (int i = 0; i < 5; ++i) AddMarr1(0, 0);
    for (int i = 0; i < 30; ++i) AddMarr2(0, 0);
    Open();
  }
  std::vector<FamilyPair> Entries() {
    const MatchState& m = run.match;
    return {m.FamilyStack.begin() + 1, m.FamilyStack.begin() + 1 + m.NumStack};
  }
};

TEST(Push, RangeAndDuplicateRules) {
  struct Case {
    const char* what;
    std::vector<FamilyPair> pushes;
    std::vector<FamilyPair> stored;
    int errors;
  };
  // The rule against duplicates looks at the Source #2 number alone. After {1, 10} the pair {2,
  // 10} is dropped although its family in Source #1 differs, and after {5, 0} the 0 is taken too,
  // so {3, 0} is dropped. Neither counts as an error.
  const Case cases[] = {
      {"family only in Source #2", {{0, 7}}, {{0, 7}}, 0},
      {"family only in Source #1, then no other Source #2 MRIN 0", {{5, 0}, {3, 0}}, {{5, 0}}, 0},
      {"both zero", {{0, 0}}, {}, 1},
      {"both out of range", {{-1, 31}}, {}, 1},
      {"Source #2 MRIN above its count but within the tables", {{2, 40}}, {{2, 40}}, 0},
      {"Source #1 MRIN above its count", {{6, 3}}, {{6, 3}}, 0},
      {"same Source #2 MRIN twice", {{1, 10}, {2, 10}, {1, 10}}, {{1, 10}}, 0},
  };
  for (const Case& c : cases) {
    StackFixture f;
    // Each refusal for range waits for a key. Queuing exactly as many as expected lets exhausted()
    // confirm the number of boxes.
    for (int i = 0; i < c.errors; ++i) f.term.key(key::Enter);  // "Return to program"
    for (const FamilyPair& p : c.pushes) Push(f.run, p.Marr1, p.Marr2);
    EXPECT_EQ(f.Entries(), c.stored) << c.what;
    EXPECT_EQ(f.run.counters.XError, c.errors) << c.what;
    EXPECT_EQ(f.run.match.NPush, static_cast<int16_t>(c.stored.size())) << c.what;
    EXPECT_TRUE(f.term.exhausted()) << c.what;
  }
}

// A number keeps a place in front for its sign: 0 and 31 show a blank there, -1 its minus. That
// makes two blanks after the equals sign for the first two and one for the last.
TEST(Push, OutOfRangeMessageHasTwoBlanksAfterAZero) {
  StackFixture f;
  f.term.keys({key::Enter, key::Enter});
  Push(f.run, 0, 0);
  Push(f.run, -1, 31);
  const std::string log = f.Log();
  EXPECT_NE(log.find("Marr1=  0 Marr2=  0 out of range in PUSH\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Marr1= -1 Marr2=  31 out of range in PUSH\n"), std::string::npos) << log;
}

TEST(Push, SourceTwoMrinOutsideTheTablesIsRefused) {
  // Marking it as pushed is impossible, so it could be queued again and again.
  StackFixture f;
  f.term.keys({key::Enter, key::Enter});
  // The tables hold 100 marriages, so 101 is the first number beyond them.
  Push(f.run, 2, 101);
  Push(f.run, 2, -4);
  EXPECT_EQ(f.run.match.NumStack, 0);
  EXPECT_EQ(f.run.counters.XError, 2);
}

// The sign of MarrCmpd decides: positive is done and stays out, negative is paired and still has
// to be compared. A declined family may still be queued.
TEST(Push, ComparedFamilyIsNotQueuedButAPairedOneIs) {
  StackFixture f;
  f.run.match.MarrCmpd.Set(12, 4);   // compared with Source #1 MRIN 4
  f.run.match.MarrCmpd.Set(13, -4);  // paired, not compared yet
  f.run.match.MarrCmpd.Set(14, kDeclined);
  Push(f.run, 4, 12);
  Push(f.run, 4, 13);
  Push(f.run, 0, 14);
  EXPECT_EQ(f.Entries(), (std::vector<FamilyPair>{{4, 13}, {0, 14}}));
  // The mark is set only when a pair is stored, so the refused family 12 has none.
  EXPECT_EQ(f.run.match.MarrCross[12], 0);
  EXPECT_EQ(f.run.match.MarrCross[13], 1);
}

TEST(Push, FullStackIsReportedAndNothingWrittenOutside) {
  StackFixture f;
  // Slot 0 is unused, so three slots hold two entries.
  f.run.match.FamilyStack.resize(3);  // room for entries 1 and 2 only
  f.term.key(key::Enter);
  Push(f.run, 1, 1);
  Push(f.run, 1, 2);
  Push(f.run, 1, 3);
  EXPECT_EQ(f.run.match.NumStack, 2);
  EXPECT_EQ(f.run.match.MarrCross[3], 0);  // may be pushed once there is room
  EXPECT_EQ(f.run.counters.XError, 1);
}

TEST(PushPop, LastInFirstOut) {
  StackFixture f;
  Push(f.run, 1, 10);
  Push(f.run, 2, 20);
  Push(f.run, 3, 30);
  int16_t a = 0, b = 0;
  std::vector<FamilyPair> popped;
  while (f.run.match.NumStack > 0) {
    // Pop hands the pair back through its two reference arguments and lowers NumStack, which ends
    // the loop. NPush stays at 3, as it doesn't count down.
    Pop(f.run, a, b);
    popped.push_back({a, b});
  }
  EXPECT_EQ(popped, (std::vector<FamilyPair>{{3, 30}, {2, 20}, {1, 10}}));
  EXPECT_EQ(f.run.match.NPush, 3);
  // Popped families stay marked: they are never queued again in this run.
  Push(f.run, 1, 10);
  EXPECT_EQ(f.run.match.NumStack, 0);
}

// The log without the entry and exit trace lines of the routines called.
std::vector<std::string> WithoutTrace(const std::string& log) {
  // Matches a lone arrow between blanks, as in "DeBug:   > Push". The lines "Push -->  1" and "Pop
  // <--  1" stay, because their arrows have dashes.
  static const std::regex trace("^DeBug:  [^ ]* [<>] [^ ]+$");
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (!std::regex_match(line, trace)) lines.push_back(line);
  return lines;
}

TEST(PushPop, DebugBlocks) {
  MatchFixture f;
  f.AddIndiv1(P('M', "Smith", "John"));
  f.AddIndiv1(P('F', "Brown", "Mary"));
  f.AddIndiv2(P('M', "Smith", "Jon"));
  f.AddMarr1(1, 2);
  for (int i = 0; i < 10; ++i) f.AddMarr2(0, 0);
  // Gives MRIN 10 a husband and no wife, so the debug block has to print "Not Available" for the
  // missing one. It must be done before Open writes the record.
  f.marr2[9].Husband = 1;
  f.Open();
  // Set after Open, so that the debug lines compared below come from Push and Pop.
  f.run.settings.DebugFlag = 1;
  Push(f.run, 1, 10);
  int16_t a = 0, b = 0;
  Pop(f.run, a, b);
  const std::vector<std::string> expected = {
      "DeBug:  Push -->  1  /  10  # in Stack = 1 ",
      "DeBug:   1 SMITH, John    & BROWN, Mary   ",
      "DeBug:   10 SMITH, Jon    & Not Available",
      "DeBug:  ",
      "DeBug:  ",
      "DeBug:  Pop <--  1  /  10   # in Stack = 0 ",
  };
  EXPECT_EQ(WithoutTrace(f.Log()), expected);
  EXPECT_NE(f.Log().find("DeBug:   > Push\n"), std::string::npos);
}

}  // namespace
}  // namespace kl
