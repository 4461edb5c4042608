// Stand-ins for the individual and marriage compare and the change notes, which are
// being written beside the family step: just what the family step relies on.
#include <cmath>

#include "compare_family_stubs.h"
#include "core/run.h"
#include "merge/change_notes.h"
#include "merge/compare_indiv.h"
#include "merge/compare_marriage.h"
#include "paf/indiv.h"
#include "paf/names.h"

namespace kl {

namespace test {
// Shared by the functions below, which append to it; none of them clears it.
std::vector<std::string> g_calls;
}

size_t NoteLineRoom(const Settings& s) { return static_cast<size_t>(s.NoteLines) + 8; }
// A third of the note lines, rounded, and at least one record: 100 lines give 33, and 1 line gives
// 1 instead of 0.
size_t NoteRecRoom(const Settings& s) {
  return static_cast<size_t>(std::max(1L, std::lround(s.NoteLines / 3.0)));
}

void AppendNotes(Run&, IndivRec& rec, int16_t&, std::vector<std::string>&, int16_t count2,
                 std::span<const std::string>, int16_t nDoc, std::span<const std::string> docLines, int16_t, int16_t,
                 bool) {
  std::string call = "AppendNotes RIN" + std::to_string(rec.Rin) + " +" + std::to_string(count2);
  // Stops at the smaller of nDoc and the lines really given, so a count that is too large does not
  // read past the span.
  for (int16_t i = 0; i < nDoc && static_cast<size_t>(i) < docLines.size(); ++i) call += " | " + docLines[i];
  test::g_calls.push_back(call);
}

std::string DocInsertIndiv(Run& run, std::string_view role, IndivRec& rec, const MarrRec& marr) {
  test::g_calls.push_back("DocInsertIndiv " + std::string(role) + " RIN" + std::to_string(rec.Rin) + " MRIN" +
                          std::to_string(marr.Mrin));
  // The name comes from the Source #1 file by RIN, not from the record passed in.
  return ReadIndivName(run, fileno::Indiv1, rec.Rin);
}

void CompMergeIndiv(Run& run, IndivRec& indiv1, const IndivRec& indiv2, const std::string&) {
  // An entry of 0 or more returns before anything is recorded. A negative one is replaced by the
  // Source #1 RIN, so a repeated call adds no second entry.
  if (run.match.IndivCmpd[indiv2.Rin] >= 0) return;
  test::g_calls.push_back("CompMergeIndiv " + std::to_string(indiv1.Rin) + "/" + std::to_string(indiv2.Rin));
  run.match.IndivCmpd.Set(indiv2.Rin, indiv1.Rin);
}

void CompMergeMarriage(Run& run, MarrRec& marr1, IndivRec&, IndivRec&, const MarrRec& marr2, int16_t& changed,
                       std::string& changes) {
  // Recorded before the check below, so unlike the individual compare a call that then does
  // nothing still shows in the list.
  test::g_calls.push_back("CompMergeMarriage " + std::to_string(marr1.Mrin) + "/" + std::to_string(marr2.Mrin) +
                          " changed " + std::to_string(changed) + " " + changes);
  if (run.match.MarrCmpd[marr2.Mrin] >= 0) return;
  // The record goes to disk only when the caller reports a change with 1.
  if (changed == 1) WriteMarrg(run, fileno::Marr1, marr1.Mrin, marr1);
  run.match.MarrCmpd.Set(marr2.Mrin, marr1.Mrin);
}

}  // namespace kl
