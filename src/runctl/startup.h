#pragma once
// The main flow from the start of the program to the start of the traversal: the
// function-key traps, the configuration, the title and back-up reminder, the options
// menu and the verification of the data files, the run tables.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

struct Run;

// Installs the handlers of F1, F3 (and the two break keys), F5, F7 and F9.
void InstallTraps(Run& run);
// The start sequence up to the allocated run tables. cmdArg is the rest of the
// command line (the configuration file name), as typed.
void StartUp(Run& run, std::string_view cmdArg);

void OptionsMenu(Run& run);
void BackUpReminder(Run& run, int16_t row);
void TitleBox(Run& run);
void ShowLicense(Run& run, int16_t row, int16_t lineCount, std::string_view fileName);

// The lines of the options menu as they stand now: fifteen, and the rollback line
// before A when Source #1 has a backup.
std::vector<std::string> OptionsMenuLines(const Run& run);

}  // namespace kl
