#pragma once
// The full-screen editor over a list of text lines (notes, the configuration file),
// and the two routines that change such a list.
//
// A list is lines[0..size-1], lines[0] being line 1; its size is set by its owner.
// count lines (1..count) are in use; lines beyond count are empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

struct Run;

// Edits the list between screen rows topRow and bottomRow (the status line is row
// topRow - 1); saved = 1 when left with F2, 0 with F4. Text typed on rows below the
// last counted line becomes part of the text (count is raised to the last line that
// is not blank). On leaving, an empty line 1 is put in front when line 1 is not
// empty, the list growing by one if it is full.
void NoteEditor(Run& run, std::string_view title, int16_t topRow, int16_t bottomRow, int16_t& count,
                std::vector<std::string>& lines, int16_t& saved);

// Puts text in as line at, lines at..count moving down one place; a line at beyond
// count + 1 first makes the empty lines before it part of the text. A full list
// (count = size) refuses with the error tone.
void InsertALine(Run& run, int16_t& count, int16_t at, std::vector<std::string>& lines, std::string_view text);

// Takes line at out into deleted, lines at + 1..count moving up one place. Refused
// with the error tone when only one line is left. A line beyond count is only taken
// out (emptied); the counted lines stay as they are.
void DeleteALine(Run& run, int16_t& count, int16_t at, std::vector<std::string>& lines, std::string& deleted);

}  // namespace kl
