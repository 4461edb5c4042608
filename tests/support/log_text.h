#pragma once
// What a run's log file holds so far (the log flushed first).
#include <string>
#include <vector>

#include "core/run.h"

namespace kl::test {

// The log, CR removed.
std::string LogFileText(Run& run);
// Its lines without their trailing blanks.
std::vector<std::string> LogLines(Run& run);
// Those of them that hold Text.
std::vector<std::string> LogLinesWith(Run& run, const std::string& text);

}  // namespace kl::test
