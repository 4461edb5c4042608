#pragma once
// Run-wide state: state of the compare and merge step.
#include <cstdint>
#include <string>

namespace kl {

struct MergeState {
  // ---- Compare / merge of individuals and marriages, change notes ----
  // 1 = every addition is answered yes without a window and AppendNotes saves
  // without the note editor. 0 when a run starts; AddFamily sets it for its own
  // duration; kept in the restart file.
  int16_t Aut0 = 0;
  // ---- end of compare / merge / change notes ----
};

}  // namespace kl
