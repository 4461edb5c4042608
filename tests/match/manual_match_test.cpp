/*
 * Checks the manual step in which the user is shown one candidate after another for a Source #2
 * individual and answers y or n. ManXIndv returns the accepted position in the candidate list,
 * counted from 1, or 0, and marks the pair in IndivCmpd. The tests queue the keys, call it, and
 * then look at the screens presented on the way to see who was offered and in what order.
 */
#include "match/manual_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_fixture.h"

namespace kl {
namespace {

using test::MatchFixture;
using test::P;

// Three candidates in Source #1 with RINs equal to their list positions, so a returned position
// can be read as a RIN here.
struct ManualFixture : MatchFixture {
  ManualFixture() {
    AddIndiv1(P('M', "Smith", "John"));
    AddIndiv1(P('M', "Smith", "Jon"));
    AddIndiv1(P('M', "Smith", "Johann"));
    AddIndiv2(P('M', "Smith", "John"));
    AddIndiv2(P('M', "Smith", "Jack"));
    Open();
  }
  // Frames presented while a question was up.
  std::vector<std::vector<std::string>> QuestionFrames() {
    std::vector<std::vector<std::string>> frames;
    for (const Page& p : term.presented()) {
      std::vector<std::string> text = test::pageText(p);
      for (const std::string& row : text)
        if (row.find("CAUTION!") != std::string::npos) {
          frames.push_back(text);
          // One frame for a page, even if the text should be on several of its rows.
          break;
        }
    }
    return frames;
  }
};

bool Has(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& r : rows)
    if (r.find(text) != std::string::npos) return true;
  return false;
}

// Candidate 2 is passed over, yet the screen says 3, the number handed in. The three keys are a No
// to RIN 1, a No to RIN 3 and a No to seeing the list again.
TEST(ManXIndv, SkipsPairedCandidatesAndCountsTheShownNumber) {
  ManualFixture f;
  f.run.match.Indiv1To2Ptr.Set(2, 2);  // candidate 2 belongs to another Source #2 individual
  f.term.type("nnn");
  int16_t result = -1;
  ManXIndv(f.run, f.indiv2[0], 3, f.indiv1, "SMITH, John   ", result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(f.OfferedRins(), (std::vector<int16_t>{1, 3}));
  const auto frames = f.QuestionFrames();
  ASSERT_FALSE(frames.empty());
  const std::vector<std::string>& q = frames.front();
  EXPECT_NE(q[0].find(" INDIVIDUAL INFORMATION "), std::string::npos) << q[0];
  EXPECT_NE(q[8].find(" Original / Source #1 "), std::string::npos) << q[8];
  EXPECT_NE(q[8].find(" Compared / Source #2 "), std::string::npos) << q[8];
  EXPECT_TRUE(Has(q, " CAUTION!  Wrong assignments may cause Family links to be DAMAGED "));
  EXPECT_TRUE(Has(q, " 3 Possibilities,  Are these two individuals the same?"));
  EXPECT_TRUE(Has(q, " y/n "));
  // Rows count from 0 here, so this is the 25th and last line of the screen.
  EXPECT_EQ(q[24].substr(0, 74), " F1 - HELP   F3 = STOP PROGRAM   F5 - DISPLAY PROGRESS   F7 - SHOW FAMILY ");
  EXPECT_EQ(q[9].substr(69, 7), " #    1");  // the Source #2 individual on the right
  EXPECT_EQ(f.run.console.shownPage(), 0);
  // Without an acceptance no mark may be left, or the individual would pass for paired.
  EXPECT_EQ(f.run.match.IndivCmpd[1], 0);
}

TEST(ManXIndv, OtherKeysAskAgainAndAcceptanceStopsTheOffers) {
  ManualFixture f;
  // The n refuses RIN 1, x and q leave the question for RIN 2 standing, and y accepts it. RIN 3 is
  // not offered any more.
  f.term.type("nxqy");
  int16_t result = 0;
  ManXIndv(f.run, f.indiv2[1], 3, f.indiv1, "SMITH, Jack   ", result);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(f.OfferedRins(), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(f.run.match.IndivCmpd[2], -2);
  EXPECT_TRUE(f.term.exhausted());
  EXPECT_NE(f.Log().find("? User defined RIN    2 <=X=>    2: SMITH, Jack   \n"), std::string::npos) << f.Log();
}

TEST(ManXIndv, ListAgainOffersEveryCandidateOnceMore) {
  ManualFixture f;
  // Both refused, the list wanted again, then RIN 1 refused and RIN 2 accepted. With a count of 2
  // the third record isn't a candidate.
  f.term.type(
      "nn"
      "y"
      "ny");
  int16_t result = 0;
  ManXIndv(f.run, f.indiv2[0], 2, f.indiv1, "SMITH, John   ", result);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(f.OfferedRins(), (std::vector<int16_t>{1, 2, 1, 2}));
}

// With each candidate paired elsewhere there is no question at all, not even the offer to see the
// list again, so no key is queued. The -1 shows that result is set to 0.
TEST(ManXIndv, NothingToOfferAsksNothing) {
  ManualFixture f;
  for (int16_t rin : {1, 2, 3}) f.run.match.Indiv1To2Ptr.Set(rin, 5);
  int16_t result = -1;
  ManXIndv(f.run, f.indiv2[0], 3, f.indiv1, "SMITH, John   ", result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(f.OfferedRins().empty());
  EXPECT_EQ(f.run.console.shownPage(), 0);
}

}  // namespace
}  // namespace kl
