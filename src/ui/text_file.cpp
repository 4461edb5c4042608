#include "ui/text_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "core/program_end.h"
#include "core/run.h"
#include "platform/fs.h"
#include "ui/file_errors.h"

namespace kl {

namespace fs = std::filesystem;

namespace {

constexpr char kCtrlZ = '\x1a';

// The directory a file would live in ("." for a bare name).
fs::path parentOf(const fs::path& file) {
  fs::path parent = file.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// Why a file cannot be opened for reading.
int readFailure(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_directory(parentOf(file), ec)) return err::PathNotFound;
  if (!fs::exists(file, ec)) return err::FileNotFound;
  return err::PathFileAccess;
}

// Hands a failed open to the common error trap; without one a missing file or path
// is shown and skipped, and anything else ends the program.
void reportFileError(Run& run, int code) {
  if (run.hooks.commonErrorTrap) {
    run.hooks.commonErrorTrap(code);
    return;
  }
  std::string title1, title2;  // no file set is open without the run control
  if (!ReportFileNotFound(run, static_cast<int16_t>(code), title1, title2))
    throw ProgramEnd{1, "Error " + std::to_string(code) + " with the file \"" + run.CurrentFile + "\""};
}

}  // namespace

int16_t SplitTextLines(std::string_view bytes, std::vector<std::string>& lines) {
  const size_t capacity = std::min<size_t>(lines.size(), std::numeric_limits<int16_t>::max());
  if (!bytes.empty() && bytes.back() == kCtrlZ) bytes.remove_suffix(1);
  size_t n = 0, pos = 0;
  int16_t count = 0;
  while (pos < bytes.size()) {
    if (n == capacity) {
      count = -1;
      break;
    }
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    lines[n++].assign(bytes.substr(pos, end - pos));
    pos = end;
    if (pos < bytes.size()) pos += (bytes.compare(pos, 2, "\r\n") == 0) ? 2 : 1;
  }
  if (count == 0) count = static_cast<int16_t>(n);
  for (size_t i = n; i < lines.size(); ++i) lines[i].clear();
  return count;
}

bool ReadTextFile(Run& run, std::string_view fileName, int16_t& count, std::vector<std::string>& lines) {
  run.CurrentFile = std::string(fileName);
  fs::path file(ResolvePath(std::string(fileName)));
  std::error_code ec;
  std::ifstream in;
  if (!fs::is_directory(file, ec)) in.open(file, std::ios::binary);
  if (!in) {
    count = 0;
    reportFileError(run, readFailure(file));
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    count = 0;
    reportFileError(run, err::DeviceIO);
    return false;
  }
  count = SplitTextLines(bytes, lines);
  return true;
}

bool WriteTextFile(Run& run, std::string_view fileName, int16_t count, const std::vector<std::string>& lines,
                   std::string_view lineEnd) {
  run.CurrentFile = std::string(fileName);
  // A negative count is the "did not fit" answer of a read: writing it would empty the file.
  if (count < 0) return false;
  fs::path file(ResolvePath(std::string(fileName)));
  std::error_code ec;
  std::ofstream out;
  if (!fs::is_directory(file, ec)) out.open(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    reportFileError(run, fs::is_directory(parentOf(file), ec) ? err::PathFileAccess : err::PathNotFound);
    return false;
  }
  const size_t n = std::min<size_t>(static_cast<size_t>(count), lines.size());
  for (size_t i = 0; i < n; ++i) out << lines[i] << lineEnd;
  out.close();
  if (!out) {
    reportFileError(run, err::DeviceIO);
    return false;
  }
  return true;
}

}  // namespace kl
