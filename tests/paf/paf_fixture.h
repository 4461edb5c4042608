#pragma once
// A fresh Run over a scripted terminal and a temporary directory holding data files
// written byte by byte, with the log in that directory. Every dialog is answered
// "Return to program" / "Continue"; what the dialogs said is read back from the log
// (counted errors and warnings) or from the screens shown (plain errors).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run.h"
#include "support/scripted_terminal.h"

namespace kl::test {

// Blanks collapsed and trimmed: a warning comes back from the log folded into lines.
std::string Norm(const std::string& text);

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
  // The debug lines ("DeBug:" and "ERROR - " lines) written since startLog.
  std::vector<std::string> logLines();
  // Messages of the counted errors ("ErrorG") or warnings ("Warning", blanks
  // collapsed) logged so far.
  std::vector<std::string> shown(const std::string& kind);
  // Whether any screen shown so far held Text (for the uncounted error box).
  bool screenShowed(const std::string& text) const;
  // Turns the debug trace on (or off) from here on.
  void startLog(bool debug);

  std::vector<std::string> rawLog();

  std::filesystem::path root_;
  size_t debugFrom_ = 0;
  ScriptedTerminal term;
  kl::Run run{&term};
};

}  // namespace kl::test
