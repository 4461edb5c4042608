#pragma once
// Marriage compare and merge.
#include <cstdint>
#include <string>

#include "paf/records.h"

namespace kl {

struct Run;

// Compares Marr2 (Source #2, names in Source #1 numbers) with Marr1 (Source #1),
// lets the user merge each difference, asks to save, writes Marr1 and appends the
// documentation to the notes of both Source #1 spouses, logs the comparison and
// marks the pair compared (MarrCmpd[Marr2.Mrin] = Marr1.Mrin).
//   Husband1, Wife1 (in/out): the Source #1 spouses; receive their new NotePtr. A
//     spouse whose Rin is not the marriage's Husband / Wife is read from file 3 first.
//   Changed, Changes (in/out): from the family step: Changed 1 when it added someone,
//     Changes its phrases; both are put back at the start of every pass.
// Precondition: MarrCmpd[Marr2.Mrin] is negative; 0 is a counted error, positive a
// counted warning, and nothing is compared then.
void CompMergeMarriage(Run& run, MarrRec& marr1, IndivRec& husband1, IndivRec& wife1, const MarrRec& marr2,
                       int16_t& changed, std::string& changes);

}  // namespace kl
