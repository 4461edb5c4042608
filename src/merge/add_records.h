#pragma once
// Adding to Source #1 what it lacks: one individual, a father, a mother or a child
// of an existing marriage, or a whole new family. Only Source #1 is written.
//
// Source #2 records handed in already carry Source #1 name numbers. Lists are
// numbered from 1 (entry k is element k - 1), with the count kept by the caller.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

// Asks (unless Aut0 or Compare mode answers yes), copies Rec2 under a new RIN,
// records the pair, copies Rec2's notes into a dated change block and writes the
// documentation line. NewRec is not written: the caller sets its family links and
// writes it. A refusal (or a RIN the run tables cannot hold, reported as a counted
// error before anything is written) marks Rec2 as declined, lists it in RINS2CHG.DAT
// when that list is kept, and clears NewRec. True when the individual was added.
bool AddIndividual(Run& run, int16_t row, std::string_view role, IndivRec& newRec, const IndivRec& rec2,
                   const MarrRec& marr1, std::string_view couple);

// Rec2 as the husband (wife) of Marr1; the new individual is written, Marr1 is
// changed in memory only (WriteFamily writes it).
// True when the parent was added.
bool AddFather(Run& run, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1, std::string_view couple);
bool AddMother(Run& run, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1, std::string_view couple);

// Rec2 as a child of Marr1 at the place LinkChild gives it (written; Marr1 changed
// in memory only). True when the child was added.
bool AddChild(Run& run, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1, std::string_view couple,
              int16_t youngerSibling = 0);

// Puts the Source #1 individual Child into the chain of Marr1's children and writes
// it: just older than the child YoungerSibling (a Source #1 RIN), whose record is
// rewritten to point at it, or as the new youngest when YoungerSibling is 0 or not
// in that chain. Marr1 is changed in memory only (WriteFamily writes it).
void LinkChild(Run& run, IndivRec& child, MarrRec& marr1, int16_t youngerSibling);

// The Source #1 RINs of Marr1's children, youngest first, as their links on disk run
// from Marr1's LastChild (in memory). A damaged chain ends at its first loop.
std::vector<int16_t> ChildChain(Run& run, const MarrRec& marr1);

// The members of a family: its parents (an empty record where it has none) and its
// children.
struct FamilyMembers {
  IndivRec father, mother;
  std::vector<IndivRec> kids;
};

// What AddFamily did. Added false: the family was refused (or found damaged), marked
// declined (-32768), and nothing was written. Otherwise Marr is the new Source #1
// marriage, its members written and linked to it but the marriage itself not yet
// written (the family step writes it last, with WriteFamily), and Members1 the
// Source #1 parents and children, the children oldest first.
struct AddedFamily {
  bool added = false;
  MarrRec marr;
  FamilyMembers members1;
};

// Marr2 and its members Members2 (children youngest first, as the children lists
// run) as a new Source #1 marriage. Members are written as soon as their links are
// set.
AddedFamily AddFamily(Run& run, int16_t row, const MarrRec& marr2, std::string_view couple,
                      const FamilyMembers& members2);

// The one writer of a family's Source #1 marriage record, when the family step is
// done with it: written when it differs from the record as read (AsRead; an empty
// record for a new family).
void WriteFamily(Run& run, const MarrRec& marr1, const MarrRec& asRead);

// The Source #1 counterpart of a Source #2 individual: the one it was compared with
// or added as, or else (when it is not paired yet) the one Source #1 has without the
// family links, found by the exact tests among the whole file (only individuals
// without parents when WithoutParents; namesakes offered to the user), paired and
// compared at once. Rec1 receives the Source #1 record; false when there is none.
bool CounterpartInSource1(Run& run, const IndivRec& rec2, bool withoutParents, IndivRec& rec1);

// The line written to RINS2CHG.DAT for a Source #2 individual that was not added:
// the RIN right-aligned in six columns, two blanks, the name without trailing blanks.
std::string RinListEntry(int16_t rin2, std::string_view name);

}  // namespace kl
