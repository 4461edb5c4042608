#pragma once
// Individual compare and merge.
#include <string>

#include "paf/records.h"

namespace kl {

struct Run;

// Compares Indiv2 (Source #2, names already in Source #1 numbers) with Indiv1
// (Source #1) field by field, lets the user merge each difference (Merge mode), asks
// to save, writes Indiv1 and its change notes, logs the comparison, and marks the
// pair compared (IndivCmpd[Indiv2.Rin] = Indiv1.Rin). Name2: Indiv2's display name,
// IndivName(Indiv2, 1), as the log names it.
// Does nothing unless IndivCmpd[Indiv2.Rin] is negative (paired, not compared).
// Indiv1 (in/out) holds the merged record, or the record as on entry when the
// changes were declined.
void CompMergeIndiv(Run& run, IndivRec& indiv1, const IndivRec& indiv2, const std::string& name2);

}  // namespace kl
