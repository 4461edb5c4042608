/*
 * Turns DOS-style paths into host paths and finds the program's own files. DrivesFor builds the
 * table of drive letters, UseDriveFolder and MapDrive swap a leading letter for its folder, and
 * HostPath with ResolveDosPath then yields the real name. The swap has to come before HostPath,
 * which turns a letter still present into a relative directory. RememberStartPlaces fills the
 * start and share folders that EmergencyRestartPath and FindShownFile read later, so it must run
 * before them.
 */
#include "runctl/paths.h"

#include <cstdlib>
#include <set>
#include <system_error>

#include "core/run.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "ui/dialogs.h"
#include "ui/help.h"

namespace kl {

namespace fs = std::filesystem;

#ifndef KINLOOM_SOURCE_SHARE
#define KINLOOM_SOURCE_SHARE ""  // the build names the source tree's share/; without it, none
#endif

namespace {
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

// "c" becomes "C:" and then "C:\", while "c:/paf/" becomes "C:/PAF/" and keeps its own final
// separator.
std::string NormaliseMenuPath(std::string_view path) {
  std::string p = UpperAscii(TrimRight(path));
  if (Trim(p).empty()) return "";
  if (p.size() == 1) p += ':';
  if (p.empty() || !IsPathSeparator(p.back())) p += '\\';
  return p;
}

char DriveLetter(std::string_view path) {
  return path.size() >= 2 && isLetter(path[0]) && path[1] == ':' ? UpperAscii(path[0]) : 0;
}

DriveMap DrivesFor(const fs::path& configFile, const std::vector<std::string>& configPaths) {
  DriveMap drives;
  std::error_code ec;
  // A set, so "C:\ONE\" and "c:\TWO\" count as one letter, because DriveLetter upper-cases it.
  std::set<char> used;
  for (const std::string& p : configPaths)
    if (char d = DriveLetter(p)) used.insert(d);
  // Two letters in one file were two disks: guessing one folder for both would mix them.
  if (used.size() == 1 && !configFile.empty()) {
    fs::path dir = fs::absolute(fs::path(ResolvePath(configFile.string())), ec).parent_path();
    if (!ec) drives[*used.begin()] = dir.lexically_normal().string();
  }
  // Runs after the configuration file's guess so that a variable overwrites it; a variable set to
  // nothing counts as unset.
  for (char d = 'A'; d <= 'Z'; ++d) {
    const std::string name = std::string("KINLOOM_DRIVE_") + d;
    const char* v = std::getenv(name.c_str());
    if (v == nullptr || *v == '\0') continue;
    fs::path dir = fs::absolute(fs::path(ResolvePath(v)), ec);
    drives[d] = (ec ? fs::path(v) : dir).lexically_normal().string();
  }
  return drives;
}

// With C mapped to "/data", "C:\PAF\" becomes "/data/PAF\": the remaining backslashes are left for
// HostPath. A path without a letter returns true unchanged, so mapping the result again does no
// harm.
bool MapDrive(const DriveMap& drives, std::string& path) {
  const char d = DriveLetter(path);
  if (d == 0) return true;
  auto it = drives.find(d);
  if (it == drives.end()) return false;
  std::string rest = path.substr(2);
  while (!rest.empty() && IsPathSeparator(rest.front())) rest.erase(0, 1);
  std::string dir = it->second;
  if (dir.empty() || !IsPathSeparator(dir.back())) dir += '/';
  path = dir + rest;
  return true;
}

void UseDriveFolder(Run& run, std::string& path) {
  if (MapDrive(run.ctl.Drives, path)) return;
  const std::string d(1, DriveLetter(path));
  DisplayError(run, 12, " Drive " + d + ": has no folder: set KINLOOM_DRIVE_" + d + " to the folder it stands for. ");
}

std::string HostPath(std::string_view dosPath) {
  std::string p(dosPath);
  for (char& c : p)
    if (c == '\\') c = '/';
  // The separators are already "/" here, so "C:\X" arrives as "C:/X" and leaves as the relative
  // "C/X".
  if (p.size() >= 2 && isLetter(p[0]) && p[1] == ':') {
    // "A:" and "A:\X" both mean the directory A, then X inside it.
    std::string rest = p.substr(2);
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    p = std::string(1, p[0]) + "/" + rest;
  }
  return p;
}

fs::path ResolveDosPath(std::string_view dosPath) { return fs::path(ResolvePath(HostPath(dosPath))); }

fs::path EmergencyRestartPath(const Run& run) {
  fs::path dir = run.ctl.StartDir.empty() ? fs::path(".") : run.ctl.StartDir;
  return dir / "restart.vrk";
}

std::vector<fs::path> ShareDirsFor(const fs::path& exeDir, const fs::path& sourceShare) {
  std::vector<fs::path> dirs{exeDir / ".." / "share" / "kinloom", exeDir / ".." / "share"};
  if (!sourceShare.empty()) dirs.push_back(sourceShare);
  return dirs;
}

void RememberStartPlaces(Run& run, std::string_view argv0) {
  std::error_code ec;
  run.ctl.StartDir = fs::current_path(ec);
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc/self/exe the program's place is worked out from argv0; the old error
  // is cleared first.
  if (ec || exe.empty()) {
    ec.clear();
    exe = fs::absolute(fs::path(argv0), ec);
  }
  run.ctl.ShareDirs.clear();
  if (!exe.empty())
    for (fs::path& d : ShareDirsFor(exe.parent_path(), KINLOOM_SOURCE_SHARE))
      run.ctl.ShareDirs.push_back(d.lexically_normal());
}

fs::path FindShownFile(const Run& run, std::string_view name) {
  std::error_code ec;
  fs::path here = ResolveDosPath(name);
  // A directory of the same name does not count as found, and the search goes on to the share
  // folders in their stored order.
  if (fs::is_regular_file(here, ec)) return here;
  for (const fs::path& dir : run.ctl.ShareDirs) {
    fs::path p = ResolveDosPath((dir / HostPath(name)).string());
    if (fs::is_regular_file(p, ec)) return p;
  }
  return here;
}

void ShowHelpFile(Run& run, std::string_view name) { ShowHelp(run, 2, 2, 72, 20, FindShownFile(run, name).string()); }

}  // namespace kl
