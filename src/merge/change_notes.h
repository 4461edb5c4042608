#pragma once
// Change notes: every change made to an individual of Source #1 is recorded in a
// dated block of that individual's own notes, and the note is written back as a
// new chain of note records (the old records go back to the free chain).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;
struct Settings;

// Table sizes the callers use: note lines NoteLines + 8, note records NoteLines / 3
// rounded to the nearest whole number (at least 1).
size_t NoteLineRoom(const Settings& s);
size_t NoteRecRoom(const Settings& s);

// Whether a note was read only in part: the chain goes on beyond its last record
// read (cut by NUMBER OF NOTE RECORDS PER INDIVIDUAL, a loop or a bad link), or its
// text holds more lines than NUMBER OF NOTE LINES. Such a note must not be rewritten.
bool ChainReadInPart(std::span<const NoteRec> recs);
bool LinesReadInPart(Run& run, std::span<const NoteRec> recs);

// The first line of a change block up to the end of the date (35 characters) and
// the whole dated line: "Changes made by VARK: on MM-DD-YYYY at HH:MM".
std::string ChangeBlockDateLine(Run& run);

// A Source #1 note as read before a change.
//   Lines[0..Count-1] are in use; the table's room is Room or Lines.size(), whichever
//     is larger, and at least NoteLineRoom. Lines beyond Count need not be there.
//   Recs: how many records of the chain were read; LastNotePtr: the note number of
//     the last of them as read (not its NoteLink).
//   InPart: the note was read only in part (see above).
struct PresentNote {
  std::vector<std::string> lines;
  int16_t count = 0;
  int16_t recs = 0;
  int16_t lastNotePtr = 0;
  bool inPart = false;
  size_t room = 0;
};

// The note of Source #1 that starts at NotePtr, its chain read up to RecRoom records
// and its lines in a table of NoteLineRoom.
PresentNote ReadPresentNote(Run& run, int16_t notePtr, size_t recRoom);

// What a change block adds: Source #2 note lines and documentation lines.
struct NoteAdditions {
  std::span<const std::string> lines2;
  std::span<const std::string> docLines;
};

// What AppendNotes did with the note.
enum class NoteChange {
  Saved,       // written as a new chain
  NotSaved,    // the user left the editor without saving
  LoggedOnly,  // the note is kept as it was; the documentation went to the log
};

// Extends Rec's notes with a change block (or today's block from the same Source #2
// title and submitter), lets the user edit the result unless CompareMode, Aut0 or an
// empty note says to save at once, and on saving gives the old chain back to the
// free chain and writes the lines as a new chain (Rec.NotePtr changes; the caller
// writes Rec). Note is the note as read; the editor, when shown, works on its lines
// with the block added. New lines that
// do not fit are named in a counted warning and kept in the log only; the block is
// closed within the room. A note read in part, one whose record LastNotePtr turns out
// to link further, or one without room for the block's heading and End line, is kept
// as it is: a counted warning names the person and the documentation lines go to the
// log only.
NoteChange AppendNotes(Run& run, IndivRec& rec, PresentNote& note, NoteAdditions add);

// Documents that the existing Source #1 individual Rec was put into the Source #1
// marriage Marr as Role ("Father", "Mother" or "Child"): a line in the documentation
// file and a change block in Rec's notes (Rec in/out; the caller writes it).
// Returns the individual's name as read.
std::string DocInsertIndiv(Run& run, std::string_view role, IndivRec& rec, const MarrRec& marr);

}  // namespace kl
