// What the real terminal costs: a child process gets an 80 x 25 pseudo terminal as its
// controlling terminal and draws on it with the curses terminal, while the parent reads
// everything it is sent. Every write() of the child to the terminal is counted here.
//
//  - a family-screen redraw (two family screens in turn) and a menu move (the
//    highlight bar one line down and back): bytes and write calls per frame, and the
//    time of a frame beside its floor, one write of the same bytes;
//  - a whole Compare run of royal data (when royal92.ged is beside the clone) drawn on
//    the real terminal, every question answered at once from the screen: CPU per
//    answer, and the same run drawn on no terminal at all as its floor.
// With KINLOOM_BENCH_TRACE=DIR a hash of every byte sent to the terminal goes to
// DIR/pty.hash, to show that a faster terminal sends the same bytes.
// Usage: bench_terminal_frames [frames]   (default 400 of each kind)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/program_end.h"
#include "match/match_tables.h"
#include "paf/names.h"
#include "platform/cp437.h"
#include "platform/curses_terminal.h"
#include "royal_run.h"
#include "runctl/open_files.h"
#include "runctl/run_end.h"
#include "runctl/traversal.h"
#include "ui/console.h"

namespace {

using Clock = std::chrono::steady_clock;

// The counting of write(): calls from this program and from the terminal library come
// here first. Only descriptors above 2 that are terminals count (the curses terminal
// opens /dev/tty for itself).
bool gCounting = false;
long gWrites = 0, gBytes = 0;
std::string gFrameBytes;                         // what the counted calls of one frame sent, for the floor
std::chrono::steady_clock::duration gInWrite{};  // time spent in the counted calls

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  if (gCounting && fd > 2) {
    static int ttyFd = -1;
    if (ttyFd < 0 && ::isatty(fd)) ttyFd = fd;
    if (fd == ttyFd) {
      ++gWrites;
      gBytes += static_cast<long>(n);
      gFrameBytes.append(static_cast<const char*>(buf), n);
      const auto t0 = std::chrono::steady_clock::now();
      const ssize_t r = ::syscall(SYS_write, fd, buf, n);
      gInWrite += std::chrono::steady_clock::now() - t0;
      return r;
    }
  }
  return ::syscall(SYS_write, fd, buf, n);
}

namespace {

using namespace kl;

double cpuSeconds() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// A family screen in the look of the program's: a blue page, a box, yellow labels,
// white values; `which` changes every value (another family).
void familyScreen(Console& con, int which) {
  static const char* kNames[2][6] = {{"ASHGROVE, Thomas", "HOLDSWORTH, Mary", "ASHGROVE, John", "ASHGROVE, Ellen",
                                      "ASHGROVE, William", "ASHGROVE, Sarah"},
                                     {"PLANTAGENET, Edward", "WOODVILLE, Elizabeth", "PLANTAGENET, Richard",
                                      "PLANTAGENET, Cecily", "PLANTAGENET, George", "PLANTAGENET, Anne"}};
  static const char* kDates[2][3] = {{"12 Mar 1850", "Heptonstall, Yorkshire", "3 Jun 1872"},
                                     {"28 Apr 1442", "Rouen, Normandy", "1 May 1464"}};
  con.color(15, 1);
  con.cls();
  con.color(11, 1);
  std::string top(78, static_cast<char>(0xCD));
  con.locate(1, 1);
  con.print(std::string(1, static_cast<char>(0xC9)) + top + std::string(1, static_cast<char>(0xBB)));
  for (int r = 2; r < 24; ++r) {
    con.putCell(r, 1, 0xBA, con.attr());
    con.putCell(r, 80, 0xBA, con.attr());
  }
  con.locate(24, 1);
  con.print(std::string(1, static_cast<char>(0xC8)) + top + std::string(1, static_cast<char>(0xBC)));
  const char* labels[] = {"HUSBAND", "WIFE", "CHILD 1", "CHILD 2", "CHILD 3", "CHILD 4"};
  for (int i = 0; i < 6; ++i) {
    con.color(14, 1);
    con.locate(3 + i * 3, 4);
    con.print(labels[i]);
    con.color(15, 1);
    con.locate(3 + i * 3, 16);
    con.print(kNames[which][i]);
    con.color(7, 1);
    con.locate(4 + i * 3, 16);
    con.print(std::string("b. ") + kDates[which][0] + "  " + kDates[which][1]);
    con.locate(4 + i * 3, 60);
    con.print(std::string("m. ") + kDates[which][2]);
  }
  con.color(0, 7);
  con.locate(25, 1);
  con.print(" F1 Help  F3 Stop  F5 Progress  F7 Family  F9 Notes" + std::string(29, ' '));
}

// A menu of eight lines with the highlight bar on line `bar`.
void menu(Console& con, int bar) {
  for (int i = 0; i < 8; ++i) {
    con.color(i == bar ? 15 : 0, i == bar ? 4 : 7);
    con.locate(8 + i, 25);
    con.print("  " + std::string(1, static_cast<char>('A' + i)) + " - Menu choice number " + std::to_string(i + 1) +
              "     ");
  }
}

struct Figure {
  double frameUs = 0, buildUs = 0, floorUs = 0, bytes = 0, writes = 0;
};

// Times only the showing of each page, not the drawing of it by the program. The floor
// is timed beside each frame, the frame's bytes sent once more in one write, before the
// frame and after it in turn (the first write of two wakes the reader), so that both
// meet the machine as it is at that moment; medians, so that a frame the machine held
// up does not count.
template <typename Draw>
Figure measure(Console& con, int frames, Draw draw) {
  Figure f;
  draw(1);  // what is on screen before the first measured frame
  con.present();
  gWrites = gBytes = 0;
  gInWrite = {};
  const int fd = ::open("/dev/tty", O_WRONLY);
  std::vector<double> shown, floor, built;
  std::string previous;
  auto floorWrite = [&](const std::string& bytes) {
    const auto f0 = Clock::now();
    if (!bytes.empty()) ::syscall(SYS_write, fd, bytes.data(), bytes.size());
    floor.push_back(std::chrono::duration<double, std::micro>(Clock::now() - f0).count());
  };
  for (int i = 0; i < frames; ++i) {
    draw(i % 2);
    // Before: the bytes of the frame before, which has as many (frames come in pairs).
    if (i % 2 == 1) floorWrite(previous);
    gFrameBytes.clear();
    const auto inWrite = gInWrite;
    gCounting = true;
    const auto t0 = Clock::now();
    con.present();
    const auto t = Clock::now() - t0;
    gCounting = false;
    shown.push_back(std::chrono::duration<double, std::micro>(t).count());
    built.push_back(std::chrono::duration<double, std::micro>(t - (gInWrite - inWrite)).count());
    if (i % 2 == 0) floorWrite(gFrameBytes);
    previous = gFrameBytes;
  }
  ::close(fd);
  auto median = [](std::vector<double>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  f.frameUs = median(shown);
  f.buildUs = median(built);
  f.floorUs = median(floor);
  f.bytes = static_cast<double>(gBytes) / frames;
  f.writes = static_cast<double>(gWrites) / frames;
  return f;
}

// The real terminal for a Compare run: every frame drawn, each question answered at once.
class PtyAnswering : public bench::QuietTerminal {
 public:
  explicit PtyAnswering(Terminal* real) : real_(real) {}
  void present(const Page& page, int border) override {
    if (real_) real_->present(page, border);
    bench::PageText(page, text_);
  }
  int16_t readKey(int timeoutMs) override {
    if (timeoutMs == 0) return real_ ? real_->readKey(0) : 0;
    ++answers;
    if (answers > 200000) throw ProgramEnd{1, "the run keeps asking"};
    return bench::AnswerFor(text_);
  }
  long answers = 0;

 private:
  Terminal* real_;
  std::string text_;
};

struct RunFigure {
  double cpuPerAnswerMs = 0, floorMs = 0, bytesPerFrame = 0, writesPerFrame = 0;
  long answers = 0;
  bool ok = false;
};

// Made by the parent before the fork, so that the parent removes it: the child ends
// without running destructors.
std::filesystem::path gScratch;

RunFigure compareRun(CursesTerminal* term) {
  RunFigure f;
  if (!std::filesystem::exists(bench::RoyalPath())) return f;
  static const bench::RoyalSets sets = bench::PoorerAndRoyal(gScratch);
  if (!sets.ok) return f;
  for (int pass = 0; pass < 2; ++pass) {
    PtyAnswering answering(pass == 0 ? term : nullptr);
    auto run = bench::CompareRunOn(sets.one, sets.two, sets.root, "COMPARE.LOG", &answering);
    gWrites = gBytes = 0;
    gCounting = true;
    const double c0 = cpuSeconds();
    try {
      Traverse(*run);
      RunEnd(*run);
    } catch (const ProgramEnd&) {
      gCounting = false;
      return f;
    }
    const double cpu = cpuSeconds() - c0;
    gCounting = false;
    if (answering.answers == 0) return f;
    const double perAnswer = 1000 * cpu / static_cast<double>(answering.answers);
    if (pass == 0) {
      f.cpuPerAnswerMs = perAnswer;
      f.answers = answering.answers;
      f.writesPerFrame = static_cast<double>(gWrites);
      f.bytesPerFrame = static_cast<double>(gBytes);
    } else {
      f.floorMs = perAnswer;
    }
  }
  f.ok = true;
  return f;
}

int child(int slave, int report, int frames) {
  bench::BecomeTerminalChild(slave);
  TerminalGuard guard;
  if (!guard.ok()) return 2;
  CursesTerminal& term = *guard.terminal();
  Console con(&term);
  const Figure family = measure(con, frames, [&](int w) { familyScreen(con, w); });
  familyScreen(con, 0);
  const Figure move = measure(con, frames, [&](int w) { menu(con, w ? 3 : 4); });
  const RunFigure run = compareRun(&term);
  guard.restore();
  // The frame's own work (the page compared, the bytes built) beside the time in write().
  auto frameRow = [&](const char* name, const Figure& f) {
    dprintf(report, "| %s | %.3f ms (%.4f ms building it), %.0f bytes in %.1f writes | %.3f ms | %.2fx |\n", name,
            f.frameUs / 1000, f.buildUs / 1000, f.bytes, f.writes, f.floorUs / 1000,
            f.floorUs > 0 ? f.frameUs / f.floorUs : 0);
  };
  frameRow("family-screen redraw", family);
  frameRow("menu move", move);
  if (run.ok)
    dprintf(report,
            "| CPU per scripted answer, Compare run (%ld answers, %.0f bytes in %.0f writes) | %.3f ms | %.3f ms "
            "without a terminal | %.2fx |\n",
            run.answers, run.bytesPerFrame, run.writesPerFrame, run.cpuPerAnswerMs, run.floorMs,
            run.floorMs > 0 ? run.cpuPerAnswerMs / run.floorMs : 0);
  else dprintf(report, "| CPU per scripted answer | skipped: royal92.ged or pafmake not found | | |\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 400;
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int pipeFds[2];
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0 || ::pipe(pipeFds) != 0) {
    std::perror("openpty");
    return 1;
  }
  gScratch = bench::ScratchDir("kinloom_bench_terminal_frames");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::close(pipeFds[0]);
    ::_exit(child(slave, pipeFds[1], frames));
  }
  ::close(slave);
  ::close(pipeFds[1]);
  // Read all the child draws (a full pty would hold it up) until it has gone.
  std::string report;
  char buf[65536];
  bench::FrameHash sent;  // every byte the child sent to its terminal
  for (bool childOpen = true, reportOpen = true; childOpen || reportOpen;) {
    pollfd p[2] = {{master, POLLIN, 0}, {pipeFds[0], POLLIN, 0}};
    if (::poll(p, 2, 1000) < 0) break;
    if (p[0].revents) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      childOpen = n > 0;
      if (n > 0) sent.add(buf, static_cast<size_t>(n));
    }
    if (p[1].revents) {
      const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
      if (n > 0) report.append(buf, static_cast<size_t>(n));
      else reportOpen = false;
    }
    int st = 0;
    if (!reportOpen && ::waitpid(pid, &st, WNOHANG) == pid) break;
  }
  ::waitpid(pid, nullptr, 0);
  if (const char* dir = std::getenv("KINLOOM_BENCH_TRACE"))
    std::ofstream(std::filesystem::path(dir) / "pty.hash") << std::hex << sent.value << '\n';
  std::printf("| figure | now | floor | ratio |\n|---|---|---|---|\n%s", report.c_str());
  return report.empty() ? 1 : 0;
}
