// Which Source #1 candidate pairs at once, how each one scores and the list the user
// is offered, from the records' keys alone.
#include "match/candidate_scores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kl::test {
namespace {

// John Henry Smith, born on day 1000, identifier A1.
PersonKeys John() { return {'M', {5, 7, 9}, 1000, "A1", "J500"}; }

PersonKeys With(PersonKeys k, void (*change)(PersonKeys&)) {
  change(k);
  return k;
}

const PersonKeys kSame = John();
const PersonKeys kOtherDate = With(John(), [](PersonKeys& k) { k.date = 1001; });
const PersonKeys kWoman = With(John(), [](PersonKeys& k) { k.sex = 'F'; });
const PersonKeys kPaired = With(John(), [](PersonKeys& k) { k.pairedWith = 3; });
const PersonKeys kDeleted = With(John(), [](PersonKeys& k) { k.individual = false; });
const PersonKeys kIdOnly = With(John(), [](PersonKeys& k) {
  k.nameNo[2] = 0;
  k.date = 0;
});
const PersonKeys kStranger{'M', {6, 8, 0}, 0, "", "H200"};

// A list of candidates for John and what the pairing makes of it.
struct ListCase {
  const char* what;
  std::vector<PersonKeys> candidates;
  bool flag;  // the exact tests: USE ID NUMBER; the list: ask for all
  int exact = -1;
  CandidateList offered{};
};

TEST(CandidateScores, ExactTestsPairTheFirstCandidateNotPairedYet) {
  const std::vector<ListCase> cases = {
      {"same names, sex and date", {kStranger, kSame}, false, 1},
      {"the first of two", {kSame, kSame}, false, 0},
      {"another date, sex or no person", {kOtherDate, kWoman, kDeleted}, false, -1},
      {"paired already", {kPaired, kSame}, false, 1},
      {"identifier without USE ID NUMBER", {kIdOnly}, false, -1},
      {"identifier with USE ID NUMBER", {kIdOnly}, true, 0},
      {"an empty identifier is none", {With(kIdOnly, [](PersonKeys& k) { k.id.clear(); })}, true, -1},
      {"the identifier needs the same sex", {With(kIdOnly, [](PersonKeys& k) { k.sex = 'F'; })}, true, -1},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FirstExactCandidate(John(), c.candidates, c.flag), c.exact);
  }
  // Without a reference date even equal names and zero dates do not pair.
  PersonKeys undated = John();
  undated.date = 0;
  EXPECT_EQ(FirstExactCandidate(undated, {undated}, false), -1);
}

TEST(CandidateScores, EachAgreementScoresAPoint) {
  struct Case {
    const char* what;
    PersonKeys candidate;
    int expected;
  };
  const std::vector<Case> cases = {
      {"everything", kSame, 5},  // two given names, identifier, date, sound
      {"a stranger", kStranger, 0},
      {"given names swapped",
       With(kStranger,
            [](PersonKeys& k) {
              k.nameNo = {6, 9, 7};
            }),
       2},
      {"only the sound", With(kStranger, [](PersonKeys& k) { k.givenSound = "J500"; }), 1},
      {"only the date", With(kStranger, [](PersonKeys& k) { k.date = 1000; }), 1},
      {"paired already", kPaired, 0},
      {"no person", kDeleted, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CandidateScore(John(), c.candidate), c.expected);
  }
  // Given names Source #2 lacks score nothing, not even by their sound.
  const PersonKeys nameless{'M', {5, 0, 0}, 0, "", "0000"};
  EXPECT_EQ(CandidateScore(nameless, nameless), 0);
}

TEST(CandidateScores, TheListOfferedIsBestFirstAndShowsThoseThatScore) {
  const PersonKeys one = With(kStranger, [](PersonKeys& k) { k.date = 1000; });  // scores 1
  const PersonKeys three = With(kStranger, [](PersonKeys& k) {                   // scores 3
    k.nameNo = {5, 7, 9};
    k.date = 1000;
  });
  const std::vector<ListCase> cases = {
      {"best first, later before earlier among equals",
       {one, three, kStranger, three},
       false,
       -1,
       {true, {3, 1, 0, 2}, 3}},
      {"asked for all: every candidate", {one, kStranger}, true, -1, {true, {0, 1}, 2}},
      {"nothing scores: nothing offered", {kStranger, kPaired}, false},
      {"nothing scores but asked for all", {kStranger, kPaired}, true, -1, {true, {1, 0}, 2}},
      {"no candidates", {}, false},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CandidateList got = RankCandidates(John(), c.candidates, c.flag);
    EXPECT_EQ(got.offer, c.offered.offer);
    EXPECT_EQ(got.order, c.offered.order);
    EXPECT_EQ(got.shown, c.offered.shown);
  }
}

}  // namespace
}  // namespace kl::test
