#pragma once
// Two file sets built with pafmake from GEDCOM texts, opened as Source #1 and
// Source #2 the way a run opens them: all eight data files, titles and submitters,
// the Source #1 name table with every Source #2 name cross-referenced (names Source
// #1 lacks are added to its name tree), the match tables and the log. The clock
// stands still; the terminal is scripted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/run.h"
#include "open_sources.h"
#include "paf/records.h"
#include "support/files.h"
#include "support/log_text.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl::test {

// "0 HEAD / 1 TITL <title> / 1 SUBM @S1@" + the submitter record + Body + "0 TRLR".
std::string Ged(const std::string& title, const std::string& submitter, const std::string& body);

class CompareTest : public ::testing::Test {
 protected:
  CompareTest();
  ~CompareTest() override;

  // Builds and opens both sets; fails the test when pafmake refuses a text.
  void Build(const std::string& ged1, const std::string& ged2);

  IndivRec Indiv1(int16_t rin);
  IndivRec Indiv2(int16_t rin);  // with Source #1 name numbers
  MarrRec Marr1(int16_t mrin);
  MarrRec Marr2(int16_t mrin);
  // Marks the pair as made and not yet compared.
  void Pair(int16_t rin1, int16_t rin2);
  // The lines of a Source #1 individual's note as they lie on disk now.
  std::vector<std::string> Notes1(int16_t rin);

  std::string Log() { return LogFileText(run); }
  std::vector<std::string> LogLinesWith(const std::string& text) { return test::LogLinesWith(run, text); }
  size_t Presented() const { return term.presented().size(); }

  TempDir root_{"kl_cmp"};
  std::string dir1, dir2;
  ScriptedTerminal term;
  kl::Run run{&term};
};

}  // namespace kl::test
