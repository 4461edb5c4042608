// CPU used by the program while it waits for a key. A child process gets a pseudo
// terminal of 80 x 25 as its controlling terminal, opens the real curses terminal on
// it, draws a page and waits for a key; after the idle time the parent types 'q' and
// reads the child's user + system time. Goal: below 1% of one core, and no wake-up while
// nothing happens (counted as the child's voluntary context switches meanwhile).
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

#include "bench_support.h"
#include "platform/curses_terminal.h"
#include "ui/console.h"

namespace {

int child(int slave) {
  kl::bench::BecomeTerminalChild(slave);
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

// How often the process has gone to sleep and woken again so far.
long wakeUps(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  char line[256];
  long n = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1) break;
  std::fclose(f);
  return n;
}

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
  // The wake-ups are counted over the second half, when the page has long been drawn.
  auto start = std::chrono::steady_clock::now();
  auto until = start + std::chrono::duration<double>(idle);
  auto half = start + std::chrono::duration<double>(idle / 2);
  long wakeAtHalf = -1;
  char buf[4096];
  for (;;) {
    if (wakeAtHalf < 0 && std::chrono::steady_clock::now() >= half) wakeAtHalf = wakeUps(pid);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{master, POLLIN, 0};
    int step = static_cast<int>(left);
    if (wakeAtHalf < 0)
      step = std::max<int>(
          1,
          static_cast<int>(
              std::chrono::duration_cast<std::chrono::milliseconds>(half - std::chrono::steady_clock::now()).count()));
    if (::poll(&p, 1, step) > 0 && ::read(master, buf, sizeof buf) <= 0) break;
  }
  const long wakeAtEnd = wakeUps(pid);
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
  if (wakeAtHalf >= 0 && wakeAtEnd >= 0)
    std::printf("| idle at a key prompt | %.1f wake-ups a second | 0 | %s |\n",
                static_cast<double>(wakeAtEnd - wakeAtHalf) / (idle / 2),
                wakeAtEnd == wakeAtHalf ? "at the floor" : "above");
  return cpu / idle < 0.01 ? 0 : 1;
}
