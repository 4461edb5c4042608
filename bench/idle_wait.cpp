// CPU used by the program while it waits for a key. A child process gets a pseudo
// terminal of 80 x 25 as its controlling terminal, opens the real curses terminal on
// it, draws a page and waits for a key; after the idle time the parent types 'q' and
// reads the child's user + system time. Goal: below 1% of one core.
// Usage: bench_idle_wait [seconds]   (default 5)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/curses_terminal.h"
#include "ui/console.h"

namespace {

int child(int slave) {
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  ::dup2(slave, 0);
  ::dup2(slave, 1);
  ::dup2(slave, 2);
  ::setenv("TERM", "xterm-256color", 1);
  ::setenv("LANG", "C.UTF-8", 1);
  kl::TerminalGuard guard;
  if (!guard.ok()) return 2;
  kl::Console con(guard.terminal());
  con.color(15, 1);
  con.cls();
  con.locate(12, 30);
  con.print("Waiting for a key...");
  while (con.waitKey() != 'q') {
  }
  return 0;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  double idle = argc > 1 ? std::atof(argv[1]) : 5.0;
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    std::perror("openpty");
    return 1;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::_exit(child(slave));
  }
  ::close(slave);

  // Keep reading what the child draws (a full pty would block it), for the idle time.
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(idle);
  char buf[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) > 0 && ::read(master, buf, sizeof buf) <= 0) break;
  }
  if (::write(master, "q", 1) != 1) std::perror("write");
  // Drain until the child has gone.
  for (int i = 0; i < 100; ++i) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0 && ::read(master, buf, sizeof buf) <= 0) break;
    int st;
    if (::waitpid(pid, &st, WNOHANG) == pid) {
      pid = -1;
      break;
    }
  }
  rusage ru{};
  int status = 0;
  if (pid > 0) {
    ::kill(pid, SIGTERM);
    ::wait4(pid, &status, 0, &ru);
  } else {
    ::getrusage(RUSAGE_CHILDREN, &ru);
  }
  double cpu = seconds(ru.ru_utime) + seconds(ru.ru_stime);
  std::printf("idle wait: %.3f s CPU in %.1f s waiting = %.3f%% of one core (goal < 1%%)\n", cpu, idle,
              100.0 * cpu / idle);
  return cpu / idle < 0.01 ? 0 : 1;
}
