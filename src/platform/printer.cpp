/*
 * Feeds a print job through a pipe into a spooler run as a child process. open() forks it with the
 * pipe's read end as its standard input, write() pushes bytes into the other end, and close()
 * shuts that end, which the spooler sees as the end of the job, then collects its exit status. fd_
 * decides whether a job is open: open() on an open job changes nothing, and write() without one
 * fails with EBADF. The destructor also closes, but drops the result.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/process.h"

namespace kl {

namespace {

IoResult failed(int err, const std::string& text) {
  IoResult r;
  r.status = IoStatus::Error;
  r.errnum = err;
  r.message = text;
  return r;
}

}  // namespace

PrinterSink::~PrinterSink() { close(); }

IoResult PrinterSink::open(const std::string& spooler) {
  if (isOpen()) return {};
  std::vector<std::string> argv;
  if (!spooler.empty()) {
    program_ = FindProgram(spooler);
    argv = {program_, "-l"};
  } else if (!(program_ = FindProgram("lpr")).empty()) {
    argv = {program_, "-l"};  // -l: the bytes go to the printer unfiltered
  } else if (!(program_ = FindProgram("lp")).empty()) {
    argv = {program_, "-s", "-o", "raw"};
  }
  if (program_.empty()) return failed(ENOENT, "no printer spooler");

  // A spooler that dies must give a write error, not end this program.
  ::signal(SIGPIPE, SIG_IGN);
  int p[2];
  // O_CLOEXEC matters for the write end: a copy left open in the spooler would keep it from ever
  // seeing the end of its input.
  if (::pipe2(p, O_CLOEXEC) != 0) return failed(errno, std::string("printer: ") + std::strerror(errno));
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    int e = errno;
    ::close(p[0]);
    ::close(p[1]);
    return failed(e, std::string("printer: ") + std::strerror(e));
  }
  if (pid == 0) {
    // The spooler's own messages would land on the text screen: send them nowhere.
    ::dup2(p[0], 0);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(p[0]);
  fd_ = p[1];
  pid_ = pid;
  return {};
}

IoResult PrinterSink::write(std::string_view bytes) {
  if (!isOpen()) return failed(EBADF, "printer not open");
  size_t done = 0;
  while (done < bytes.size()) {
    // A pipe may take only part of the bytes, so done marks where the next round goes on.
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(errno, program_ + ": " + std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

IoResult PrinterSink::close() {
  if (!isOpen()) return {};
  ::close(fd_);
  // Reset before the wait, so that the job counts as closed even when the spooler failed.
  fd_ = -1;
  int status = 0;
  pid_t w;
  do w = ::waitpid(pid_, &status, 0);
  while (w < 0 && errno == EINTR);
  pid_ = -1;
  if (w < 0) return failed(errno, program_ + ": " + std::strerror(errno));
  // A failed exec is first seen here, as status 127; a spooler ended by signal 9 is reported as
  // 137.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return failed(EIO, program_ + " ended with status " +
                           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
  return {};
}

}  // namespace kl
