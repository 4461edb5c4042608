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
#include "support/files.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl::test {

// Blanks collapsed and trimmed: a warning comes back from the log folded into lines.
std::string Norm(const std::string& text);

// Header image: the two decimal fields of record 0, zero-filled to Len.
Bytes HeaderBytes(const std::string& fields, size_t len);
Bytes Concat(std::initializer_list<Bytes> parts);

class PafTest : public ::testing::Test {
 protected:
  PafTest();
  ~PafTest() override;

  std::string dir1() const { return dirs_[0]; }
  std::string dir2() const { return dirs_[1]; }
  void put(const std::string& path, const Bytes& bytes) { WriteBytes(path, bytes); }
  Bytes get(const std::string& path) const { return ReadBytes(path); }
  bool exists(const std::string& path) const { return std::filesystem::exists(path); }
  // The debug lines ("DeBug:" and "ERROR - " lines) written since startLog.
  std::vector<std::string> logLines();
  // Messages of the counted errors ("ErrorG") or warnings ("Warning", blanks
  // collapsed) logged so far.
  std::vector<std::string> shown(const std::string& kind);
  // Whether any screen shown so far held Text (for the uncounted error box).
  bool screenShowed(const std::string& text) const { return anyPageShows(term, text); }
  // Turns the debug trace on (or off) from here on.
  void startLog(bool debug);

  std::vector<std::string> rawLog();

  TempDir root_{"kl_paf"};
  std::string dirs_[2] = {root_.subdir("one"), root_.subdir("two")};
  size_t debugFrom_ = 0;
  ScriptedTerminal term;
  kl::Run run{&term};
};

}  // namespace kl::test
