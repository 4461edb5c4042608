// How a start-up ends and which files it leaves: exit statuses, working copies that no
// restart file needs, the installed configuration, drive letters, empty paths and
// folders without data files, settings that cannot work, and --new-config.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/program_end.h"
#include "runctl/config.h"
#include "runctl/new_config.h"
#include "runctl/open_files.h"
#include "runctl/paths.h"
#include "runctl/program.h"
#include "runctl/startup.h"
#include "runctl/work_copies.h"
#include "startup_fixture.h"
#include "support/screen.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

class StartAndEnd : public test::StartUpTest {
 protected:
  // Runs the start-up to its end; the exit status (-1 when it did not end).
  int endStatus(kl::Run& r, std::string* reason = nullptr) {
    try {
      StartUp(r, configPath());
    } catch (const ProgramEnd& end) {
      if (reason) *reason = end.reason;
      return end.exitCode;
    }
    return -1;
  }
  std::string read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

// The user's own quit is no error; ending at an error box is one.
TEST_F(StartAndEnd, QuitsEndWithZeroAndErrorBoxesWithOne) {
  struct Case {
    const char* name;
    std::vector<int16_t> keys;
    int status;
  } cases[] = {
      {"back-up reminder y", {'y'}, kExitDone},
      {"menu Q y", {'n', 'Q', 'y'}, kExitDone},
      {"F3 y at the menu", {'n', key::F3, 'y'}, kExitDone},
      {"quit at an error box", {'n', '.', key::ctrl('Y'), 'q', ':', key::Enter, 'y'}, kExitError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedTerminal t;
    kl::Run r(&t);
    r.ctl.ShareDirs = run.ctl.ShareDirs;
    for (int16_t k : c.keys) t.key(k);
    std::string reason;
    EXPECT_EQ(endStatus(r, &reason), c.status);
    if (c.status == kExitDone) {
      EXPECT_EQ(reason, "Kinloom ended at your request.");
    }
  }
}

// Compare mode, the files declined and then a quit, or an error box: the working
// copies go with the program; a restart file written for them keeps them.
TEST_F(StartAndEnd, WorkingCopiesNoRestartFileNeedsAreRemoved) {
  for (bool restartWritten : {false, true}) {
    SCOPED_TRACE(restartWritten ? "restart file written" : "no restart file");
    writeConfig({"COMPARE / MERGE = Y"});
    test::ScriptedTerminal t;
    kl::Run r(&t);
    r.ctl.ShareDirs = run.ctl.ShareDirs;
    t.keys({'n', 'C', 'n', 'Q', 'y'});
    EXPECT_EQ(endStatus(r), kExitDone);
    ASSERT_TRUE(fs::is_directory(root_ / "one" / "TEMPVARK"));
    r.ctl.RestartWritten = restartWritten;
    RemoveUnneededCopies(r);
    EXPECT_EQ(fs::exists(root_ / "one" / "TEMPVARK"), restartWritten);
    fs::remove_all(root_ / "one" / "TEMPVARK");
  }
}

// RunProgram removes them on every way out, also when the start-up ends it.
TEST_F(StartAndEnd, RunProgramRemovesTheCopiesWhenTheUserQuits) {
  writeConfig({"COMPARE / MERGE = Y"});
  term.keys({'n', 'C', 'n', 'Q', 'y'});
  try {
    RunProgram(run, "kinloom", configPath());
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, kExitDone);
  }
  EXPECT_TRUE(shown(" Making temperary files "));
  EXPECT_FALSE(fs::exists(root_ / "one" / "TEMPVARK"));
}

// An empty PATH1 names no folder (not the root); a Source #1 folder without any of
// the six files gets none made unless a Merge run is told to make a new database.
TEST_F(StartAndEnd, NoDataFilesAreMadeWhereNoDatabaseIs) {
  const fs::path empty = root_ / "empty";
  struct Case {
    const char* name;
    std::string path1;
    int16_t compare;
    int16_t key;
    const char* message;
    size_t filesMade;
  } cases[] = {
      {"empty PATH1", "", 0, key::Enter, "No folder is named for Source #1 (PATH1$ is empty)", 0},
      {"no data files, declined", empty.string() + "/", 0, 'n',
       "holds no PAF data files.  Make a new empty database there?", 0},
      {"no data files, Compare", empty.string() + "/", 1, key::Enter, "Source #1 holds no PAF data files", 0},
      {"no data files, made", empty.string() + "/", 0, 'y', "Make a new empty database there?", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(empty);
    fs::create_directories(empty);
    test::ScriptedTerminal t;
    kl::Run r(&t);
    r.ctl.StartDir = root_;
    r.settings.PATH1 = c.path1;
    r.settings.PATH2 = menuPath("two");
    r.settings.CompareMode = c.compare;
    r.settings.MaxNameSize = r.settings.MaxIndivSize = r.settings.MaxMarrSize = 100;
    t.key(c.key);
    // The made database's missing title and empty counts are reported box by box.
    for (int i = 0; i < 20; ++i) t.key(key::Enter);
    OpenDataFiles(r);
    CloseAllFiles(r);
    EXPECT_TRUE(test::anyPageShows(t, c.message));
    if (c.filesMade == 0) {
      EXPECT_EQ(r.paf.Title1, "Files Not Open");
      EXPECT_EQ(r.paf.NumIndiv1, 0);
    }
    EXPECT_EQ(r.paf.NumIndiv2, 4);
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(empty)) n += e.is_regular_file();
    EXPECT_EQ(n, c.filesMade);
    EXPECT_FALSE(fs::exists("indiv2.dat"));  // an empty path once meant here, or the root
    EXPECT_FALSE(fs::exists("/indiv2.dat"));
  }
}

// Drive letters: the one letter the configuration's paths use stands for its folder;
// two letters guess nothing; the environment names a folder per letter and wins.
TEST(DriveLetters, ConfigurationFolderAndEnvironment) {
  const fs::path config = fs::temp_directory_path() / "kl_drives" / "VARK.DEF";
  const std::string here = config.parent_path().lexically_normal().string();
  ::unsetenv("KINLOOM_DRIVE_D");
  DriveMap one = DrivesFor(config, {"C:\\ONE\\", "C:\\TWO\\", "COMPARE.LOG", ""});
  EXPECT_EQ(one, (DriveMap{{'C', here}}));
  EXPECT_TRUE(DrivesFor(config, {"C:\\ONE\\", "D:\\TWO\\"}).empty());
  ::setenv("KINLOOM_DRIVE_D", "/srv/disk-d", 1);
  EXPECT_EQ(DrivesFor(config, {"C:\\ONE\\", "D:\\TWO\\"}), (DriveMap{{'D', "/srv/disk-d"}}));
  EXPECT_EQ(DrivesFor(config, {"d:\\ONE\\"}), (DriveMap{{'D', "/srv/disk-d"}}));
  ::unsetenv("KINLOOM_DRIVE_D");

  const DriveMap drives = {{'C', "/home/ann/gen"}};
  struct Case {
    const char* in;
    const char* out;
    bool mapped;
  } cases[] = {
      {"C:\\PAF\\", "/home/ann/gen/PAF\\", true},
      {"c:\\", "/home/ann/gen/", true},
      {"C:", "/home/ann/gen/", true},
      {"C:COMPARE.LOG", "/home/ann/gen/COMPARE.LOG", true},
      {"DEMO1\\", "DEMO1\\", true},
      {"D:\\PAF\\", "D:\\PAF\\", false},
  };
  for (const Case& c : cases) {
    std::string p = c.in;
    EXPECT_EQ(MapDrive(drives, p), c.mapped) << c.in;
    EXPECT_EQ(p, c.out) << c.in;
  }
}

TEST_F(StartAndEnd, ADriveLetterWorksBesideTheConfigurationAndAnUnmappedOneIsNamed) {
  writeConfig({"PATH1$ = C:\\ONE\\", "PATH2$ = C:\\TWO\\"});
  term.keys({'n', 'C', 'y'});
  StartUp(run, configPath());
  EXPECT_EQ(run.paf.Title1, "Fixture family one");
  EXPECT_EQ(run.paf.NumIndiv2, 4);
  CloseAllFiles(run);

  // Two letters in one file: neither is guessed.
  writeConfig({"PATH1$ = C:\\ONE\\", "PATH2$ = D:\\TWO\\"});
  test::ScriptedTerminal t;
  kl::Run r(&t);
  r.ctl.ShareDirs = run.ctl.ShareDirs;
  ::unsetenv("KINLOOM_DRIVE_C");
  ::unsetenv("KINLOOM_DRIVE_D");
  t.keys({key::Enter, key::Enter, 'y'});  // the two messages, then y at the back-up reminder
  EXPECT_EQ(endStatus(r), kExitDone);
  EXPECT_TRUE(test::anyPageShows(t, " Drive C: has no folder: set KINLOOM_DRIVE_C"));
  EXPECT_TRUE(test::anyPageShows(t, " Drive D: has no folder: set KINLOOM_DRIVE_D to the folder it stands for. "));
}

// The installed VARK.DEF is read but never written: E on it offers a copy here.
TEST_F(StartAndEnd, TheInstalledConfigurationIsNeverEdited) {
  const fs::path share = root_ / "share";
  fs::create_directories(share);
  std::ofstream(share / "VARK.DEF", std::ios::binary) << "PATH1$ = ONE/\nPATH2$ = TWO/\nEND DEF FILE = True\n";
  const std::string installed = read(share / "VARK.DEF");
  run.ctl.ShareDirs = {share};
  run.ctl.StartDir = root_ / "here";
  fs::create_directories(run.ctl.StartDir);
  run.ctl.DefaultFilePath = (share / "VARK.DEF").string();
  EXPECT_TRUE(IsInstalledFile(run, share / "VARK.DEF"));
  EXPECT_FALSE(IsInstalledFile(run, configPath()));

  term.keys({'n', key::Enter});
  EXPECT_EQ(EditableConfigFile(run), "");
  EXPECT_TRUE(shown(" There is no VARK.DEF in this folder.  The installed one is "));
  EXPECT_FALSE(fs::exists(run.ctl.StartDir / "VARK.DEF"));

  term.keys({'y', key::Enter});
  EXPECT_EQ(EditableConfigFile(run), (run.ctl.StartDir / "VARK.DEF").string());
  EXPECT_EQ(read(run.ctl.StartDir / "VARK.DEF"), installed);
  EXPECT_EQ(read(share / "VARK.DEF"), installed);
}

TEST(UnworkableSettings, NamesEveryKeyWithoutAWorkingDefault) {
  const std::vector<std::string> all = UnworkableSettings(Settings{});
  EXPECT_EQ(all.size(), 15u);
  EXPECT_EQ(all.front(), "PATH1$ = the folder of Source #1");
  EXPECT_NE(std::find(all.begin(), all.end(), "MAX NAME SIZE = 8000"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "SOURCE#2 FIRST RIN # = 1"), all.end());

  DatabaseCounts c;
  Settings s = NewConfigSettings("/a", "/b", c, c);
  EXPECT_TRUE(UnworkableSettings(s).empty());
  s.Dirct = "Sideways";
  s.LogFile = "  ";
  EXPECT_EQ(
      UnworkableSettings(s),
      (std::vector<std::string>{"LOG FILE = COMPARE.LOG", "LINES TO COMPARE = Ancestors (or Descendants, or Back)"}));
}

TEST_F(StartAndEnd, UnworkableSettingsAreSaidOnceAtStart) {
  writeConfig({"MAX NAME SIZE = 0", "LOG FILE ="});
  term.keys({'n', key::Enter, 'Q', 'y'});
  EXPECT_EQ(endStatus(run), kExitDone);
  EXPECT_EQ(timesShown(" Settings missing "), 1);
  EXPECT_TRUE(shown("   MAX NAME SIZE = 8000 "));
  EXPECT_TRUE(shown("   LOG FILE = COMPARE.LOG "));
}

// --new-config: a file the program reads without a single message, that opens both
// databases in Compare mode with room for both; never over an existing file.
TEST_F(StartAndEnd, NewConfigWorksAtOnceAndReplacesNothing) {
  const fs::path file = root_ / "NEW.DEF";
  std::string message;
  ASSERT_EQ(WriteNewConfig((root_ / "one").string(), (root_ / "two").string(), file.string(), message), kExitDone)
      << message;
  EXPECT_NE(message.find("4 individuals"), std::string::npos) << message;
  const std::string bytes = read(file);
  EXPECT_EQ(bytes.find('\r'), std::string::npos);  // the platform's line ends
  EXPECT_NE(bytes.find("COMPARE / MERGE =Y\n"), std::string::npos);

  term.keys({'n', 'C', 'y'});
  StartUp(run, file.string());
  EXPECT_FALSE(shown(" Error: "));
  EXPECT_FALSE(shown(" Settings missing "));
  EXPECT_EQ(run.settings.CompareMode, 1);
  EXPECT_EQ(run.paf.Title1, "Fixture family one");
  EXPECT_EQ(run.paf.Title2, "Fixture family two");
  EXPECT_GE(run.settings.MaxIndivSize, 7);
  EXPECT_TRUE(UnworkableSettings(run.settings).empty());
  CloseAllFiles(run);

  EXPECT_EQ(WriteNewConfig((root_ / "one").string(), (root_ / "two").string(), file.string(), message), kExitError);
  EXPECT_NE(message.find("exists already"), std::string::npos);
  EXPECT_EQ(read(file), bytes);
  fs::create_directories(root_ / "nothing");
  EXPECT_EQ(WriteNewConfig((root_ / "nothing").string(), (root_ / "two").string(), (root_ / "X.DEF").string(), message),
            kExitError);
  EXPECT_NE(message.find("holds no PAF 2.x data files"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "X.DEF"));
}

}  // namespace
}  // namespace kl
