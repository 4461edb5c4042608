#pragma once
// Run-wide state: state of the compare and merge step.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kl {

struct MergeState {
  // ---- Compare / merge of individuals and marriages, change notes ----
  // 1 = every addition is answered yes without a window and AppendNotes saves
  // without the note editor. 0 when a run starts; AddFamily sets it for its own
  // duration; kept in the restart file.
  int16_t Aut0 = 0;
  // Source #2 records the link check found damaged before the run (and deleted
  // individuals): they are never copied into Source #1.
  std::set<int16_t> DamagedIndiv2, DamagedMarr2;
  // The texts of the merge windows, made again at every question: kept here so that
  // their room is reused rather than allocated per question. The value menu and the
  // information window of a name or place each have their own (both can be open).
  struct WindowText {
    std::string title;
    std::vector<std::string> lines;
  };
  WindowText valueMenu, partsInfo;
  // The quoted old and new value of the name or place being merged.
  std::string partsOld, partsNew;
  // The Differences and Changes texts of a kept pass on their way to the log.
  std::string docText;
  // ---- end of compare / merge / change notes ----
};

}  // namespace kl
