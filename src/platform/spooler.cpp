/*
 * Prints a job by way of a temporary file. FindSpooler picks the program from the search path;
 * SpoolJob writes the bytes to a fresh file, starts the spooler with that file's name, waits for
 * it and removes the file. Once the file exists, each way out of SpoolJob unlinks it. Failures are
 * told to the caller as a sentence in why, which success leaves untouched.
 */
#include "platform/spooler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace kl {

namespace {

bool IsExecutable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Goes on after short writes and interruptions. On false, errno still holds the cause for the
// caller.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string FindSpooler(std::string& why) {
  const char* env = std::getenv("PATH");
  std::string path = env ? env : "/usr/bin:/bin";
  // The whole path is searched for lpr before lp is tried, so an lpr in the last directory wins
  // over an lp in the first.
  for (const char* program : {"lpr", "lp"}) {
    size_t start = 0;
    // The <= also visits an empty entry after a final colon, which stands for the current
    // directory.
    while (start <= path.size()) {
      size_t end = path.find(':', start);
      if (end == std::string::npos) end = path.size();
      std::string dir = path.substr(start, end - start);
      if (dir.empty()) dir = ".";
      std::string candidate = dir + "/" + program;
      if (IsExecutable(candidate)) return candidate;
      start = end + 1;
    }
  }
  why = "No print spooler (lpr or lp) was found";
  return {};
}

bool SpoolJob(const std::string& spooler, std::string_view job, std::string& why) {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/kinloom-print-XXXXXX";
  // mkstemp replaces the six X characters in place, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> templ(name.begin(), name.end());
  templ.push_back('\0');
  int fd = ::mkstemp(templ.data());
  if (fd < 0) {
    why = std::string("Cannot make the print job file: ") + std::strerror(errno);
    return false;
  }
  std::string jobFile = templ.data();
  bool written = WriteAll(fd, job);
  // Saved at once, since close may change errno; it has a meaning only when written is false.
  int writeErr = errno;
  ::close(fd);
  if (!written) {
    ::unlink(jobFile.c_str());
    why = std::string("Cannot write the print job file: ") + std::strerror(writeErr);
    return false;
  }

  // Raw bytes: the printer control codes must reach the printer unchanged.
  std::vector<std::string> args;
  // The options differ by program, so the name without its directory decides: "/usr/bin/lp" takes
  // the first branch, and a name other than lp gets the lpr options.
  if (BaseName(spooler) == "lp") args = {"lp", "-s", "-o", "raw", jobFile};
  else args = {"lpr", "-l", jobFile};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The spooler's own chatter must not land on the text screen.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With an empty standard input the spooler cannot take keys meant for this program.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, spooler.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so the message uses rc and not errno.
  if (rc != 0) {
    ::unlink(jobFile.c_str());
    why = "Cannot start the print spooler " + spooler + ": " + std::strerror(rc);
    return false;
  }
  // The spooler opens the file by its name, so the file must stay until the spooler has ended.
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(pid, &status, 0);
  } while (got < 0 && errno == EINTR);
  ::unlink(jobFile.c_str());
  if (got < 0) {
    why = std::string("Lost track of the print spooler: ") + std::strerror(errno);
    return false;
  }
  // A spooler ended by a signal has no exit code and is shown as status -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = "The print spooler " + BaseName(spooler) + " refused the job (status " +
          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    return false;
  }
  return true;
}

}  // namespace kl
