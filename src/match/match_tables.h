#pragma once
// Allocation of the cross-reference tables and the family-line stack.
#include <cstdint>

namespace kl {

struct Run;
struct Settings;

// Last index of each table. Tables indexed by Source #2 numbers cover the larger of
// the setting and the Source #2 count, so a Source #2 larger than Source #1 works;
// the Source #1 RIN table also leaves room for every Source #2 individual added.
struct MatchTableSizes {
  int32_t IndivCmpd = 0;
  int32_t Indiv1To2Ptr = 0;
  int32_t MarrCmpd = 0;  // MarrCross too
  int32_t Stack = 0;     // highest stack entry
};
MatchTableSizes SizeMatchTables(const Settings& settings, int32_t numIndiv1, int32_t numIndiv2, int32_t numMarr2);

// Creates the tables zero-filled and empties the stack (start of a run).
void AllocateMatchTables(Run& run);
void AllocateMatchTables(Run& run, const MatchTableSizes& sizes);
void ReleaseMatchTables(Run& run);

}  // namespace kl
