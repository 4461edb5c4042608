#pragma once
// A fresh Run over a scripted terminal and a temporary folder holding two small
// databases made by pafmake ("one": Source #1, "two": Source #2) and a configuration
// file pointing at them. The help and licence files come from the source tree's share/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/run.h"
#include "support/files.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl::test {

// Small GEDCOM texts for the fixture databases.
extern const char* const kGedOne;    // "Fixture family one", submitter "Ann Tester", 3 people
extern const char* const kGedTwo;    // "Fixture family two", submitter "Bob Tester", 4 people
extern const char* const kGedThree;  // "Fixture family three", submitter "Cy Tester"
extern const char* const kGedBare;   // no title, no submitter

class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest();
  ~StartUpTest() override;

  // Builds a database from GEDCOM text into root/name; returns its directory with "/".
  std::string makeDb(const std::string& name, const char* ged);
  // Writes root/vark.def: paths to one/ and two/, table sizes, Merge mode, the log to
  // NUL; extra lines go after these (a key given twice takes its last value).
  void writeConfig(const std::vector<std::string>& extra = {});
  std::string configPath() const { return (root_ / "vark.def").string(); }
  // The directory of a database with its final "/" as the upper-cased menu shows it.
  std::string menuPath(const std::string& name) const;

  // Whether any page shown so far held the text.
  bool shown(const std::string& text) const { return anyPageShows(term, text); }
  // How often the text came onto the screen (pages showing it after one without it).
  int timesShown(const std::string& text) const;
  // The last page shown that held the text; fails the test when none did.
  const Page& lastPageWith(const std::string& text) const;
  // Each file of a directory with its bytes.
  static std::vector<std::pair<std::string, std::string>> snapshot(const std::filesystem::path& dir) {
    return FolderFiles(dir);
  }
  // Open file descriptors of this process.
  static int openDescriptors();

  // Short, so that the paths fit the menu unshortened.
  TempDir tmp_{"kl_su"};
  const std::filesystem::path root_ = tmp_.path();
  ScriptedTerminal term;
  kl::Run run{&term};
};

}  // namespace kl::test
