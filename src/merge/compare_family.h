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
// Descend 1: the children's own families are pushed too.
void CompMergFamily(Run& run, std::string_view dirct, int16_t marr1, int16_t marr2, int16_t descend);

}  // namespace kl
