#pragma once
// Source #1 individuals by sex, surname and first given name, so that the exact
// counterpart of a Source #2 person is looked for among a few records instead of the
// whole file. Built on first use in a run and kept current as records are written.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

class Indiv1Index {
 public:
  // Forgets everything: the next lookup reads Source #1 again.
  void Clear();
  // After record rin of Source #1 has been written as rec.
  void Update(int16_t rin, const IndivRec& rec);
  // The Source #1 RINs whose record has rec's sex, surname and first given name, in
  // RIN order (built from the file on first use). Null when Source #1 cannot be read.
  const std::vector<int16_t>* Candidates(Run& run, const IndivRec& rec);

 private:
  static uint64_t KeyOf(const IndivRec& rec);
  bool Build(Run& run);
  bool built_ = false;
  std::unordered_map<uint64_t, std::vector<int16_t>> byKey_;
  std::vector<uint64_t> keyOf_;  // by RIN: the key it is filed under
  std::vector<int16_t> none_;
};

}  // namespace kl
