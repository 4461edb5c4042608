#pragma once
// Ending the program at once ("ends the program", a fatal error, the user's "Stop").
// Thrown anywhere, caught only by main (and by tests), after the terminal's owner
// has restored it. Nothing else uses exceptions for control flow.
#include <string>

namespace kl {

// The program's exit statuses, as --help and the README list them.
constexpr int kExitDone = 0;     // the run completed, or the user quit
constexpr int kExitError = 1;    // an error ended the program (or the user ended it at an error box)
constexpr int kExitStopped = 2;  // the run was stopped safely: its restart file continues it (menu R)

struct ProgramEnd {
  int exitCode = 0;
  std::string reason;  // one line for the console after the terminal is restored; may be empty
  bool toLog = false;  // the reason also closes the run's log (an end the log would not tell otherwise)
};

}  // namespace kl
