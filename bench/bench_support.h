#pragma once
// What the bench programs share besides the royal data: a terminal without mouse or
// bell for the programs to say how it shows and answers, the characters of a page as
// text, and a child process on a pseudo terminal of its own.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/terminal.h"

namespace kl::bench {

class QuietTerminal : public Terminal {
 public:
  bool mousePresent() override { return false; }
  MouseState mouse() override { return {}; }
  void moveMouse(int, int) override {}
  void showMouse(bool) override {}
  void beep() override {}
};

// The characters of the page, row after row: what a scripted answer reads.
// A folder of this process's own in the temporary folder, removed when the program
// ends: benchmarks run side by side must not write into each other's files.
inline std::filesystem::path ScratchDir(const std::string& name) {
  struct Remover {
    std::vector<std::filesystem::path> dirs;
    ~Remover() {
      std::error_code ec;
      for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
    }
  };
  static Remover remover;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  remover.dirs.push_back(dir);
  return dir;
}

// A running FNV-1a hash of the bytes given, and how many pieces: what a trace of
// screens keeps to be compared before and after a change.
struct FrameHash {
  uint64_t value = 1469598103934665603ull;
  uint64_t count = 0;
  void add(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 1099511628211ull;
    ++count;
  }
};

inline void PageText(const Page& page, std::string& text) {
  // Made in place: the answering runs at every frame and counts in the CPU of a run.
  text.resize(page.cells.size());
  for (size_t i = 0; i < page.cells.size(); ++i) text[i] = static_cast<char>(page.cells[i].ch);
}

// In a forked child: the pseudo terminal Slave becomes the controlling terminal and
// the three standard streams, an xterm that speaks UTF-8.
inline void BecomeTerminalChild(int slave) {
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  ::dup2(slave, 0);
  ::dup2(slave, 1);
  ::dup2(slave, 2);
  ::setenv("TERM", "xterm-256color", 1);
  ::setenv("LANG", "C.UTF-8", 1);
}

}  // namespace kl::bench
