#include "merge/change_notes.h"

#include <algorithm>

#include "core/run.h"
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

// Gives the chain starting at First (ending at Last) back to the free chain headed
// by note record 1.
void freeChain(Run& run, int16_t first, int16_t last) {
  NoteRec head;
  ReadNotes(run, fileno::Notes1, 1, head);
  const int16_t oldFree = head.NoteLink;
  head.NoteLink = first;
  head.NoteText.fill(0);
  const std::string mark = "1st Deleted Note";
  std::copy(mark.begin(), mark.end(), head.NoteText.begin() + 1);
  WriteNotes(run, fileno::Notes1, 1, head);
  if (last == 0) DisplayErrorG(run, 15, "LastNotePtr is not defined in AppendNotes ");
  NoteRec tail;
  ReadNotes(run, fileno::Notes1, last, tail);
  tail.NoteLink = oldFree;
  WriteNotes(run, fileno::Notes1, last, tail);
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

void AppendNotes(Run& run, IndivRec& rec, int16_t& count, std::vector<std::string>& lines, int16_t count2,
                 std::span<const std::string> lines2, int16_t nDoc, std::span<const std::string> docLines,
                 int16_t oldRecs, int16_t lastNotePtr, bool oldNoteInPart) {
  Trace t(run, "AppendNotes");
  const Settings& s = run.settings;
  if (lines.size() < NoteLineRoom(s)) lines.resize(NoteLineRoom(s));
  const size_t room = lines.size();
  size_t n = static_cast<size_t>(std::clamp<int>(count, 0, static_cast<int>(room)));
  const size_t nDocs = static_cast<size_t>(std::clamp<int>(nDoc, 0, static_cast<int>(docLines.size())));
  const size_t nAdd = static_cast<size_t>(std::clamp<int>(count2, 0, static_cast<int>(lines2.size())));

  // Rewriting a note read only in part would give its unread records back to the
  // free chain and lose them. A note with no record read at all is such a note too.
  if (rec.NotePtr > 0 && oldRecs <= 0) oldNoteInPart = true;
  if (rec.NotePtr > 0 && !oldNoteInPart && lastNotePtr > 0) {
    NoteRec last;
    ReadNotes(run, fileno::Notes1, lastNotePtr, last);
    oldNoteInPart = last.NoteLink != 0;
  }
  const std::string name = IndivName(run, rec, 1);
  if (rec.NotePtr > 0 && oldNoteInPart) {
    DisplayWarning(run, 15,
                   "The notes of " + name + ", RIN #" + NumText(rec.Rin) +
                       " were read only in part; they are kept unchanged and this change is documented in the "
                       "log only ");
    docToLog(run, name, docLines, nDocs, lines2, nAdd);
    return;
  }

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
  const size_t old = n;

  std::vector<std::string> adds;
  if (s.DocInNotes == 1) adds.assign(docLines.begin(), docLines.begin() + static_cast<std::ptrdiff_t>(nDocs));
  adds.insert(adds.end(), lines2.begin(), lines2.begin() + static_cast<std::ptrdiff_t>(nAdd));

  // The block must close within the table: room for its heading and the End line
  // first, then what fits of the new lines.
  if (n + heading.size() + 1 > room) {
    DisplayWarning(run, 15,
                   "The notes of " + name + ", RIN #" + NumText(rec.Rin) +
                       " have no room for a change block; they are kept unchanged and this change is documented "
                       "in the log only ");
    docToLog(run, name, docLines, nDocs, lines2, nAdd);
    return;
  }
  const size_t fits = room - n - heading.size() - 1;
  if (adds.size() > fits) {
    DisplayWarning(run, 15,
                   "The notes of " + name + ", RIN #" + NumText(rec.Rin) + " have room for" +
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
  count = static_cast<int16_t>(n);

  int16_t save = 1;
  if (!(s.CompareMode == 1 || run.merge.Aut0 == 1 || old == 0)) {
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
    NoteEditor(run, "Edit New Notes for - " + name.substr(0, 46), 2, 24, count, lines, save);
    RestoreScreen(run);
  }
  if (save != 1) return;

  if (rec.NotePtr == 1) {
    // Record 1 heads the free chain and never holds a note; giving it back would
    // make the free chain loop.
    DisplayErrorG(run, 15, "Note #1 is not a note of RIN #" + NumText(rec.Rin) + "; its old note is not freed");
  } else if (rec.NotePtr > 0) {
    freeChain(run, rec.NotePtr, lastNotePtr);
  }
  int16_t first = 0, written = 0;
  SaveNotes(run, fileno::Notes1, count, lines, first, written);
  if (written > 0) rec.NotePtr = first;
  CountUp(run.counters.NoteAddedCtr, written - oldRecs);
}

std::string DocInsertIndiv(Run& run, std::string_view role, IndivRec& rec, const MarrRec& marr) {
  Trace t(run, "DocInsertIndiv");
  const std::string name = ReadIndivName(run, fileno::Indiv1, rec.Rin).substr(0, 70);
  const std::string couple = MarriageNames(run, fileno::Indiv1, marr.Husband, marr.Wife).substr(0, 70);
  const std::string r(role);
  std::string text = "* Inserted " + r + ":  Source #1, RIN #" + NumText(rec.Rin) + ": " + name +
                     " into Source #1, MRIN #" + NumText(marr.Mrin) + ": " + couple;
  PrtText2DocFile(run, text, 75);

  std::vector<NoteRec> notes;
  int16_t n = 0;
  NoteChain(run, fileno::Notes1, rec.NotePtr, n, notes, NoteRecRoom(run.settings));
  std::vector<std::string> lines;
  int16_t count = 0;
  NotesToString(run, notes, count, lines);
  lines.resize(NoteLineRoom(run.settings));
  const int16_t lastNotePtr = n > 0 ? notes[static_cast<size_t>(n - 1)].NoteNo : 0;
  const bool inPart = ChainReadInPart(notes) || LinesReadInPart(run, notes);

  const std::vector<std::string> doc = {"Inserted as a " + r + " in Marriage #" + NumText(marr.Mrin) + ";",
                                        "  " + couple};
  AppendNotes(run, rec, count, lines, 0, {}, 2, doc, n, lastNotePtr, inPart);
  return name;
}

}  // namespace kl
