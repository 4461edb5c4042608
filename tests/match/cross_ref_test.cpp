/*
 * Checks how one Source #2 individual is matched against a list of Source #1 candidates, along
 * with the ranking order and the identifier text. The matching is table driven: each row gives the
 * records, the settings, what earlier comparisons left behind and the keys the user types. The
 * loop builds a fresh fixture from the row, adds the records before Open, sets the earlier
 * pairings after it and calls CrossRefIndiv once. It then compares the result, the candidates
 * shown, the list order, the pair tables, the counters and the log. The key script is checked both
 * ways: running out of answers fails the case, and so do answers left over.
 */
#include "match/cross_ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_fixture.h"

namespace kl {
namespace {

using test::MatchFixture;
using test::P;
using test::Person;

// ScoreOrder returns positions counted from 0, not the scores themselves.
TEST(ScoreOrder, HighestFirstAndLaterBeforeEarlierAmongEquals) {
  EXPECT_EQ(ScoreOrder({2, 0, 2}), (std::vector<int>{2, 0, 1}));
  // With all scores equal the order is a full reversal, which is why some rows below expect RINs
  // 3, 2, 1.
  EXPECT_EQ(ScoreOrder({0, 0, 0}), (std::vector<int>{2, 1, 0}));
  // The two 3s stand at positions 1 and 3, so 3 comes before 1; the two 1s follow as 4 before 0,
  // and the lone 0 at position 2 is last.
  EXPECT_EQ(ScoreOrder({1, 3, 0, 3, 1}), (std::vector<int>{3, 1, 4, 0, 2}));
  EXPECT_EQ(ScoreOrder({}), (std::vector<int>{}));
}

// The cut comes at the first zero byte, so the X and Y after it do not count; the blanks around A1
// then go. A field of ten blanks gives an empty text.
TEST(IdentifierOf, CutAtZeroAndStripped) {
  IndivRec r;
  const char id[10] = {' ', 'A', '1', ' ', 0, 'X', 'Y', 0, 0, 0};
  std::copy(std::begin(id), std::end(id), r.IdNumber.begin());
  EXPECT_EQ(IdentifierOf(r), "A1");
  r.IdNumber.fill(' ');
  EXPECT_EQ(IdentifierOf(r), "");
}

// The defaults describe a case where nothing happens, so a row names only what differs. Designated
// initializers must follow the order of declaration, so moving a field means reordering the rows
// that name it.
struct CrossCase {
  const char* what = "";
  Person indiv2{};
  std::vector<Person> candidates{};  // Source #1 RINs 1, 2, ...
  // With 1 the candidates that score 0 are offered too, but not one paired elsewhere or the empty
  // individual.
  int16_t askFlag = 0;
  int16_t useId = 1;
  int count = -1;                          // -1: all candidates
  // A negative value is the RIN it was paired with, negated, and a positive one the RIN it was
  // compared with. Either way the counterpart is looked up in the list: -3 gives result 3, while
  // -5 with only RIN 1 in the list gives 0.
  int16_t cmpdBefore = 0;                  // IndivCmpd of the Source #2 individual
  std::vector<int16_t> pairedElsewhere{};  // candidate RINs already paired with another individual
  // After the last offer is declined, one more question asks whether to see the list again. Two
  // offers declined therefore take "nnn", and "nnynnn" goes through them twice.
  std::string keys{};                      // answers to the questions
  int16_t result = 0;
  std::vector<int16_t> offered{};  // candidate RINs shown, in order
  // The list is left as it was when an exact test pairs someone or when there is nothing to offer:
  // two candidates scoring 0 with askFlag 0 stay 1, 2, though ranking would give 2, 1.
  std::vector<int16_t> order{};    // candidate RINs in the list afterwards
  int16_t cmpdAfter = 0;
  int errors = 0;
  int16_t pairIdentical = 0;  // the setting PAIR IDENTICAL RECORDS
  int16_t identical = 0;      // pairs made for it without asking
};

// Scores against "SMITH, John" without a date: a candidate with the given name
// John scores 2 (the name and its code); another given name with another code 0.
const Person kJohn = P('M', "Smith", "John");
const Person kJohnPaul = P('M', "Smith", "John", "Paul");
const Person kPeter = P('M', "Smith", "Peter");
// Another sex and surname, yet it scores 2 like the others named John, since only the given name
// and its code count here.
const Person kJaneJohn = P('F', "Jones", "John");

// The persons above are copied into the rows during start-up, in order of definition, so they must
// stay above this table.
const CrossCase kCases[] = {
    {.what = "Count 0 with a blank record: nothing, no dialog",
     .indiv2 = P('Z', ""),
     .candidates = {kJohn},
     .count = 0,
     .order = {1}},
    {.what = "blank record", .indiv2 = P('Z', ""), .candidates = {kJohn}, .keys = "\r", .order = {1}, .errors = 1},
    {.what = "deleted record", .indiv2 = P('D', ""), .candidates = {kJohn}, .keys = "\r", .order = {1}, .errors = 1},
    {.what = "ID test pairs despite another second given name",
     .indiv2 = P('M', "Smith", "John", "Henry", 0, "A12"),
     .candidates = {kPeter, P('M', "Smith", "John", "Paul", 0, " A12")},
     .result = 2,
     .order = {1, 2},
     .cmpdAfter = -2},
    {.what = "ID test off: the same pair is only offered",
     .indiv2 = P('M', "Smith", "John", "Henry", 0, "A12"),
     .candidates = {P('M', "Smith", "John", "Paul", 0, "A12")},
     .useId = 0,
     .keys = "nn",
     .offered = {1},
     .order = {1}},
    {.what = "name-and-date test",
     .indiv2 = P('M', "Smith", "John", "Henry", 1850),
     .candidates = {P('M', "Smith", "John", "Henry", 1851), P('M', "Smith", "John", "Henry", 1850)},
     .result = 2,
     .order = {1, 2},
     .cmpdAfter = -2},
    {.what = "name-and-date test needs the same sex",
     .indiv2 = P('M', "Smith", "John", "Henry", 1850),
     .candidates = {P('F', "Smith", "John", "Henry", 1850)},
     .keys = "nn",
     .offered = {1},
     .order = {1}},
    {.what = "two exact candidates: the earlier is taken",
     .indiv2 = P('M', "Smith", "John", "", 1850),
     .candidates = {kPeter, P('M', "Smith", "John", "", 1850), P('M', "Smith", "John", "", 1850)},
     .result = 2,
     .order = {1, 2, 3},
     .cmpdAfter = -2},
    {.what = "a candidate paired elsewhere is never paired, scores 0 and is not offered",
     .indiv2 = P('M', "Smith", "John", "", 1850),
     .candidates = {P('M', "Smith", "John", "", 1850), kJohnPaul},
     .askFlag = 1,
     .pairedElsewhere = {1},
     .keys = "nn",
     .offered = {2},
     .order = {2, 1}},
    {.what = "a deleted candidate with the same given name scores 0 and is not offered",
     .indiv2 = P('M', "Smith", "John", "Henry"),
     .candidates = {P('D', "Smith", "John", "Henry"), kJohnPaul},
     .keys = "nn",
     .offered = {2},
     .order = {2, 1}},
    {.what = "the empty individual as the only candidate: nothing to ask",
     .indiv2 = kJohn,
     .candidates = {P('Z', "")},
     .askFlag = 1,
     .order = {1}},
    {.what = "scores 2, 0, 2 with AskFlag 0: third and first offered",
     .indiv2 = kJohn,
     .candidates = {kJohnPaul, kPeter, kJaneJohn},
     .keys = "nnn",
     .offered = {3, 1},
     .order = {3, 1, 2}},
    {.what = "scores 2, 0, 2 with AskFlag 1: all three",
     .indiv2 = kJohn,
     .candidates = {kJohnPaul, kPeter, kJaneJohn},
     .askFlag = 1,
     .keys = "nnnn",
     .offered = {3, 1, 2},
     .order = {3, 1, 2}},
    {.what = "second offer accepted",
     .indiv2 = kJohn,
     .candidates = {kJohnPaul, kPeter, kJaneJohn},
     .keys = "ny",
     .result = 2,
     .offered = {3, 1},
     .order = {3, 1, 2},
     .cmpdAfter = -1},
    {.what = "list seen again on request",
     .indiv2 = kJohn,
     .candidates = {kJohnPaul, kPeter, kJaneJohn},
     .keys = "nnynn"
             "n",
     .offered = {3, 1, 3, 1},
     .order = {3, 1, 2}},
    {.what = "all scores 0 with AskFlag 1: all in reverse order",
     .indiv2 = kJohn,
     .candidates = {P('M', "Brown", "Peter"), P('M', "Brown", "Adam"), P('M', "Brown", "Carl")},
     .askFlag = 1,
     .keys = "nnnn",
     .offered = {3, 2, 1},
     .order = {3, 2, 1}},
    {.what = "all scores 0 with AskFlag 0: no dialog",
     .indiv2 = kJohn,
     .candidates = {P('M', "Brown", "Peter"), P('M', "Brown", "Adam")},
     .order = {1, 2}},
    {.what = "declined earlier (-32768): no scoring, no dialog",
     .indiv2 = P('M', "Smith", "John", "", 1850),
     .candidates = {P('M', "Smith", "John", "", 1850)},
     .askFlag = 1,
     .cmpdBefore = kDeclined,
     .order = {1},
     .cmpdAfter = kDeclined},
    {.what = "compared earlier: its counterpart is found",
     .indiv2 = kJohn,
     .candidates = {kPeter, kPeter, kPeter},
     .askFlag = 1,
     .cmpdBefore = 2,
     .result = 2,
     .order = {1, 2, 3},
     .cmpdAfter = 2},
    {.what = "paired earlier: its counterpart is found",
     .indiv2 = kJohn,
     .candidates = {kPeter, kPeter, kPeter},
     .askFlag = 1,
     .cmpdBefore = -3,
     .result = 3,
     .order = {1, 2, 3},
     .cmpdAfter = -3},
    {.what = "PAIR IDENTICAL RECORDS: the one identical undated candidate is paired without asking",
     .indiv2 = kJohn,
     .candidates = {kPeter, kJohn, kJohnPaul},
     .askFlag = 1,
     .result = 2,
     .order = {3, 2, 1},
     .cmpdAfter = -2,
     .pairIdentical = 1,
     .identical = 1},
    {.what = "PAIR IDENTICAL RECORDS: two identical candidates are both offered",
     .indiv2 = kJohn,
     .candidates = {kJohn, kJohn},
     .keys = "nnn",
     .offered = {2, 1},
     .order = {2, 1},
     .pairIdentical = 1},
    {.what = "PAIR IDENTICAL RECORDS: one identical candidate paired elsewhere, the other is taken",
     .indiv2 = kJohn,
     .candidates = {kJohn, kJohn},
     .pairedElsewhere = {2},
     .result = 1,
     .order = {1, 2},
     .cmpdAfter = -1,
     .pairIdentical = 1,
     .identical = 1},
    {.what = "PAIR IDENTICAL RECORDS: another birth year is not identical",
     .indiv2 = P('M', "Smith", "John", "", 1850),
     .candidates = {P('M', "Smith", "John", "", 1851)},
     .keys = "nn",
     .offered = {1},
     .order = {1},
     .pairIdentical = 1},
    {.what = "PAIR IDENTICAL RECORDS: empty names are never identical",
     .indiv2 = P('M', ""),
     .candidates = {P('M', "")},
     .askFlag = 1,
     .keys = "nn",
     .offered = {1},
     .order = {1},
     .pairIdentical = 1},
    {.what = "PAIR IDENTICAL RECORDS off: the identical candidate is asked about",
     .indiv2 = kJohn,
     .candidates = {kJohn},
     .keys = "y",
     .result = 1,
     .offered = {1},
     .order = {1},
     .cmpdAfter = -1},
    {.what = "paired earlier with someone not in the list",
     .indiv2 = kJohn,
     .candidates = {kJohn},
     .askFlag = 1,
     .cmpdBefore = -5,
     .order = {1},
     .cmpdAfter = -5},
};

std::vector<int16_t> RinsOf(const std::vector<IndivRec>& list) {
  std::vector<int16_t> rins;
  for (const IndivRec& r : list) rins.push_back(r.Rin);
  return rins;
}

TEST(CrossRefIndiv, Cases) {
  for (const CrossCase& c : kCases) {
    SCOPED_TRACE(c.what);
    MatchFixture f;
    f.run.settings.UseIdNumber = c.useId;
    f.run.settings.PairIdentical = c.pairIdentical;
    for (const Person& p : c.candidates) f.AddIndiv1(p);
    const IndivRec indiv2 = f.AddIndiv2(c.indiv2);
    f.Open();
    f.run.match.IndivCmpd.Set(indiv2.Rin, c.cmpdBefore);
    // The 9 must be nonzero and differ from indiv2.Rin, or the last check could not tell an old
    // pair from a new one.
    for (int16_t rin : c.pairedElsewhere) f.run.match.Indiv1To2Ptr.Set(rin, 9);
    f.term.type(c.keys);

    // A copy, because the call reorders the list it is given.
    std::vector<IndivRec> list = f.indiv1;
    const auto count = static_cast<int16_t>(c.count < 0 ? list.size() : c.count);
    // No row expects -1, so a call that leaves the result unset fails.
    int16_t result = -1;
    try {
      CrossRefIndiv(f.run, indiv2, "SMITH, John   ", count, list, result, c.askFlag);
    } catch (const test::ScriptExhausted&) {
      ADD_FAILURE() << "asked more than the script answers; offered so far: "
                    << testing::PrintToString(f.OfferedRins());
      // The call was broken off midway, so its result and list order mean nothing and the other
      // checks are skipped.
      continue;
    }

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(f.OfferedRins(), c.offered);
    EXPECT_EQ(RinsOf(list), c.order);
    EXPECT_EQ(f.run.match.IndivCmpd[indiv2.Rin], c.cmpdAfter);
    EXPECT_EQ(f.run.counters.XError, c.errors);
    // Keys left over mean that fewer questions were asked than the row expects.
    EXPECT_TRUE(f.term.exhausted());
    EXPECT_EQ(f.run.counters.IdenticalPairedCtr, c.identical);
    // The log mark must appear when a pair was made without asking, and must be absent otherwise.
    EXPECT_EQ(f.Log().find("<=I=>") != std::string::npos, c.identical > 0) << f.Log();
    // A new pair is recorded both ways; nothing else is paired.
    for (int16_t rin = 1; rin <= static_cast<int16_t>(list.size()); ++rin) {
      // With cmpdAfter -2 and nothing before, RIN 2 must now point to indiv2. Rows with an earlier
      // value set only IndivCmpd, so their entries here must still be 0.
      const bool pairedNow = c.cmpdAfter < 0 && c.cmpdBefore == 0 && rin == -c.cmpdAfter;
      const bool pairedBefore =
          std::find(c.pairedElsewhere.begin(), c.pairedElsewhere.end(), rin) != c.pairedElsewhere.end();
      EXPECT_EQ(f.run.match.Indiv1To2Ptr[rin], pairedNow ? indiv2.Rin : pairedBefore ? 9 : 0) << "RIN " << rin;
    }
  }
}

}  // namespace
}  // namespace kl
