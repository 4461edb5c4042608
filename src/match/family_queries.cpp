/*
 * Follows the record links from one marriage or child to the next, gathers what it reads into
 * lists, and uses those lists to count marriages, find a couple or queue a child's family. A
 * marriage walk starts at the individual's OwnMrin and a child walk at the marriage's LastChild;
 * both end at a link of 0 or less. A settings limit or the chain guard can end a walk sooner, and
 * then counts and searches see just the entries gathered so far.
 */
#include "match/family_queries.h"

#include <algorithm>
#include <string>

#include "core/entry_list.h"
#include "core/run.h"
#include "match/family_stack.h"
#include "paf/chains.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

namespace kl {

namespace {

enum class Chain { Husband, Wife };

// Only the RIN of indiv is used: the record is read again, so the walk starts from the file's
// OwnMrin and not from the caller's copy. An unknown file selector gives a count of 0.
void OtherMarriages(Run& run, const IndivRec& indiv, int16_t marrSel, int16_t indivSel, int16_t& count,
                    std::vector<MarrRec>& marriages, Chain chain) {
  count = 0;
  if ((marrSel != kMarr1 && marrSel != kMarr2) || (indivSel != kIndiv1 && indivSel != kIndiv2)) return;
  IndivRec again;
  ReadIndiv(run, indivSel, indiv.Rin, again);
  int16_t next = again.OwnMrin;
  // A damaged file could link back into the chain or past its end.
  ChainGuard guard("Marriage chain of RIN #" + NumText(indiv.Rin), CountOf(run.paf, marrSel));
  while (next > 0) {
    // The limit is tested only when a further link exists. With a limit of 3, a chain of 3 ends
    // without a warning, while a fourth link warns and leaves 3 entries.
    if (count >= run.settings.MarriagesPerIndiv) {
      DisplayWarning(run, 10,
                     " The Number of marriages for this individual is larger than 'NUMBER OF MARRIAGES PER "
                     "INDIVIDUAL' in the 'VARK.DEF' file ");
      return;
    }
    if (!guard.follow(run, next)) return;
    ++count;
    MarrRec m;
    ReadMarrg(run, marrSel, next, m);
    if (marrSel == kMarr2) NameCrossMarriag(run, m);
    StoreEntry(marriages, count, m);
    // One marriage record lies in two chains, the husband's and the wife's, so following the wrong
    // link would move into the spouse's marriages.
    next = chain == Chain::Husband ? m.HusbNextMrin : m.WifeNextMrin;
  }
}

}  // namespace

// Count is not reset here, unlike in the marriage walks, so the caller sets it first. The limit
// applies to the running total: with a limit of 20 and 5 entries on arrival, 15 more fit.
void GetChildren(Run& run, int16_t indivSel, const MarrRec& marr, int16_t& count, std::vector<IndivRec>& children) {
  Trace trace(run, "GetChildren");
  if (indivSel != kIndiv1 && indivSel != kIndiv2) return;
  int16_t next = marr.LastChild;
  // A damaged file could link back into the chain or past its end.
  ChainGuard guard("Child chain of MRIN #" + NumText(marr.Mrin), CountOf(run.paf, indivSel));
  while (next > 0) {
    if (count >= run.settings.ChildrenWithMarriage) {
      DisplayWarning(run, 10,
                     " The Number of children in this marriages is larger than 'NUMBER OF CHILDREN WITH "
                     "MARRIAGE' in the 'VARK.DEF' file ");
      return;
    }
    if (!guard.follow(run, next)) return;
    ++count;
    IndivRec child;
    ReadIndiv(run, indivSel, next, child);
    if (indivSel == kIndiv2) NameCrossIndiv(run, child);
    StoreEntry(children, count, child);
    next = child.NextOlder;
  }
}

void HusbandsOther(Run& run, const IndivRec& indiv, int16_t marrSel, int16_t indivSel, int16_t& count,
                   std::vector<MarrRec>& marriages) {
  Trace trace(run, "HusbandsOther");
  OtherMarriages(run, indiv, marrSel, indivSel, count, marriages, Chain::Husband);
}

void WifesOther(Run& run, const IndivRec& indiv, int16_t marrSel, int16_t indivSel, int16_t& count,
                std::vector<MarrRec>& marriages) {
  Trace trace(run, "WifesOther");
  OtherMarriages(run, indiv, marrSel, indivSel, count, marriages, Chain::Wife);
}

// The number includes the individual's own marriage, so 1 means no other marriage. It never
// exceeds the settings limit.
int16_t CheckIfOtherMarriages(Run& run, const IndivRec& indiv, int16_t marrSel, int16_t indivSel) {
  Trace trace(run, "CheckIfOtherMarriages%");
  std::vector<MarrRec> marriages;
  int16_t count = 0;
  if (indiv.Sex == 'M') {
    HusbandsOther(run, indiv, marrSel, indivSel, count, marriages);
  } else if (indiv.Sex == 'F') {
    WifesOther(run, indiv, marrSel, indivSel, count, marriages);
  } else {
    DisplayWarning(run, 12, " Individual is married but isn't Male or Female. 'CheckIfOtherMarriages' ");
    return 0;
  }
  return count;
}

// Searches the husband's chain, or the wife's when there is no husband. Both RINs must match, so
// husband 12 with wife 0 finds only a marriage recorded without a wife.
int16_t MarriageOfCouple(Run& run, const IndivRec& husband1, const IndivRec& wife1) {
  std::vector<MarrRec> marriages;
  int16_t count = 0;
  if (husband1.Rin > 0) HusbandsOther(run, husband1, kMarr1, kIndiv1, count, marriages);
  else if (wife1.Rin > 0) WifesOther(run, wife1, kMarr1, kIndiv1, count, marriages);
  const size_t n = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(count, 0)), marriages.size());
  for (size_t k = 0; k < n; ++k)
    if (marriages[k].Husband == husband1.Rin && marriages[k].Wife == wife1.Rin) return marriages[k].Mrin;
  return 0;
}

void ChkChildMultMargPush(Run& run, const IndivRec& child2) {
  Trace trace(run, "ChkChildMultMargPush");
  IndivRec child1;
  ReadIndiv(run, kIndiv1, run.match.IndivCmpd[child2.Rin], child1);
  // Without the test for 0, an unmarried child1 would equal an empty MarrCmpd entry and child2's
  // family would be skipped. An entry of 40 for OwnMrin 40 returns here; -40, paired but not
  // compared, goes on.
  if (child1.OwnMrin != 0 && run.match.MarrCmpd[child2.OwnMrin] == child1.OwnMrin) return;

  std::string message;
  if (CheckIfOtherMarriages(run, child1, kMarr1, kIndiv1) > 1)
    message += IndivName(run, child1, 1) + " from Source #1 has other marriages this may cause errors later! ";
  if (CheckIfOtherMarriages(run, child2, kMarr2, kIndiv2) > 1)
    message += IndivName(run, child2, 1) + " from Source #2 has other marriages this may cause errors later! ";

  if (!message.empty()) {
    DisplayWarning(run, 8, message);
    if (AskYesNo(run, 18, " Do you want to truncate this family line? ")) return;
  }
  // An unmarried child1 passes 0 as its MRIN, which Push accepts while child2's MRIN is in range.
  Push(run, child1.OwnMrin, child2.OwnMrin);
}

}  // namespace kl
