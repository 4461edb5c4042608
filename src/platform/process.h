#pragma once
// Child programs, started with an argument vector (never through a shell).
#include <string>
#include <vector>

#include "platform/fs.h"

namespace kl {

// Runs argv[0] (looked up on PATH when it has no '/') with the arguments, waits for it
// and gives its exit status (128 + signal number when a signal ended it). A program
// that cannot be started is NotFound (missing) or Error; exitStatus is then -1.
// Standard input and output are the program's own: suspend the terminal first.
IoResult RunProgram(const std::vector<std::string>& argv, int& exitStatus);

// The full path of a program: a name with a '/' as it is (when executable), otherwise
// the first match on PATH, then the directory of the running program. Empty when none.
std::string FindProgram(const std::string& name);

// The directory of the running program, with a trailing '/'; empty when unknown.
std::string ExecutableDirectory();

}  // namespace kl
