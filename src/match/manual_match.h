#pragma once
// Asking the user which Source #1 candidate is the Source #2 individual.
#include <cstdint>
#include <string_view>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

// A record that stands for a person: not the empty individual (RIN 0 or less, sex
// Z) and not a deleted record (sex D). Nobody is ever paired with anything else.
inline bool IsIndividual(const IndivRec& rec) { return rec.Rin > 0 && rec.Sex != 'Z' && rec.Sex != 'D'; }

// Offers candidates 1..shown (element k - 1 is candidate k) one at a time beside
// indiv2, skipping those already paired with another Source #2 individual and
// those that are no individual.
// Result is the accepted candidate's number or 0; an accepted pair is recorded in
// IndivCmpd and logged at once.
void ManXIndv(Run& run, const IndivRec& indiv2, int16_t shown, const std::vector<IndivRec>& candidates,
              std::string_view name2, int16_t& result);

}  // namespace kl
