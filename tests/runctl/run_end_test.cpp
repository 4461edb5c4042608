#include "runctl/run_end.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/run.h"
#include "report/log.h"
#include "report/log_state.h"
#include "runctl/progress.h"
#include "platform/text.h"
#include "support/scripted_terminal.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CapturePrinter : LogPrinter {
  std::vector<std::string> jobs;
  bool ready(std::string&) override { return true; }
  bool print(std::string_view job, std::string&) override {
    jobs.emplace_back(job);
    return true;
  }
};

void Counts(Run& run) {
  PafState& p = run.paf;
  p.Title1 = "Ashgrove family, first research";
  p.Submitter1 = "Ruth Ashgrove";
  p.Title2 = "";
  p.Submitter2 = "Harold Ashgrove of Hebden Bridge";
  p.NumNames1 = 75, p.NumIndiv1 = 48, p.NumMarr1 = 13, p.NumNote1 = 4;
  p.NumNames2 = 74, p.NumIndiv2 = 52, p.NumMarr2 = 14, p.NumNote2 = 0;
  Counters& c = run.counters;
  c.NumIndivCompared1 = 11, c.NumIndivCompared2 = 12;
  c.NumMarrCompared1 = 2, c.NumMarrCompared2 = 3;
  c.NumNoteCompared1 = 3, c.NumNoteCompared2 = 1;
  c.NameAddedCtr = 4, c.RINAddedCtr = 1, c.MRINAddedCtr = 0;
  c.NoteAddedCtr = -32768;  // wrapped past the 16 bits: six characters
  c.RINChangeCtr = 2, c.MRINChangeCtr = 1;
  c.IdenticalPairedCtr = 5;
  c.XError = 1, c.Warning = 12;
}

TEST(FinalSummary, EveryLineInItsFormat) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  Counts(run);
  const std::string margin(22, ' ');
  const std::vector<std::string> expected = {
      "",
      std::string(79, '*'),
      margin + "\xC9" + std::string(18, '\xCD') + "\xBB",
      margin + "\xBA  FINAL SUMMARY   \xBA",
      margin + "\xC8" + std::string(18, '\xCD') + "\xBC",
      "Number of Source #1 Compared           Number of Source #2 Compared",
      "",
      "Title : Ashgrove family, first researc Title :                                ",
      "Submitter : Ruth Ashgrove              Submitter : Harold Ashgrove of Hebden  ",
      "   75 Name Entries                        74 Name Entries                     ",
      "   11 RIN Entries                         12 RIN Entries                      ",
      "    2 MRIN Entries                         3 MRIN Entries                     ",
      "    3 Note Segments                        1 Note Segments                    ",
      "",
      "The following CHANGES were made!",
      "    4 Names added to NAMES2.DAT file.        ",
      "    1 RIN Entries added to INDIV2.DAT file.  ",
      "    0 MRIN Entries added to MARR2.DAT file.  ",
      "%-32768 Note Entries added to NOTES2.DAT file. ",
      "    2 RIN Entries Changed.                   ",
      "    1 MRIN Entries Changed.                  ",
      "    5 Identical individuals paired unasked.  ",
      "",
      " 1  Errors  &   12  Warnings   ",
      std::string(79, '*'),
  };
  EXPECT_EQ(FinalSummaryLines(run), expected);
}

TEST(ExecutionTime, MinutesAcrossMidnightAndTheirFormat) {
  struct Case {
    double start, now;
    const char* text;
  } cases[] = {
      {36000, 36030, "Execution time was   0.5 minutes "},
      {86000, 400, "Execution time was  13.3 minutes "},  // midnight passed: 800 seconds
      {0, 86399, "Execution time was %1440.0 minutes "},
      {100, 100, "Execution time was   0.0 minutes "},
  };
  for (const Case& c : cases) EXPECT_EQ(ExecutionTimeText(ExecutionMinutes(c.start, c.now)), c.text) << c.start;
}

class RunEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("kinloom_end_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "src1" / "TEMPVARK");
    for (const char* f : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "NOTES2.DAT"}) {
      std::ofstream(root_ / "src1" / f) << "original";
      std::ofstream(root_ / "src1" / "TEMPVARK" / f) << "copy";
    }
    Settings& s = run.settings;
    s.PATH1 = (root_ / "src1" / "TEMPVARK").string() + "/";
    s.PATH2 = (root_ / "src2").string() + "/";
    s.LogFile = (root_ / "RUN.LOG").string();
    s.RestartFile = (root_ / "RESTART.VRK").string();
    s.CompareMode = 1;
    s.Dirct = "ANCESTORS";
    s.ColText = 7, s.ColBackground = 1, s.ColBorder = 3, s.ColTitles = 5;
    run.ctl.DefaultFile = "VARK.DEF";
    Counts(run);
    run.counters.XError = 0;
    run.ctl.StartTime = 36000;
    run.clock.fixed = ClockTime{2026, 3, 14, 10, 1, 30, 0};  // 36090 seconds: 1.5 minutes
    OpenLog(run, false);
  }
  void TearDown() override {
    CloseLog(run);
    fs::remove_all(root_);
  }
  std::string Row(int row) const { return test::rowText(run.console.page(run.console.activePage()), row); }

  fs::path root_;
  test::ScriptedTerminal term;
  kl::Run run{&term};
};

TEST_F(RunEndTest, ACompletedCompareRunEndsWithTheSentenceAndWithoutItsCopies) {
  RunEnd(run);  // the script has no keys: Compare mode asks nothing
  EXPECT_FALSE(fs::exists(root_ / "src1" / "TEMPVARK"));
  EXPECT_EQ(Slurp(root_ / "src1" / "INDIV2.DAT"), "original");
  EXPECT_EQ(run.settings.PATH1, (root_ / "src1").string() + "/");
  EXPECT_FALSE(fs::exists(root_ / "RESTART.VRK"));
  const std::string log = Slurp(root_ / "RUN.LOG");
  EXPECT_NE(log.find("FINAL SUMMARY"), std::string::npos);
  EXPECT_NE(log.find("\r\nExecution time was   1.5 minutes \r\nSuccessfully completed Comparing data.\r\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(LogIsOpen(run));
  // The counts go below the progress display, which stays whole (row 23 holds the
  // note counts of both sources).
  EXPECT_EQ(Row(24), PadTo(" 0  Errors  &   12  Warnings   Execution time was   1.5 minutes ", kCols));
  EXPECT_EQ(Row(25).substr(0, 39), "Successfully completed Comparing data. ");
  std::vector<std::string> shown;
  for (int r = 1; r <= 23; ++r) shown.push_back(Row(r));
  run.console.cls();
  ProgressDisplay(run);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(shown[r - 1], Row(r)) << "row " << r;
  EXPECT_NE(Row(23).find(":Note Segments", 40), std::string::npos);
  EXPECT_EQ(run.ctl.EndMessage,
            " 0  Errors  &   12  Warnings\nExecution time was   1.5 minutes Successfully completed Comparing data.");
}

TEST_F(RunEndTest, ACompletedRunWithErrorsSaysSo) {
  run.counters.XError = 2;
  RunEnd(run);
  EXPECT_NE(Slurp(root_ / "RUN.LOG").find("\r\n Errors were found examine data closely before using it! \r\n"),
            std::string::npos);
  // Too long for the rest of the execution-time row: it starts the next one.
  EXPECT_EQ(Row(25).substr(0, 57), " Errors were found examine data closely before using it! ");
}

TEST_F(RunEndTest, AStoppedRunWritesTheRestartFileAndKeepsTheCopies) {
  run.QuitFlag = 1;
  RunEnd(run);
  EXPECT_TRUE(fs::exists(root_ / "src1" / "TEMPVARK" / "INDIV2.DAT"));
  const std::string restart = Slurp(root_ / "RESTART.VRK");
  EXPECT_NE(restart.find("PATH1$ =" + (root_ / "src1" / "TEMPVARK").string() + "/\r\n"), std::string::npos);
  EXPECT_NE(restart.find("\r\nNumStack # = 0 \r\n"), std::string::npos);
  const std::string log = Slurp(root_ / "RUN.LOG");
  EXPECT_EQ(log.find("Successfully completed"), std::string::npos);
  const std::string tail = std::string(79, '*') + "\r\nExecution time was   1.5 minutes \r\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << "the last line is the execution time";
}

TEST_F(RunEndTest, AMergeRunOffersTheDataCheck) {
  run.settings.CompareMode = 0;
  term.keys({'n'});
  RunEnd(run);
  EXPECT_TRUE(term.exhausted());
  bool asked = false;
  for (const Page& p : term.presented())
    for (const std::string& row : test::pageText(p))
      asked = asked || row.find(" Do you Want the check data Files?  ") != std::string::npos;
  EXPECT_TRUE(asked);
  EXPECT_TRUE(fs::exists(root_ / "src1" / "TEMPVARK")) << "a Merge run has no working copies to remove";
}

TEST_F(RunEndTest, APrinterLogEndsWithAFormFeed) {
  CloseLog(run);
  auto printer = std::make_shared<CapturePrinter>();
  SetPrinterSink(run, printer);
  run.settings.LogFile = "LPT1";
  OpenLog(run, false);
  RunEnd(run);
  ASSERT_EQ(printer->jobs.size(), 1u);
  const std::string& job = printer->jobs[0];
  const std::string tail = std::string(79, '*') +
                           "\r\nExecution time was   1.5 minutes \r\nSuccessfully completed Comparing data.\r\n\f\r\n";
  ASSERT_GE(job.size(), tail.size());
  EXPECT_EQ(job.substr(job.size() - tail.size()), tail);
}

TEST(VetckProgram, BesideTheProgramFirstThenOnPathOrWhereVetckPathSays) {
  const fs::path root = fs::temp_directory_path() / "kinloom_vetck_find";
  fs::remove_all(root);
  for (const char* d : {"bin", "onpath", "Tools"}) {
    fs::create_directories(root / d);
    std::ofstream(root / d / "vetck") << "#!/bin/sh\n";
    fs::permissions(root / d / "vetck", fs::perms::owner_all);
  }
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  setenv("PATH", (root / "onpath").c_str(), 1);
  const std::string exeDir = (root / "bin").string() + "/";

  EXPECT_EQ(VetckProgram("", exeDir), (root / "bin" / "vetck").string());
  fs::remove(root / "bin" / "vetck");
  EXPECT_EQ(VetckProgram("", exeDir), (root / "onpath" / "vetck").string());
  // VETCK PATH is read upper-cased; the folder is found all the same.
  std::string upper = (root / "Tools").string() + "\\";
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(VetckProgram(upper, exeDir), (root / "Tools" / "vetck").string());
  EXPECT_EQ(VetckProgram((root / "bin").string(), exeDir), "") << "named, so not looked for elsewhere";

  setenv("PATH", saved.c_str(), 1);
  fs::remove_all(root);
}

}  // namespace
}  // namespace kl
