// A .ged file named as Source #2: converted before the files are opened, its warnings
// shown and logged, its errors ending the program with nothing written, and the
// converted folder kept only for a restart that needs it.
#include "runctl/ged_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/program_end.h"
#include "platform/text.h"
#include "runctl/paths.h"
#include "runctl/startup.h"
#include "startup_fixture.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

// A tag the converter skips: a warning on line 12.
const char* const kGedWarned = R"(0 HEAD
1 TITL Fixture family two
1 SUBM @S1@
0 @S1@ SUBM
1 NAME Bob Tester
0 @I1@ INDI
1 NAME Jon /Tester/
1 SEX M
1 FAMS @F1@
0 @I2@ INDI
1 NAME Mary /Smith/
1 OCCU Weaver
1 FAMS @F1@
0 @F1@ FAM
1 HUSB @I1@
1 WIFE @I2@
0 TRLR
)";

// Two links to nobody, on lines 8 and 9.
const char* const kGedBroken = R"(0 HEAD
1 TITL Broken
0 @I1@ INDI
1 NAME Jon /Tester/
1 FAMS @F1@
0 @F1@ FAM
1 HUSB @I1@
1 WIFE @I9@
1 CHIL @I8@
0 TRLR
)";

class GedSource : public test::StartUpTest {
 protected:
  GedSource() {
    const char* old = std::getenv("TMPDIR");
    oldTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    fs::create_directories(tmp());
    setenv("TMPDIR", tmp().c_str(), 1);
  }
  ~GedSource() override {
    if (hadTmp_) setenv("TMPDIR", oldTmp_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  fs::path tmp() const { return root_ / "tmp"; }
  std::string gedFile(const char* text) {
    const fs::path p = root_ / "Source2.GED";
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::vector<fs::path> converted() const {
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(tmp())) dirs.push_back(e.path());
    return dirs;
  }
  bool logged(const std::string& text) const {
    for (const std::string& l : run.ctl.GuardLog)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  std::string oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(GedSource, NamesGedcomFileOnlyForAnExistingGedFile) {
  const std::string ged = gedFile(kGedWarned);
  fs::create_directories(root_ / "folder.ged");
  std::ofstream(root_ / "notes.txt") << "x";
  const struct {
    std::string path2;
    bool want;
  } cases[] = {
      {ged + "\\", true},                               // the menu's form, with its separator
      {UpperAscii(ged) + "\\", true},                   // any letter case
      {(root_ / "folder.ged").string() + "/", false},   // a folder named so
      {(root_ / "missing.ged").string() + "/", false},  // the opening reports it
      {(root_ / "notes.txt").string() + "/", false},
      {(root_ / "two").string() + "/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesGedcomFile(c.path2), c.want) << c.path2;
}

// Converted once, read-only, with the warning in a window and in the log; a second
// pass of the menu takes the same folder, and the end of the program removes it.
TEST_F(GedSource, ConvertsTheFileShowsItsWarningsAndRemovesTheFolderAtTheEnd) {
  const std::string ged = gedFile(kGedWarned);
  writeConfig({"COMPARE / MERGE = Y", "PATH2$ = " + ged});
  // reminder, menu, warnings window, title box refused, menu, title box taken
  term.keys({'n', 'C', ' ', 'n', 'C', 'y'});
  StartUp(run, configPath());
  EXPECT_TRUE(term.exhausted());

  ASSERT_EQ(converted().size(), 1u);
  const fs::path dir = converted()[0];
  EXPECT_EQ(ResolveDosPath(run.settings.PATH2), fs::path(dir.string() + "/"));
  for (const char* f : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "NOTES2.DAT", "REPTITL2.DAT", "NAMADD2.DAT"}) {
    ASSERT_TRUE(fs::exists(dir / f)) << f;
    EXPECT_EQ(fs::status(dir / f).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read)
        << f;
  }
  EXPECT_EQ(run.paf.Title2, "Fixture family two");
  EXPECT_EQ(run.paf.NumIndiv2, 2);
  EXPECT_EQ(timesShown(" GEDCOM file converted "), 1);
  EXPECT_TRUE(shown("Source2.GED:12: warning:"));
  EXPECT_TRUE(logged("Source #2 is the GEDCOM file " + ged));
  EXPECT_TRUE(logged("Source2.GED:12: warning:"));

  RemoveUnneededGedcomSets(run);
  EXPECT_TRUE(converted().empty());
  EXPECT_TRUE(fs::exists(ged)) << "the GEDCOM file itself stays";
}

TEST_F(GedSource, ErrorsEndTheProgramBeforeTheTitleBoxWithNothingWritten) {
  const std::string ged = gedFile(kGedBroken);
  writeConfig({"COMPARE / MERGE = Y", "PATH2$ = " + ged, "LOG FILE = " + (root_ / "run.log").string()});
  const auto before = snapshot(root_);
  term.keys({'n', 'C', ' '});
  std::string reason;
  try {
    StartUp(run, configPath());
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, kExitError);
    reason = end.reason;
  }
  EXPECT_TRUE(shown(" GEDCOM file not used "));
  EXPECT_TRUE(shown("Source2.GED:8: error:"));
  EXPECT_TRUE(shown("Source2.GED:9: error:"));
  EXPECT_FALSE(shown("Are these the Correct data files?"));
  // The shell keeps every error after the screen has gone.
  EXPECT_NE(reason.find("Source2.GED:8: error:"), std::string::npos) << reason;
  EXPECT_NE(reason.find("Source2.GED:9: error:"), std::string::npos) << reason;
  EXPECT_NE(reason.find("Nothing was written"), std::string::npos) << reason;
  // No working copies, no log, no converted set.
  EXPECT_EQ(snapshot(root_), before);
  EXPECT_TRUE(converted().empty());
  EXPECT_FALSE(fs::exists(root_ / "one" / "TEMPVARK"));
}

// A stopped run keeps the folder; the restart file's PATH2 finds it, and the
// restarted run removes it once it completes. A fresh run never takes over a folder.
TEST_F(GedSource, AStoppedRunKeepsTheFolderForItsRestart) {
  const std::string ged = gedFile(test::kGedTwo);
  writeConfig({"COMPARE / MERGE = Y", "PATH2$ = " + ged});
  term.keys({'n', 'C', 'y'});
  StartUp(run, configPath());
  ASSERT_EQ(converted().size(), 1u);
  const fs::path dir = converted()[0];
  run.ctl.RestartWritten = true;
  RemoveUnneededGedcomSets(run);
  ASSERT_TRUE(fs::exists(dir / "INDIV2.DAT"));

  kl::Run fresh{&term};
  fresh.settings.PATH2 = run.settings.PATH2;
  UseGedcomSource2(fresh);
  RemoveUnneededGedcomSets(fresh);
  EXPECT_TRUE(fs::exists(dir / "INDIV2.DAT")) << "only a restart takes the folder over";

  kl::Run restarted{&term};
  restarted.settings.PATH2 = run.settings.PATH2;
  restarted.ctl.RestartRequested = 1;
  UseGedcomSource2(restarted);
  EXPECT_EQ(restarted.settings.PATH2, run.settings.PATH2);
  EXPECT_EQ(restarted.ctl.GedSourceFile, ged);
  ASSERT_FALSE(restarted.ctl.GedSourceLog.empty());
  EXPECT_NE(restarted.ctl.GedSourceLog[0].find(ged), std::string::npos);
  RemoveUnneededGedcomSets(restarted);
  EXPECT_TRUE(converted().empty());
}

}  // namespace
}  // namespace kl
