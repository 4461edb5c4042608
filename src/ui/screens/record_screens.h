#pragma once
// The record screens: one record of Source #1 on the left half, the matching record
// of Source #2 on the right half, the field labels centred between them.
#include <cstdint>

#include "paf/records.h"

namespace kl {

struct Run;

// Individual screen from row Row: Source #1 (IndivFile 3; the fourth argument is
// always 0) and Source #2 (IndivFile 4; Rec already has Source #1 name numbers).
void DisplayIndiv1(Run& run, int16_t row, int16_t indivFile, const IndivRec& rec, int16_t unused);
void DisplayIndiv2(Run& run, int16_t row, int16_t indivFile, const IndivRec& rec);

}  // namespace kl
