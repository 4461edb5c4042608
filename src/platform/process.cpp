/*
 * Finds and runs child programs, and keeps a termination signal until the program can act on it.
 * RunProgram resolves the name with FindProgram, forks, and learns through a pipe whether exec
 * worked before it takes the exit status. The signal part shares three flags: DeferStopSignal
 * stores the signal and starts a one-second alarm, the two request functions are polled for it,
 * and StopRequestHonoured cancels the alarm and clears the signal.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kl {

namespace {

// The signal handler reads and writes these through DeferStopSignal, hence the type that is
// accessed in one piece.
volatile sig_atomic_t gStopsAllowed = 0;
volatile sig_atomic_t gEndAtOnce = 0;
volatile sig_atomic_t gStopSignal = 0;

bool executable(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

IoResult failed(int err, const std::string& what) {
  IoResult r;
  r.status = (err == ENOENT || err == ENOTDIR) ? IoStatus::NotFound : IoStatus::Error;
  r.errnum = err;
  r.message = what + ": " + std::strerror(err);
  return r;
}

}  // namespace

std::string ExecutableDirectory() {
  char buf[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string p(buf, static_cast<size_t>(n));
  auto slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return executable(name) ? name : std::string();
  if (const char* path = std::getenv("PATH")) {
    std::string all = path;
    // The <= lets an empty last entry count: "/bin:" gives "/bin", then i = 5 equals the size and
    // yields ".", the current directory.
    for (size_t i = 0; i <= all.size();) {
      size_t j = all.find(':', i);
      if (j == std::string::npos) j = all.size();
      std::string dir = j > i ? all.substr(i, j - i) : ".";
      std::string cand = dir + "/" + name;
      if (executable(cand)) return cand;
      i = j + 1;
    }
  }
  std::string beside = ExecutableDirectory();
  if (!beside.empty() && executable(beside + name)) return beside + name;
  return {};
}

IoResult RunProgram(const std::vector<std::string>& argv, int& exitStatus) {
  exitStatus = -1;
  if (argv.empty()) return failed(EINVAL, "no program");
  std::string prog = FindProgram(argv[0]);
  if (prog.empty()) return failed(ENOENT, argv[0]);

  std::vector<char*> args;
  // args points into the caller's strings. The child sees argv[0] as it was given, while exec gets
  // the full path in prog.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return failed(errno, argv[0]);
  pid_t pid = ::fork();
  if (pid < 0) {
    int e = errno;
    ::close(report[0]);
    ::close(report[1]);
    return failed(e, argv[0]);
  }
  if (pid == 0) {
    ::close(report[0]);
    ::execv(prog.c_str(), args.data());
    int e = errno;
    ssize_t ignored = ::write(report[1], &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  // The read blocks until the child execs or exits. No bytes mean that exec worked; a whole int is
  // the errno of a failed one. The parent's own write end must be closed by now, or the read would
  // not end.
  int execErr = 0;
  ssize_t n;
  do n = ::read(report[0], &execErr, sizeof execErr);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);

  // The child is waited for even after a failed exec, so that no zombie remains.
  int status = 0;
  pid_t w;
  do w = ::waitpid(pid, &status, 0);
  while (w < 0 && errno == EINTR);
  if (w < 0) return failed(errno, argv[0]);
  if (n == static_cast<ssize_t>(sizeof execErr)) return failed(execErr, prog);
  exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  return {};
}

void AllowStopRequests(bool allow) { gStopsAllowed = allow ? 1 : 0; }

int StopRequested() { return gStopSignal; }

void StopRequestHonoured() {
  ::alarm(0);
  gStopSignal = 0;
}

void AllowEndAtOnce(bool allow) { gEndAtOnce = allow ? 1 : 0; }

// A Merge run's stop at the family boundary comes first.
int EndAtOnceRequested() { return gEndAtOnce && !gStopsAllowed ? gStopSignal : 0; }

bool DeferStopSignal(int sig) {
  // With one signal already kept, a second one is turned down, and the handler treats it as not
  // deferred.
  if ((!gStopsAllowed && !gEndAtOnce) || gStopSignal != 0 || (sig != SIGTERM && sig != SIGHUP)) return false;
  gStopSignal = sig;
  ::alarm(1);
  return true;
}

}  // namespace kl
