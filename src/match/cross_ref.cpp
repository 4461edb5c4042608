#include "match/cross_ref.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "core/run.h"
#include "match/candidate_scores.h"
#include "match/manual_match.h"
#include "match/soundex.h"
#include "paf/dates.h"
#include "paf/files.h"
#include "paf/names.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"

namespace kl {

std::vector<int> ScoreOrder(const std::vector<int>& scores) {
  std::vector<int> order(scores.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[a] < scores[b]; });
  std::reverse(order.begin(), order.end());
  return order;
}

std::string IdentifierOf(const IndivRec& rec) {
  const std::string id = UpToNul(std::string_view(rec.IdNumber.data(), rec.IdNumber.size()));
  return std::string(Trim(id));
}

namespace {

// The first of birth, christening, death and burial with a date value above 2.
void ReferenceEvent(Run& run, const IndivRec& rec, int16_t& kind, int32_t& date) {
  kind = 0;
  date = 0;
  const Date4* dates[] = {&rec.BirthDate, &rec.ChrDate, &rec.DeathDate, &rec.BurialDate};
  for (int16_t k = 1; k <= 4; ++k) {
    const int32_t value = Str2LngInt(run, DateBytes(*dates[k - 1]));
    if (value > 2) {
      kind = k;
      date = value;
      return;
    }
  }
}

void MakePair(Run& run, const IndivRec& indiv2, const IndivRec& indiv1) {
  run.match.IndivCmpd.Set(indiv2.Rin, static_cast<int16_t>(-indiv1.Rin));
  run.match.Indiv1To2Ptr.Set(indiv1.Rin, indiv2.Rin);
}

PersonKeys namesAndId(const IndivRec& rec) {
  PersonKeys k;
  k.sex = rec.Sex;
  std::copy_n(rec.NameNo.begin(), k.nameNo.size(), k.nameNo.begin());
  k.id = IdentifierOf(rec);
  return k;
}

// What the pairing compares of the Source #2 individual; RefKind receives its
// reference event (1 birth .. 4 burial, 0 none).
PersonKeys referenceKeys(Run& run, const IndivRec& indiv2, int16_t& refKind) {
  int32_t date = 0;
  ReferenceEvent(run, indiv2, refKind, date);
  PersonKeys k = namesAndId(indiv2);
  k.date = date;
  return k;
}

// What the pairing compares of a Source #1 candidate (its date of the reference
// event RefKind, 0 for none); the sound of its given name is added when needed.
PersonKeys candidateKeys(Run& run, const IndivRec& c, int16_t refKind) {
  PersonKeys k = namesAndId(c);
  k.date = refKind == 0 ? 0 : EventDate(run, refKind, c);
  k.pairedWith = run.match.Indiv1To2Ptr[c.Rin];
  k.individual = IsIndividual(c);
  return k;
}

bool Pairable(const Run& run, const IndivRec& c) { return run.match.Indiv1To2Ptr[c.Rin] == 0 && IsIndividual(c); }

// The manual step: with PAIR IDENTICAL RECORDS the one candidate identical to Indiv2
// is paired without asking; otherwise the user chooses among candidates 1..Shown.
void ChooseCandidate(Run& run, const IndivRec& indiv2, std::string_view name2, int16_t shown,
                     std::vector<IndivRec>& candidates, int16_t& result) {
  result = 0;
  if (run.settings.PairIdentical == 1) {
    int identical = 0, same = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (!Pairable(run, candidates[i]) || !IdenticalRecords(candidates[i], indiv2)) continue;
      if (++same == 1) identical = static_cast<int>(i + 1);
    }
    if (same == 1) {
      const IndivRec& c = candidates[static_cast<size_t>(identical - 1)];
      MakePair(run, indiv2, c);
      result = static_cast<int16_t>(identical);
      Counters& k = run.counters;
      if (k.IdenticalPairedCtr < INT16_MAX) ++k.IdenticalPairedCtr;
      LogLine(run, FormatUsing("= Identical    RIN #### <=I=> ", {double(c.Rin)}) +
                       FormatUsing("####: ", {double(indiv2.Rin)}) + std::string(name2));
      return;
    }
  }
  ManXIndv(run, indiv2, shown, candidates, name2, result);
  if (result > 0 && result <= static_cast<int16_t>(candidates.size()))
    MakePair(run, indiv2, candidates[static_cast<size_t>(result - 1)]);
}

}  // namespace

bool IdenticalRecords(const IndivRec& a, const IndivRec& b) {
  if (a.NameNo != b.NameNo || (a.NameNo[0] == 0 && a.NameNo[1] == 0)) return false;
  return a.Sex == b.Sex && a.BirthDate == b.BirthDate && a.BirthPlace == b.BirthPlace && a.ChrDate == b.ChrDate &&
         a.ChrPlace == b.ChrPlace && a.DeathDate == b.DeathDate && a.DeathPlace == b.DeathPlace &&
         a.BurialDate == b.BurialDate && a.BurialPlace == b.BurialPlace && a.BaptDate == b.BaptDate &&
         a.BaptTemple == b.BaptTemple && a.EndowDate == b.EndowDate && a.EndowTemple == b.EndowTemple &&
         a.SealParDate == b.SealParDate && a.SealParTemple == b.SealParTemple;
}

void CrossRefIndiv(Run& run, const IndivRec& indiv2, std::string_view name2, int16_t count,
                   std::vector<IndivRec>& candidates, int16_t& result, int16_t askFlag) {
  Trace trace(run, "CrossRefIndiv");
  MatchState& m = run.match;
  result = 0;
  // Never look past the list the caller handed in.
  const int n = std::min<int>(count, static_cast<int>(candidates.size()));
  if (n <= 0) return;

  const int16_t state = m.IndivCmpd[indiv2.Rin];
  if (state != 0) {
    // Compared (positive) or paired (negative) earlier: find that counterpart.
    // The declined mark has no counterpart (its absolute value is no RIN).
    const int32_t rin1 = state > 0 ? state : -static_cast<int32_t>(state);
    for (int i = 0; i < n; ++i) {
      if (candidates[static_cast<size_t>(i)].Rin == rin1) {
        result = static_cast<int16_t>(i + 1);
        break;
      }
    }
    return;
  }

  if (indiv2.Sex == 'Z') {
    DisplayErrorG(run, 15, " Individual Source #2 is Blank ");
    return;
  }
  if (indiv2.Sex == 'D') {
    DisplayErrorG(run, 15, " Individual Source #2 had been Deleted ");
    return;
  }

  int16_t refKind = 0;
  PersonKeys two = referenceKeys(run, indiv2, refKind);
  std::vector<PersonKeys> keys;
  keys.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) keys.push_back(candidateKeys(run, candidates[static_cast<size_t>(i)], refKind));

  const int exact = FirstExactCandidate(two, keys, run.settings.UseIdNumber == 1);
  if (exact >= 0) {
    MakePair(run, indiv2, candidates[static_cast<size_t>(exact)]);
    result = static_cast<int16_t>(exact + 1);
    return;
  }

  // Given names are coded over the whole 16 bytes of their table entries.
  if (two.nameNo[1] != 0) {
    two.givenSound = Soundex(run, NameTableEntry(run, two.nameNo[1]));
    for (int i = 0; i < n; ++i)
      keys[static_cast<size_t>(i)].givenSound =
          Soundex(run, NameTableEntry(run, candidates[static_cast<size_t>(i)].NameNo[1]));
  }
  const CandidateList list = RankCandidates(two, keys, askFlag == 1);
  if (!list.offer) return;
  std::vector<IndivRec> reordered;
  reordered.reserve(static_cast<size_t>(n));
  for (int k : list.order) reordered.push_back(candidates[static_cast<size_t>(k)]);
  std::copy(reordered.begin(), reordered.end(), candidates.begin());
  const int shown = list.shown;

  // Only the list handed in is looked at.
  std::vector<IndivRec> offered(candidates.begin(), candidates.begin() + n);
  ChooseCandidate(run, indiv2, name2, static_cast<int16_t>(shown), offered, result);
  std::copy(offered.begin(), offered.end(), candidates.begin());
}

int16_t ExactCounterpartInFile(Run& run, const IndivRec& indiv2, bool withoutParents, IndivRec& found) {
  MatchState& m = run.match;
  if (!IsIndividual(indiv2) || m.IndivCmpd[indiv2.Rin] != 0) return 0;
  int16_t refKind = 0;
  const PersonKeys two = referenceKeys(run, indiv2, refKind);
  const bool useId = run.settings.UseIdNumber == 1;
  if (refKind == 0 && !(useId && !two.id.empty())) return 0;  // no test could pass

  std::vector<IndivRec> hits;
  IndivImage img;
  // Only records of the same sex, surname and first given name can pass.
  const std::vector<int16_t>* candidates = run.paf.Indiv1ByName.Candidates(run, indiv2);
  if (candidates == nullptr) return 0;
  for (const int16_t rin : *candidates) {
    if (!ReadRecord(run, kIndiv1, rin, img)) return 0;
    const IndivRec c = DecodeIndiv(static_cast<int16_t>(rin), img);
    if (!IsIndividual(c) || c.Sex != indiv2.Sex || c.NameNo[0] != indiv2.NameNo[0] || c.NameNo[1] != indiv2.NameNo[1] ||
        m.Indiv1To2Ptr[rin] != 0 || (withoutParents && c.ParentMrin > 0))
      continue;
    PersonKeys k = namesAndId(c);
    // The date is read only where the identifier does not decide and it can.
    if (!(useId && !k.id.empty() && k.id == two.id) && refKind != 0 && c.NameNo[2] == indiv2.NameNo[2])
      k.date = EventDate(run, refKind, c);
    if (PassesExactTest(two, k, useId)) hits.push_back(c);
  }
  if (hits.empty()) return 0;
  int16_t result = 1;
  if (hits.size() == 1) {
    MakePair(run, indiv2, hits[0]);
  } else {
    const int16_t shown = static_cast<int16_t>(std::min<size_t>(hits.size(), INT16_MAX));
    ChooseCandidate(run, indiv2, IndivName(run, indiv2, 1), shown, hits, result);
    if (result <= 0) return 0;
  }
  found = hits[static_cast<size_t>(result - 1)];
  return found.Rin;
}

}  // namespace kl
