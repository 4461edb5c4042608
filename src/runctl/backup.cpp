/*
 * Copies the data files of Source #1 into a folder named by date and time before a Merge run, and
 * puts the newest such copy back on request from the menu or the command line. MakeBackup records
 * size and check sum of each original, copies it, compares the copy and writes the list last.
 * RestoreBackup checks the saved copies against that list before it touches a live file.
 * ListBackups finds the finished backups, newest first, for both rollback entries and for the
 * removal of old ones. Failures come back as false with a reason, which the callers show, log or
 * turn into the end of the program.
 */
#include "runctl/backup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/journal.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "runctl/config.h"
#include "runctl/paths.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

namespace kl {

namespace fs = std::filesystem;

namespace {

// The rollback journal a Merge run keeps in the Source #1 folder.
constexpr const char* kRunJournalName = kJournalName;

// What a data file held when it was summed. A default value stands for an absent file; an empty
// file differs from it by having present set. Two sums match when presence, size and check sum all
// agree.
struct FileSum {
  bool present = false;
  uint64_t size = 0;
  uint64_t sum = 0;
  bool operator==(const FileSum&) const = default;
};

// FNV-1a, 64 bits, over the whole file. False when it cannot be read.
bool SumFile(const fs::path& p, FileSum& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  uint64_t h = 14695981039346656037ull, n = 0;
  std::array<char, 64 * 1024> buf;
  // The last block is usually short: the read then sets the end and fail flags, but gcount still
  // tells how many bytes came, so they are summed before the loop test ends it.
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    const std::streamsize got = in.gcount();
    for (std::streamsize i = 0; i < got; ++i)
      h = (h ^ static_cast<uint8_t>(buf[static_cast<size_t>(i)])) * 1099511628211ull;
    n += static_cast<uint64_t>(got);
  }
  // The end of the file sets eof and fail, so bad alone tells a real read error. The result is
  // stored after this test; a failed call leaves the caller's value as it was.
  if (in.bad()) return false;
  out = FileSum{true, n, h};
  return true;
}

// Sixteen digits with leading zeros, plus the closing zero byte: 255 gives "00000000000000FF".
// ReadList reads it back in base 16.
std::string Hex(uint64_t v) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llX", static_cast<unsigned long long>(v));
  return b;
}

// The Source #1 file of a name as it is spelt on disk (any letter case), or the name
// as given when it is absent.
fs::path DataFile(const fs::path& dir, const std::string& name) { return fs::path(ResolvePath((dir / name).string())); }

// The leading zero (7 gives "07") keeps folder names at a fixed width, which ParseFolderName
// relies on for its positions and ListBackups for its order.
std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

std::string FolderName(const ClockTime& t) {
  return std::to_string(t.year) + Two(t.month) + Two(t.day) + "-" + Two(t.hour) + Two(t.minute) + Two(t.second);
}

// "YYYYMMDD-HHMMSS" (perhaps with a "-n" after it) back to the PC's date and time texts.
bool ParseFolderName(const std::string& name, BackupInfo& b) {
  // The length is tested first, so that position 8 and the digits up to position 14 exist. Text
  // after the fifteenth character is not looked at.
  if (name.size() < 15 || name[8] != '-') return false;
  for (size_t i = 0; i < 15; ++i)
    if (i != 8 && (name[i] < '0' || name[i] > '9')) return false;
  b.name = name;
  // The name starts with year, month and day; the text shown has month, day, year. A "-2" at the
  // end stays in the name but does not appear in the date or time.
  b.date = name.substr(4, 2) + "-" + name.substr(6, 2) + "-" + name.substr(0, 4);
  b.time = name.substr(9, 2) + ":" + name.substr(11, 2) + ":" + name.substr(13, 2);
  return true;
}

// The list: one line per file, "NAME size sum" or "NAME absent", then "END".
bool ReadList(const fs::path& dir, std::vector<std::pair<std::string, FileSum>>& list) {
  std::ifstream in(dir / std::string(kBackupListName), std::ios::binary);
  if (!in) return false;
  std::string line;
  bool ended = false;
  while (std::getline(in, line)) {
    // The list is written with CR LF and read in binary, so getline leaves the CR at the end of
    // the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "END") {
      ended = true;
      break;
    }
    std::istringstream ls(line);
    std::string name, size, sum;
    ls >> name >> size >> sum;
    FileSum f;
    // An absent file has no third word, so its numbers are not parsed. For other lines stoull
    // throws when a number is missing, unreadable or too big, and the whole list is refused; a
    // blank line fails the same way.
    if (size != "absent") {
      try {
        f.present = true;
        f.size = std::stoull(size);
        f.sum = std::stoull(sum, nullptr, 16);
      } catch (const std::exception&) {
        return false;
      }
    }
    list.emplace_back(name, f);
  }
  // A list cut short lacks its END line, and one with lines missing has the wrong count; neither
  // is accepted.
  return ended && list.size() == BackupFileNames().size();
}

// The caller's function, when set, answers in place of the system. If the system cannot tell, the
// answer is 0, so a backup that needs even one byte is refused.
std::uintmax_t FreeBytes(const FreeSpaceFn& freeSpace, const fs::path& dir) {
  if (freeSpace) return freeSpace(dir);
  int64_t bytes = 0;
  if (!FreeDiskSpace(dir.string(), bytes)) return 0;
  return static_cast<std::uintmax_t>(bytes);
}

// Keeps the newest Keep backups, the one just made among them.
void RemoveOldBackups(const fs::path& source1, int keep, const std::string& newest) {
  // With keep at 3, the new backup and the first two others from the list stay, and the rest go.
  // The new one is skipped by name, wherever it stands in the list.
  int kept = 1;  // the new one
  for (const BackupInfo& b : ListBackups(source1)) {
    if (b.name == newest) continue;
    if (kept < keep) {
      ++kept;
      continue;
    }
    // A folder that cannot be removed is passed over: the new backup is already complete and its
    // success does not depend on this.
    std::error_code ec;
    fs::remove_all(b.dir, ec);
  }
}

std::string Source1Dir(const Run& run) { return ResolveDosPath(run.settings.PATH1).string(); }

std::string LogLineOf(const BackupInfo& b) { return (fs::path(std::string(kBackupDirName)) / b.name).string(); }

// The rollback's lines in the log (appended; the log is opened and closed for them).
void LogRollback(Run& run, const std::string& source1, const BackupInfo& b, bool ok,
                 const std::vector<std::string>& restored, const std::string& why) {
  // Appending keeps the log of the run that is rolled back. If the log file cannot be opened,
  // OpenLog throws ProgramEnd, at a point where the restore has already been tried.
  OpenLog(run, true);
  if (ok) {
    LogLine(run, "Source #1 " + source1 + " was rolled back to its backup of " + b.date + " " + b.time + " (" +
                     LogLineOf(b) + "): " + std::to_string(restored.size()) + " files restored.");
    for (const std::string& f : restored) LogLine(run, "  restored " + f);
  } else {
    LogLine(run, "The rollback of Source #1 " + source1 + " to " + LogLineOf(b) + " failed: " + why);
  }
  CloseLog(run);
}

}  // namespace

// This order is the order of copying, of the list and of restoring. ReadList compares its line
// count with the size of this vector, so adding or removing a name makes existing backups
// unreadable. The texts that say "six" must change with it.
const std::vector<std::string>& BackupFileNames() {
  static const std::vector<std::string> kNames = {"INDIV2.DAT", "MARR2.DAT",    "NAME2.DAT",
                                                  "NOTES2.DAT", "REPTITL2.DAT", "NAMADD2.DAT"};
  return kNames;
}

std::vector<BackupInfo> ListBackups(const fs::path& source1) {
  std::vector<BackupInfo> out;
  const fs::path root = ResolvePath((source1 / std::string(kBackupDirName)).string());
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  for (const fs::directory_entry& e : fs::directory_iterator(root, ec)) {
    BackupInfo b;
    if (!e.is_directory(ec) || !ParseFolderName(e.path().filename().string(), b)) continue;
    // A folder without its list is an unfinished backup. It is not offered for rollback, nor
    // counted or removed by RemoveOldBackups.
    if (!fs::is_regular_file(e.path() / std::string(kBackupListName), ec)) continue;
    b.dir = e.path();
    out.push_back(b);
  }
  // The names run from year down to second at fixed width, so descending text order puts the
  // newest first. A name with "-2" counts as greater than the same name without it.
  std::sort(out.begin(), out.end(), [](const BackupInfo& a, const BackupInfo& b) { return a.name > b.name; });
  return out;
}

bool MakeBackup(const fs::path& source1, int keep, const ClockTime& now, const FreeSpaceFn& freeSpace, BackupInfo& made,
                std::string& why) {
  std::error_code ec;
  // What is there to copy, and the room it needs.
  std::vector<std::pair<std::string, FileSum>> list;
  std::uintmax_t needed = 0;
  for (const std::string& name : BackupFileNames()) {
    const fs::path from = DataFile(source1, name);
    FileSum f;
    // A missing file is no error: it goes into the list as absent, so that a rollback can remove
    // it if the run creates it.
    if (fs::exists(from, ec)) {
      if (!SumFile(from, f)) {
        why = "cannot read " + from.string();
        return false;
      }
      needed += f.size;
    }
    list.emplace_back(name, f);
  }
  // The room is checked before anything is created, so a refusal leaves the disk as it was. Old
  // backups are removed only at the end, so the space they take does not count as free here.
  const std::uintmax_t free = FreeBytes(freeSpace, source1);
  if (needed > free) {
    why = "not enough disk space for the backup: " + std::to_string(needed) + " bytes needed, " + std::to_string(free) +
          " free";
    return false;
  }
  const fs::path root = ResolvePath((source1 / std::string(kBackupDirName)).string());
  fs::create_directories(root, ec);
  std::string name = FolderName(now);
  // A second backup within the same second gets "-2", a third "-3", so an existing folder is not
  // written into.
  for (int n = 2; fs::exists(root / name, ec); ++n) name = FolderName(now) + "-" + std::to_string(n);
  const fs::path dir = root / name;
  // A folder that already exists also gives false, but without an error code; hence the test
  // before the system's message is added.
  if (!fs::create_directory(dir, ec)) {
    why = "cannot make the backup folder " + dir.string() + (ec ? ": " + ec.message() : "");
    return false;
  }
  // From here on each failure goes through this: the new folder is removed with what was copied so
  // far, and false is returned for the caller to pass on.
  auto fail = [&](std::string text) {
    why = std::move(text);
    std::error_code e2;
    fs::remove_all(dir, e2);
    return false;
  };
  for (const auto& [file, sum] : list) {
    if (!sum.present) continue;
    const fs::path to = dir / file;
    const IoResult r = CopyFile(DataFile(source1, file).string(), to.string());
    if (!r) return fail("cannot copy " + file + ": " + r.message);
    // The copy is read back and compared with the sum taken in the first pass, so an original that
    // changed in between is caught as well as a bad copy.
    FileSum copy;
    if (!SumFile(to, copy) || !(copy == sum))
      return fail("the copy of " + file + " does not match the original (a short or failed write)");
  }
  // The list goes last: only a folder that has it counts as a backup.
  {
    // The list is written under a temporary name and renamed when complete, so that an interrupted
    // write does not leave a folder that ListBackups accepts.
    std::ofstream out(dir / (std::string(kBackupListName) + ".new"), std::ios::binary | std::ios::trunc);
    for (const auto& [file, sum] : list)
      out << file << ' ' << (sum.present ? std::to_string(sum.size) + ' ' + Hex(sum.sum) : std::string("absent"))
          << "\r\n";
    out << "END\r\n";
    // Closing writes out what is still buffered; the stream is tested afterwards so that a disk
    // filling up at this point is noticed.
    out.close();
    if (!out) return fail("cannot write the list of the backup in " + dir.string());
  }
  fs::rename(dir / (std::string(kBackupListName) + ".new"), dir / std::string(kBackupListName), ec);
  if (ec) return fail("cannot write the list of the backup in " + dir.string() + ": " + ec.message());
  ParseFolderName(name, made);
  made.dir = dir;
  // Old backups go only after the new one has its list, so a failed backup costs none of them. A
  // keep of 0 or less removes nothing.
  if (keep > 0) RemoveOldBackups(source1, keep, name);
  return true;
}

// Works in three stages: check the list and the saved copies, replace the files one by one, then
// remove the journal. A failure in the first stage changes nothing; a later one can leave some
// files already replaced, and restored then names those done so far.
bool RestoreBackup(const fs::path& source1, const BackupInfo& backup, std::vector<std::string>& restored,
                   std::string& why) {
  restored.clear();
  std::vector<std::pair<std::string, FileSum>> list;
  if (!ReadList(backup.dir, list)) {
    why = "the list of the backup " + backup.dir.string() + " is missing or damaged";
    return false;
  }
  // Every copy must still be what was saved before anything is replaced.
  for (const auto& [file, sum] : list) {
    if (!sum.present) continue;
    FileSum now;
    if (!SumFile(backup.dir / file, now) || !(now == sum)) {
      why = "the backup's copy of " + file + " has changed or is missing; nothing was restored";
      return false;
    }
  }
  std::error_code ec;
  for (const auto& [file, sum] : list) {
    const fs::path target = DataFile(source1, file);
    // The file did not exist when the backup was made, so going back means removing it. One that
    // is still absent is not reported as restored.
    if (!sum.present) {
      if (fs::exists(target, ec)) {
        fs::remove(target, ec);
        if (ec) {
          why = "cannot remove " + target.string() + ": " + ec.message();
          return false;
        }
        // The note follows the name after a space; RollbackFromMenu cuts at the first space to get
        // the bare name.
        restored.push_back(file + " (removed: it was not there before the run)");
      }
      continue;
    }
    // Each file is put in place whole: a copy beside it, then renamed over it.
    const fs::path temp = target.string() + ".klnew";
    const IoResult r = CopyFile((backup.dir / file).string(), temp.string());
    FileSum check;
    if (!r || !SumFile(temp, check) || !(check == sum)) {
      fs::remove(temp, ec);
      why = "cannot put back " + file + (r ? std::string(": the copy does not match") : ": " + r.message);
      return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
      fs::remove(temp, ec);
      why = "cannot put back " + file + ": " + ec.message();
      return false;
    }
    restored.push_back(file);
  }
  // A journal of a family of the run rolled back would put that family's old records
  // over the restored files at the next opening: it belongs to files that are gone.
  const fs::path journal = DataFile(source1, kRunJournalName);
  // This comes last, so the files are already back if the removal fails, and the reason given says
  // so.
  if (fs::exists(journal, ec)) {
    fs::remove(journal, ec);
    if (ec) {
      why = "the files were put back, but the journal " + journal.string() + " cannot be removed: " + ec.message();
      return false;
    }
    restored.push_back(std::string(kRunJournalName) + " (removed: the journal of the run rolled back)");
  }
  return true;
}

// Returns when the run may go on, and throws ProgramEnd when a wanted backup could not be made, so
// that no Merge starts without it. A compare run or a restarted one gets no backup and no guard
// line.
void BackupBeforeMerge(Run& run) {
  Settings& s = run.settings;
  RunCtlState& ctl = run.ctl;
  // Emptied first, because ShowBackupOnRunScreen takes a non-empty value as the sign that this run
  // made a backup.
  ctl.BackupMade.clear();
  if (s.CompareMode || ctl.RestartRequested) return;
  // The setting is both switch and limit: 0 or less turns the backup off with a notice, and a
  // higher value is how many backups are kept.
  if (s.KeepBackups <= 0) {
    DisplayError(run, 15, " KEEP BACKUPS = 0: no backup of Source #1 is made before this Merge run. ");
    ctl.GuardLog.push_back("No backup of Source #1 was made (KEEP BACKUPS = 0).");
    return;
  }
  DisplayWindow(run, 10, " Please Wait ", {" Making a backup of Source #1 "}, "", 0);
  run.console.present();
  BackupInfo made;
  std::string why;
  const bool ok = MakeBackup(Source1Dir(run), s.KeepBackups, run.clock.now(), ctl.FreeSpace, made, why);
  RestoreScreen(run);
  if (!ok) {
    // The window gets the first 50 characters of the reason; ProgramEnd carries it whole.
    DisplayError(run, 15, " No backup of Source #1: " + why.substr(0, 50) + " ");
    throw ProgramEnd{kExitError, "the Merge run did not start, nothing was written: " + why};
  }
  ctl.BackupMade = made.dir.string();
  ctl.GuardLog.push_back("Source #1 was backed up to " + ctl.BackupMade +
                         " (six files, sizes and check sums verified).");
}

void ShowBackupOnRunScreen(Run& run) {
  if (run.ctl.BackupMade.empty()) return;
  Console& con = run.console;
  const fs::path dir(run.ctl.BackupMade);
  std::string text = "Backup of Source #1: " + (fs::path(std::string(kBackupDirName)) / dir.filename()).string();
  con.color(run.settings.ColText, run.settings.ColBackground);
  // Centres the text about column 40: 60 characters start at column 10. Long texts would give 0 or
  // less and are held at column 1, and the print below cuts them to 78.
  con.locate(9, static_cast<int16_t>(std::max<int>(1, 40 - static_cast<int>(text.size()) / 2)));
  con.print(text.substr(0, 78));
}

void RollbackFromMenu(Run& run) {
  const std::string source1 = Source1Dir(run);
  const std::vector<BackupInfo> backups = ListBackups(source1);
  if (backups.empty()) {
    DisplayError(run, 15, " There is no backup of Source #1 to roll back to. ");
    return;
  }
  // The newest backup is the only one offered. The reference points into backups, which must stay
  // unchanged while it is used.
  const BackupInfo& b = backups.front();
  const int16_t k =
      GetResponse(run, 15, " Roll Source #1 back to its backup of " + b.date + " " + b.time + "? ", " y/[n] ");
  // Any key but y or Y counts as no and leaves before a file is closed or changed.
  if (k != 'y' && k != 'Y') return;
  std::vector<std::string> restored;
  std::string why;
  // The files are put back whole; whatever this program run had open of them is read
  // again at the next opening.
  if (run.hooks.closeAllFiles) run.hooks.closeAllFiles();
  const bool ok = RestoreBackup(source1, b, restored, why);
  LogRollback(run, source1, b, ok, restored, why);
  if (ok) {
    std::vector<std::string> lines = {" Source #1 is as it was on " + b.date + " " + b.time + ". Restored: "};
    // The file names, as many to a line as fit the window.
    std::string names;
    for (const std::string& f : restored) {
      const std::string n = f.substr(0, f.find(' '));
      // The 2 is for the ", " between names. With all six files, the first five fill 59
      // characters; NAMADD2.DAT would make 72, more than 66, so it starts a second line.
      if (!names.empty() && names.size() + n.size() + 2 > 66) {
        lines.push_back(names + ", ");
        names.clear();
      }
      names += (names.empty() ? " " : ", ") + n;
    }
    lines.push_back(names + " ");
    DisplayWindow(run, 12, " Rollback done ", lines, " Press a key ", 1);
  } else {
    // The window shows the start of the reason; LogRollback has already been given the full text.
    DisplayError(run, 15, " Rollback failed: " + why.substr(0, 55) + " ");
  }
}

// Does the same rollback from the command line, asking and answering through the two streams.
// Returns 0 when the files are back, kExitError when the configuration cannot be read, and 1 when
// there is no backup, the user declines or the restore fails.
int RollbackCommand(Run& run, std::string_view defFile, std::istream& in, std::ostream& out) {
  // The configuration of the folder it is started in, as for a run (never the
  // installed one: that names no database of the user's).
  const std::string name = defFile.empty() ? std::string("VARK.DEF") : std::string(defFile);
  const std::string& path = name;
  std::ifstream def;
  if (OpenDefFile(path, def) != 0) {
    out << "kinloom: the configuration file " << name << " cannot be read\n";
    return kExitError;  // not kExitStopped: no run is waiting to be continued
  }
  Settings& s = run.settings;
  DefTargets to{s, s.StartRin1, s.StartRin2, s.Dirct, s.VetckPath, s.RestartFile};
  std::string line, key, value;
  // Fills the settings line by line until the End line or the end of the file. PATH1 and LogFile
  // must be set before the drives are worked out below.
  while (ReadDefLine(def, line)) {
    SplitDefLine(line, key, value);
    if (ApplyDefLine(to, key, value).kind == DefLineKind::End) break;
  }
  // Drive letters stand for the same folders as in a run started with this file.
  run.ctl.Drives = DrivesFor(path, {s.PATH1, s.PATH2, s.LogFile, s.RestartFile, s.VetckPath});
  // Only these two are mapped because the rollback uses no other path: PATH1 leads to the data
  // files and their backups, LogFile to the log that LogRollback opens.
  for (std::string* p : {&s.PATH1, &s.LogFile}) MapDrive(run.ctl.Drives, *p);
  s.PATH1 = NormaliseMenuPath(s.PATH1);
  const std::string source1 = Source1Dir(run);
  const std::vector<BackupInfo> backups = ListBackups(source1);
  if (backups.empty()) {
    out << "There is no backup of Source #1 (" << source1 << ") to roll back to.\n";
    return 1;
  }
  const BackupInfo& b = backups.front();
  out << "Roll Source #1 (" << source1 << ") back to its backup of " << b.date << " " << b.time << " (" << LogLineOf(b)
      << ")?\nThis replaces its six data files with the backup's copies. y/[n] " << std::flush;
  std::string answer;
  std::getline(in, answer);
  // The whole line must be y or Y, so "yes" is a refusal. At the end of input the answer stays
  // empty, which also changes nothing.
  if (answer != "y" && answer != "Y") {
    out << "Nothing was changed.\n";
    return 1;
  }
  std::vector<std::string> restored;
  std::string why;
  const bool ok = RestoreBackup(source1, b, restored, why);
  LogRollback(run, source1, b, ok, restored, why);
  if (!ok) {
    out << "The rollback failed: " << why << "\n";
    return 1;
  }
  out << "Source #1 is as it was on " << b.date << " " << b.time << ". Restored:\n";
  for (const std::string& f : restored) out << "  " << f << "\n";
  return 0;
}

}  // namespace kl
