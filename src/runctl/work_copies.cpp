#include "runctl/work_copies.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/files.h"
#include "paf/journal.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "runctl/paths.h"
#include "runctl/restart.h"
#include "ui/dialogs.h"
#include "ui/file_errors.h"
#include "ui/help.h"
#include "ui/windows.h"

namespace kl {

namespace {

// Size of the named file in dir (any letter case); a missing one adds nothing.
std::uintmax_t sizeIn(const std::string& dir, std::string_view name) {
  int64_t n = 0;
  return FileSize(dir + std::string(name), n) ? static_cast<std::uintmax_t>(n) : 0;
}

std::uintmax_t freeSpaceOf(Run& run, const std::string& dir) {
  if (run.ctl.FreeSpace) return run.ctl.FreeSpace(ResolveDosPath(dir));
  int64_t n = 0;
  return FreeDiskSpace(dir, n) && n > 0 ? static_cast<std::uintmax_t>(n) : 0;
}

[[noreturn]] void sorryCantContinue(Run& run, std::string reason) {
  DisplayWindow(run, 15, "", {" Sorry, Can't Continue "}, "", 0);
  run.console.present();
  throw ProgramEnd{1, "Sorry, can't continue: " + reason};
}

// The *.DAT files of a working directory, then the directory if nothing else is left
// in it (it may be a TEMPVARK the user already had).
void removeWorkDir(const std::string& work) {
  std::vector<std::string> files;
  if (ListFiles(work, "*.DAT", files))
    for (const std::string& f : files) RemoveFile(work + f);
  if (FileExists(work + kJournalName)) RemoveFile(work + kJournalName);
  RemoveEmptyDirectory(work);
}

[[noreturn]] void notEnoughSpace(Run& run, std::string reason) {
  DisplayError(run, 15, "Not Enough free disk space to use 'Compare' option.");
  sorryCantContinue(run, std::move(reason));
}

}  // namespace

bool IsWorkingDir(std::string_view path1, std::string_view subDirName) {
  if (path1.empty()) return false;
  const std::string_view p = path1.substr(0, path1.size() - 1);
  return p.size() >= subDirName.size() && SameIgnoringCase(p.substr(p.size() - subDirName.size()), subDirName);
}

std::uintmax_t CopySpaceNeeded(std::uintmax_t name2, std::uintmax_t indiv2, std::uintmax_t marr2,
                               std::uintmax_t notes2) {
  return 635 + name2 + indiv2 + marr2 + notes2;
}

bool CopiesFit(std::uintmax_t needed, std::uintmax_t freeBytes) {
  // needed x 1.5 <= free in whole numbers: needed + half of it rounded up.
  std::uintmax_t half = needed / 2 + needed % 2;
  if (needed > UINTMAX_MAX - half) return false;
  return needed + half <= freeBytes;
}

bool MakeTempCopies(Run& run, std::string_view subDirName) {
  std::string& path1 = run.settings.PATH1;
  if (IsWorkingDir(path1, subDirName)) return true;

  std::string source = HostPath(path1);
  if (!source.empty() && !IsPathSeparator(source.back())) source += '/';
  if (!DirectoryExists(source.empty() ? "." : source)) return false;

  // No data files at all: nothing to copy, and no TEMPVARK left in a wrong directory.
  std::vector<std::string> files;
  if (!ListFiles(source, "*.DAT", files) || files.empty()) return false;

  std::uintmax_t needed = CopySpaceNeeded(sizeIn(source, "name2.dat"), sizeIn(source, "indiv2.dat"),
                                          sizeIn(source, "marr2.dat"), sizeIn(source, "notes2.dat"));
  if (!CopiesFit(needed, freeSpaceOf(run, source)))
    notEnoughSpace(run, "Not enough free disk space for the working copies of " + ResolvePath(source));

  char sep = !path1.empty() && IsPathSeparator(path1.back()) ? path1.back() : '\\';
  std::string work = source + std::string(subDirName) + "/";
  if (IoResult made = MakeDirectory(work); !made && ErrorNumber(made) == err::PathFileAccess) {
    // Already there (in any letter case), or not allowed: ask before writing into it.
    DisplayError(run, 15, "Couldn't make sub-directory in 'Compare' mode.");
    int16_t a = GetResponse(run, 15, " Try to copy files to existing Temperary Directory? ", " y/[n] ");
    if (a != 'Y' && a != 'y') sorryCantContinue(run, "The working directory " + ResolvePath(work) + " was not used");
  }

  // Shown the way a copy command lists its work.
  run.console.locate(14, 1);
  for (const std::string& f : files) {
    run.console.print(ResolvePath(source + f), true);
    if (IoResult copied = CopyFile(source + f, work + f); !copied) notEnoughSpace(run, copied.message);
  }
  // A journal left by a Merge run that died in a family goes with the files, so that
  // the opening puts the copies back to the last family boundary (Source #1 itself is
  // never written in Compare mode). One in a TEMPVARK the user had is not this one.
  size_t copied = files.size();
  if (FileExists(source + kJournalName)) {
    run.console.print(ResolvePath(source + kJournalName), true);
    if (IoResult c = CopyFile(source + kJournalName, work + kJournalName); !c) notEnoughSpace(run, c.message);
    ++copied;
  } else if (FileExists(work + kJournalName)) {
    RemoveFile(work + kJournalName);
  }
  run.console.print("        " + std::to_string(copied) + " file(s) copied", true);
  run.ctl.CopiesMadeIn.push_back(work);
  // From now on SIGTERM and SIGHUP end the program as a quit does, copies removed.
  AllowEndAtOnce(true);

  path1 += std::string(subDirName) + sep;
  return true;
}

void RemoveTempDir(Run& run, std::string_view subDirName) {
  std::string& path1 = run.settings.PATH1;
  if (!IsWorkingDir(path1, subDirName)) {
    DisplayError(run, 15, " Couldn't remove sub-directory in 'Compare' mode.");
    throw ProgramEnd{1, "PATH1 " + path1 + " is not a working directory"};
  }
  removeWorkDir(HostPath(path1));
  path1.resize(path1.size() - 1 - subDirName.size());
}

void RemoveUnneededCopies(Run& run) noexcept {
  if (run.ctl.RestartWritten || run.ctl.CopiesMadeIn.empty()) return;
  try {
    CloseDataFiles(run);  // they may be open on the copies
    for (const std::string& work : run.ctl.CopiesMadeIn)
      if (DirectoryExists(work)) removeWorkDir(work);
    run.ctl.CopiesMadeIn.clear();
    AllowEndAtOnce(false);
  } catch (...) {
    // Called while the program ends, also by an error: a copy left behind is all that
    // can go wrong here, and it must not replace the reason the program ends.
  }
}

void StartRinList(Run& run) {
  run.CurrentFile = "RINS2CHG.DAT";
  if (run.ctl.RinList.is_open()) run.ctl.RinList.close();
  // A restarted run goes on with the list of the run it continues.
  const std::filesystem::path path = ResolveDosPath(run.CurrentFile);
  std::error_code ec;
  const bool goOn = run.ctl.RestartRequested == 1 && std::filesystem::file_size(path, ec) > 0 && !ec;
  run.ctl.RinList.open(path, std::ios::binary | (goOn ? std::ios::app : std::ios::trunc));
  if (!run.ctl.RinList) {
    run.ctl.RinList.close();
    CommonErrorTrap(run, err::PathFileAccess);
    return;
  }
  if (!goOn) {
    RinListLine(run, "This is a list of RIN's from Source #2 to Change or Add");
    RinListLine(run, "");
  }
  // The adding of records writes its lines through this hook.
  run.hooks.rinListLine = [&run](std::string_view line) { RinListLine(run, line); };
}

void RinListLine(Run& run, std::string_view text) {
  if (!run.ctl.RinList.is_open()) return;
  run.ctl.RinList << text << "\r\n";
  run.ctl.RinList.flush();
}

void InstallCommonErrorTrap(Run& run) {
  run.ctl.ErrorTrapActive = true;
  run.hooks.commonErrorTrap = [&run](int code) { CommonErrorTrap(run, code); };
}

std::string FatalErrorLine(int errorCode, std::string_view routine) {
  return "Fatal Error #" + LogNum(errorCode) + " in Routine '" + std::string(routine) + "'";
}

void CommonErrorTrap(Run& run, int errorCode) {
  // The messages of a missing file or path and the "Files Not Open" titles.
  if (run.ctl.ErrorTrapActive &&
      ReportFileNotFound(run, static_cast<int16_t>(errorCode), run.paf.Title1, run.paf.Title2))
    return;
  std::string line = FatalErrorLine(errorCode, run.CurrentRoutine);
  run.console.locate(1, 1);
  run.console.color(7, 4);
  run.console.print(line);
  ShowHelpFile(run, "ERROR.HLP");
  if (JournalActive(run) && run.paf.journal.begun) {
    // In the middle of a family of a Merge run: the family is undone as the program
    // ends, and the restart file saved after the last finished family continues the run.
    LogLine(run, line);
    throw ProgramEnd{1, line + "; the family's changes are undone, the restart file " + run.settings.RestartFile +
                            " of the last finished family continues the run"};
  }
  // The emergency restart file: the run state as it stands, with no configuration
  // file, line of search or check program and no first RINs.
  std::string restart = EmergencyRestartPath(run).string();
  std::string why;
  bool saved = SaveCommonArrays(run, restart, "", 0, 0, "", "", why);
  LogLine(run, line);
  if (!saved) LogLine(run, "The restart file " + restart + " was not written: " + why);
  throw ProgramEnd{1, line + " (file " + run.CurrentFile + "); " +
                          (saved ? "restart file written to " + restart : "no restart file written: " + why)};
}

}  // namespace kl
