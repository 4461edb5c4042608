/*
 * Collects the record numbers along a child or marriage chain by reading one record after another
 * and taking the next link from each. A fresh ChainGuard clears each number before it is stored or
 * read, so a damaged link ends the walk and the caller gets the part collected up to there.
 */
#include "paf/chains.h"

#include "core/run.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/journal.h"
#include "report/format.h"
#include "ui/dialogs.h"

namespace kl {

bool ChainGuard::follow(Run& run, int16_t n) {
  if (n < 1 || n > count_) {
    NoteDamage(run);
    DisplayErrorG(run, 15, what_ + " names record #" + NumText(n) + " beyond the end of the file");
    return false;
  }
  // insert() reports false in second when N is already in the set, so one call both tests and
  // marks the record.
  if (!seen_.insert(n).second) {
    NoteDamage(run);
    DisplayErrorG(run, 15, what_ + " loops back to record #" + NumText(n));
    return false;
  }
  return true;
}

std::vector<int16_t> ChildChain(Run& run, int16_t indivFileNo, const MarrRec& marr) {
  std::vector<int16_t> rins;
  if (indivFileNo != kIndiv1 && indivFileNo != kIndiv2) return rins;
  ChainGuard guard("Child chain of MRIN #" + NumText(marr.Mrin), CountOf(run.paf, indivFileNo));
  for (int16_t next = marr.LastChild; next > 0;) {
    if (!guard.follow(run, next)) break;
    rins.push_back(next);
    IndivRec child;
    ReadIndiv(run, indivFileNo, next, child);
    next = child.NextOlder;
  }
  return rins;
}

std::vector<int16_t> MarriageChain(Run& run, int16_t marrFileNo, const IndivRec& indiv) {
  std::vector<int16_t> mrins;
  if (marrFileNo != kMarr1 && marrFileNo != kMarr2) return mrins;
  ChainGuard guard("Marriage chain of RIN #" + NumText(indiv.Rin), CountOf(run.paf, marrFileNo));
  for (int16_t next = indiv.OwnMrin; next > 0;) {
    if (!guard.follow(run, next)) break;
    mrins.push_back(next);
    MarrRec m;
    ReadMarrg(run, marrFileNo, next, m);
    // Anyone who is not the husband is taken for the wife, without comparing Wife.
    next = m.Husband == indiv.Rin ? m.HusbNextMrin : m.WifeNextMrin;
  }
  return mrins;
}

}  // namespace kl
