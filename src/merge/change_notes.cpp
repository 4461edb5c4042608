#include "merge/change_notes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/run.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "paf/notes.h"
#include "platform/clock.h"
#include "report/doc.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/note_editor.h"
#include "ui/windows.h"

namespace kl {

namespace {

constexpr std::string_view kStartLine = "******* Start *******";
constexpr std::string_view kEndLine = "******** End ********";
constexpr size_t kDateLineKey = 35;  // "Changes made by VARK: on " + MM-DD-YYYY

// The documentation of a change that cannot go into the notes goes to the log, so
// that it is not lost; so do the note lines that were to be added (those of Source #2).
template <typename Line>
void docToLog(Run& run, const std::string& name, std::span<const std::string> docLines, std::span<const Line> added) {
  std::string text;
  for (size_t i = 0; i < docLines.size(); ++i) {
    if (i > 0) text += "; ";
    text += docLines[i];
  }
  for (const Line& line : added) {
    if (std::string_view(line).empty()) continue;
    if (!text.empty()) text += "; ";
    text += line;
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
  docToLog(run, name, add.docLines, add.lines2);
}

// The dated line of a change block in Buf: "Changes made by VARK: on MM-DD-YYYY at HH:MM".
constexpr std::string_view kDatePrefix = "Changes made by VARK: on ";
using DateLineBuf = std::array<char, 64>;
std::string_view dateLineIn(Run& run, DateLineBuf& buf) {
  // One reading of the clock for the date and the time; put together on the stack,
  // as this is built for every change note.
  const ClockTime now = run.clock.now();
  size_t n = 0;
  auto add = [&](std::string_view part) {
    const size_t k = std::min(part.size(), buf.size() - n);
    std::memcpy(buf.data() + n, part.data(), k);
    n += k;
  };
  auto two = [&](int v) {
    const char digits[2] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    add({digits, 2});
  };
  auto twoDigits = [](int v) { return v >= 0 && v < 100; };
  add(kDatePrefix);
  if (twoDigits(now.month) && twoDigits(now.day) && twoDigits(now.year / 100) && now.year >= 0 && twoDigits(now.hour) &&
      twoDigits(now.minute)) {
    two(now.month);
    add("-");
    two(now.day);
    add("-");
    two(now.year / 100);
    two(now.year % 100);
    add(" at ");
    two(now.hour);
    add(":");
    two(now.minute);
  } else {
    // A value beyond its usual width: as the clock's own texts give it.
    add(DateText(now));
    add(" at ");
    add(std::string_view(TimeText(now)).substr(0, 5));
  }
  return {buf.data(), n};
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
  DateLineBuf buf;
  return std::string(dateLineIn(run, buf));
}

PresentNote ReadPresentNote(Run& run, int16_t notePtr, size_t recRoom) {
  std::vector<NoteRec> recs;
  PresentNote note;
  NoteChain(run, kNotes1, notePtr, note.recs, recs, recRoom);
  const bool linesCut = NotesToString(run, recs, note.count, note.lines);
  note.room = NoteLineRoom(run.settings);
  note.lastNotePtr = note.recs > 0 ? recs[static_cast<size_t>(note.recs - 1)].NoteNo : int16_t{0};
  note.inPart = ChainReadInPart(recs) || linesCut;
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

// Gives Rec's old chain back to the free chain before the note is written anew.
void freeOldChain(Run& run, const IndivRec& rec, const PresentNote& note) {
  if (rec.NotePtr == 1) {
    // Record 1 heads the free chain and never holds a note; giving it back would
    // make the free chain loop.
    DisplayErrorG(run, 15, "Note #1 is not a note of RIN #" + NumText(rec.Rin) + "; its old note is not freed");
  } else if (rec.NotePtr > 0) {
    freeChain(run, rec.NotePtr, note.lastNotePtr);
  }
}

// The note with its change block: the lines of the note, then the block's lines that
// fit in the table of Room lines; the others go to the log. Views into the note, the
// additions and DateBuf. Empty when not even the block's heading and End line fit.
// Old: how many lines of the note come before the block's additions.
std::vector<std::string_view> withChangeBlock(Run& run, const IndivRec& rec, const PresentNote& note, NoteAdditions add,
                                              size_t room, DateLineBuf& dateBuf, const std::string& title,
                                              const std::string& submitter, size_t& old) {
  size_t n = static_cast<size_t>(std::clamp<int>(note.count, 0, static_cast<int>(room)));
  auto at = [&](size_t i) -> std::string_view {
    return i < n && i < note.lines.size() ? std::string_view(note.lines[i]) : std::string_view();
  };

  // Today's block: the dated line, then the title and submitter of Source #2.
  const std::string_view dateLine = dateLineIn(run, dateBuf);
  const std::string_view key = dateLine.substr(0, kDateLineKey);
  bool today = false;
  for (size_t m = 0; m < n && !today; ++m)
    today = at(m).substr(0, kDateLineKey) == key && at(m + 1) == title && at(m + 2) == submitter;

  const bool extend = today && n > 0 && at(n - 1) == kEndLine;
  if (extend) --n;
  const size_t headingLines = extend ? 0 : 5;
  old = n;

  const std::span<const std::string> doc = run.settings.DocInNotes == 1 ? add.docLines : std::span<const std::string>();
  const size_t adds = doc.size() + add.lines2.size();

  // The block must close within the table: room for its heading and the End line
  // first, then what fits of the new lines.
  if (n + headingLines + 1 > room) {
    keptInLogOnly(run, IndivName(run, rec, 1), rec.Rin, " have no room for a change block", add);
    return {};
  }
  const size_t fits = room - n - headingLines - 1;
  std::vector<std::string_view> all;
  all.reserve(n + headingLines + std::min(adds, fits) + 1);
  for (size_t i = 0; i < n; ++i) all.push_back(at(i));
  if (!extend) all.insert(all.end(), {std::string_view(), dateLine, title, submitter, kStartLine});
  const size_t blockStart = all.size();
  for (const std::string& l : doc) all.emplace_back(l);
  for (const std::string& l : add.lines2) all.emplace_back(l);
  if (adds > fits) {
    const std::string name = IndivName(run, rec, 1);
    DisplayWarning(run, 15,
                   "The notes of " + name + ", RIN #" + NumText(rec.Rin) + " have room for" +
                       NumText(static_cast<int32_t>(fits)) + " of the" + NumText(static_cast<int32_t>(adds)) +
                       " new note lines; the rest are kept in the log only ");
    docToLog(run, name, {}, std::span<const std::string_view>(all).subspan(blockStart + fits));
    all.resize(blockStart + fits);
  }
  all.push_back(kEndLine);
  return all;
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
  const size_t room = std::max({note.room, note.lines.size(), NoteLineRoom(s)});

  if (keptAsItIs(run, rec, note)) {
    keptInLogOnly(run, IndivName(run, rec, 1), rec.Rin, " were read only in part", add);
    return NoteChange::LoggedOnly;
  }
  DateLineBuf dateBuf;
  const std::string title = "Title - " + UpToNul(run.paf.Title2);
  const std::string submitter = "Submitter - " + UpToNul(run.paf.Submitter2);
  size_t old = 0;
  const std::vector<std::string_view> lines =
      withChangeBlock(run, rec, note, add, room, dateBuf, title, submitter, old);
  if (lines.empty()) return NoteChange::LoggedOnly;

  int16_t first = 0, written = 0;
  const bool atOnce = s.CompareMode == 1 || run.merge.Aut0 == 1 || old == 0;
  if (atOnce) {
    freeOldChain(run, rec, note);
    SaveNotes(run, kNotes1, lines, first, written);
  } else {
    // The editor works on a table of the full room, the lines beyond the note empty.
    std::vector<std::string> table(lines.begin(), lines.end());
    table.resize(room);
    note.lines = std::move(table);
    note.count = static_cast<int16_t>(lines.size());
    if (!editedAndSaved(run, IndivName(run, rec, 1), note)) return NoteChange::NotSaved;
    freeOldChain(run, rec, note);
    SaveNotes(run, kNotes1, note.count, note.lines, first, written);
  }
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
