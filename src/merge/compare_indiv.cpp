#include "merge/compare_indiv.h"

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
#include "paf/names.h"
#include "paf/notes.h"
#include "report/format.h"
#include "report/log.h"
#include "screens/notes_screen.h"
#include "screens/record_screens.h"
#include "ui/help.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

namespace {

// One Source #1 or Source #2 note as compared: its records and, when needed, its lines.
struct NoteSide {
  std::vector<NoteRec> recs;
  int16_t n = 0;
  std::vector<std::string> lines;
  int16_t count = 0;
  bool linesCut = false;  // the lines stop at NoteLines: the note was read in part
};

void readChain(Run& run, int16_t fileNo, int16_t first, NoteSide& side) {
  NoteChain(run, fileNo, first, side.n, side.recs,
            static_cast<size_t>(std::max<int16_t>(run.settings.NoteRecsPerIndiv, 0)));
}

// The lines of a side; Room > 0 pads the table to Room entries, as the notes screen
// shows it. The save needs no padding: the room goes with the note instead.
void toLines(Run& run, NoteSide& side, size_t room) {
  side.linesCut = NotesToString(run, side.recs, side.count, side.lines);
  if (side.lines.size() < room) side.lines.resize(room);
}

bool sameTexts(const NoteSide& a, const NoteSide& b) {
  if (a.n != b.n) return false;
  for (int16_t k = 0; k < b.n; ++k)
    if (a.recs[static_cast<size_t>(k)].NoteText != b.recs[static_cast<size_t>(k)].NoteText) return false;
  return true;
}

// One differing field of the pass: its window, and the replacement on the user's word.
void mergeField(Run& run, IndivField field, IndivRec& i1, const IndivRec& i2, MergeOutcome& o) {
  switch (field) {
    case IndivField::Name: MergeName2(run, 8, i1, i2, o); break;
    case IndivField::Sex:
      MergeValue(run, 8, "Sex", std::string(1, i1.Sex), std::string(1, i2.Sex), o, [&] { i1.Sex = i2.Sex; });
      break;
    case IndivField::Id:
      MergeValue(run, 8, "ID", TrimmedId(i1), TrimmedId(i2), o, [&] { i1.IdNumber = i2.IdNumber; });
      break;
    case IndivField::BirthDate: MergeDates4(run, 8, i1.BirthDate, i2.BirthDate, "BirthDay", o); break;
    case IndivField::BirthPlace: MergeBirthPlace(run, 9, i1, i2, o); break;
    case IndivField::ChrDate: MergeDates4(run, 10, i1.ChrDate, i2.ChrDate, "Christening Date", o); break;
    case IndivField::ChrPlace: MergeChristnPlace(run, 11, i1, i2, o); break;
    case IndivField::DeathDate: MergeDates4(run, 12, i1.DeathDate, i2.DeathDate, "Death Date", o); break;
    case IndivField::DeathPlace: MergeDeathPlace(run, 13, i1, i2, o); break;
    case IndivField::BurialDate: MergeDates4(run, 14, i1.BurialDate, i2.BurialDate, "Burial Date", o); break;
    case IndivField::BurialPlace: MergeBurialPlace(run, 15, i1, i2, o); break;
    case IndivField::SealParDate: MergeDates3(run, 15, i1.SealParDate, i2.SealParDate, "Parent Sealing Date", o); break;
    case IndivField::SealParTemple:
      MergeNames(run, 15, i1.SealParTemple, i2.SealParTemple, "Parent Sealing Temple", o);
      break;
    case IndivField::BaptDate: MergeDates3(run, 15, i1.BaptDate, i2.BaptDate, "Baptism Date", o); break;
    case IndivField::BaptTemple: MergeNames(run, 15, i1.BaptTemple, i2.BaptTemple, "Baptism Temple", o); break;
    case IndivField::EndowDate: MergeDates3(run, 15, i1.EndowDate, i2.EndowDate, "Endowment Date", o); break;
    case IndivField::EndowTemple: MergeNames(run, 15, i1.EndowTemple, i2.EndowTemple, "Endowment Temple", o); break;
  }
}

// The notes of both sides and what a pass decided about them.
struct IndivNotes {
  NoteSide one, two;
  int16_t lastNote1 = 0;  // the note number of the last record read, where the old chain ends
  bool shown = false;
  // Whether the Source #2 note lines go into the note of Source #1 on saving. Equal
  // notes are never copied a second time; when the notes are compared, only after
  // the user documented or replaced them ("No change" keeps the note as it is).
  bool add2 = false;
  size_t room1 = 0, room2 = 0;

  void read1(Run& run, int16_t notePtr) {
    readChain(run, kNotes1, notePtr, one);
    lastNote1 = one.n > 0 ? one.recs[static_cast<size_t>(one.n - 1)].NoteNo : int16_t{0};
  }
  void toLinesBoth(Run& run, bool padded) {
    toLines(run, one, padded ? room1 : 0);
    toLines(run, two, padded ? room2 : 0);
  }
};

// The notes step of a pass when notes are compared: the notes shown on request and
// their merge choice.
void compareNotes(Run& run, ComparePass& screen, const std::string& name2, IndivNotes& notes, MergeOutcome& o) {
  bool differ = false;
  if (notes.one.n == notes.two.n) differ = notes.two.n > 0 && !sameTexts(notes.one, notes.two);
  else if (notes.two.n > 0) differ = true;
  else o.differences += "Notes, ";
  if (!differ) return;
  const int16_t before = o.doc.NDoc();
  screen.Draw();
  if (run.settings.CompareMode != 1) {
    const int16_t k = GetResponse(run, 12, " Notes are different ... Press 'S' to skip viewing ", " s ");
    if (k != 'S' && k != 's') {
      notes.toLinesBoth(run, true);
      notes.shown = true;
      DisplayNotes(run, name2, notes.one.count, notes.one.lines, notes.two.count, notes.two.lines);
    }
  }
  int16_t ignored = 0;
  std::string v1 = " or Appended ", v2 = "Notes from Source #2 ";
  MergeChoice(run, 15, "Notes", v1, v2, ignored, o);
  if (o.doc.NDoc() > before) {
    o.changed = 1;
    notes.add2 = true;
  }
}

// The kept pass: the log and documentation lines, and on a change the notes and the
// record written.
void saveIndiv(Run& run, IndivRec& indiv1, const IndivRec& indiv2, const std::string& name2, IndivNotes& notes,
               const MergeOutcome& o) {
  std::string line = "  RIN #";
  line.reserve(32 + name2.size());
  line += RecordNumberField(indiv1.Rin);
  line += " <Comp> ";
  line += RecordNumberField(indiv2.Rin);
  line += ": ";
  line += name2;
  LogLine(run, line);
  run.match.IndivCmpd.Set(indiv2.Rin, indiv1.Rin);
  if (!DocumentKeptPass(run, o, run.counters.RINChangeCtr, false)) return;
  if (!notes.shown) notes.toLinesBoth(run, false);
  PresentNote note{std::move(notes.one.lines),
                   notes.one.count,
                   notes.one.n,
                   notes.lastNote1,
                   ChainReadInPart(notes.one.recs) || notes.one.linesCut,
                   notes.room1};
  const size_t count2 =
      notes.add2 ? std::min<size_t>(static_cast<size_t>(std::max<int16_t>(notes.two.count, 0)), notes.two.lines.size())
                 : 0;
  AppendNotes(run, indiv1, note, {std::span<const std::string>(notes.two.lines).first(count2), o.doc.lines});
  WriteIndiv(run, kIndiv1, indiv1.Rin, indiv1);
}

}  // namespace

void CompMergeIndiv(Run& run, IndivRec& indiv1, const IndivRec& indiv2, const std::string& name2) {
  Trace t(run, "CompMergeIndiv");
  const int16_t state = run.match.IndivCmpd[indiv2.Rin];
  // Only a pair made and not yet compared; a declined individual is not paired.
  if (state >= 0 || state == kDeclined) return;

  const Settings& s = run.settings;
  run.console.color(s.ColText, s.ColBackground, s.ColBorder);
  if (s.DisplayFreeMemory == 1) ShowFreeMemory(run);

  IndivNotes notes;
  notes.read1(run, indiv1.NotePtr);
  readChain(run, kNotes2, indiv2.NotePtr, notes.two);
  notes.room1 = 2 * static_cast<size_t>(std::max<int16_t>(s.NoteLines, 0)) + kIndivDocRoom;
  notes.room2 = static_cast<size_t>(std::max<int16_t>(s.NoteLines, 0));
  const IndivRec backup1 = indiv1;

  auto show1 = [&] { DisplayIndiv1(run, 4, kIndiv1, indiv1); };
  ComparePass screen(
      run, "INDIVIDUAL INFORMATION",
      [&] {
        show1();
        DisplayIndiv2(run, 4, kIndiv2, indiv2);
      },
      show1);
  MergeOutcome out(kIndivDocRoom);
  auto pass = [&] {
    out.doc.clear();
    out.changed = 0;
    out.differences.clear();
    out.changes.clear();
    notes.shown = false;
    notes.add2 = s.CompareNotes != 1 && notes.two.n > 0 && !sameTexts(notes.one, notes.two);
    screen.Walk(out, IndivDifferences(indiv1, indiv2), [&](IndivField f) { mergeField(run, f, indiv1, indiv2, out); });
    if (out.changed != -1 && s.CompareNotes == 1) compareNotes(run, screen, name2, notes, out);
  };
  auto undo = [&] {
    indiv1 = backup1;
    notes.read1(run, indiv1.NotePtr);
    notes.shown = false;
  };
  screen.Loop(out, "Do you want to save these changes?", pass, undo);

  saveIndiv(run, indiv1, indiv2, name2, notes, out);
  screen.Close();
  CountUp(run.counters.NumIndivCompared1);
  CountUp(run.counters.NumIndivCompared2);
  CountUp(run.counters.NumNoteCompared1, notes.one.n);
  CountUp(run.counters.NumNoteCompared2, notes.two.n);
}

}  // namespace kl
