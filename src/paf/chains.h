#pragma once
// Bounded walks along the link chains of the records (children, marriages): a link
// out of range or back to a record already visited is reported through the counted
// error dialog and ends the walk, so that a damaged file cannot hang the program.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

class ChainGuard {
 public:
  // What names the chain in the report ("Child chain of MRIN # 12"); Count is the
  // highest record number the chain may name.
  ChainGuard(std::string what, int16_t count) : what_(std::move(what)), count_(count) {}
  // True when N may be followed; otherwise the damage is reported and false returned.
  bool follow(Run& run, int16_t n);

 private:
  std::string what_;
  int16_t count_;
  std::unordered_set<int16_t> seen_;
};

// RINs of the children of Marr, youngest first, read from kIndiv1 or kIndiv2.
std::vector<int16_t> ChildChain(Run& run, int16_t indivFileNo, const MarrRec& marr);
// MRINs of the marriages of individual Rin from kMarr1 or kMarr2, starting at
// its OwnMrin: through HusbNextMrin where Rin is the husband, else WifeNextMrin.
std::vector<int16_t> MarriageChain(Run& run, int16_t marrFileNo, const IndivRec& indiv);

}  // namespace kl
