#pragma once
// Walks over the family links: the children of a marriage, the marriages of an
// individual, and the push of a child's own family on the family-line stack.
#include <cstdint>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

// Lists are numbered from 1 (entry k is element k - 1); Count is kept by the caller.
//
// Appends the children of marr (youngest first) after entry count, reading them
// from individual file indivSel (3 or 4; Source #2 children get Source #1 name
// numbers). Stops with a warning when NUMBER OF CHILDREN WITH MARRIAGE is reached.
void GetChildren(Run& run, int16_t indivSel, const MarrRec& marr, int16_t& count, std::vector<IndivRec>& children);

// The marriages of a husband (following HusbNextMrin) or of a wife (WifeNextMrin),
// from marriage file marrSel (1 or 2) and individual file indivSel (3 or 4); at
// most NUMBER OF MARRIAGES PER INDIVIDUAL, with a warning when there are more.
void HusbandsOther(Run& run, const IndivRec& indiv, int16_t marrSel, int16_t indivSel, int16_t& count,
                   std::vector<MarrRec>& marriages);
void WifesOther(Run& run, const IndivRec& indiv, int16_t marrSel, int16_t indivSel, int16_t& count,
                std::vector<MarrRec>& marriages);

// The number of marriages of indiv; 0 with a warning when the sex is neither M nor F.
int16_t CheckIfOtherMarriages(Run& run, const IndivRec& indiv, int16_t marrSel, int16_t indivSel);

// The first Source #1 marriage of Husband1 with Wife1 (either may be the empty
// record, RIN 0, for a marriage without that spouse, but not both); 0 when the two
// are not married to each other in Source #1.
int16_t MarriageOfCouple(Run& run, const IndivRec& husband1, const IndivRec& wife1);

// child2 is a Source #2 child already paired with a Source #1 child (IndivCmpd
// positive): pushes the pair of their own families unless it was compared, warning
// and asking first when either child has further marriages.
void ChkChildMultMargPush(Run& run, const IndivRec& child2);

}  // namespace kl
