#pragma once
// The family-line stack: pairs (Source #1 MRIN, Source #2 MRIN) processed last in,
// first out. Each Source #2 family is queued at most once per run and never after
// it has been compared.
#include <cstdint>

namespace kl {

struct Run;

// Stores the pair unless the Source #2 family was compared or pushed before.
// Both MRINs out of range, a Source #2 MRIN outside the tables or a full stack is
// reported as a counted error and stores nothing.
void Push(Run& run, int16_t marr1, int16_t marr2);
// The top pair; the caller makes sure NumStack is above 0 (an empty stack gives 0, 0).
void Pop(Run& run, int16_t& marr1, int16_t& marr2);

}  // namespace kl
