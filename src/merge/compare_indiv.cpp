#include "merge/compare_indiv.h"

#include <algorithm>
#include <vector>

#include "core/run.h"
#include "match/match_state.h"
#include "merge/change_notes.h"
#include "merge/merge_choices.h"
#include "paf/dates.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "paf/notes.h"
#include "report/doc.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/help.h"
#include "screens/notes_screen.h"
#include "screens/record_screens.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

namespace {

void addCounter(int16_t& counter, int32_t by) { counter = static_cast<int16_t>(counter + by); }

std::string trimmedId(const IndivRec& r) {
  std::string s = UpToNul(std::string_view(r.IdNumber.data(), r.IdNumber.size()));
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A record number as the format field "#####" shows it: right-aligned in five places,
// "%" before a number that does not fit.
std::string numberField5(int16_t n) {
  const std::string digits = std::to_string(n);
  return (digits.size() > 5 ? std::string("%") : std::string(5 - digits.size(), ' ')) + digits;
}

bool isYesNo(int16_t k) { return k == 'Y' || k == 'y' || k == 'N' || k == 'n'; }

// One Source #1 or Source #2 note as compared: its records and, when needed, its lines.
struct NoteSide {
  std::vector<NoteRec> recs;
  int16_t n = 0;
  std::vector<std::string> lines;
  int16_t count = 0;
};

void readChain(Run& run, int16_t fileNo, int16_t first, NoteSide& side) {
  NoteChain(run, fileNo, first, side.n, side.recs,
            static_cast<size_t>(std::max<int16_t>(run.settings.NoteRecsPerIndiv, 0)));
}

void toLines(Run& run, NoteSide& side, size_t room) {
  NotesToString(run, side.recs, side.count, side.lines);
  if (side.lines.size() < room) side.lines.resize(room);
}

bool sameTexts(const NoteSide& a, const NoteSide& b) {
  if (a.n != b.n) return false;
  for (int16_t k = 0; k < b.n; ++k)
    if (a.recs[static_cast<size_t>(k)].NoteText != b.recs[static_cast<size_t>(k)].NoteText) return false;
  return true;
}

}  // namespace

void CompMergeIndiv(Run& run, IndivRec& indiv1, const IndivRec& indiv2, const std::string& name2) {
  Trace t(run, "CompMergeIndiv");
  const int16_t state = run.match.IndivCmpd[indiv2.Rin];
  // Only a pair made and not yet compared; a declined individual is not paired.
  if (state >= 0 || state == kDeclined) return;

  const Settings& s = run.settings;
  const bool compareMode = s.CompareMode == 1;
  Console& con = run.console;
  con.color(s.ColText, s.ColBackground, s.ColBorder);
  if (s.DisplayFreeMemory == 1) ShowFreeMemory(run);

  NoteSide notes1, notes2;
  readChain(run, fileno::Notes1, indiv1.NotePtr, notes1);
  readChain(run, fileno::Notes2, indiv2.NotePtr, notes2);
  // The note number of the last record read, where the old chain ends.
  auto lastNoteOf = [](const NoteSide& side) {
    return side.n > 0 ? side.recs[static_cast<size_t>(side.n - 1)].NoteNo : int16_t{0};
  };
  int16_t lastNote1 = lastNoteOf(notes1);
  const IndivRec backup1 = indiv1;
  bool drawn = false;

  const size_t room1 = 2 * static_cast<size_t>(std::max<int16_t>(s.NoteLines, 0)) + kIndivDocRoom;
  const size_t room2 = static_cast<size_t>(std::max<int16_t>(s.NoteLines, 0));

  auto draw = [&]() {
    if (drawn) return;
    int16_t r = 0, c = 0;
    NewScreen(run, r, c);
    con.color(s.ColText, s.ColBackground, s.ColBorder);
    con.cls();
    if (s.DisplayFreeMemory == 1) ShowFreeMemory(run);
    for (int16_t k : {1, 3, 5, 7}) FunKey(run, k, 1);
    CenterTitle(run, 1, "INDIVIDUAL INFORMATION");
    SourceHeader(run, 3);
    DisplayIndiv1(run, 4, fileno::Indiv1, indiv1, 0);
    DisplayIndiv2(run, 4, fileno::Indiv2, indiv2);
    drawn = true;
  };

  DocList doc(kIndivDocRoom);
  std::string differences, changes;
  int16_t changed = 0;
  bool notesShown = false;
  // Whether the Source #2 note lines go into the note of Source #1 on saving. Equal
  // notes are never copied a second time; when the notes are compared, only after
  // the user documented or replaced them ("No change" keeps the note as it is).
  bool addNotes2 = false;

  for (;;) {
    doc.clear();
    changed = 0;
    notesShown = false;
    addNotes2 = s.CompareNotes != 1 && notes2.n > 0 && !sameTexts(notes1, notes2);
    differences.clear();
    changes.clear();

    // Each field: whether the values differ, then its merge. The walk stops at the
    // first Esc.
    auto field = [&](bool differ, auto merge) {
      if (changed == -1 || !differ) return;
      draw();
      merge();
    };
    auto choice = [&](int16_t row, const char* label, std::string v1, std::string v2, auto replace) {
      int16_t r = 0;
      MergeChoice(run, row, label, v1, v2, r, doc, differences, changes);
      if (r == 1) {
        replace();
        changed = 1;
      } else if (r == -1) {
        changed = -1;
      }
    };
    auto date4Differs = [&](const Date4& a, const Date4& b) {
      int16_t y = 0;
      return DATE4(run, DateBytes(a), y) != DATE4(run, DateBytes(b), y);
    };
    auto date3Differs = [&](const Date3& a, const Date3& b) {
      return DATE3(run, DateBytes(a)) != DATE3(run, DateBytes(b));
    };

    field(indiv1.NameNo != indiv2.NameNo,
          [&] { MergeName2(run, 8, indiv1, indiv2, changed, doc, differences, changes); });
    field(indiv1.Sex != indiv2.Sex, [&] {
      choice(8, "Sex", std::string(1, indiv1.Sex), std::string(1, indiv2.Sex), [&] { indiv1.Sex = indiv2.Sex; });
    });
    field(trimmedId(indiv1) != trimmedId(indiv2), [&] {
      choice(8, "ID", trimmedId(indiv1), trimmedId(indiv2), [&] { indiv1.IdNumber = indiv2.IdNumber; });
    });
    field(date4Differs(indiv1.BirthDate, indiv2.BirthDate), [&] {
      MergeDates4(run, 8, indiv1.BirthDate, indiv2.BirthDate, "BirthDay", changed, doc, differences, changes);
    });
    field(indiv1.BirthPlace != indiv2.BirthPlace,
          [&] { MergeBirthPlace(run, 9, indiv1, indiv2, changed, doc, differences, changes); });
    field(date4Differs(indiv1.ChrDate, indiv2.ChrDate), [&] {
      MergeDates4(run, 10, indiv1.ChrDate, indiv2.ChrDate, "Christening Date", changed, doc, differences, changes);
    });
    field(indiv1.ChrPlace != indiv2.ChrPlace,
          [&] { MergeChristnPlace(run, 11, indiv1, indiv2, changed, doc, differences, changes); });
    field(date4Differs(indiv1.DeathDate, indiv2.DeathDate), [&] {
      MergeDates4(run, 12, indiv1.DeathDate, indiv2.DeathDate, "Death Date", changed, doc, differences, changes);
    });
    field(indiv1.DeathPlace != indiv2.DeathPlace,
          [&] { MergeDeathPlace(run, 13, indiv1, indiv2, changed, doc, differences, changes); });
    field(date4Differs(indiv1.BurialDate, indiv2.BurialDate), [&] {
      MergeDates4(run, 14, indiv1.BurialDate, indiv2.BurialDate, "Burial Date", changed, doc, differences, changes);
    });
    field(indiv1.BurialPlace != indiv2.BurialPlace,
          [&] { MergeBurialPlace(run, 15, indiv1, indiv2, changed, doc, differences, changes); });
    field(date3Differs(indiv1.SealParDate, indiv2.SealParDate), [&] {
      MergeDates3(run, 15, indiv1.SealParDate, indiv2.SealParDate, "Parent Sealing Date", changed, doc, differences,
                  changes);
    });
    field(indiv1.SealParTemple != indiv2.SealParTemple, [&] {
      MergeNames(run, 15, indiv1.SealParTemple, indiv2.SealParTemple, "Parent Sealing Temple", changed, doc,
                 differences, changes);
    });
    field(date3Differs(indiv1.BaptDate, indiv2.BaptDate), [&] {
      MergeDates3(run, 15, indiv1.BaptDate, indiv2.BaptDate, "Baptism Date", changed, doc, differences, changes);
    });
    field(indiv1.BaptTemple != indiv2.BaptTemple, [&] {
      MergeNames(run, 15, indiv1.BaptTemple, indiv2.BaptTemple, "Baptism Temple", changed, doc, differences, changes);
    });
    field(date3Differs(indiv1.EndowDate, indiv2.EndowDate), [&] {
      MergeDates3(run, 15, indiv1.EndowDate, indiv2.EndowDate, "Endowment Date", changed, doc, differences, changes);
    });
    field(indiv1.EndowTemple != indiv2.EndowTemple, [&] {
      MergeNames(run, 15, indiv1.EndowTemple, indiv2.EndowTemple, "Endowment Temple", changed, doc, differences,
                 changes);
    });

    if (changed != -1 && s.CompareNotes == 1) {
      bool differ = false;
      if (notes1.n == notes2.n)
        differ = notes2.n > 0 && !sameTexts(notes1, notes2);
      else if (notes2.n > 0)
        differ = true;
      else
        differences += "Notes, ";
      if (differ) {
        const int16_t before = doc.NDoc();
        draw();
        if (!compareMode) {
          const int16_t k = GetResponse(run, 12, " Notes are different ... Press 'S' to skip viewing ", " s ");
          if (k != 'S' && k != 's') {
            toLines(run, notes1, room1);
            toLines(run, notes2, room2);
            notesShown = true;
            DisplayNotes(run, name2, notes1.count, notes1.lines, notes2.count, notes2.lines);
          }
        }
        int16_t ignored = 0;
        std::string v1 = " or Appended ", v2 = "Notes from Source #2 ";
        MergeChoice(run, 15, "Notes", v1, v2, ignored, doc, differences, changes);
        if (doc.NDoc() > before) {
          changed = 1;
          addNotes2 = true;
        }
      }
    }

    // Documentation alone is a change too: the notes receive it.
    if (changed == 0 && doc.NDoc() > 0) changed = 1;
    if (compareMode) break;
    auto undo = [&] {
      indiv1 = backup1;
      readChain(run, fileno::Notes1, indiv1.NotePtr, notes1);
      lastNote1 = lastNoteOf(notes1);
      notesShown = false;
      if (drawn) DisplayIndiv1(run, 4, fileno::Indiv1, indiv1, 0);
    };
    if (changed == 1) {
      draw();
      DisplayIndiv1(run, 4, fileno::Indiv1, indiv1, 0);
      int16_t k = 0;
      do k = GetResponse(run, 1, "Do you want to save these changes?", " y/n ");
      while (!isYesNo(k));
      if (k == 'Y' || k == 'y') break;
      undo();
    } else if (changed == -1) {
      undo();
    } else {
      break;
    }
  }

  LogLine(run, "  RIN #" + numberField5(indiv1.Rin) + " <Comp> " + numberField5(indiv2.Rin) + ": " +
                   IndivName(run, indiv2, 1));
  run.match.IndivCmpd.Set(indiv2.Rin, indiv1.Rin);
  if (!differences.empty()) {
    std::string text = "  Differences: " + differences;
    PrtText2DocFile(run, text, 75);
  }
  if (changed == 1) {
    addCounter(run.counters.RINChangeCtr, 1);
    if (!changes.empty()) {
      std::string text = "* Changes: " + changes;
      PrtText2DocFile(run, text, 75);
    }
    if (!notesShown) {
      toLines(run, notes1, room1);
      toLines(run, notes2, room2);
    }
    const bool inPart = ChainReadInPart(notes1.recs) || LinesReadInPart(run, notes1.recs);
    const int16_t count2 = addNotes2 ? notes2.count : int16_t{0};
    AppendNotes(run, indiv1, notes1.count, notes1.lines, count2, notes2.lines, doc.NDoc(), doc.lines, notes1.n,
                lastNote1, inPart);
    WriteIndiv(run, fileno::Indiv1, indiv1.Rin, indiv1);
  }
  if (drawn) RestoreScreen(run);
  addCounter(run.counters.NumIndivCompared1, 1);
  addCounter(run.counters.NumIndivCompared2, 1);
  addCounter(run.counters.NumNoteCompared1, notes1.n);
  addCounter(run.counters.NumNoteCompared2, notes2.n);
}

}  // namespace kl
