#pragma once
// The notes screen: the notes of the two individuals one above the other, each half
// scrolled with the cursor keys, F9 choosing the half that scrolls.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

struct Run;

// Line lists: notes[0] is line 1. A list counts as dimensioned by NUMBER OF NOTE
// LINES (or its own length when longer); lines it lacks show empty.
using NoteLines = std::vector<std::string>;

// Shows both notes on a page of its own until Esc, Q or q; nothing when both counts
// are 0 or less. Each half starts where the previous notes screen left it.
void DisplayNotes(Run& run, std::string_view name, int16_t count1, const NoteLines& notes1, int16_t count2,
                  const NoteLines& notes2);

// Rewrites one half (Half 1 = upper with Notes1, else lower with Notes2), its first
// line moved by Step (negative = up) and kept within the list.
void PrintText(Run& run, const NoteLines& notes1, const NoteLines& notes2, int16_t half, int16_t step);

// The header bar of one half on row Row: Active 1 the bright bar with the key hint.
void NotesHeader(Run& run, int16_t row, int16_t active, std::string_view title);

// The F9 handler: while a notes screen is up, the other half takes the cursor keys
// and both header bars are redrawn.
void SwapNotesHalves(Run& run);

}  // namespace kl
