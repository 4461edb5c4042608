#pragma once
// The family step: one pair of families popped from the family-line stack is shown
// side by side, its mother, father and children are paired, compared or added, the
// two marriage records are compared, and the neighbouring families are pushed.
//
// A Source #2 member goes one way: read here (names put into Source #1 numbers),
// paired (CrossRefIndiv, CounterpartInSource1), then either compared, where
// CompMergeIndiv writes the person's own fields and notes, or put into the family
// (AddIndividual, LinkChild and the parent links in add_records), where the member
// is written as soon as its links are set. The family's marriage is changed in
// memory meanwhile and written last, once, by WriteFamily.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

// Marr1 / Marr2: the popped MRINs of Source #1 and Source #2. Marr1 0 or less: the
// couple's marriage is looked for in Source #1, and only when it has none is the
// family offered for adding. A Marr2 that reads as empty is skipped; one beyond the
// end of either file is reported as damage. Dirct: the line of search shown in the title.
// Descend 1: the children's own families are pushed too.
void CompMergFamily(Run& run, std::string_view dirct, int16_t marr1, int16_t marr2, int16_t descend);

}  // namespace kl
