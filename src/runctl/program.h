#pragma once
// The whole run: start-up, traversal, end.
#include <string_view>

namespace kl {

struct Run;

// argv0 locates the program's installed files; cmdArg is the configuration file name.
// Ends by returning (a finished run) or by ProgramEnd.
void RunProgram(Run& run, std::string_view argv0, std::string_view cmdArg);

}  // namespace kl
