#pragma once
// A fresh Run over a scripted terminal and a temporary directory holding data files
// written byte by byte, with the log in that directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run.h"
#include "support/scripted_terminal.h"

namespace kl::test {

struct DialogShown {
  std::string kind;  // "Error", "ErrorG", "Warning"
  int16_t row;
  std::string msg;
};
std::vector<DialogShown>& Dialogs();

using Bytes = std::vector<uint8_t>;

// Header image: the two decimal fields of record 0, zero-filled to Len.
Bytes HeaderBytes(const std::string& fields, size_t len);
Bytes Concat(std::initializer_list<Bytes> parts);

class PafTest : public ::testing::Test {
 protected:
  PafTest();
  ~PafTest() override;

  std::string dir1() const { return (root_ / "one").string() + "/"; }
  std::string dir2() const { return (root_ / "two").string() + "/"; }
  void put(const std::string& path, const Bytes& bytes);
  Bytes get(const std::string& path) const;
  bool exists(const std::string& path) const { return std::filesystem::exists(path); }
  // The log so far (CR LF line ends removed), one entry per line.
  std::vector<std::string> logLines();
  // The messages of the dialogs shown so far, of one kind.
  std::vector<std::string> shown(const std::string& kind) const;
  void startLog(bool debug);

  std::filesystem::path root_;
  ScriptedTerminal term;
  kl::Run run{&term};
};

}  // namespace kl::test
