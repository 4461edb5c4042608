#pragma once
// Record numbers for new individuals, marriages and note records of Source #1:
// deleted (free) records are reused first, then the file grows. Every allocation
// writes the header or the free-chain head at once.
#include <cstddef>
#include <cstdint>

namespace kl {

struct Run;

int16_t IndivRecNumber(Run& run);
int16_t MarrRecNumber(Run& run);
// Next receives the number the following call will return.
int16_t NoteRecNumber(Run& run, int16_t& next);
// K new note records side by side at the end of NOTES2.DAT, when the free chain is
// empty and the file has room: the first of their numbers, counted in NumNote1 but
// not yet in the header, which the caller writes after the records. 0 otherwise
// (the records are then taken one by one with NoteRecNumber).
int16_t NoteRecsAtEnd(Run& run, size_t k);

}  // namespace kl
