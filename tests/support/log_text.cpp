/*
 * Flushes the run's log and reads it back from disk, each function narrowing the result of the one
 * before it.
 */
#include "support/log_text.h"

#include <sstream>

#include "report/log.h"
#include "support/files.h"

namespace kl::test {

std::string LogFileText(Run& run) {
  FlushLog(run);
  return WithoutCr(ReadText(run.settings.LogFile));
}

std::vector<std::string> LogLines(Run& run) {
  std::vector<std::string> lines;
  std::istringstream in(LogFileText(run));
  for (std::string l; std::getline(in, l);) {
    // On an all-blank line the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    l.erase(l.find_last_not_of(' ') + 1);
    lines.push_back(l);
  }
  return lines;
}

std::vector<std::string> LogLinesWith(Run& run, const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& l : LogLines(run))
    if (l.find(text) != std::string::npos) out.push_back(l);
  return out;
}

}  // namespace kl::test
