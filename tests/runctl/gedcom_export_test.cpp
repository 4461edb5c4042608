// The GEDCOM export offered at the end of a completed Merge run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/run.h"
#include "gedcom/export.h"
#include "report/log.h"
#include "runctl/config.h"
#include "runctl/run_end.h"
#include "support/scripted_terminal.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string, so a missing export shows up as a failed comparison.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The name is taken relative to the parent of the Source #1 folder, with or without a trailing
// slash: /data/src1/ and merged.ged give /data/merged.ged. A backslash counts as a separator, and
// an absolute name ignores the source folder.
TEST(GedcomExportPath, ANameGoesBesideTheSourceFolder) {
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
  void SetUp() override {
    // The running test's name is part of the folder, so tests of this fixture do not share files;
    // what an earlier run left there is removed first.
    root_ = fs::temp_directory_path() /
            ("kinloom_gedexport_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    // Two individuals and one family, the counts the end message is checked for. The escaped bytes
    // are a UTF-8 ü, so the export is also tested on a letter outside ASCII.
    std::ofstream(root_ / "in.ged") << "0 HEAD\n1 CHAR UTF-8\n1 TITL Merged\n0 @I1@ INDI\n1 NAME Ann /M\xC3\xBCller/\n"
                                       "1 SEX F\n1 FAMS @F1@\n0 @I2@ INDI\n1 NAME Bob /Stone/\n1 SEX M\n1 FAMS @F1@\n"
                                       "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n0 TRLR\n";
    // The quotes keep a path with spaces as one argument to the shell. A failure here skips the
    // test body, but TearDown still runs.
    const std::string cmd = std::string("'") + KINLOOM_BINARY_DIR + "/pafmake' --quiet '" + (root_ / "in.ged").string() +
                            "' '" + (root_ / "src1").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Settings& s = run.settings;
    s.PATH1 = (root_ / "src1").string() + "/";
    s.LogFile = (root_ / "RUN.LOG").string();
    s.RestartFile = (root_ / "RESTART.VRK").string();
    s.Dirct = "ANCESTORS";
    // A bare name, so the export lands in root_, beside src1.
    s.ExportGedcom = "MERGED.GED";
    run.ctl.DefaultFile = "VARK.DEF";
    OpenLog(run, false);
  }
  void TearDown() override {
    // The log lies inside root_, so it is closed before the folder is removed.
    CloseLog(run);
    fs::remove_all(root_);
  }
  // Searches every page presented, because the question is no longer on the screen once RunEnd
  // returns.
  bool Asked() const {
    for (const Page& p : term.presented())
      for (const std::string& row : test::pageText(p))
        if (row.find(" Write Source #1 as the GEDCOM file MERGED.GED?  ") != std::string::npos) return true;
    return false;
  }

  fs::path root_;
  test::ScriptedTerminal term;
  // Declared after term, whose address it takes, so term is built first and destroyed last.
  kl::Run run{&term};
};

TEST_F(GedcomAtRunEnd, YesWritesTheMergedSourceBesideItsFolder) {
  term.keys({'n', 'y'});  // no data check, then the export
  RunEnd(run);
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(Asked());
  // The expected text comes from the Source #1 files as they stand after the run, so the written
  // file must match them byte for byte.
  FileSetImage img;
  std::string error;
  ASSERT_TRUE(LoadFileSetImage((root_ / "src1").string(), img, error)) << error;
  const std::string written = Slurp(root_ / "MERGED.GED");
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
  // With a single key scripted, Asked() shows that the export question was left out.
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
  // The parent folder does not exist, and the export must fail without creating it.
  run.settings.ExportGedcom = (root_ / "missing" / "MERGED.GED").string();
  term.keys({'n', 'y', '\r', '\r', '\r'});  // the error box takes a key
  RunEnd(run);
  EXPECT_FALSE(fs::exists(root_ / "missing"));
  EXPECT_NE(run.ctl.EndMessage.find("\nThe GEDCOM file was not written: cannot write"), std::string::npos)
      << run.ctl.EndMessage;
}

}  // namespace
}  // namespace kl

namespace kl {
namespace {

TEST(GedcomExportSetting, ReadAsWrittenAndKeptInTheSettingsBlock) {
  Settings s;
  int16_t rin1 = 0, rin2 = 0;
  std::string dirct, vetck, restart;
  const DefTargets to{s, rin1, rin2, dirct, vetck, restart};
  // The key is given in lower case and still matches; the value is stored through the references
  // in to, so s changes.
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
