#include "merge/compare_marriage.h"

#include <algorithm>
#include <vector>

#include "core/run.h"
#include "match/match_state.h"
#include "merge/change_notes.h"
#include "merge/merge_choices.h"
#include "paf/dates.h"
#include "paf/indiv.h"
#include "paf/notes.h"
#include "report/doc.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "screens/record_screens.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

namespace {

void addCounter(int16_t& counter, int32_t by) { counter = static_cast<int16_t>(counter + by); }

bool isYesNo(int16_t k) { return k == 'Y' || k == 'y' || k == 'N' || k == 'n'; }

// Appends the documentation of the marriage to the notes of one Source #1 spouse
// and writes the spouse. A spouse record that is not the marriage's is read afresh,
// so that the documentation never lands in someone else's notes.
void documentSpouse(Run& run, int16_t rin, IndivRec& spouse, const DocList& doc) {
  if (rin <= 0) return;
  if (spouse.Rin != rin) ReadIndiv(run, fileno::Indiv1, rin, spouse);
  std::vector<NoteRec> recs;
  int16_t n = 0;
  NoteChain(run, fileno::Notes1, spouse.NotePtr, n, recs,
            static_cast<size_t>(std::max<int16_t>(run.settings.NoteRecsPerIndiv, 0)));
  const int16_t lastNote = n > 0 ? recs[static_cast<size_t>(n - 1)].NoteNo : int16_t{0};
  std::vector<std::string> lines;
  int16_t count = 0;
  NotesToString(run, recs, count, lines);
  lines.resize(NoteLineRoom(run.settings));
  const bool inPart = ChainReadInPart(recs) || LinesReadInPart(run, recs);
  AppendNotes(run, spouse, count, lines, 0, {}, doc.NDoc(), doc.lines, n, lastNote, inPart);
  WriteIndiv(run, fileno::Indiv1, spouse.Rin, spouse);
}

}  // namespace

void CompMergeMarriage(Run& run, MarrRec& marr1, IndivRec& husband1, IndivRec& wife1, const MarrRec& marr2,
                       int16_t& changed, std::string& changes) {
  Trace t(run, "CompMergeMarriage");
  const std::string couple = MarriageNames(run, fileno::Indiv2, marr2.Husband, marr2.Wife);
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
  const bool compareMode = s.CompareMode == 1;
  Console& con = run.console;
  con.color(s.ColText, s.ColBackground, s.ColBorder);
  if (s.DisplayFreeMemory == 1) ShowFreeMemory(run);
  const MarrRec backup1 = marr1;
  const int16_t changedOnEntry = changed;
  const std::string changesOnEntry = changes;
  bool drawn = false;

  auto draw = [&]() {
    if (drawn) return;
    int16_t r = 0, c = 0;
    NewScreen(run, r, c);
    con.color(s.ColText, s.ColBackground, s.ColBorder);
    con.cls();
    if (s.DisplayFreeMemory == 1) ShowFreeMemory(run);
    for (int16_t k : {1, 3, 5, 7}) FunKey(run, k, 1);
    CenterTitle(run, 1, "MARRIAGE INFORMATION");
    SourceHeader(run, 3);
    DisplayMarr1(run, 4, fileno::Marr1, fileno::Indiv1, marr1, 0);
    DisplayMarr2(run, 4, fileno::Marr2, fileno::Indiv2, marr2);
    drawn = true;
  };

  DocList doc(kMarrDocRoom);
  std::string differences;
  for (;;) {
    doc.clear();
    differences.clear();
    changes = changesOnEntry;
    changed = changedOnEntry;

    auto field = [&](bool differ, auto merge) {
      if (changed == -1 || !differ) return;
      draw();
      merge();
    };
    int16_t year = 0;
    field(DATE4(run, DateBytes(marr1.MarrDate), year) != DATE4(run, DateBytes(marr2.MarrDate), year), [&] {
      MergeDates4(run, 8, marr1.MarrDate, marr2.MarrDate, "Marriage Day", changed, doc, differences, changes);
    });
    field(marr1.MarrPlace != marr2.MarrPlace,
          [&] { MergeMarriagePlace(run, 9, marr1, marr2, changed, doc, differences, changes); });
    field(DATE3(run, DateBytes(marr1.SealDate)) != DATE3(run, DateBytes(marr2.SealDate)), [&] {
      MergeDates3(run, 10, marr1.SealDate, marr2.SealDate, "Sealing Day", changed, doc, differences, changes);
    });
    field(marr1.SealTemple != marr2.SealTemple, [&] {
      MergeNames(run, 11, marr1.SealTemple, marr2.SealTemple, "Marriage Sealing Temple", changed, doc, differences,
                 changes);
    });
    field(marr1.Divorced != marr2.Divorced, [&] {
      std::string v1(1, marr1.Divorced), v2(1, marr2.Divorced);
      int16_t r = 0;
      MergeChoice(run, 12, "Divorce Flag", v1, v2, r, doc, differences, changes);
      if (r == 1) {
        marr1.Divorced = marr2.Divorced;
        changed = 1;
      } else if (r == -1) {
        changed = -1;
      }
    });

    // Documentation alone is a change too: the spouses' notes receive it.
    if (changed == 0 && doc.NDoc() > 0) changed = 1;
    if (compareMode) break;
    if (changed == 1) {
      draw();
      DisplayMarr1(run, 4, fileno::Marr1, fileno::Indiv1, marr1, 0);
      int16_t k = 0;
      do k = GetResponse(run, 1, " Do you want to save these changes?", " y/n ");
      while (!isYesNo(k));
      if (k == 'Y' || k == 'y') break;
    } else if (changed != -1) {
      break;
    }
    marr1 = backup1;
    if (drawn) DisplayMarr1(run, 4, fileno::Marr1, fileno::Indiv1, marr1, 0);
  }

  LogLine(run, FormatUsing("  MRIN _######", {static_cast<double>(marr1.Mrin)}) +
                   FormatUsing(" <Comp> #####: ", {static_cast<double>(marr2.Mrin)}) + couple);
  run.match.MarrCmpd.Set(marr2.Mrin, marr1.Mrin);
  if (!differences.empty()) {
    std::string text = "  Differences: " + differences;
    PrtText2DocFile(run, text, 75);
  }
  if (changed == 1) {
    addCounter(run.counters.MRINChangeCtr, 1);
    changes = "* Changes: " + changes;
    PrtText2DocFile(run, changes, 75);
    WriteMarrg(run, fileno::Marr1, marr1.Mrin, marr1);
    documentSpouse(run, marr1.Husband, husband1, doc);
    documentSpouse(run, marr1.Wife, wife1, doc);
  }
  addCounter(run.counters.NumMarrCompared1, 1);
  addCounter(run.counters.NumMarrCompared2, 1);
  if (drawn) RestoreScreen(run);
}

}  // namespace kl
