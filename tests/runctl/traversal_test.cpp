#include "runctl/traversal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "core/program_end.h"
#include "match/family_stack.h"
#include "match/match_state.h"
#include "run_fixture.h"
#include "runctl/open_files.h"
#include "runctl/restart.h"
#include "runctl/run_end.h"
#include "support/files.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

class Traversal : public ::testing::Test, protected RunFixture {
 protected:
  void SetUp() override {
    Build(FamilyGed("Stone family"), FamilyGed("Stone family, cousin"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
  }
  // A fresh run by the line of search, with the graph's family step.
  std::vector<Step> FreshRunBy(const std::string& dirct) {
    run.settings.Dirct = dirct;
    Open(run);
    std::vector<Step> seen;
    UseGraphStep(run, seen);
    Traverse(run);
    return seen;
  }
  // The run after a stop: menu entry R on the restart file, the files opened again.
  std::vector<Step> RestartedRunOf(kl::Run& again) {
    again.clock.fixed = run.clock.fixed;
    again.ctl.StartDir = run.ctl.StartDir;
    ChooseRestart(again, run.settings.RestartFile);
    Open(again);
    std::vector<Step> seen;
    UseGraphStep(again, seen);
    Traverse(again);
    return seen;
  }
};

TEST_F(Traversal, AFreshRunLogsItsHeadingAndStartingPeople) {
  const std::vector<Step> seen = FreshRunBy("ANCESTORS");
  EXPECT_EQ(seen, (std::vector<Step>{{1, 1, 0}, {4, 4, 0}, {3, 3, 0}}));
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(run.ctl.QuitKeysStopSafely);
  const std::vector<std::string> log = LogLines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], std::string(25, ' ') + "KINLOOM DOCUMENTATION" + std::string(13, ' ') + "03-14-2026");
  EXPECT_EQ(Count(log, "First Individual of line was Source #1 RIN # 1 STONE, Adam"), 1u) << Log();
  EXPECT_EQ(Count(log, "First Individual of line was Source #2 RIN # 1 STONE, Adam"), 1u) << Log();
  // The starting pair was paired and compared.
  EXPECT_EQ(run.match.IndivCmpd[1], 1);
  // The family screen of the fresh run, with the line of search in its title.
  EXPECT_EQ(rowText(run.console.page(0), 1, 30, 50), " KINLOOM (ANCESTORS) ");
}

TEST_F(Traversal, EachLineOfSearchTakesTheFamiliesInItsOrder) {
  struct Case {
    const char* dirct;
    std::vector<Step> expected;
  } cases[] = {
      // The own family is pushed last and so comes first; every family pushes its
      // children's families too.
      {"DESCENDANTS", {{2, 2, 1}, {5, 5, 1}, {1, 1, 1}, {4, 4, 1}, {3, 3, 1}}},
      {"Descendants ", {{2, 2, 1}, {5, 5, 1}, {1, 1, 1}, {4, 4, 1}, {3, 3, 1}}},
      // One generation back without descendants, then every later family with them.
      {"BACK, ", {{1, 1, 0}, {4, 4, 1}, {3, 3, 1}}},
  };
  for (const Case& c : cases) {
    RunFixture fresh;
    std::vector<Step> seen;
    fresh.OpenGraph(c.dirct, seen);
    Traverse(fresh.run);
    EXPECT_EQ(seen, c.expected) << c.dirct;
  }
}

TEST_F(Traversal, AStopAskedForBeforeTheFirstFamily) {
  // Asked for while the starting persons were compared: only the back line still
  // takes its first family, once begun.
  struct Case {
    const char* dirct;
    std::vector<Step> expected;
  } cases[] = {{"ANCESTORS", {}}, {"BACK, ", {{1, 1, 0}}}};
  for (const Case& c : cases) {
    RunFixture fresh;
    std::vector<Step> seen;
    fresh.OpenGraph(c.dirct, seen);
    fresh.run.QuitFlag = 1;
    Traverse(fresh.run);
    EXPECT_EQ(seen, c.expected) << c.dirct;
  }
}

TEST_F(Traversal, AStartingPersonWithoutParentsGivesAnEmptyRun) {
  for (const char* dirct : {"DESCENDANTS", "BACK, "}) {
    RunFixture fresh;
    fresh.run.settings.StartRin1 = 7;  // Ernest, whose parents nobody knows
    fresh.run.settings.StartRin2 = 7;
    std::vector<Step> seen;
    fresh.OpenGraph(dirct, seen);
    fresh.term.keys({'r'});
    Traverse(fresh.run);
    EXPECT_TRUE(seen.empty()) << dirct;
    EXPECT_EQ(fresh.run.match.NumStack, 0);
    EXPECT_EQ(fresh.run.counters.XError, 1);
    EXPECT_EQ(Count(fresh.LogLines(), "Not valid first person to start comparison, No parents"), 1u) << dirct;
  }
}

TEST_F(Traversal, UnknownLinesOfSearchAreReported) {
  term.keys({'r'});
  EXPECT_TRUE(FreshRunBy("Sideways").empty());
  EXPECT_EQ(Count(LogLines(), "Dirct$ out of range in VARK Sideways"), 1u) << Log();

  RunFixture multi;
  std::vector<Step> seen;
  multi.OpenGraph("MULTIPLE", seen);
  multi.term.keys({'r'});
  EXPECT_THROW(Traverse(multi.run), ProgramEnd);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(fs::exists(multi.run.settings.RestartFile)) << "no restart file";
}

TEST_F(Traversal, AStopAfterOneFamilyIsContinuedWithExactlyTheFamiliesLeft) {
  // The run without a stop, for comparison.
  RunFixture whole;
  std::vector<Step> all;
  whole.OpenGraph("DESCENDANTS", all, "Stone family", "Stone family, cousin");
  Traverse(whole.run);
  ASSERT_EQ(all.size(), 5u);

  // The user chooses to stop safely while the first family is on the screen.
  atStep = [](kl::Run& r, int step) {
    if (step == 1) r.QuitFlag = 1;
  };
  const std::vector<Step> first = FreshRunBy("DESCENDANTS");
  EXPECT_EQ(first, std::vector<Step>(all.begin(), all.begin() + 1));
  term.keys({'n'});  // no data check
  RunEnd(run);
  ASSERT_TRUE(fs::exists(run.settings.RestartFile));
  const std::string restart = ReadText(run.settings.RestartFile);
  EXPECT_NE(restart.find("\r\nNumStack # = 2 \r\n 1             1 \r\n 5             5 \r\n"), std::string::npos)
      << restart;
  const std::string logAtStop = Log();
  EXPECT_EQ(logAtStop.find("Successfully completed"), std::string::npos) << "a stopped run has no closing sentence";

  atStep = nullptr;
  ScriptedTerminal term2;
  kl::Run again(&term2);
  const std::vector<Step> rest = RestartedRunOf(again);
  EXPECT_EQ(rest, std::vector<Step>(all.begin() + 1, all.end()));

  CloseAllFiles(again);
  const std::string log = Log();
  EXPECT_EQ(log.rfind(logAtStop, 0), 0u) << "the log of the first part is kept";
  EXPECT_EQ(log.substr(logAtStop.size()),
            std::string(17, ' ') + "Restarted 03-14-2026 09:05:30\r\n" + std::string(76, '*') + "\r\n\r\n");
  EXPECT_EQ(again.counters.NumIndivCompared1, run.counters.NumIndivCompared1) << "the counters go on";
}

TEST_F(Traversal, AFamilyThatEndedInAnErrorIsNotOfferedAgainAfterARestart) {
  // The graph's step, except that family 1 ends as one with two different mothers
  // does: its error is logged and it is not marked as compared. Family 3, taken after
  // it, pushes it again as the father's own family; the pushed mark alone keeps it
  // from being offered a second time.
  auto useStep = [](kl::Run& r, std::vector<Step>& seen, std::function<void(kl::Run&, int)> at) {
    r.ctl.FamilyStep = [&seen, at](kl::Run& rr, std::string_view, int16_t m1, int16_t m2, int16_t descend) {
      seen.push_back(Step{m1, m2, descend});
      if (at) at(rr, static_cast<int>(seen.size()));
      const GraphFamily& f = kGraph.at(m2);
      if (m2 != 1) rr.match.MarrCmpd.Set(m2, m1);
      for (int16_t p : f.parents) Push(rr, p, p);
      if (descend == 1)
        for (int16_t c : f.childrens) Push(rr, c, c);
    };
  };
  RunFixture whole;
  whole.Build(FamilyGed("Stone family"), FamilyGed("Stone family, cousin"));
  whole.run.settings.Dirct = "DESCENDANTS";
  whole.Open(whole.run);
  std::vector<Step> all;
  useStep(whole.run, all, nullptr);
  Traverse(whole.run);
  ASSERT_EQ(std::count_if(all.begin(), all.end(), [](const Step& s) { return s.marr2 == 1; }), 1);
  const auto failed = std::find_if(all.begin(), all.end(), [](const Step& s) { return s.marr2 == 1; });
  const auto third = std::find_if(all.begin(), all.end(), [](const Step& s) { return s.marr2 == 3; });
  ASSERT_LT(failed, third) << "the test needs family 3 after family 1";
  const int stopAt = static_cast<int>(failed - all.begin()) + 1;

  // Stopped safely at the end of family 1, then continued with menu R.
  run.settings.Dirct = "DESCENDANTS";
  Open(run);
  std::vector<Step> first;
  useStep(run, first, [stopAt](kl::Run& r, int step) {
    if (step == stopAt) r.QuitFlag = 1;
  });
  Traverse(run);
  term.keys({'n'});
  RunEnd(run);
  ASSERT_TRUE(fs::exists(run.settings.RestartFile));
  ScriptedTerminal term2;
  kl::Run again(&term2);
  again.clock.fixed = run.clock.fixed;
  again.ctl.StartDir = run.ctl.StartDir;
  ChooseRestart(again, run.settings.RestartFile);
  Open(again);
  std::vector<Step> rest;
  useStep(again, rest, nullptr);
  Traverse(again);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, all);
}

TEST_F(Traversal, AFamilyOfTheRestoredStackIsOfferedOnlyOnce) {
  // Saved in the middle of a descendants run: family 2 still to do, family 4 on top;
  // family 1 (the parents of 2's husband) was declined when it was offered.
  run.settings.Dirct = "DESCENDANTS";
  Open(run);
  run.match.MarrCmpd.Set(1, kDeclined);
  run.match.NumStack = 2;
  run.match.FamilyStack[1] = {2, 2};
  run.match.FamilyStack[2] = {4, 4};
  std::string why;
  ASSERT_TRUE(SaveCommonArrays(run, run.settings.RestartFile, "VARK.DEF", 1, 1, "DESCENDANTS", "", why)) << why;
  CloseAllFiles(run);

  ScriptedTerminal term2;
  kl::Run again(&term2);
  const std::vector<Step> seen = RestartedRunOf(again);
  // Family 4 pushes its child's family 1 (declined: not offered again), family 2
  // pushes 1 and 5; 2 is pushed again by 5 and by 1's children while it waits.
  for (int16_t m = 1; m <= 5; ++m)
    EXPECT_LE(std::count_if(seen.begin(), seen.end(), [m](const Step& s) { return s.marr2 == m; }), 1)
        << "family " << m;
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Step& s) { return s.marr2 == 1; }), 0);
  EXPECT_EQ(seen.front(), (Step{4, 4, 1}));
}

TEST_F(Traversal, ARestartOverFilesThatMovedOnSaysSoAndKeepsTheirCounts) {
  // A restart file of a debug-mode save, one person and one family ago.
  run.settings.Dirct = "ANCESTORS";
  Open(run);
  run.match.NumStack = 1;
  run.match.FamilyStack[1] = {1, 1};
  run.paf.NumIndiv1 = 10;
  run.paf.NumMarr1 = 4;
  std::string why;
  ASSERT_TRUE(SaveCommonArrays(run, run.settings.RestartFile, "VARK.DEF", 1, 1, "ANCESTORS", "", why)) << why;
  CloseAllFiles(run);

  ScriptedTerminal term2;
  kl::Run again(&term2);
  term2.keys({'c'});  // the warning: go on
  const std::vector<Step> seen = RestartedRunOf(again);
  EXPECT_EQ(again.paf.NumIndiv1, 11);
  EXPECT_EQ(again.paf.NumMarr1, 5);
  EXPECT_EQ(again.counters.Warning, 1);
  EXPECT_FALSE(seen.empty());
  CloseAllFiles(again);
  const std::string log = Log();
  const size_t restarted = log.find("Restarted 03-14-2026");
  const size_t warned =
      log.find("The data files differ from the restart file (NumIndiv1 11,\r\nrestart file 10; NumMarr1 5");
  ASSERT_NE(restarted, std::string::npos);
  ASSERT_NE(warned, std::string::npos) << log;
  EXPECT_LT(restarted, warned);
}

TEST_F(Traversal, EachFamilyRunsWithTheErrorTrapActiveAndTheSettingComesBack) {
  std::vector<bool> trapSeen;
  atStep = [&trapSeen](kl::Run& r, int) { trapSeen.push_back(r.ctl.ErrorTrapActive); };
  Open(run);
  run.ctl.ErrorTrapActive = false;
  run.settings.Dirct = "ANCESTORS";
  std::vector<Step> seen;
  UseGraphStep(run, seen);
  Traverse(run);
  EXPECT_EQ(trapSeen, std::vector<bool>(seen.size(), true));
  EXPECT_FALSE(seen.empty());
  EXPECT_FALSE(run.ctl.ErrorTrapActive);
}

TEST_F(Traversal, DebugModeSavesTheStateBeforeEachFamily) {
  run.settings.DebugFlag = 1;
  int checked = 0;
  atStep = [&checked](kl::Run& r, int) {
    // On disk: the stack as it was before this family was popped.
    const std::string file = ReadText(r.settings.RestartFile);
    const std::string depth = "\r\nNumStack # =" + std::string(r.match.NumStack + 1 >= 0 ? " " : "") +
                              std::to_string(r.match.NumStack + 1) + " \r\n";
    EXPECT_NE(file.find(depth), std::string::npos) << depth << file;
    const FamilyPair& popped = r.match.FamilyStack[static_cast<size_t>(r.match.NumStack + 1)];
    const std::string top =
        " " + std::to_string(popped.Marr1) + "             " + std::to_string(popped.Marr2) + " \r\n";
    // The stack's top entry is the last line before the closing check sum.
    const std::string body = file.substr(0, file.rfind("StateChecksum ="));
    ASSERT_GE(body.size(), top.size());
    EXPECT_EQ(body.substr(body.size() - top.size()), top);
    ++checked;
  };
  const std::vector<Step> seen = FreshRunBy("DESCENDANTS");
  EXPECT_EQ(checked, 5);
  // A Merge run also saves the state after its last family.
  EXPECT_EQ(Count(LogLines(), "DeBug:  Saving Common Arrays"), 6u);
}

}  // namespace
}  // namespace kl::test
