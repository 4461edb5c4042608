#pragma once
// What the companion programs share: the version line, the exit statuses, the
// reading of the command line, and how a folder named on it is checked, so that all of them answer
// a mistyped or empty folder with the same words and the same status.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/version.h"
#include "paf/check.h"

namespace kl::tool {

// Exit statuses of the companion programs.
constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;  // problems found in the data, or errors in the input
constexpr int kExitUsage = 2;     // wrong arguments, or a named file or folder is missing or unreadable
constexpr int kExitWriteFailed = 3;

inline void PrintVersion(const char* tool) { std::printf("%s (Kinloom) %s\n", tool, kVersionNumber); }

// The command line of a companion program. --help (-h) and --version are answered
// here; each other option is offered to the tool's handler, which may take the
// argument after it with value(); any other "-x" is refused; the rest are operands,
// of which the tool wants a fixed number.
class CommandLine {
 public:
  CommandLine(const char* tool, const char* usage, int argc, char** argv)
      : tool_(tool), usage_(usage), argc_(argc), argv_(argv) {}

  // The exit status main returns at once, or nullopt to go on with operands().
  std::optional<int> read(size_t operands, const std::function<bool(const std::string&)>& option = {}) {
    for (at_ = 1; at_ < argc_; ++at_) {
      const std::string a = argv_[at_];
      if (a == "--help" || a == "-h") {
        std::fputs(usage_, stdout);
        return kExitOk;
      }
      if (a == "--version") {
        PrintVersion(tool_);
        return kExitOk;
      }
      if (option && option(a)) {
        if (failed_) return kExitUsage;
      } else if (a.size() > 1 && a[0] == '-') {
        std::fprintf(stderr, "%s: unknown option %s\n%s", tool_, a.c_str(), usage_);
        return kExitUsage;
      } else {
        operands_.push_back(a);
      }
    }
    if (operands_.size() != operands) {
      std::fputs(usage_, stderr);
      return kExitUsage;
    }
    return std::nullopt;
  }

  // For an option that takes a value: the argument after it, or "" (with the message,
  // and read() ends with kExitUsage) when there is none.
  std::string value(const std::string& option, const char* what) {
    if (at_ + 1 < argc_) return argv_[++at_];
    std::fprintf(stderr, "%s: %s needs %s\n%s", tool_, option.c_str(), what, usage_);
    failed_ = true;
    return "";
  }

  const std::vector<std::string>& operands() const { return operands_; }

 private:
  const char* tool_;
  const char* usage_;
  int argc_;
  char** argv_;
  int at_ = 1;
  bool failed_ = false;
  std::vector<std::string> operands_;
};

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
