#pragma once
// Run-wide state of the record screens: the notes screen's active half and the
// scroll positions that one notes screen hands on to the next.
#include <cstdint>
#include <string>

namespace kl {

struct ScreensState {
  // 1 = the upper half (notes of Source #1) takes the cursor keys, 0 = the lower half.
  int16_t NotesActiveHalf = 1;
  // First line shown of the upper and the lower half; kept for the whole run.
  int16_t NotesFirst1 = 0;
  int16_t NotesFirst2 = 0;
  // While a notes screen is up: its two titles, for the F9 swap of the header bars.
  bool notesUp = false;
  std::string notesTitle1;
  std::string notesTitle2;
};

}  // namespace kl
