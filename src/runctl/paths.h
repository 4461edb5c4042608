#pragma once
// Paths as the user and the configuration file write them (DOS form, upper-cased,
// "\" separators, an optional drive letter) and the host paths they stand for.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

struct Run;

// The options menu's form of a data directory: trailing blanks removed, upper-cased,
// a single character gets ":" (a bare drive letter), and a final separator is added
// unless the path ends in one ("\" or "/"). An empty path stays empty: it names no
// folder (the root would be a dangerous guess), and the opening reports it.
std::string NormaliseMenuPath(std::string_view path);

// The folder each drive letter of a DOS path stands for (upper-case letter -> host
// folder).
using DriveMap = std::map<char, std::string>;

// The upper-cased drive letter a DOS path begins with ("C:..."), or 0.
char DriveLetter(std::string_view path);

// The drive letters of the run: KINLOOM_DRIVE_A .. KINLOOM_DRIVE_Z from the
// environment, and, unless the environment names it, the one letter that the paths of
// the configuration file use maps to the folder of that file (paths written on the old
// disk as C:\PAF\ then work beside it). The configuration's paths are given by value.
DriveMap DrivesFor(const std::filesystem::path& configFile, const std::vector<std::string>& configPaths);

// Replaces a leading drive letter by its folder ("C:\PAF\" -> "/home/ann/gen/PAF\").
// False, path unchanged, when the letter has no folder.
bool MapDrive(const DriveMap& drives, std::string& path);

// MapDrive on a path of the run; an unmapped letter is reported in an error box that
// names the environment variable to set.
void UseDriveFolder(Run& run, std::string& path);

// The host form of a DOS-style path: "\" read as "/", and a leading drive letter that
// no folder was given for (see MapDrive; it has been reported) names a directory of
// that name under the current directory, so that nothing outside it is touched.
// Nothing else changes: no case folding (that is the resolver's), no trimming.
std::string HostPath(std::string_view dosPath);

// The real file or directory a DOS-style path stands for: each existing component is
// matched without regard to case; the components that do not exist keep the name as
// given (so a new file is created under that name).
std::filesystem::path ResolveDosPath(std::string_view dosPath);

// "\restart.vrk" of the emergency restart file: a user's root is not writable, so the
// file goes to the directory Kinloom was started from.
std::filesystem::path EmergencyRestartPath(const Run& run);

// Remember where the program started (the current directory) and where its shown
// files are installed, from the path of the running program. Call once at start.
void RememberStartPlaces(Run& run, std::string_view argv0);

// Folders that hold the shown files (help texts, VARKLIC.TXT, the default VARK.DEF)
// for a program at exeDir: the installed share folder next to it, then the source
// tree's share/ for a program in a build folder inside the tree, then sourceShare
// (the share/ of the tree the program was built from, which a build folder
// elsewhere does not sit in) when given.
std::vector<std::filesystem::path> ShareDirsFor(const std::filesystem::path& exeDir,
                                                const std::filesystem::path& sourceShare = {});

// Where a shown file is: the current directory first (any letter case), then the
// share folders remembered at start. The name as given when it is in none of them,
// so that opening it reports it missing by that name.
std::filesystem::path FindShownFile(const Run& run, std::string_view name);

// The help file of that name, found as FindShownFile finds it, in the help window.
void ShowHelpFile(Run& run, std::string_view name);

}  // namespace kl
