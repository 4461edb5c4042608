#include "merge/compare_marriage.h"

#include <algorithm>
#include <vector>

#include "core/run.h"
#include "match/match_state.h"
#include "merge/change_notes.h"
#include "merge/compare_pass.h"
#include "merge/differences.h"
#include "merge/merge_choices.h"
#include "paf/dates.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/notes.h"
#include "report/format.h"
#include "report/log.h"
#include "screens/record_screens.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

namespace {

// Appends the documentation of the marriage to the notes of one Source #1 spouse
// and writes the spouse. A spouse record that is not the marriage's is read afresh,
// so that the documentation never lands in someone else's notes.
void documentSpouse(Run& run, int16_t rin, IndivRec& spouse, const DocList& doc) {
  if (rin <= 0) return;
  if (spouse.Rin != rin) ReadIndiv(run, kIndiv1, rin, spouse);
  PresentNote note =
      ReadPresentNote(run, spouse.NotePtr, static_cast<size_t>(std::max<int16_t>(run.settings.NoteRecsPerIndiv, 0)));
  AppendNotes(run, spouse, note, {{}, doc.lines});
  WriteIndiv(run, kIndiv1, spouse.Rin, spouse);
}

// One differing field of the pass: its window, and the replacement on the user's word.
void mergeField(Run& run, MarrField field, MarrRec& m1, const MarrRec& m2, MergeOutcome& o) {
  switch (field) {
    case MarrField::MarrDate: MergeDates4(run, 8, m1.MarrDate, m2.MarrDate, "Marriage Day", o); break;
    case MarrField::MarrPlace: MergeMarriagePlace(run, 9, m1, m2, o); break;
    case MarrField::SealDate: MergeDates3(run, 10, m1.SealDate, m2.SealDate, "Sealing Day", o); break;
    case MarrField::SealTemple: MergeNames(run, 11, m1.SealTemple, m2.SealTemple, "Marriage Sealing Temple", o); break;
    case MarrField::Divorced:
      MergeValue(run, 12, "Divorce Flag", std::string(1, m1.Divorced), std::string(1, m2.Divorced), o,
                 [&] { m1.Divorced = m2.Divorced; });
      break;
  }
}

// The kept pass: the log and documentation lines, and on a change the notes of both
// spouses written.
void saveMarriage(Run& run, MarrRec& marr1, IndivRec& husband1, IndivRec& wife1, const MarrRec& marr2,
                  const std::string& couple, const MergeOutcome& o) {
  LogLine(run, "  MRIN #" + RecordNumberField(marr1.Mrin) + " <Comp> " + RecordNumberField(marr2.Mrin) + ": " + couple);
  run.match.MarrCmpd.Set(marr2.Mrin, marr1.Mrin);
  if (!DocumentKeptPass(run, o, run.counters.MRINChangeCtr, true)) return;
  documentSpouse(run, marr1.Husband, husband1, o.doc);
  documentSpouse(run, marr1.Wife, wife1, o.doc);
}

}  // namespace

void CompMergeMarriage(Run& run, MarrRec& marr1, IndivRec& husband1, IndivRec& wife1, const MarrRec& marr2,
                       FamilyChanges& family) {
  Trace t(run, "CompMergeMarriage");
  const std::string couple = MarriageNames(run, kIndiv2, marr2.Husband, marr2.Wife);
  const int16_t state = run.match.MarrCmpd[marr2.Mrin];
  if (state == 0 || state == kDeclined) {
    DisplayErrorG(run, 15, "Tried to compare non cross referanced marriage. Source 2;#" + NumText(marr2.Mrin));
    return;
  }
  if (state > 0) {
    DisplayWarning(run, 15, "Tried to compare all ready compared marriage. Source 2;#" + NumText(marr2.Mrin));
    return;
  }

  const Settings& s = run.settings;
  run.console.color(s.ColText, s.ColBackground, s.ColBorder);
  if (s.DisplayFreeMemory == 1) ShowFreeMemory(run);
  const MarrRec backup1 = marr1;

  auto show1 = [&] { DisplayMarr1(run, 4, kMarr1, kIndiv1, marr1); };
  ComparePass screen(
      run, "MARRIAGE INFORMATION",
      [&] {
        show1();
        DisplayMarr2(run, 4, kMarr2, kIndiv2, marr2);
      },
      show1);
  MergeOutcome out(kMarrDocRoom);
  auto pass = [&] {
    out.doc.clear();
    out.differences.clear();
    // What the family step changed before is kept through every pass.
    out.changes = family.text;
    out.changed = family.changed;
    screen.Walk(out, MarrDifferences(marr1, marr2), [&](MarrField f) { mergeField(run, f, marr1, marr2, out); });
  };
  screen.Loop(out, " Do you want to save these changes?", pass, [&] { marr1 = backup1; });

  saveMarriage(run, marr1, husband1, wife1, marr2, couple, out);
  family.changed = out.changed;
  family.text = out.changes;
  CountUp(run.counters.NumMarrCompared1);
  CountUp(run.counters.NumMarrCompared2);
  screen.Close();
}

}  // namespace kl
