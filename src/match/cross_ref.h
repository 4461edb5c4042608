#pragma once
// Pairing of one Source #2 individual with one of a list of Source #1 candidates.
#include <cstdint>
#include <string_view>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

// Candidate lists: entry k (counted from 1) is element k - 1; a Result of 0 is no
// pair. Indiv2's name numbers are already Source #1 numbers.
//
// Pairs automatically when an exact test passes; otherwise scores the candidates,
// reorders the list best first and, when some candidate scores (or askFlag is 1),
// lets the user choose with ManXIndv. Sets IndivCmpd and Indiv1To2Ptr for a pair.
void CrossRefIndiv(Run& run, const IndivRec& indiv2, std::string_view name2, int16_t count,
                   std::vector<IndivRec>& candidates, int16_t& result, int16_t askFlag);

// A family that Source #1 lacks may still have its members there, without the family
// links (a marriage missing in one file). Looks, among the whole file, for Source #1
// individuals not paired yet that pass the exact tests of CrossRefIndiv against
// Indiv2 (only individuals without parents when WithoutParents). One is paired at
// once; several are offered to the user as in the manual step of CrossRefIndiv
// (namesakes are not for the program to choose between). Returns the paired RIN with
// the record in Found, 0 when none was paired. Indiv2 not paired yet.
int16_t ExactCounterpartInFile(Run& run, const IndivRec& indiv2, bool withoutParents, IndivRec& found);

// Whether two records hold the same names (not all empty), sex, dates, places and
// temples: what PAIR IDENTICAL RECORDS pairs without asking.
bool IdenticalRecords(const IndivRec& a, const IndivRec& b);

// The candidate order for the manual list: 0-based positions by score, highest
// first; among equal scores a later candidate comes before an earlier one.
std::vector<int> ScoreOrder(const std::vector<int>& scores);

// The identifier of a record as compared: cut at its first zero byte, blanks
// stripped at both ends.
std::string IdentifierOf(const IndivRec& rec);

}  // namespace kl
