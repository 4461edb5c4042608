#pragma once
// Run counters: 16-bit, shown by the final summary and saved in the restart file.
#include <cstdint>

namespace kl {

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
  int16_t IdenticalPairedCtr = 0;  // pairs made without asking, the records being identical
  int16_t XError = 0;
  int16_t Warning = 0;
};

}  // namespace kl
