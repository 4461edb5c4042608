#pragma once
// A configuration that works at once: the settings whose missing value cannot work
// (said once at start), and a complete commented VARK.DEF for a pair of databases
// (kinloom --new-config).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace kl {

struct Run;

// "KEY = value to write" for every setting whose value cannot work: a table size or
// buffer of 0 (or less), no log file, a first RIN of 0, no known line of search, no
// restart file name, no folder of a database. Empty when all can work.
std::vector<std::string> UnworkableSettings(const Settings& s);

// At start: one window naming the settings UnworkableSettings finds, and what to
// write. Nothing when there are none.
void ReportUnworkableSettings(Run& run);

// The record counts of a database folder that the table sizes are made from.
struct DatabaseCounts {
  int16_t names = 0, indivs = 0, marrs = 0;
};
// Reads the header counts of NAME2.DAT, INDIV2.DAT and MARR2.DAT (any letter case)
// in dir. False, with the reason, when dir is no PAF 2.x data-file set.
bool ReadDatabaseCounts(const std::string& dir, DatabaseCounts& counts, std::string& why);

// The settings of a new configuration for the folders dir1 and dir2 (host paths),
// with tables large enough for every record of both databases together.
Settings NewConfigSettings(const std::string& dir1, const std::string& dir2, const DatabaseCounts& c1,
                           const DatabaseCounts& c2);
// Those settings as the lines of a commented configuration file.
std::vector<std::string> NewConfigLines(const Settings& s);

// kinloom --new-config DIR1 DIR2 [FILE]: writes FILE (default VARK.DEF here) for the
// two databases; an existing file is never replaced. Returns the exit status and
// puts what to tell the user in message.
int WriteNewConfig(std::string_view dir1, std::string_view dir2, std::string_view file, std::string& message);

}  // namespace kl
