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

// SIGTERM and SIGHUP while stop requests are allowed: the first one does not end the
// program at once but is kept for the next safe point, which must be reached within a
// second (the signal then ends the program as it would have). The terminal's signal
// handler asks DeferStopSignal (async-signal-safe) whether to keep the signal.
void AllowStopRequests(bool allow);
int StopRequested();         // the kept signal number, 0 = none
void StopRequestHonoured();  // the safe point was reached: no more limit, nothing kept
bool DeferStopSignal(int sig);
// SIGTERM and SIGHUP while the program may end at once without harm (a Compare run,
// whose working copies must not be left behind): kept as above, and ended at the next
// key read as a quit is, so that the copies are removed on the way out.
void AllowEndAtOnce(bool allow);
int EndAtOnceRequested();  // the kept signal when ending at once is allowed; 0 = none

}  // namespace kl
