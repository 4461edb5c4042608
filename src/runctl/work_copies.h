#pragma once
// The safeguards around the data files: the working copies of a Compare run, the list
// of Source #2 RINs to change (RINS2CHG.DAT), and the common error trap.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs.h"

namespace kl {

struct Run;

constexpr std::string_view kTempDirName = "TEMPVARK";

// PATH1, without its final separator, ends in the sub-directory name (any case).
bool IsWorkingDir(std::string_view path1, std::string_view subDirName);

// The space the copies may need: 635 bytes and the four main data files.
// A missing file adds nothing: the opening that follows reports it.
std::uintmax_t CopySpaceNeeded(std::uintmax_t name2, std::uintmax_t indiv2, std::uintmax_t marr2,
                               std::uintmax_t notes2);
// The copies go ahead unless 1.5 times the need is more than the free space.
bool CopiesFit(std::uintmax_t needed, std::uintmax_t freeBytes);

// Copies every *.DAT file of PATH1 (any letter case) into PATH1 + SubDirName and
// points PATH1 there. Each copy is checked against its original's size; too little
// space, a refused sub-directory or a failed copy ends the program with its messages.
// Returns at once, true, when PATH1 already is a working directory, so calling it on
// every pass of the verification loop is safe and keeps a PATH1 changed in the menu
// from being compared in place. Returns false (nothing copied, PATH1 unchanged) when
// the PATH1 directory does not exist or holds no *.DAT file: the opening then reports
// the missing files, and the caller should not count the copies as made.
bool MakeTempCopies(Run& run, std::string_view subDirName = kTempDirName);

// Deletes the *.DAT files of the working directory and then the directory if nothing
// else is left in it (it may be a TEMPVARK the user already had), and points PATH1
// back. A PATH1 that is not a working directory is reported and ends the program.
void RemoveTempDir(Run& run, std::string_view subDirName = kTempDirName);

// At the end of the program, however it ends: the working directories made in this
// run go unless a restart file written in this run needs them (a stopped run, the
// emergency restart file, the debug saves). Never throws.
void RemoveUnneededCopies(Run& run) noexcept;
// Creates RINS2CHG.DAT in the current directory with its two heading lines and keeps
// it open (RunCtlState::RinList). A failure to create it goes to the error trap.
void StartRinList(Run& run);
// One line of that list (CR LF); nothing when the list is not open.
void RinListLine(Run& run, std::string_view text);

// Sets the common error trap active and registers it as the Run's hook.
void InstallCommonErrorTrap(Run& run);

// A failed operation: file or path not found (while the trap is active) is reported,
// the titles become "Files Not Open" and the caller skips the step; anything else is
// fatal: the "Fatal Error #" line, the ERROR.HLP help, the emergency restart file,
// the log line, and the end of the program.
void CommonErrorTrap(Run& run, int errorCode);

// The "Fatal Error #" line.
std::string FatalErrorLine(int errorCode, std::string_view routine);

}  // namespace kl
