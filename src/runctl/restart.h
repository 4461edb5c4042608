#pragma once
// The restart file: the settings block, then the run state (counters, titles, the
// cross-reference tables and the family-line stack), so that a stopped run can be
// continued. Written with CR LF line ends; read with LF or CR LF.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "core/version.h"

namespace kl {

struct Run;

// The version line of the file: another version's file is shown as such.
constexpr std::string_view kRestartVersion = kVersionTitle;

// Every line of the file as SaveCommonArrays writes it (without line ends). The
// arguments are the values that the settings block holds besides Settings;
// RestartFile is also its SAVE FOR RESTART FILE NAME.
std::vector<std::string> RestartFileLines(const Run& run, std::string_view restartFile, std::string_view defaultFile,
                                          int16_t startRin1, int16_t startRin2, std::string_view dirct,
                                          std::string_view vetckPath);

// Writes the whole file, replacing an old one only once the new one is complete (a
// run ended half-way through the writing keeps the previous file). False, with the
// reason in Why, when the file cannot be written.
bool SaveCommonArrays(Run& run, std::string_view restartFile, std::string_view defaultFile, int16_t startRin1,
                      int16_t startRin2, std::string_view dirct, std::string_view vetckPath, std::string& why);

// Reads the state part from the current position of File to its end. Labels are
// compared with their case. Nothing is stored unless the whole part is sound and fits
// the run's tables: a wrong version line is shown (the user may end the program), an
// unknown label, a damaged table or one larger than the run's tables is shown and ends
// the program. The restored stack's Source #2 families are marked as pushed. The record
// counts and first-deleted numbers of the headers are kept; when the file's differ,
// RunCtlState::RestartNotice says so (shown and logged once the log is open). Data files
// with fewer records than the file counted are older than the run: refused as well.
// DefaultFile is set from the file; RestartFile only names it in messages (the settings
// block, read before, holds the rest).
void RecallCommonArrays(Run& run, std::istream& file, std::string& defaultFile, const std::string& restartFile);

// Why the file named for menu entry R cannot be a restart file ("" when it may be):
// missing, empty, or without the end of its settings block.
std::string RestartFileProblem(std::string_view restartFile);

}  // namespace kl
