/*
 * Candidates builds the index on first use by reading Source #1 through, then answers from byKey_.
 * Update moves a rewritten record between lists, using keyOf_ to find the one it leaves.
 */
#include "paf/indiv_index.h"

#include <algorithm>

#include "core/run.h"
#include "paf/files.h"

namespace kl {

// Casting through unsigned types keeps a negative number from sign-extending over the fields above
// it. Sex 1 with names 2 and 3 gives 0x100020003.
uint64_t Indiv1Index::KeyOf(const IndivRec& rec) {
  return (static_cast<uint64_t>(static_cast<uint8_t>(rec.Sex)) << 32) |
         (static_cast<uint64_t>(static_cast<uint16_t>(rec.NameNo[0])) << 16) |
         static_cast<uint64_t>(static_cast<uint16_t>(rec.NameNo[1]));
}

void Indiv1Index::Clear() {
  built_ = false;
  byKey_.clear();
  keyOf_.clear();
}

bool Indiv1Index::Build(Run& run) {
  Clear();
  const int32_t n = run.paf.NumIndiv1;
  keyOf_.assign(static_cast<size_t>(std::max<int32_t>(n, 0)) + 1, 0);
  IndivImage img;
  for (int32_t rin = 1; rin <= n; ++rin) {
    if (!ReadRecord(run, kIndiv1, rin, img)) {
      // A partly filled index would silently miss counterparts, so a failed read discards it all.
      Clear();
      return false;
    }
    const uint64_t key = KeyOf(DecodeIndiv(static_cast<int16_t>(rin), img));
    keyOf_[static_cast<size_t>(rin)] = key;
    byKey_[key].push_back(static_cast<int16_t>(rin));  // rising: RIN order
  }
  built_ = true;
  return true;
}

void Indiv1Index::Update(int16_t rin, const IndivRec& rec) {
  // Before the index is built nothing needs moving, since Build will read the record from the
  // file.
  if (!built_ || rin <= 0) return;
  const size_t at = static_cast<size_t>(rin);
  const uint64_t key = KeyOf(rec);
  if (at < keyOf_.size()) {
    if (keyOf_[at] == key) return;
    std::vector<int16_t>& old = byKey_[keyOf_[at]];
    old.erase(std::remove(old.begin(), old.end(), rin), old.end());
  } else {
    keyOf_.resize(at + 1, 0);
  }
  keyOf_[at] = key;
  std::vector<int16_t>& now = byKey_[key];
  // Inserting at the lower bound keeps RIN order.
  now.insert(std::lower_bound(now.begin(), now.end(), rin), rin);
}

const std::vector<int16_t>* Indiv1Index::Candidates(Run& run, const IndivRec& rec) {
  // A Source #1 smaller than what was filed is another file: start again.
  if (built_ && static_cast<size_t>(std::max<int32_t>(run.paf.NumIndiv1, 0)) + 1 < keyOf_.size()) built_ = false;
  if (!built_ && !Build(run)) return nullptr;
  auto it = byKey_.find(KeyOf(rec));
  // The list belongs to the index, so a later Update can change it.
  return it == byKey_.end() ? &none_ : &it->second;
}

}  // namespace kl
