/*
 * Checks what the end of a run leaves behind: summary and timing text, log, screen rows, restart
 * file, working copies and the optional GEDCOM export. Formatting and path helpers are called
 * directly with small tables of cases. The two fixtures instead fill a Run's settings for a
 * temporary directory and open its log. Each test then queues the keys it needs, calls RunEnd, and
 * reads the outcome from disk, from the console pages and from ctl.EndMessage. Keys have to be
 * queued before RunEnd, since it takes its answers from the scripted terminal.
 */
#include "runctl/run_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/run.h"
#include "gedcom/export.h"
#include "platform/text.h"
#include "report/log.h"
#include "report/log_state.h"
#include "runctl/config.h"
#include "runctl/progress.h"
#include "support/files.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

// Stands in for a printer and keeps each job as its own string. The text is copied because a
// string_view need not outlive the call.
struct CapturePrinter : LogPrinter {
  std::vector<std::string> jobs;
  bool ready(std::string&) override { return true; }
  bool print(std::string_view job, std::string&) override {
    jobs.emplace_back(job);
    return true;
  }
};

// The values differ between neighbouring counters so that a swapped field shows up in the summary.
// The first title has 31 characters and the second submitter 32, both longer than their columns,
// while Title2 is empty to exercise the blank column.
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
  c.DecisionsAsked = 7, c.DecisionsRemembered = 40;
  c.XError = 1, c.Warning = 12;
}

TEST(FinalSummary, EveryLineInItsFormat) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  Counts(run);
  const std::string margin(22, ' ');
  // Each half of a heading row holds 38 characters: a title is cut to 30 after its 8-character
  // label, a submitter to 26 after its 12. Name Entries come from NumNames (75 and 74), but the
  // RIN, MRIN and Note rows come from the Compared counters, so NumIndiv1 = 48 appears nowhere.
  // Counts are right-aligned in five places; one that does not fit is printed whole behind a
  // percent sign, as -32768 is.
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
      "    7 Pairing & adding questions asked.      ",
      "   40 Answers taken from the decisions file. ",
      "",
      " 1  Errors  &   12  Warnings   ",
      std::string(79, '*'),
  };
  EXPECT_EQ(FinalSummaryLines(run), expected);
}

TEST(ExecutionTime, MinutesAcrossMidnightAndTheirFormat) {
  // Times are seconds since midnight. A current time below the start gains a day: 400 - 86000 +
  // 86400 = 800 seconds, or 13.3 minutes. Equal times give zero, not a full day. 86399 seconds are
  // 1439.98 minutes, which round to 1440.0; that is six characters in a five-place field, hence
  // the percent sign.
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
  // Recreates the state of a Compare run just before its end: originals in src1, working copies in
  // src1/TEMPVARK, and PATH1 naming the copies. Originals and copies hold different words, so a
  // test can tell which of them survived. The log is opened last because its name comes from the
  // settings.
  void SetUp() override {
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
    // Counts leaves one error behind; zero is needed for the sentence about successful completion.
    run.counters.XError = 0;
    run.ctl.StartTime = 36000;
    run.clock.fixed = ClockTime{2026, 3, 14, 10, 1, 30, 0};  // 36090 seconds: 1.5 minutes
    OpenLog(run, false);
  }
  // RunEnd has already closed the log in a finished test, so CloseLog must also accept a log that
  // is no longer open.
  void TearDown() override { CloseLog(run); }
  std::string Row(int row) const { return test::rowText(run.console.page(run.console.activePage()), row); }

  // Declaration order matters: root_ is initialised from tmp_, and run holds a pointer to term.
  // Destruction goes the other way, so run is gone before its terminal and the directory.
  test::TempDir tmp_{"kl_end"};
  const fs::path root_ = tmp_.path();
  test::ScriptedTerminal term;
  kl::Run run{&term};
};

TEST_F(RunEndTest, ACompletedCompareRunEndsWithTheSentenceAndWithoutItsCopies) {
  RunEnd(run);  // the script has no keys: Compare mode asks nothing
  EXPECT_FALSE(fs::exists(root_ / "src1" / "TEMPVARK"));
  EXPECT_EQ(test::ReadText(root_ / "src1" / "INDIV2.DAT"), "original");
  // PATH1 must lose its TEMPVARK part, since the folder it named has just been removed.
  EXPECT_EQ(run.settings.PATH1, (root_ / "src1").string() + "/");
  EXPECT_FALSE(fs::exists(root_ / "RESTART.VRK"));
  const std::string log = test::ReadText(root_ / "RUN.LOG");
  EXPECT_NE(log.find("FINAL SUMMARY"), std::string::npos);
  EXPECT_NE(log.find("\r\nExecution time was   1.5 minutes \r\nSuccessfully completed Comparing data.\r\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(LogIsOpen(run));
  // The counts go below the progress display, which stays whole (row 23 holds the
  // note counts of both sources).
  EXPECT_EQ(Row(24), PadTo(" 0  Errors  &   12  Warnings   Execution time was   1.5 minutes ", kCols));
  // The counts (31 characters) and the execution time (33) already fill 64 places of row 24, so
  // the sentence begins on row 25.
  EXPECT_EQ(Row(25).substr(0, 39), "Successfully completed Comparing data. ");
  // Rows 1 to 23 are saved before cls wipes them, then compared with a freshly drawn progress
  // display. Equal rows show that RunEnd neither scrolled nor overwrote the display.
  std::vector<std::string> shown;
  for (int r = 1; r <= 23; ++r) shown.push_back(Row(r));
  run.console.cls();
  ProgressDisplay(run);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(shown[r - 1], Row(r)) << "row " << r;
  // The search starts at offset 40 so that the label of the left-hand source cannot satisfy it.
  EXPECT_NE(Row(23).find(":Note Segments", 40), std::string::npos);
  // In EndMessage the counts lose their trailing blanks and end with a newline, while the closing
  // sentence follows the execution time on the same line.
  EXPECT_EQ(run.ctl.EndMessage,
            " 0  Errors  &   12  Warnings\nExecution time was   1.5 minutes Successfully completed Comparing data.");
}

TEST_F(RunEndTest, ACompletedRunWithErrorsSaysSo) {
  run.counters.XError = 2;
  RunEnd(run);
  EXPECT_NE(test::ReadText(root_ / "RUN.LOG").find("\r\n Errors were found examine data closely before using it! \r\n"),
            std::string::npos);
  // Too long for the rest of the execution-time row: it starts the next one.
  EXPECT_EQ(Row(25).substr(0, 57), " Errors were found examine data closely before using it! ");
}

// QuitFlag marks the run as stopped. The restart file keeps PATH1 pointing at the copies, which
// therefore have to stay, and records an empty stack because nothing was pushed.
TEST_F(RunEndTest, AStoppedRunWritesTheRestartFileAndKeepsTheCopies) {
  run.QuitFlag = 1;
  RunEnd(run);
  EXPECT_TRUE(fs::exists(root_ / "src1" / "TEMPVARK" / "INDIV2.DAT"));
  const std::string restart = test::ReadText(root_ / "RESTART.VRK");
  EXPECT_NE(restart.find("PATH1$ =" + (root_ / "src1" / "TEMPVARK").string() + "/\r\n"), std::string::npos);
  EXPECT_NE(restart.find("\r\nNumStack # = 0 \r\n"), std::string::npos);
  const std::string log = test::ReadText(root_ / "RUN.LOG");
  EXPECT_EQ(log.find("Successfully completed"), std::string::npos);
  const std::string tail = std::string(79, '*') + "\r\nExecution time was   1.5 minutes \r\n";
  // Fatal on purpose: with a shorter log the unsigned subtraction below would wrap and substr
  // would throw.
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << "the last line is the execution time";
}

TEST_F(RunEndTest, AMergeRunOffersTheDataCheck) {
  run.settings.CompareMode = 0;
  term.keys({'n'});
  RunEnd(run);
  // An exhausted script shows that the one queued key was really consumed by the question.
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(test::anyPageShows(term, " Do you Want the check data Files?  "));
  EXPECT_TRUE(fs::exists(root_ / "src1" / "TEMPVARK")) << "a Merge run has no working copies to remove";
}

TEST_F(RunEndTest, APrinterLogEndsWithAFormFeed) {
  // The fixture has already opened a file log. It is closed first, then the sink is set, and only
  // then is the log reopened under the printer's name.
  CloseLog(run);
  auto printer = std::make_shared<CapturePrinter>();
  SetPrinterSink(run, printer);
  run.settings.LogFile = "LPT1";
  OpenLog(run, false);
  RunEnd(run);
  // The whole log arrives as a single job, not line by line, and the form feed comes after the
  // closing sentence.
  ASSERT_EQ(printer->jobs.size(), 1u);
  const std::string& job = printer->jobs[0];
  const std::string tail = std::string(79, '*') +
                           "\r\nExecution time was   1.5 minutes \r\nSuccessfully completed Comparing data.\r\n\f\r\n";
  ASSERT_GE(job.size(), tail.size());
  EXPECT_EQ(job.substr(job.size() - tail.size()), tail);
}

TEST(VetckProgram, BesideTheProgramFirstThenOnPathOrWhereVetckPathSays) {
  const test::TempDir tmp("kl_vetck_find");
  const fs::path& root = tmp.path();
  for (const char* d : {"bin", "onpath", "Tools"}) {
    fs::create_directories(root / d);
    std::ofstream(root / d / "vetck") << "#!/bin/sh\n";
    // The stubs get the owner's execute permission so that they count as programs.
    fs::permissions(root / d / "vetck", fs::perms::owner_all);
  }
  const char* oldPath = std::getenv("PATH");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = oldPath ? oldPath : "";
  // PATH is narrowed to one folder so that a vetck installed on the machine cannot influence the
  // result.
  setenv("PATH", (root / "onpath").c_str(), 1);
  const std::string exeDir = (root / "bin").string() + "/";

  EXPECT_EQ(VetckProgram("", exeDir), (root / "bin" / "vetck").string());
  // With the copy beside the program gone, the lookup has to fall back to PATH.
  fs::remove(root / "bin" / "vetck");
  EXPECT_EQ(VetckProgram("", exeDir), (root / "onpath" / "vetck").string());
  // VETCK PATH is read upper-cased; the folder is found all the same.
  std::string upper = (root / "Tools").string() + "\\";
  // The whole path is upper-cased, parent folders included, so the lookup must ignore case at
  // every level that has letters. The unsigned char cast keeps toupper defined for bytes above
  // 127.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(VetckProgram(upper, exeDir), (root / "Tools" / "vetck").string());
  EXPECT_EQ(VetckProgram((root / "bin").string(), exeDir), "") << "named, so not looked for elsewhere";

  // The environment belongs to the whole process, so later tests would otherwise inherit the
  // narrowed PATH.
  setenv("PATH", saved.c_str(), 1);
}

// ---- The GEDCOM export offered at the end of a completed Merge run ----

TEST(GedcomExportPath, ANameGoesBesideTheSourceFolder) {
  // A relative name is resolved against the parent of the source folder, with or without a
  // trailing slash on that folder. Backslashes in the name count as separators, and an absolute
  // name is used unchanged.
  struct Case {
    const char* source1;
    const char* name;
    const char* path;
  } cases[] = {
      {"/data/src1/", "merged.ged", "/data/merged.ged"},
      {"/data/src1", "merged.ged", "/data/merged.ged"},
      {"/data/src1/", "out\\merged.ged", "/data/out/merged.ged"},
      {"/data/src1/", "/elsewhere/merged.ged", "/elsewhere/merged.ged"},
  };
  for (const Case& c : cases) EXPECT_EQ(GedcomExportPath(c.source1, c.name).string(), c.path) << c.name;
}

class GedcomAtRunEnd : public ::testing::Test {
 protected:
  // Builds a real file set by running pafmake on a two-person family, because the export needs
  // data it can load. If pafmake fails, the fatal assertion keeps the test body from running.
  void SetUp() override {
    std::ofstream(root_ / "in.ged") << "0 HEAD\n1 CHAR UTF-8\n1 TITL Merged\n0 @I1@ INDI\n1 NAME Ann /M\xC3\xBCller/\n"
                                       "1 SEX F\n1 FAMS @F1@\n0 @I2@ INDI\n1 NAME Bob /Stone/\n1 SEX M\n1 FAMS @F1@\n"
                                       "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n0 TRLR\n";
    const std::string cmd = std::string("'") + KINLOOM_BINARY_DIR + "/pafmake' --quiet '" +
                            (root_ / "in.ged").string() + "' '" + (root_ / "src1").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Settings& s = run.settings;
    s.PATH1 = (root_ / "src1").string() + "/";
    s.LogFile = (root_ / "RUN.LOG").string();
    s.RestartFile = (root_ / "RESTART.VRK").string();
    s.Dirct = "ANCESTORS";
    s.ExportGedcom = "MERGED.GED";
    run.ctl.DefaultFile = "VARK.DEF";
    OpenLog(run, false);
  }
  void TearDown() override { CloseLog(run); }
  bool Asked() const { return test::anyPageShows(term, " Write Source #1 as the GEDCOM file MERGED.GED?  "); }

  test::TempDir tmp_{"kl_gedexport"};
  const fs::path root_ = tmp_.path();
  test::ScriptedTerminal term;
  kl::Run run{&term};
};

TEST_F(GedcomAtRunEnd, YesWritesTheMergedSourceBesideItsFolder) {
  term.keys({'n', 'y'});  // no data check, then the export
  RunEnd(run);
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(Asked());
  // The expected text is made by loading the same file set again and exporting it, so this
  // compares RunEnd with the exporter. The literal name below separately pins the UTF-8 output.
  FileSetImage img;
  std::string error;
  ASSERT_TRUE(LoadFileSetImage((root_ / "src1").string(), img, error)) << error;
  const std::string written = test::ReadText(root_ / "MERGED.GED");
  EXPECT_EQ(written, gedcom::ExportGedcom(img).text);
  EXPECT_NE(written.find("0 @I1@ INDI\n1 NAME Ann /Müller/\n"), std::string::npos);
  EXPECT_NE(run.ctl.EndMessage.find("\nSource #1 written as GEDCOM: " + (root_ / "MERGED.GED").string() +
                                    " (2 individuals, 1 families)"),
            std::string::npos)
      << run.ctl.EndMessage;
}

TEST_F(GedcomAtRunEnd, NoWritesNothing) {
  term.keys({'n', 'n'});
  RunEnd(run);
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(Asked());
  EXPECT_FALSE(fs::exists(root_ / "MERGED.GED"));
}

TEST_F(GedcomAtRunEnd, AStoppedRunIsNotExported) {
  run.QuitFlag = 1;
  // One key is enough: a second question would find the script empty.
  term.keys({'n'});  // only the data-check question
  RunEnd(run);
  EXPECT_TRUE(term.exhausted());
  EXPECT_FALSE(Asked());
  EXPECT_FALSE(fs::exists(root_ / "MERGED.GED"));
}

TEST_F(GedcomAtRunEnd, AnEmptySettingAsksNothing) {
  run.settings.ExportGedcom.clear();
  term.keys({'n'});
  RunEnd(run);
  EXPECT_TRUE(term.exhausted());
  EXPECT_FALSE(Asked());
}

TEST_F(GedcomAtRunEnd, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
  // An absolute path into a folder that does not exist; the export must fail without creating that
  // folder.
  run.settings.ExportGedcom = (root_ / "missing" / "MERGED.GED").string();
  term.keys({'n', 'y', '\r', '\r', '\r'});  // the error box takes a key
  RunEnd(run);
  EXPECT_FALSE(fs::exists(root_ / "missing"));
  EXPECT_NE(run.ctl.EndMessage.find("\nThe GEDCOM file was not written: cannot write"), std::string::npos)
      << run.ctl.EndMessage;
}

TEST(GedcomExportSetting, ReadAsWrittenAndKeptInTheSettingsBlock) {
  Settings s;
  int16_t rin1 = 0, rin2 = 0;
  std::string dirct, vetck, restart;
  // Stored values go through this object into s. The keyword is accepted in lower case here,
  // although the settings block writes it in capitals.
  const DefTargets to{s, rin1, rin2, dirct, vetck, restart};
  EXPECT_EQ(ApplyDefLine(to, "export gedcom after merge", "Merged Family.ged").kind, DefLineKind::Stored);
  EXPECT_EQ(s.ExportGedcom, "Merged Family.ged") << "a file name keeps its letter case";
  const std::vector<std::string> block = SettingsBlockLines(s, 1, 1, "ANCESTORS", "", "RESTART.VRK");
  EXPECT_NE(std::find(block.begin(), block.end(), "EXPORT GEDCOM AFTER MERGE =Merged Family.ged"), block.end());
  s.ExportGedcom.clear();
  for (const std::string& line : SettingsBlockLines(s, 1, 1, "ANCESTORS", "", "RESTART.VRK"))
    EXPECT_EQ(line.find("EXPORT GEDCOM"), std::string::npos) << "an empty setting leaves the block as it was";
}

}  // namespace
}  // namespace kl
