#pragma once
// The traversal of the family lines: the run screen and the name cross-reference,
// then either the stopped run taken over from its restart file or a fresh start from
// the two starting individuals, then one family pair after another from the stack
// until it is empty or the user stops safely.
#include <cstdint>
#include <string>
#include <string_view>

namespace kl {

struct Run;

// The line of search, named by the first four letters of Dirct in either case
// (ANCEstors, DESCendants, BACK, MULTiple marriages).
enum class SearchLine { Unknown, Ancestors, Descendants, Back, Multiple };
SearchLine LineOfSearch(std::string_view dirct);

// The "Restarted" line of the log for a date ("MM-DD-YYYY") and a time ("HH:MM:SS").
std::string RestartedLine(std::string_view date, std::string_view time);

// Run start: counters, clock, run screen, name cross-reference; from here on the quit
// keys offer the safe stop.
void StartTraversal(Run& run);
// A stopped run taken over: the state from the open restart file, the log appended.
void RestartedRun(Run& run);
// A fresh run: the family screen, the log with its heading, the starting individuals
// read, logged, shown, paired and compared, and their families pushed.
void FreshRun(Run& run, SearchLine line);
// The families, by the line of search, until the stack is empty or QuitFlag is 1;
// each family runs with the common error trap active. An unknown line of search is
// reported and ends the loop; Multiple ends the program.
void FamilyLoop(Run& run, SearchLine line);

// All of it, from the run start to the last family; the run end follows.
void Traverse(Run& run);

}  // namespace kl
