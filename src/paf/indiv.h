#pragma once
// Individuals and marriages between the files and memory.
#include <cstdint>
#include <string>

#include "paf/records.h"

namespace kl {

struct Run;

// FileNo kIndiv1 (Source #1) or kIndiv2 (Source #2). A RIN of 0 or less gives the empty individual.
void ReadIndiv(Run& run, int16_t fileNo, int16_t rin, IndivRec& rec);
// Writes Rec as record Rin of kIndiv1. Record 0 (or less) is refused: the error
// dialog, then all files are closed and the program ends.
void WriteIndiv(Run& run, int16_t fileNo, int16_t rin, const IndivRec& rec);

// FileNo kMarr1 (Source #1) or kMarr2 (Source #2). An MRIN of 0 or less gives the empty marriage.
void ReadMarrg(Run& run, int16_t fileNo, int16_t mrin, MarrRec& rec);
// Writes Rec as record Mrin of kMarr1; record 0 (or less) ends the program as above.
void WriteMarrg(Run& run, int16_t fileNo, int16_t mrin, const MarrRec& rec);

// "husband & wife" with both names read from individual file Selector (3 or 4);
// a RIN of 0 or less gives "Not Available" for that side.
std::string MarriageNames(Run& run, int16_t selector, int16_t husbandRin, int16_t wifeRin);

}  // namespace kl
