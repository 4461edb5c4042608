#pragma once
// The name cross-reference: every Source #2 name found in, or added to, the name
// tree of Source #1, before any record is compared.
#include <cstdint>
#include <span>

namespace kl {

struct Run;

// Loads the Source #1 names into NameTable (bar at row 16, column 2), then, unless
// RestartRequested is 1, looks up every Source #2 name (bar at row 16, column 41),
// fills NameCross and adds each missing text to Source #1's NAME2.DAT as a new leaf
// (record, header and parent link written at once). Closes both NAME2.DAT files.
// The stop keys are off while the names are looked up. Too small a MAX NAME SIZE,
// or a damaged name tree, is reported and ends the program.
void CrossRefNames(Run& run, int16_t restartRequested);

}  // namespace kl
