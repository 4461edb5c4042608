#pragma once
// Notes: reading a chain of note records into lines and writing lines into a new chain.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

// FileNo kNotes1 or kNotes2. A note number of 0 or less gives the empty note record.
void ReadNotes(Run& run, int16_t fileNo, int16_t noteNo, NoteRec& rec);
// kNotes1 only; nothing for a note number of 0 or less.
void WriteNotes(Run& run, int16_t fileNo, int16_t noteNo, const NoteRec& rec);

// Reads the chain from FirstNote into Notes (replaced), at most NoteRecsPerIndiv
// records and at most Capacity (the caller's table). A link out of range or back
// into the chain is reported and ends the walk; the records read so far stay.
void NoteChain(Run& run, int16_t fileNo, int16_t firstNote, int16_t& count, std::vector<NoteRec>& notes,
               size_t capacity);

// Unpacks the texts of Notes into Lines (replaced), at most NoteLines lines.
// Returns whether the text held more lines than that (the note was read in part).
bool NotesToString(Run& run, std::span<const NoteRec> notes, int16_t& count, std::vector<std::string>& lines);
// Packs Lines[0 .. Count-1]; Lines[Count], when the table has it, is looked at as
// the line after the last.
void TextToNoteFormat(Run& run, int16_t count, std::span<const std::string> lines, std::string& packed);
std::string TrimNote(Run& run, std::string_view text);
// Packs the lines and writes them into newly allocated records of kNotes1, chained
// in order. FirstNote: the first record; RecsWritten: how many.
void SaveNotes(Run& run, int16_t fileNo, int16_t count, std::span<const std::string> lines, int16_t& firstNote,
               int16_t& recsWritten);
// The same for all of Lines, packed straight into the records' images.
void SaveNotes(Run& run, int16_t fileNo, std::span<const std::string_view> lines, int16_t& firstNote,
               int16_t& recsWritten);

}  // namespace kl
