#pragma once
// The checks between the confirmation of the data files and the first write of a
// Merge run: Source #1 and Source #2 must be two databases, their header counts must
// fit their files, and the link check must find them sound, or the user chooses what
// happens (quit, Compare mode instead, or merge anyway after a second question).
#include <string>
#include <vector>

namespace kl {

struct Run;
struct LinkProblem;

enum class GuardChoice {
  Go,          // the run may go on
  BackToMenu,  // the files were refused: the options menu again
  Compare,     // the user chose Compare mode instead (working copies)
};

// Whether the two menu paths name one database (the same folder, through a link or
// another letter case, or the same data files).
bool SameDatabase(const std::string& path1, const std::string& path2);

// The link check's findings for the file set in Dir (those a merge can make worse);
// Error tells why the set could not be read at all (then there are none).
std::vector<LinkProblem> LinkCheckProblems(const std::string& dir, std::string& error);
// The same as text lines.
std::vector<std::string> LinkCheckLines(const std::string& dir, std::string& error);

// Runs the checks for a Merge run (nothing for Compare mode). Quit ends the program.
GuardChoice CheckBeforeMerge(Run& run);

// Writes what the checks and the backup found into the log, once it is open.
void LogGuardNotes(Run& run);

}  // namespace kl
