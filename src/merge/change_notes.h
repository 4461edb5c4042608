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

// Extends Rec's notes with a change block (or today's block from the same Source #2
// title and submitter), lets the user edit the result unless CompareMode, Aut0 or an
// empty note says to save at once, and on saving gives the old chain back to the
// free chain and writes the lines as a new chain (Rec.NotePtr changes; the caller
// writes Rec).
//   Lines: the table of Rec's present lines, Lines[0..Count-1] in use; its room is
//     Lines.size() (callers size it NoteLineRoom; Lines grows to that room when
//     smaller). Lines that do not fit are refused with a counted warning and the
//     block is closed within the room.
//   Lines2[0..Count2-1]: lines to add; DocLines[0..NDoc-1]: documentation lines.
//   OldRecs: records of the present chain; LastNotePtr: the note number of its last
//     record as read (not its NoteLink).
//   OldNoteInPart: the present note was read only in part (see above). Then, and
//     also when record LastNotePtr turns out to link further, the note is kept as it
//     is: a counted warning names the person and the documentation lines go to the
//     log only.
void AppendNotes(Run& run, IndivRec& rec, int16_t& count, std::vector<std::string>& lines, int16_t count2,
                 std::span<const std::string> lines2, int16_t nDoc, std::span<const std::string> docLines,
                 int16_t oldRecs, int16_t lastNotePtr, bool oldNoteInPart = false);

// Documents that the existing Source #1 individual Rec was put into the Source #1
// marriage Marr as Role ("Father", "Mother" or "Child"): a line in the documentation
// file and a change block in Rec's notes (Rec in/out; the caller writes it).
// Returns the individual's name as read.
std::string DocInsertIndiv(Run& run, std::string_view role, IndivRec& rec, const MarrRec& marr);

}  // namespace kl
