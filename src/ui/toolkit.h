#pragma once
// Pieces of the record screens drawn by every screen: centred labels, the divider
// between the two sources, the source header, and the free-memory line.
#include <cstdint>
#include <string_view>

#include "platform/memory.h"

namespace kl {

struct Run;

// " " + text + " " on Row from column 39 - length / 2, in TITLES on BACKGROUND;
// then TEXT on BACKGROUND.
void CenterTitle(Run& run, int16_t row, std::string_view text);
// "*" in column 39 of rows Row to 23; then TEXT on BACKGROUND.
void DisplayDivider(Run& run, int16_t row);
// 79 asterisks with " Original / Source #1 " and " Compared / Source #2 " over them.
void SourceHeader(Run& run, int16_t row);
// The free-memory figures on row 1; the cursor stays where it was.
void ShowFreeMemory(Run& run);
void ShowFreeMemory(Run& run, const MemoryFigures& figures);

}  // namespace kl
