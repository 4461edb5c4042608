#pragma once
// Marriage compare and merge.
#include <cstdint>
#include <string>

#include "paf/records.h"

namespace kl {

struct Run;

// What the family step changed before its marriage is compared: Changed 1 when it
// added or inserted someone, Text its phrases for the documentation.
struct FamilyChanges {
  int16_t changed = 0;
  std::string text;
};

// Compares Marr2 (Source #2, names in Source #1 numbers) with Marr1 (Source #1),
// lets the user merge each difference, asks to save, appends the documentation to
// the notes of both Source #1 spouses (written), logs the comparison and marks the
// pair compared (MarrCmpd[Marr2.Mrin] = Marr1.Mrin). Marr1 is changed in memory
// only: the family step writes it (WriteFamily).
//   Husband1, Wife1 (in/out): the Source #1 spouses; receive their new NotePtr. A
//     spouse whose Rin is not the marriage's Husband / Wife is read from Source #1 first.
//   Family (in/out): what the family step changed; put back at the start of every
//     pass, and on return what the kept pass changed besides.
// Precondition: MarrCmpd[Marr2.Mrin] is negative; 0 is a counted error, positive a
// counted warning, and nothing is compared then.
void CompMergeMarriage(Run& run, MarrRec& marr1, IndivRec& husband1, IndivRec& wife1, const MarrRec& marr2,
                       FamilyChanges& family);

}  // namespace kl
