#include "match/match_tables.h"

#include <algorithm>

#include "core/run.h"

namespace kl {

namespace {
// Record numbers are signed 16-bit: no table needs an index above this.
constexpr int32_t kMaxRecord = 32767;

int32_t Clamp(int32_t n) { return std::clamp<int32_t>(n, 0, kMaxRecord); }
}  // namespace

MatchTableSizes SizeMatchTables(const Settings& settings, int32_t numIndiv1, int32_t numIndiv2, int32_t numMarr2) {
  MatchTableSizes s;
  s.IndivCmpd = Clamp(std::max<int32_t>(settings.MaxIndivSize, numIndiv2));
  // Source #1 grows only by individuals taken from Source #2, each at most once.
  s.Indiv1To2Ptr = Clamp(std::max<int32_t>(settings.MaxIndivSize, std::max(numIndiv1, 0) + std::max(numIndiv2, 0)));
  s.MarrCmpd = Clamp(std::max<int32_t>(settings.MaxMarrSize, numMarr2));
  // Push stores each MarrCross index (0..MarrCmpd) at most once; NumStack stays 16-bit.
  s.Stack = std::min(s.MarrCmpd + 1, kMaxRecord);
  return s;
}

void AllocateMatchTables(Run& run, const MatchTableSizes& sizes) {
  MatchState& m = run.match;
  m.IndivCmpd.Allocate(sizes.IndivCmpd);
  m.Indiv1To2Ptr.Allocate(sizes.Indiv1To2Ptr);
  m.MarrCmpd.Allocate(sizes.MarrCmpd);
  m.MarrCross.Allocate(sizes.MarrCmpd);
  m.FamilyStack.assign(static_cast<size_t>(sizes.Stack) + 1, FamilyPair{});
  m.NumStack = 0;
  m.NPush = 0;
}

void AllocateMatchTables(Run& run) {
  const PafState& p = run.paf;
  AllocateMatchTables(run, SizeMatchTables(run.settings, p.NumIndiv1, p.NumIndiv2, p.NumMarr2));
}

void ReleaseMatchTables(Run& run) {
  MatchState& m = run.match;
  m.IndivCmpd.Release();
  m.Indiv1To2Ptr.Release();
  m.MarrCmpd.Release();
  m.MarrCross.Release();
  m.FamilyStack.clear();
  m.FamilyStack.shrink_to_fit();
  m.NumStack = 0;
  m.NPush = 0;
}

}  // namespace kl
