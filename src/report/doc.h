#pragma once
// The documentation file: the heading of the log and long texts folded into it.
#include <cstdint>
#include <string>

namespace kl {

struct Run;

// What the heading shows; the caller fills it from the open file sets.
struct DocHeading {
  std::string Title1, Title2;
  std::string Submitter1, Submitter2;
  int16_t NumNames1 = 0, NumIndiv1 = 0, NumMarr1 = 0, NumNote1 = 0;
  int16_t NumNames2 = 0, NumIndiv2 = 0, NumMarr2 = 0, NumNote2 = 0;
  std::string Date;  // "MM-DD-YYYY"; empty: today's date
};

// Today's date as "MM-DD-YYYY".
std::string DocDate();

// The heading of a fresh log: title line with the date, both sources' titles,
// submitters and record counts side by side, and the legend box. On a printer it
// starts with the skip over the perforation and underlines the titles.
void PtTotals(Run& run, const DocHeading& heading);

// Write Text folded: a first line of Width - 2 columns, further lines of Width columns
// indented by two blanks, then an empty line. Text ends empty.
void PrtText2DocFile(Run& run, std::string& text, int width);

}  // namespace kl
