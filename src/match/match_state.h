#pragma once
// Run-wide state: cross-reference tables and the family-line stack.
#include <cstdint>
#include <string>
#include <vector>

#include "match/decisions.h"

namespace kl {

// A table of signed 16-bit entries indexed by a record number 0..Last().
// Record numbers come from data files and may be damaged, so a read outside the
// table gives 0 and a write outside it is refused (Set returns false) instead of
// touching memory that is not the table's.
class RecordTable {
 public:
  // Entries 0..last, all 0. A negative last gives an empty table.
  void Allocate(int32_t last) { v_.assign(last < 0 ? 0 : static_cast<size_t>(last) + 1, 0); }
  void Release() {
    v_.clear();
    v_.shrink_to_fit();
  }
  int32_t Last() const { return static_cast<int32_t>(v_.size()) - 1; }
  bool InRange(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(v_.size()); }
  int16_t operator[](int32_t i) const { return InRange(i) ? v_[static_cast<size_t>(i)] : int16_t{0}; }
  bool Set(int32_t i, int16_t value) {
    if (!InRange(i)) return false;
    v_[static_cast<size_t>(i)] = value;
    return true;
  }

 private:
  std::vector<int16_t> v_;
};

// One entry of the family-line stack: the same family in the two databases.
struct FamilyPair {
  int16_t Marr1 = 0;  // MRIN in Source #1 (0 = no counterpart yet)
  int16_t Marr2 = 0;  // MRIN in Source #2 (0 = no Source #2 family)
  bool operator==(const FamilyPair&) const = default;
};

// IndivCmpd entry of a Source #2 individual the user declined to add.
constexpr int16_t kDeclined = -32768;

struct MatchState {
  RecordTable IndivCmpd;     // by Source #2 RIN: 0, -RIN1 paired, +RIN1 compared/added, kDeclined
  RecordTable Indiv1To2Ptr;  // by Source #1 RIN: the paired Source #2 RIN, 0 = none
  RecordTable MarrCmpd;      // by Source #2 MRIN: 0, -MRIN1 paired, +MRIN1 compared/added, kDeclined
  RecordTable MarrCross;     // by Source #2 MRIN: 1 = pushed on the stack in this run

  // Entries 1..NumStack are in use; entry 0 is never used. Sized so that every
  // MarrCross index can be pushed once, which is the most Push ever stores.
  std::vector<FamilyPair> FamilyStack;
  int16_t NumStack = 0;  // entries in use; NumStack is the top
  int16_t NPush = 0;     // successful pushes since the run began

  DecisionsState decisions;  // the answers file of this pair of databases

  // Highest stack entry number that fits.
  int32_t StackCapacity() const { return FamilyStack.empty() ? 0 : static_cast<int32_t>(FamilyStack.size()) - 1; }
};

}  // namespace kl
