#pragma once
// A run as the start-up leaves it, over two small file sets built with pafmake: the
// settings, both sets opened and checked, the run tables allocated, the log in a
// scratch folder, the clock standing still and the terminal scripted. The family step
// can be replaced by one that follows a fixed family graph, so that the order in
// which the traversal hands out the families can be watched.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/run.h"
#include "match/match_state.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl::test {

// Five families in both sources, MRIN = position:
//   1: Father (3) & Mother (4), children Adam (1, the starting person) and Bella (2)
//   2: Adam & Clara (5), child David (6)
//   3: Father's parents Ernest (7) & Flora (8)
//   4: Mother's parents George (9) & Hilda (10)
//   5: David & Irene (11)
std::string FamilyGed(const std::string& title);

// One processed family as the stand-in family step saw it.
struct Step {
  int16_t marr1 = 0, marr2 = 0, descend = 0;
  bool operator==(const Step&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Step& s);

class RunFixture {
 public:
  RunFixture();
  ~RunFixture();
  RunFixture(const RunFixture&) = delete;
  RunFixture& operator=(const RunFixture&) = delete;

  // Builds both sets from GEDCOM texts (once per test) and points the settings at them.
  void Build(const std::string& ged1, const std::string& ged2);
  // Opens and checks both sets and allocates the run tables, as the start-up does;
  // Run may be a second program run over the same files.
  void Open(kl::Run& r);
  // What menu entry R does: the restart file opened and its settings block read.
  void ChooseRestart(kl::Run& r, const std::string& file);

  // The family step of the graph above: the parents' families of both spouses are
  // pushed, with Descend the children's own families too, and the family is marked
  // compared. AtStep is called with the number of the step (from 1) before that.
  void UseGraphStep(kl::Run& r, std::vector<Step>& seen);
  // A run of its own over the graph: both sets built and opened with Dirct as the line
  // of search, the graph's family step recording into Seen.
  void OpenGraph(const std::string& dirct, std::vector<Step>& seen, const std::string& title1 = "One",
                 const std::string& title2 = "Two");
  std::function<void(kl::Run&, int)> atStep;

  // The log as it is on disk, CR kept.
  std::string Log();
  // The log's lines without their trailing blanks.
  std::vector<std::string> LogLines();

  TempDir root_{"kl_run"};
  std::string dir1, dir2;
  ScriptedTerminal term;
  kl::Run run{&term};
};

// The graph's families by MRIN: the parents' families of husband and wife, and the
// own families of the children.
struct GraphFamily {
  std::vector<int16_t> parents, childrens;
};
extern const std::map<int16_t, GraphFamily> kGraph;

}  // namespace kl::test
