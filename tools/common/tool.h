#pragma once
// What the companion programs share: the version line, the exit statuses, and
// how a folder named on the command line is checked, so that all of them answer
// a mistyped or empty folder with the same words and the same status.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/version.h"
#include "paf/check.h"

namespace kl::tool {

// Exit statuses of the companion programs.
constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;   // problems found in the data, or errors in the input
constexpr int kExitUsage = 2;      // wrong arguments, or a named file or folder is missing or unreadable
constexpr int kExitWriteFailed = 3;

inline void PrintVersion(const char* tool) { std::printf("%s (Kinloom) %s\n", tool, kVersionNumber); }

// Why DIR cannot be read as a data-file set folder ("no such folder", ...), or "" when it can.
inline std::string FolderProblem(const std::string& dir) {
  if (dir.empty()) return "an empty folder name";
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(dir, ec);
  if (!std::filesystem::exists(st)) return dir + ": no such folder";
  if (!std::filesystem::is_directory(st)) return dir + ": not a folder";
  return "";
}

// The message for a folder that holds none of the four record files.
inline std::string NoDataFilesText(const std::string& dir) {
  return dir + ": no PAF data files in this folder (INDIV2.DAT, MARR2.DAT, NAME2.DAT, NOTES2.DAT)";
}

// Reads the data-file set in DIR. On failure prints "TOOL: why" to standard error
// and returns false; the caller then ends with kExitUsage.
inline bool LoadDataFolder(const char* tool, const std::string& dir, FileSetImage& img) {
  std::string why = FolderProblem(dir);
  if (why.empty() && LoadFileSetImage(dir, img, why)) {
    if (img.hasIndiv || img.hasMarr || img.hasNames || img.hasNotes) return true;
    why = NoDataFilesText(dir);
  }
  std::fprintf(stderr, "%s: %s\n", tool, why.c_str());
  return false;
}

}  // namespace kl::tool
