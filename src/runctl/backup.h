#pragma once
// The backup of Source #1 made before a fresh Merge run writes anything, and the
// rollback of a whole run from it. A backup is a folder KLBACKUP/<date>-<time>/ in the
// Source #1 folder holding copies of the six data files and a list of their sizes and
// check sums, written last: a folder without that list, or whose files no longer match
// it, is not a backup that can be restored.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

struct Run;
struct ClockTime;

constexpr std::string_view kBackupDirName = "KLBACKUP";
constexpr std::string_view kBackupListName = "KLBACKUP.SUM";

struct BackupInfo {
  std::filesystem::path dir;  // the folder of this backup
  std::string name;           // its folder name, "YYYYMMDD-HHMMSS"
  std::string date, time;     // as the PC shows them: "MM-DD-YYYY", "HH:MM:SS"
};

// Free bytes in a folder; empty: ask the file system.
using FreeSpaceFn = std::function<std::uintmax_t(const std::filesystem::path&)>;

// The six data files of a set, as named in the list.
const std::vector<std::string>& BackupFileNames();

// The backups of the Source #1 folder whose list is present, newest first.
std::vector<BackupInfo> ListBackups(const std::filesystem::path& source1);

// Copies the six files into a new backup folder named after Now, checks each copy's
// size and check sum against the original, writes the list, and then removes the
// oldest backups beyond Keep. False with Why (for a short disk: the space needed and
// free) when no verified backup was made; the partial folder is removed then and the
// older backups are kept.
bool MakeBackup(const std::filesystem::path& source1, int keep, const ClockTime& now, const FreeSpaceFn& freeSpace,
                BackupInfo& made, std::string& why);

// Checks the backup's files against its list, then puts each in place of the Source #1
// file (a file the backup found absent is removed) and checks the result. Restored
// names the files put back. False with Why when the backup does not verify (nothing is
// changed then) or a file cannot be put back.
bool RestoreBackup(const std::filesystem::path& source1, const BackupInfo& backup, std::vector<std::string>& restored,
                   std::string& why);

// Before the run writes into Source #1: in a fresh Merge run the backup is made (or,
// with KEEP BACKUPS = 0, the user is warned that none is). A failed backup is shown
// with its reason and ends the program before anything is written. The backup folder
// is kept for the log and the run screen (RunCtlState::BackupMade).
void BackupBeforeMerge(Run& run);

// The run screen's line naming the backup, and the log's; nothing without a backup.
void ShowBackupOnRunScreen(Run& run);

// Options-menu entry: asks, naming the newest backup's date, and rolls Source #1 back
// to it; says what was restored and logs it.
void RollbackFromMenu(Run& run);

// kinloom --rollback [DEF]: the same on the command line, without the screen. The
// configuration file (default VARK.DEF here) names Source #1 (PATH1$) and the log.
// Returns the exit code.
int RollbackCommand(Run& run, std::string_view defFile, std::istream& in, std::ostream& out);

}  // namespace kl
