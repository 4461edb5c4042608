#pragma once
// A GEDCOM file as Source #2: PATH2 naming a .ged file instead of a folder. The file
// is converted into a read-only data-file set in a folder of its own under the
// system's temporary folder, and PATH2 points there for the rest of the run (and in
// a restart file, which finds the folder again). The folder goes when the program
// ends, unless a restart file written in this run needs it.
#include <string>
#include <string_view>

namespace kl {

struct Run;

// The file in a converted folder that names the GEDCOM file it was made from; only
// a folder holding it is ever taken for one of these and removed.
constexpr std::string_view kGedSourceMarker = "FROMGED.TXT";

// PATH2 (menu form, with its final separator) names an existing file whose name ends
// in ".ged", in any letter case.
bool NamesGedcomFile(std::string_view path2);

// Called after each pass of the options menu, before anything is copied or opened.
// A .ged PATH2 is converted (once; a PATH2 put back to the same file takes the same
// folder again), its warnings shown in a window and kept for the log; errors in the
// file are shown with their line numbers and end the program with nothing written.
// In a restarted run a PATH2 naming a converted folder is taken over, so that the
// folder goes when the continued run completes.
void UseGedcomSource2(Run& run);

// The log lines about the conversion (which file, which folder, its warnings): put
// with the other notes that the log receives once it is open.
void NoteGedcomSource2ForLog(Run& run);

// At the end of the program, however it ends: every converted folder of this run
// goes, except the one PATH2 names when a restart file was written. Never throws.
void RemoveUnneededGedcomSets(Run& run) noexcept;

}  // namespace kl
