#pragma once
// Run-wide state: state of the compare and merge step.
#include <cstdint>
#include <string>

namespace kl {

struct MergeState {
  // ---- Adding records and the family step (add_records, compare_family) ----
  // 1 = every addition is answered yes without a window, and a changed note is saved
  // without the note editor. 0 when a run starts; AddFamily sets it for its own
  // duration only. Kept in the restart file.
  int16_t Aut0 = 0;
  // ---- end of adding records and the family step ----
};

}  // namespace kl
