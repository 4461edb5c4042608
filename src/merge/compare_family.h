#pragma once
// The family step: one pair of families popped from the family-line stack is shown
// side by side, its mother, father and children are paired, compared or added, the
// two marriage records are compared, and the neighbouring families are pushed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

// Marr1 / Marr2: the popped MRINs of Source #1 and Source #2 (Marr1 0 or less: the
// family is offered for adding). Dirct: the line of search shown in the title.
// Descend 1: the children's own families are pushed too. The common error trap is
// active while it runs.
void CompMergFamily(Run& run, std::string_view dirct, int16_t marr1, int16_t marr2, int16_t descend);

// The mother (father) of the pair: compared when paired, added when Source #1 has
// none. Wife1 / Husband1 (in/out) end as the Source #1 person; Marr1Rec receives an
// added parent in memory. Ok is 0 when the two are different persons: the rest of
// the family must not be processed.
void CompareAddMother(Run& run, IndivRec& wife1, const IndivRec& wife2, MarrRec& marr1Rec, const MarrRec& marr2Rec,
                      std::string_view familyName, int16_t& changed, std::string& changes, int16_t& ok);
void CompareAddFather(Run& run, IndivRec& husband1, const IndivRec& husband2, MarrRec& marr1Rec,
                      const MarrRec& marr2Rec, std::string_view familyName, int16_t& changed, std::string& changes,
                      int16_t& ok);

// Each Source #2 child in list order (youngest first): compared with its Source #1
// counterpart among Kids1 or added to Marr1Rec (in memory). Added children are
// appended to Kids1 while the list has room (NUMBER OF CHILDREN WITH MARRIAGE); one
// that does not fit is still added, with a counted warning.
void CompareAddChildren(Run& run, int16_t& n1, std::vector<IndivRec>& kids1, int16_t n2,
                        const std::vector<IndivRec>& kids2, MarrRec& marr1Rec, int16_t descend,
                        std::string_view familyName, int16_t& changed, std::string& changes);

}  // namespace kl
