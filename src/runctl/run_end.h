#pragma once
// The end of a run: the final summary in the log, the progress screen with the error
// and warning counts and the execution time, the closing sentence or the restart file,
// the closing of every file, the removal of the working copies after a completed
// Compare run, and the data-check program and the GEDCOM export offered after a
// Merge run.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

struct Run;

// The summary block as it goes to the log (PC bytes, without line ends).
std::vector<std::string> FinalSummaryLines(const Run& run);
// Writes it to the log, with the trace lines.
void FinalSummary(Run& run);

// Minutes from StartTime to Now (seconds since midnight); a Now before StartTime
// means midnight has passed once.
double ExecutionMinutes(double startTime, double now);
// "Execution time was ###.# minutes " filled in.
std::string ExecutionTimeText(double minutes);

// The data-check program to start: VetckPath (a directory) followed by "vetck"; with
// an empty VetckPath the one beside the program in ExeDir, else the one on PATH.
// Empty when none is found.
std::string VetckProgram(std::string_view vetckPath, const std::string& exeDir);

// Where EXPORT GEDCOM AFTER MERGE puts its file: a relative Name beside the Source #1
// folder (in the folder that holds it), an absolute one where it says.
std::filesystem::path GedcomExportPath(const std::filesystem::path& source1, std::string_view name);

// The end of the run, once, after the traversal; returns when the program is to end.
// RunCtlState::EndMessage then holds the counts, the execution time and the closing
// sentence as shown, for the shell once the screen is given back.
void RunEnd(Run& run);

}  // namespace kl
