#pragma once
// What differs between two records of a pair: pure functions of the records, so
// that the compare screens only ask about what these return.
#include <string>
#include <vector>

#include "paf/records.h"

namespace kl {

// The compared fields of an individual, in the order they are asked about.
enum class IndivField {
  Name,
  Sex,
  Id,
  BirthDate,
  BirthPlace,
  ChrDate,
  ChrPlace,
  DeathDate,
  DeathPlace,
  BurialDate,
  BurialPlace,
  SealParDate,
  SealParTemple,
  BaptDate,
  BaptTemple,
  EndowDate,
  EndowTemple
};

// The compared fields of a marriage, in the order they are asked about.
enum class MarrField { MarrDate, MarrPlace, SealDate, SealTemple, Divorced };

// The fields whose values differ. Dates differ when their display texts do; the
// ID when its text, cut at the first code 0 and trimmed of blanks, does; names and
// places when any of their numbers does. Notes are compared apart.
std::vector<IndivField> IndivDifferences(const IndivRec& indiv1, const IndivRec& indiv2);
std::vector<MarrField> MarrDifferences(const MarrRec& marr1, const MarrRec& marr2);

// The ID number as compared and shown.
std::string TrimmedId(const IndivRec& rec);

}  // namespace kl
