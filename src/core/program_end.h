#pragma once
// Ending the program at once ("ends the program", a fatal error, the user's "Stop").
// Thrown anywhere, caught only by main (and by tests), after the terminal's owner
// has restored it. Nothing else uses exceptions for control flow.
#include <string>

namespace kl {

struct ProgramEnd {
  int exitCode = 0;
  std::string reason;  // one line for the console after the terminal is restored; may be empty
};

}  // namespace kl
