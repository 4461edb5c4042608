/*
 * Compares one Source #2 record with its candidates purely on the values in PersonKeys.
 * FirstExactCandidate looks for a pair that needs no question; when it finds none, RankCandidates
 * turns the CandidateScore of each candidate into the list to offer. No state is kept between
 * calls.
 */
#include "match/candidate_scores.h"

#include <algorithm>

#include "match/cross_ref.h"

namespace kl {

namespace {

bool available(const PersonKeys& c) { return c.pairedWith == 0 && c.individual; }

}  // namespace

bool PassesExactTest(const PersonKeys& two, const PersonKeys& one, bool useId) {
  const bool sameSex = one.sex == two.sex;
  const bool samePerson = sameSex && one.nameNo[0] == two.nameNo[0] && one.nameNo[1] == two.nameNo[1];
  // Empty identifiers and zero dates are shut out, or two records that both lack one would pass as
  // equal.
  const bool idTest = useId && !one.id.empty() && one.id == two.id && samePerson;
  const bool nameDateTest = samePerson && one.nameNo[2] == two.nameNo[2] && one.date == two.date && one.date != 0;
  return idTest || nameDateTest;
}

int FirstExactCandidate(const PersonKeys& two, const std::vector<PersonKeys>& candidates, bool useId) {
  for (size_t i = 0; i < candidates.size(); ++i)
    if (available(candidates[i]) && PassesExactTest(two, candidates[i], useId)) return static_cast<int>(i);
  return -1;
}

int CandidateScore(const PersonKeys& two, const PersonKeys& one) {
  if (one.pairedWith > 0 || !one.individual) return 0;
  // Given names also score crosswise: names 5 and 7 against 7 and 5 earn two points. The sound
  // counts only when given1 is set, because two missing codes would compare equal.
  const int16_t given1 = two.nameNo[1], given2 = two.nameNo[2];
  int score = 0;
  if (given1 != 0 && given1 == one.nameNo[1]) ++score;
  if (given2 != 0 && given2 == one.nameNo[2]) ++score;
  if (given1 != 0 && given1 == one.nameNo[2]) ++score;
  if (given2 != 0 && given2 == one.nameNo[1]) ++score;
  if (!one.id.empty() && one.id == two.id) ++score;
  if (two.date != 0 && one.date == two.date) ++score;
  if (given1 != 0 && one.givenSound == two.givenSound) ++score;
  return score;
}

CandidateList RankCandidates(const PersonKeys& two, const std::vector<PersonKeys>& candidates, bool askAll) {
  std::vector<int> scores;
  scores.reserve(candidates.size());
  for (const PersonKeys& c : candidates) scores.push_back(CandidateScore(two, c));
  CandidateList list;
  const int scoring = static_cast<int>(std::count_if(scores.begin(), scores.end(), [](int s) { return s > 0; }));
  if (!askAll && scoring == 0) return list;
  list.offer = true;
  list.order = ScoreOrder(scores);
  list.shown = scoring == 0 || askAll ? static_cast<int>(candidates.size()) : scoring;
  return list;
}

}  // namespace kl
