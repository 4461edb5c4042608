/*
 * Keeps the family pairs still to be processed, with the newest pair on top. Push filters out
 * families that were compared or queued before, using MarrCmpd and MarrCross, and Pop hands back
 * the top pair. Pop leaves the MarrCross mark in place, so a family that has left the stack cannot
 * be queued again in the same run.
 */
#include "match/family_stack.h"

#include <string>

#include "core/run.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"

namespace kl {

namespace {

std::string RangeMessage(int16_t marr1, int16_t marr2) {
  return "Marr1= " + NumText(marr1) + " Marr2= " + NumText(marr2) + " out of range in PUSH";
}

// The couple of marriage mrin of one source, for the debug lines.
std::string CoupleOf(Run& run, int16_t marrFile, int16_t indivFile, int16_t mrin) {
  MarrRec m;
  ReadMarrg(run, marrFile, mrin, m);
  return MarriageNames(run, indivFile, m.Husband, m.Wife);
}

std::string StackLine(const std::string& head, int16_t marr1, int16_t marr2, int16_t numStack) {
  return PrintZones(head + LogNum(marr1) + " / " + LogNum(marr2), "# in Stack =") + LogNum(numStack);
}

}  // namespace

void Push(Run& run, int16_t marr1, int16_t marr2) {
  Trace trace(run, "Push");
  MatchState& m = run.match;
  // One side may be out of range, because 0 stands for a missing counterpart: 0 with 12 is stored
  // if family 12 exists, 0 with 0 is refused.
  const bool out1 = marr1 < 1 || marr1 > run.paf.NumMarr1;
  const bool out2 = marr2 < 1 || marr2 > run.paf.NumMarr2;
  // A Source #2 MRIN the tables do not hold cannot be marked as pushed, so it
  // could be queued again and again: refuse it like a pair with no family at all.
  if ((out1 && out2) || !m.MarrCross.InRange(marr2)) {
    DisplayErrorG(run, 15, RangeMessage(marr1, marr2));
    return;
  }
  // Only a positive MarrCmpd entry stops the push; a negative one, such as a pair not yet
  // compared, passes. This test precedes the capacity test, so a repeated family is dropped
  // without an error even when the stack is full.
  if (m.MarrCmpd[marr2] > 0 || m.MarrCross[marr2] != 0) return;
  // Entry 0 is unused, so the top may equal the capacity. With a capacity of 4, a NumStack of 3
  // still stores into entry 4, and 4 is refused.
  if (m.NumStack < 0 || m.NumStack >= m.StackCapacity()) {
    DisplayErrorG(run, 15, "Family line stack is full:" + NumText(m.NumStack) + " entries in PUSH");
    return;
  }
  ++m.NumStack;
  if (m.NPush < INT16_MAX) ++m.NPush;
  m.FamilyStack[static_cast<size_t>(m.NumStack)] = FamilyPair{marr1, marr2};
  m.MarrCross.Set(marr2, 1);
  if (run.settings.DebugFlag == 1) {
    LogLine(run, StackLine("DeBug:  Push --> ", marr1, marr2, m.NumStack));
    LogLine(run, "DeBug:  " + LogNum(marr1) + CoupleOf(run, kMarr1, kIndiv1, marr1));
    LogLine(run, "DeBug:  " + LogNum(marr2) + CoupleOf(run, kMarr2, kIndiv2, marr2));
    LogLine(run, "DeBug:  ");
  }
}

void Pop(Run& run, int16_t& marr1, int16_t& marr2) {
  Trace trace(run, "Pop");
  MatchState& m = run.match;
  marr1 = 0;
  marr2 = 0;
  if (m.NumStack > 0) {
    // A NumStack beyond the table gives 0, 0 but is still lowered, so repeated calls come down to
    // entries that exist.
    if (m.NumStack <= m.StackCapacity()) {
      const FamilyPair& top = m.FamilyStack[static_cast<size_t>(m.NumStack)];
      marr1 = top.Marr1;
      marr2 = top.Marr2;
    }
    --m.NumStack;
  }
  if (run.settings.DebugFlag == 1) {
    LogLine(run, "DeBug:  ");
    LogLine(run, StackLine("DeBug:  Pop <-- ", marr1, marr2, m.NumStack));
  }
}

}  // namespace kl
