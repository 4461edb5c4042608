#pragma once
// Run-wide state: start-up, traversal and run-end state.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

struct Run;

struct RunCtlState {
  // Where the program was started, and the folders holding its shown files
  // (help texts, licence, default configuration); see runctl/paths.h.
  std::filesystem::path StartDir;
  std::vector<std::filesystem::path> ShareDirs;

  // The folder each drive letter of the paths stands for (see runctl/paths.h).
  std::map<char, std::string> Drives;

  std::string DefaultFile = "VARK.DEF";  // the configuration file name
  // Where it was found (here, or among the installed files): what menu entry E edits.
  std::string DefaultFilePath;
  const std::string& ConfigFileToEdit() const { return DefaultFilePath.empty() ? DefaultFile : DefaultFilePath; }
  int16_t RestartRequested = 0;
  int16_t CopiesMade = 0;
  // The PATH1 the working copies were made from, and PATH1 pointing at them.
  std::string CopiesFrom;
  std::string CopiesPath;
  // Every working directory made in this program run (host form), removed at the
  // end unless a restart file written in this run still needs it.
  std::vector<std::string> CopiesMadeIn;
  // A .ged file named as Source #2 (runctl/ged_source.h): PATH2 as the user gave it,
  // PATH2 pointing at its converted folder, every such folder made or taken over in
  // this program run (host form), and the conversion's lines for the log.
  std::string GedSourceFile;
  std::string GedSourcePath;
  std::vector<std::string> GedSourceDirs;
  std::vector<std::string> GedSourceLog;
  int16_t Answer = 0;
  // A restart file was written in this program run (safe stop, debug save, emergency).
  bool RestartWritten = false;
  // The restart file chosen with menu entry R, as it was opened.
  std::string RestartFrom;

  // The common error trap is active (missing files and paths are reported and the
  // failed step skipped); otherwise every failure ends the program. On while the
  // start-up opens the data files until they are accepted, and while the traversal
  // runs each family.
  bool ErrorTrapActive = false;

  // The restart file chosen with menu entry R, left open after its settings block
  // for the reading of the run state.
  std::unique_ptr<std::ifstream> RestartHandle;
  // The quit keys offer the safe stop (from the traversal on) rather than only the
  // immediate end (start-up and the name cross-reference).
  bool QuitKeysStopSafely = false;
  // F5 shows the progress screen from the run screen on; before it there is no progress.
  bool ProgressScreenOffered = false;

  // The family step the traversal hands each popped pair to; empty: CompMergFamily.
  // Tests put their own in to follow which families are processed, and in what order.
  std::function<void(Run& run, std::string_view dirct, int16_t marr1, int16_t marr2, int16_t descend)> FamilyStep;
  // Seconds since midnight when the traversal began (the execution time counts from here).
  double StartTime = 0;
  // The last lines of the run end's screen, for the shell after the screen is given back.
  std::string EndMessage;

  // After a restart: how the restart file's record counts differ from the data files'
  // headers (which are kept); shown and logged once the log is open. Empty when alike.
  std::string RestartNotice;

  // The backup folder made before this Merge run ("" when none), and the lines the
  // checks before the run leave for the log, written once it is open.
  std::string BackupMade;
  std::vector<std::string> GuardLog;

  // RINS2CHG.DAT, open from StartRinList to the end of the run.
  std::ofstream RinList;

  // Free bytes for new files in a directory; empty = ask the file system. Tests set it
  // to try the space check of the working copies at its exact limit.
  std::function<std::uintmax_t(const std::filesystem::path& dir)> FreeSpace;
};

}  // namespace kl
