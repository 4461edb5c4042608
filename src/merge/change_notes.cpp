#include "merge/change_notes.h"

#include <algorithm>

#include "core/run.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "paf/notes.h"
#include "report/doc.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/note_editor.h"
#include "ui/windows.h"

namespace kl {

namespace {

const char kStartLine[] = "******* Start *******";
const char kEndLine[] = "******** End ********";
constexpr size_t kDateLineKey = 35;  // "Changes made by VARK: on " + MM-DD-YYYY

std::string joined(std::span<const std::string> lines, size_t n, std::string_view sep) {
  std::string s;
  for (size_t i = 0; i < n && i < lines.size(); ++i) {
    if (i > 0) s += sep;
    s += lines[i];
  }
  return s;
}

// The documentation of a change that cannot go into the notes goes to the log, so
// that it is not lost; so do the note lines that were to be added (those of Source #2).
void docToLog(Run& run, const std::string& name, std::span<const std::string> docLines, size_t nDoc,
              std::span<const std::string> added, size_t nAdded) {
  std::string text = joined(docLines, nDoc, "; ");
  for (size_t i = 0; i < nAdded && i < added.size(); ++i) {
    if (added[i].empty()) continue;
    if (!text.empty()) text += "; ";
    text += added[i];
  }
  if (text.empty()) return;
  text = "* Documentation for " + name + " kept in this file only: " + text;
  PrtText2DocFile(run, text, 75);
}

// A change that cannot go into the notes: the notes are kept as they are, a counted
// warning says why (Why follows the name and RIN), and the change goes to the log.
void keptInLogOnly(Run& run, const std::string& name, int16_t rin, const std::string& why, NoteAdditions add) {
  DisplayWarning(run, 15,
                 "The notes of " + name + ", RIN #" + NumText(rin) + why +
                     "; they are kept unchanged and this change is documented in the log only ");
  docToLog(run, name, add.docLines, add.docLines.size(), add.lines2, add.lines2.size());
}

// Gives the chain starting at First (ending at Last) back to the free chain headed
// by note record 1.
void freeChain(Run& run, int16_t first, int16_t last) {
  NoteRec head;
  ReadNotes(run, kNotes1, 1, head);
  const int16_t oldFree = head.NoteLink;
  head.NoteLink = first;
  head.NoteText.fill(0);
  const std::string mark = "1st Deleted Note";
  std::copy(mark.begin(), mark.end(), head.NoteText.begin() + 1);
  WriteNotes(run, kNotes1, 1, head);
  if (last == 0) DisplayErrorG(run, 15, "LastNotePtr is not defined in AppendNotes ");
  NoteRec tail;
  ReadNotes(run, kNotes1, last, tail);
  tail.NoteLink = oldFree;
  WriteNotes(run, kNotes1, last, tail);
}

}  // namespace

size_t NoteLineRoom(const Settings& s) { return static_cast<size_t>(std::max<int>(s.NoteLines, 0)) + 8; }

size_t NoteRecRoom(const Settings& s) {
  const int lines = std::max<int>(s.NoteLines, 0);
  return static_cast<size_t>(std::max(1, (lines + 1) / 3));
}

bool ChainReadInPart(std::span<const NoteRec> recs) { return !recs.empty() && recs.back().NoteLink != 0; }

bool LinesReadInPart(Run& run, std::span<const NoteRec> recs) {
  return !recs.empty() && UnpackNotes(recs, run.settings.NoteLines).tooManyLines;
}

std::string ChangeBlockDateLine(Run& run) {
  const std::string time = run.clock.time();
  return "Changes made by VARK: on " + run.clock.date() + " at " + time.substr(0, 5);
}

PresentNote ReadPresentNote(Run& run, int16_t notePtr, size_t recRoom) {
  std::vector<NoteRec> recs;
  PresentNote note;
  NoteChain(run, kNotes1, notePtr, note.recs, recs, recRoom);
  NotesToString(run, recs, note.count, note.lines);
  note.lines.resize(NoteLineRoom(run.settings));
  note.lastNotePtr = note.recs > 0 ? recs[static_cast<size_t>(note.recs - 1)].NoteNo : int16_t{0};
  note.inPart = ChainReadInPart(recs) || LinesReadInPart(run, recs);
  return note;
}

namespace {

// Whether the note must be kept as it is: rewriting a note read only in part would
// give its unread records back to the free chain and lose them. A note with no record
// read at all is such a note too, and so is one whose last record read links further.
bool keptAsItIs(Run& run, const IndivRec& rec, const PresentNote& note) {
  if (rec.NotePtr <= 0) return false;
  if (note.recs <= 0 || note.inPart) return true;
  if (note.lastNotePtr <= 0) return false;
  NoteRec last;
  ReadNotes(run, kNotes1, note.lastNotePtr, last);
  return last.NoteLink != 0;
}

// The lines of the change block that fit in the table, the others to the log.
// Returns false when not even the block's heading and End line fit.
bool fillChangeBlock(Run& run, const std::string& name, int16_t rin, PresentNote& note, NoteAdditions add,
                     size_t& old) {
  std::vector<std::string>& lines = note.lines;
  const size_t room = lines.size();
  size_t n = static_cast<size_t>(std::clamp<int>(note.count, 0, static_cast<int>(room)));

  // Today's block: the dated line, then the title and submitter of Source #2.
  const std::string dateLine = ChangeBlockDateLine(run);
  const std::string key = dateLine.substr(0, kDateLineKey);
  const std::string title = "Title - " + UpToNul(run.paf.Title2);
  const std::string submitter = "Submitter - " + UpToNul(run.paf.Submitter2);
  auto at = [&](size_t i) -> const std::string& {
    static const std::string none;
    return i < n ? lines[i] : none;
  };
  bool today = false;
  for (size_t m = 0; m < n && !today; ++m)
    today = lines[m].compare(0, kDateLineKey, key) == 0 && at(m + 1) == title && at(m + 2) == submitter;

  std::vector<std::string> heading;
  if (today && n > 0 && lines[n - 1] == kEndLine) {
    --n;
  } else {
    heading = {"", dateLine, title, submitter, kStartLine};
  }
  old = n;

  std::vector<std::string> adds;
  if (run.settings.DocInNotes == 1) adds.assign(add.docLines.begin(), add.docLines.end());
  adds.insert(adds.end(), add.lines2.begin(), add.lines2.end());

  // The block must close within the table: room for its heading and the End line
  // first, then what fits of the new lines.
  if (n + heading.size() + 1 > room) {
    keptInLogOnly(run, name, rin, " have no room for a change block", add);
    return false;
  }
  const size_t fits = room - n - heading.size() - 1;
  if (adds.size() > fits) {
    DisplayWarning(run, 15,
                   "The notes of " + name + ", RIN #" + NumText(rin) + " have room for" +
                       NumText(static_cast<int32_t>(fits)) + " of the" + NumText(static_cast<int32_t>(adds.size())) +
                       " new note lines; the rest are kept in the log only ");
    const std::span<const std::string> rest(adds.begin() + static_cast<std::ptrdiff_t>(fits), adds.end());
    docToLog(run, name, {}, 0, rest, rest.size());
    adds.resize(fits);
  }
  for (std::string& l : heading) lines[n++] = std::move(l);
  for (std::string& l : adds) lines[n++] = std::move(l);
  lines[n++] = kEndLine;
  for (size_t i = n; i < lines.size(); ++i) lines[i].clear();
  note.count = static_cast<int16_t>(n);
  return true;
}

// The note editor on the block; true when the user saves.
bool editedAndSaved(Run& run, const std::string& name, PresentNote& note) {
  const Settings& s = run.settings;
  int16_t save = 1;
  int16_t row = 0, col = 0;
  NewScreen(run, row, col);
  Console& con = run.console;
  con.color(s.ColText, s.ColBackground);
  con.cls();
  con.color(s.ColBackground, s.ColTitles);
  con.locate(25, 1);
  con.print(" F2 - SAVE ");
  con.locate(25, 33);
  con.print(" F4 - DON'T SAVE ");
  con.color(s.ColText, s.ColBackground);
  FunKey(run, 3, 1);
  NoteEditor(run, "Edit New Notes for - " + name.substr(0, 46), 2, 24, note.count, note.lines, save);
  RestoreScreen(run);
  return save == 1;
}

}  // namespace

NoteChange AppendNotes(Run& run, IndivRec& rec, PresentNote& note, NoteAdditions add) {
  Trace t(run, "AppendNotes");
  const Settings& s = run.settings;
  if (note.lines.size() < NoteLineRoom(s)) note.lines.resize(NoteLineRoom(s));

  const std::string name = IndivName(run, rec, 1);
  if (keptAsItIs(run, rec, note)) {
    keptInLogOnly(run, name, rec.Rin, " were read only in part", add);
    return NoteChange::LoggedOnly;
  }
  size_t old = 0;
  if (!fillChangeBlock(run, name, rec.Rin, note, add, old)) return NoteChange::LoggedOnly;

  const bool atOnce = s.CompareMode == 1 || run.merge.Aut0 == 1 || old == 0;
  if (!atOnce && !editedAndSaved(run, name, note)) return NoteChange::NotSaved;

  if (rec.NotePtr == 1) {
    // Record 1 heads the free chain and never holds a note; giving it back would
    // make the free chain loop.
    DisplayErrorG(run, 15, "Note #1 is not a note of RIN #" + NumText(rec.Rin) + "; its old note is not freed");
  } else if (rec.NotePtr > 0) {
    freeChain(run, rec.NotePtr, note.lastNotePtr);
  }
  int16_t first = 0, written = 0;
  SaveNotes(run, kNotes1, note.count, note.lines, first, written);
  if (written > 0) rec.NotePtr = first;
  CountUp(run.counters.NoteAddedCtr, written - note.recs);
  return NoteChange::Saved;
}

std::string DocInsertIndiv(Run& run, std::string_view role, IndivRec& rec, const MarrRec& marr) {
  Trace t(run, "DocInsertIndiv");
  const std::string name = ReadIndivName(run, kIndiv1, rec.Rin).substr(0, 70);
  const std::string couple = MarriageNames(run, kIndiv1, marr.Husband, marr.Wife).substr(0, 70);
  const std::string r(role);
  std::string text = "* Inserted " + r + ":  Source #1, RIN #" + NumText(rec.Rin) + ": " + name +
                     " into Source #1, MRIN #" + NumText(marr.Mrin) + ": " + couple;
  PrtText2DocFile(run, text, 75);

  PresentNote note = ReadPresentNote(run, rec.NotePtr, NoteRecRoom(run.settings));
  const std::vector<std::string> doc = {"Inserted as a " + r + " in Marriage #" + NumText(marr.Mrin) + ";",
                                        "  " + couple};
  AppendNotes(run, rec, note, {{}, doc});
  return name;
}

}  // namespace kl
