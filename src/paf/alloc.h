#pragma once
// Record numbers for new individuals, marriages and note records of Source #1:
// deleted (free) records are reused first, then the file grows. Every allocation
// writes the header or the free-chain head at once.
#include <cstdint>

namespace kl {

struct Run;

int16_t IndivRecNumber(Run& run);
int16_t MarrRecNumber(Run& run);
// Next receives the number the following call will return.
int16_t NoteRecNumber(Run& run, int16_t& next);

}  // namespace kl
