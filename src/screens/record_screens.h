#pragma once
// The record screens: the family screen, the individual and the marriage screen
// (Source #1 on the left half, Source #2 on the right, the labels centred over the
// divider), drawn on the page the caller has prepared.
#include <cstdint>
#include <string_view>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

// The family screen's frame on page 0, shown: the key legends, the source headers,
// the title with the line of search, and the PARENTS and CHILDREN dividers. TextFg is
// the foreground the page is cleared with.
void FamilyScreenFrame(Run& run, std::string_view dirct, int16_t textFg);

// One family of one source from row Line (1..19): father on Line + 1, mother on
// Line + 2, the children (Children[0] is entry 1, the youngest) from Line + 4, oldest
// first, in one column or two. Col is 1 for Source #1, 40 for Source #2. Mrin is only
// for the log lines written when PRINT FAMILY TO DOC or the debug trace is on.
void DisplayFamily(Run& run, int16_t line, int16_t col, int16_t mrin, const IndivRec& father, const IndivRec& mother,
                   int16_t numChildren, const std::vector<IndivRec>& children);

// One individual from row Row: Source #1 (IndivFile kIndiv1) from column 1, Source #2
// (IndivFile kIndiv2, names already in Source #1 numbers) in the right half.
void DisplayIndiv1(Run& run, int16_t row, int16_t indivFile, const IndivRec& rec);
void DisplayIndiv2(Run& run, int16_t row, int16_t indivFile, const IndivRec& rec);

// One marriage from row Row: Source #1 (files kMarr1 and kIndiv1) from column 1,
// Source #2 (kMarr2 and kIndiv2) in the right half.
void DisplayMarr1(Run& run, int16_t row, int16_t marrFile, int16_t indivFile, const MarrRec& rec);
void DisplayMarr2(Run& run, int16_t row, int16_t marrFile, int16_t indivFile, const MarrRec& rec);

}  // namespace kl
