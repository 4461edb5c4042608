#pragma once
// Shared by the fuzz targets: a terminal that answers every question with "r"
// (return to the program / continue), a scratch directory, and a check that
// stops the fuzzer on a broken invariant.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/terminal.h"

namespace kl::fuzz {

class AnswerTerminal : public Terminal {
 public:
  void present(const Page&, int) override {}
  int16_t readKey(int) override { return 'r'; }
  bool mousePresent() override { return false; }
  MouseState mouse() override { return {}; }
  void moveMouse(int, int) override {}
  void showMouse(bool) override {}
  void beep() override {}
};

inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// One directory per process, emptied for each input.
inline std::filesystem::path ScratchDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("kinloom-fuzz-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

inline void WriteBytes(const std::filesystem::path& p, const uint8_t* data, size_t size) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace kl::fuzz
