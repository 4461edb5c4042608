#pragma once
// Run counters: 16-bit, shown by the final summary and saved in the restart file.
#include <cstdint>

namespace kl {

// Adds to a run counter as the 16-bit field does: past 32767 it wraps, as the counts
// saved in restart files always have.
inline void CountUp(int16_t& counter, int32_t by = 1) { counter = static_cast<int16_t>(counter + by); }

struct Counters {
  int16_t NumIndivCompared1 = 0;
  int16_t NumMarrCompared1 = 0;
  int16_t NumNoteCompared1 = 0;
  int16_t NumIndivCompared2 = 0;
  int16_t NumMarrCompared2 = 0;
  int16_t NumNoteCompared2 = 0;
  int16_t RINChangeCtr = 0;
  int16_t MRINChangeCtr = 0;
  int16_t NameAddedCtr = 0;
  int16_t RINAddedCtr = 0;
  int16_t MRINAddedCtr = 0;
  int16_t NoteAddedCtr = 0;
  int16_t IdenticalPairedCtr = 0;   // pairs made without asking, the records being identical
  int16_t DecisionsAsked = 0;       // pairing and adding questions the user answered
  int16_t DecisionsRemembered = 0;  // the same questions answered from the decisions file
  int16_t XError = 0;
  int16_t Warning = 0;
};

}  // namespace kl
