// Start-up to the first screen (the title and the back-up reminder, which waits for a
// key). Goal: under 50 ms.
//  - ProgramToFirstScreen: the real program started in a pseudo terminal of 80 x 25,
//    from exec until the reminder has been drawn on the terminal.
//  - StartUpInProcess: the start sequence alone (traps, configuration file, title,
//    reminder) over a terminal that stops at the first key wait.
// Needs the kinloom program next to the bench folder (a build with KINLOOM_BENCH=ON).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "core/run.h"
#include "platform/process.h"
#include "runctl/startup.h"

namespace {

namespace fs = std::filesystem;

// A folder holding a copy of the shipped configuration file, as a user's would.
const fs::path& WorkDir() {
  static const fs::path dir = [] {
    fs::path d = kl::bench::ScratchDir("kinloom_bench_startup");
    fs::create_directories(d);
    fs::copy_file(fs::path(KINLOOM_SOURCE_DIR) / "share" / "VARK.DEF", d / "VARK.DEF",
                  fs::copy_options::overwrite_existing);
    return d;
  }();
  return dir;
}

// Reads the child's output until the text appears; false on timeout or end of output.
bool ReadUntil(int fd, const std::string& text, int timeoutMs) {
  std::string seen;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buf[8192];
  while (seen.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

void BM_ProgramToFirstScreen(benchmark::State& state) {
  const std::string program = kl::ExecutableDirectory() + "../kinloom";
  if (::access(program.c_str(), X_OK) != 0) {
    state.SkipWithError(("no program at " + program).c_str());
    return;
  }
  const fs::path& dir = WorkDir();
  for (auto _ : state) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
      state.SkipWithError("openpty failed");
      return;
    }
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(master);
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(slave, 2);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LANG", "C.UTF-8", 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(slave);
    bool drawn = ReadUntil(master, "BackUp Reminder", 5000);
    auto t1 = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    if (!drawn) {
      state.SkipWithError("the back-up reminder did not appear");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_ProgramToFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Stands in for the keyboard: the first wait for a key is the first screen.
struct FirstKeyWait {};
class StopAtFirstKey : public kl::Terminal {
 public:
  void present(const kl::Page&, int) override { ++presented; }
  int16_t readKey(int) override { throw FirstKeyWait{}; }
  bool mousePresent() override { return false; }
  kl::MouseState mouse() override { return {}; }
  void moveMouse(int, int) override {}
  void showMouse(bool) override {}
  void beep() override {}
  int presented = 0;
};

void BM_StartUpInProcess(benchmark::State& state) {
  const fs::path& dir = WorkDir();
  const std::string config = (dir / "VARK.DEF").string();
  for (auto _ : state) {
    StopAtFirstKey term;
    kl::Run run(&term);
    run.ctl.ShareDirs = {fs::path(KINLOOM_SOURCE_DIR) / "share"};
    try {
      kl::StartUp(run, config);
      state.SkipWithError("the start-up did not wait for a key");
      return;
    } catch (const FirstKeyWait&) {
    }
    benchmark::DoNotOptimize(term.presented);
  }
}
BENCHMARK(BM_StartUpInProcess)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
