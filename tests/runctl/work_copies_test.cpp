/*
 * Checks how a compare run gets a disposable set of data files: MakeTempCopies copies the .DAT
 * files below the source directory and points settings.PATH1 at the copies, and RemoveTempDir or
 * RemoveUnneededCopies takes them away again. PATH1 is the state that ties these calls together,
 * since removal acts on wherever it points. Once copies exist, stop signals are kept for the next
 * step point instead of ending the program. The last tests cover the list of RINs to change and
 * the error trap, which either skips a missing file or ends the program with a restart file.
 */
#include "runctl/work_copies.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/program_end.h"
#include "core/run.h"
#include "platform/process.h"
#include "support/files.h"
#include "support/screen.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

using test::anyPageShows;

// A Source #1 directory in a fresh temporary folder; the four main files make the
// space estimate 635 + 1000 + 200 + 300 + 64 = 2199 bytes.
class WorkCopies : public ::testing::Test {
 protected:
  // The file names differ in case, so a search that minded case would miss marr2.dat on a file
  // system that tells the two apart. PATH1 ends in a slash because the code under test appends the
  // directory name straight to it.
  void SetUp() override {
    src_ = root_ / "src1";
    fs::create_directories(src_);
    test::WriteText(src_ / "INDIV2.DAT", std::string(1000, 'i'));
    test::WriteText(src_ / "marr2.dat", std::string(200, 'm'));
    test::WriteText(src_ / "Name2.Dat", std::string(300, 'n'));
    test::WriteText(src_ / "NOTES2.DAT", std::string(64, 'o'));
    test::WriteText(src_ / "REPTITL2.DAT", "title");
    test::WriteText(src_ / "NAMADD2.DAT", "submitter");
    test::WriteText(src_ / "readme.txt", "not a data file");
    run_.settings.PATH1 = src_.string() + "/";
  }
  void TearDown() override {
    AllowEndAtOnce(false);  // made copies allow it for the whole process
  }

  // Replaces the run's query for free space with a fixed answer for every path, so the results do
  // not depend on the real disk. Call it before MakeTempCopies.
  void freeSpace(std::uintmax_t bytes) {
    run_.ctl.FreeSpace = [bytes](const fs::path&) { return bytes; };
  }

  // Tied to the file sizes written in SetUp. If those change, the literal limit 3298 in the test
  // for too little space must change too.
  static constexpr std::uintmax_t kNeeded = 2199;
  // The order of these members matters: root_ is initialised from tmp_, and run_ holds the address
  // of term_, so the terminal has to be built first and destroyed last.
  test::TempDir tmp_{"kl_copies"};
  const fs::path root_ = tmp_.path();
  fs::path src_;
  test::ScriptedTerminal term_;
  kl::Run run_{&term_};
};

// The last case guards against overflow: one and a half times UINTMAX_MAX does not fit the type,
// and a product that wrapped round could wrongly pass as small enough.
TEST(CopiesFit, ExactlyOneAndAHalfTimesGoesAhead) {
  EXPECT_EQ(CopySpaceNeeded(1000, 200, 300, 64), 2199u);
  EXPECT_TRUE(CopiesFit(1000, 1500));
  EXPECT_FALSE(CopiesFit(1000, 1499));
  EXPECT_TRUE(CopiesFit(2199, 3299));  // 3298.5 needed
  EXPECT_FALSE(CopiesFit(2199, 3298));
  EXPECT_TRUE(CopiesFit(0, 0));
  EXPECT_FALSE(CopiesFit(UINTMAX_MAX, UINTMAX_MAX));
}

// Without a closing separator the dropped character is the K, leaving TEMPVAR, which does not
// match. An empty path has no last character to drop and must simply give false.
TEST(IsWorkingDir, LastCharacterIsDroppedAndCaseIgnored) {
  EXPECT_TRUE(IsWorkingDir("C:\\PAF\\TEMPVARK\\", "TEMPVARK"));
  EXPECT_TRUE(IsWorkingDir("demo1/tempvark/", "TEMPVARK"));
  EXPECT_FALSE(IsWorkingDir("C:\\PAF\\TEMPVARK", "TEMPVARK"));
  EXPECT_FALSE(IsWorkingDir("C:\\PAF\\", "TEMPVARK"));
  EXPECT_FALSE(IsWorkingDir("", "TEMPVARK"));
}

TEST_F(WorkCopies, CopiesEveryDatFileAndPointsPath1AtThem) {
  freeSpace(kNeeded * 3 / 2 + 1);  // 3299: exactly one and a half times, rounded up
  std::string before = run_.settings.PATH1;
  ASSERT_TRUE(MakeTempCopies(run_));
  EXPECT_EQ(run_.settings.PATH1, before + "TEMPVARK/");
  fs::path work = src_ / "TEMPVARK";
  for (const char* f : {"INDIV2.DAT", "marr2.dat", "Name2.Dat", "NOTES2.DAT", "REPTITL2.DAT", "NAMADD2.DAT"})
    EXPECT_EQ(test::ReadText(work / f), test::ReadText(src_ / f)) << f;
  EXPECT_FALSE(fs::exists(work / "readme.txt"));
  EXPECT_EQ(test::ReadText(src_ / "INDIV2.DAT"), std::string(1000, 'i'));

  // A second call (a repeated pass, a restarted run) leaves everything as it is.
  test::WriteText(work / "INDIV2.DAT", "changed in the copy");
  // PATH1 already ends in TEMPVARK/, so this call must neither nest a second directory nor
  // overwrite the edited copy.
  ASSERT_TRUE(MakeTempCopies(run_));
  EXPECT_EQ(run_.settings.PATH1, before + "TEMPVARK/");
  EXPECT_EQ(test::ReadText(work / "INDIV2.DAT"), "changed in the copy");
}

// Follows one signal through the process-wide state: refused before the copies exist, kept once
// they do, turned into ProgramEnd at a step point, and refused again after the copies are removed.
TEST_F(WorkCopies, AStopSignalOnceTheCopiesAreMadeEndsTheRunAsAQuitAndTheCopiesGo) {
  freeSpace(1 << 20);
  EXPECT_FALSE(DeferStopSignal(SIGTERM)) << "before the copies a signal ends the program as it would";
  ASSERT_TRUE(MakeTempCopies(run_));
  // The second a kept signal has must not end the test.
  const auto oldAlarm = std::signal(SIGALRM, SIG_IGN);
  ASSERT_TRUE(DeferStopSignal(SIGHUP));
  // A Merge run would stop at its family boundary instead.
  AllowStopRequests(true);
  // The same pending signal reads as 0 while stop requests are allowed and as SIGHUP once they are
  // not, so the end at once gives way to a stop at a family boundary.
  EXPECT_EQ(EndAtOnceRequested(), 0);
  AllowStopRequests(false);
  EXPECT_EQ(EndAtOnceRequested(), SIGHUP);
  try {
    run_.console.checkTraps();  // a step point of the run
    ADD_FAILURE() << "the run went on";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.exitCode, kExitDone);
    EXPECT_EQ(e.reason, "Kinloom ended at once on signal " + std::to_string(SIGHUP) + ".");
  }
  // Ending the run has used up the request; left pending, it would carry over into later tests in
  // this process.
  EXPECT_EQ(StopRequested(), 0);
  std::signal(SIGALRM, oldAlarm);
  RemoveUnneededCopies(run_);
  EXPECT_FALSE(fs::exists(src_ / "TEMPVARK"));
  EXPECT_EQ(test::ReadText(src_ / "INDIV2.DAT"), std::string(1000, 'i'));
  EXPECT_FALSE(DeferStopSignal(SIGTERM)) << "with the copies gone nothing waits for a signal";
}

// 3298 is one byte short of the 3299 required. The check comes before the directory is made and
// before PATH1 changes, so a refusal leaves no trace.
TEST_F(WorkCopies, TooLittleSpaceEndsTheProgramBeforeCopying) {
  freeSpace(3298);
  term_.type("n");
  EXPECT_THROW(MakeTempCopies(run_), ProgramEnd);
  EXPECT_TRUE(anyPageShows(term_, "Not Enough free disk space to use 'Compare' option."));
  EXPECT_TRUE(anyPageShows(term_, " Sorry, Can't Continue "));
  EXPECT_FALSE(fs::exists(src_ / "TEMPVARK"));
  EXPECT_EQ(run_.settings.PATH1, src_.string() + "/");
}

// The existing directory is in lower case, so finding it depends on a comparison that ignores
// case. Refusing keeps the old copy; agreeing overwrites it.
TEST_F(WorkCopies, ExistingTempDirAsksBeforeCopyingIntoIt) {
  freeSpace(1'000'000);
  fs::create_directory(src_ / "tempvark");
  test::WriteText(src_ / "tempvark" / "INDIV2.DAT", "old copy");

  term_.type("nn");  // go on after the error box, then refuse the existing directory
  EXPECT_THROW(MakeTempCopies(run_), ProgramEnd);
  EXPECT_TRUE(anyPageShows(term_, "Couldn't make sub-directory in 'Compare' mode."));
  EXPECT_TRUE(anyPageShows(term_, " Try to copy files to existing Temperary Directory? "));
  EXPECT_EQ(test::ReadText(src_ / "tempvark" / "INDIV2.DAT"), "old copy");

  term_.type("ny");
  ASSERT_TRUE(MakeTempCopies(run_));
  EXPECT_EQ(test::ReadText(src_ / "tempvark" / "INDIV2.DAT"), std::string(1000, 'i'));
  EXPECT_EQ(test::ReadText(src_ / "tempvark" / "marr2.dat"), std::string(200, 'm'));
  // Seven source files plus tempvark make eight entries; a ninth would mean that an upper-case
  // directory had been created beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(src_), fs::directory_iterator()), 8);  // no second TEMPVARK
}

// Space is plentiful here, yet a failed copy shows the same message as a full disk. PATH1 moves
// only after every copy has succeeded, so it still names the originals.
TEST_F(WorkCopies, AFailedCopyEndsTheProgramInsteadOfComparingAMissingFile) {
  freeSpace(1'000'000);
  fs::create_directories(src_ / "TEMPVARK" / "NOTES2.DAT");  // a directory where the copy must go
  term_.type("nyn");  // go on, copy into the existing directory, go on after the failure
  EXPECT_THROW(MakeTempCopies(run_), ProgramEnd);
  EXPECT_TRUE(anyPageShows(term_, "Not Enough free disk space to use 'Compare' option."));
  EXPECT_EQ(run_.settings.PATH1, src_.string() + "/");
}

// Having nothing to copy is reported by false, not by ProgramEnd, and no directory is created.
TEST_F(WorkCopies, MissingOrEmptySourceDirectoryCopiesNothing) {
  freeSpace(1'000'000);
  run_.settings.PATH1 = (root_ / "nowhere").string() + "/";
  EXPECT_FALSE(MakeTempCopies(run_));
  EXPECT_EQ(run_.settings.PATH1, (root_ / "nowhere").string() + "/");
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));

  fs::create_directory(root_ / "empty");
  run_.settings.PATH1 = (root_ / "empty").string() + "/";
  EXPECT_FALSE(MakeTempCopies(run_));
  EXPECT_TRUE(fs::is_empty(root_ / "empty"));
}

// The directory itself goes only when nothing but data files was in it. The first removal leaves
// it because of the user's note, so the next MakeTempCopies has to ask; the second removal finds
// no foreign file and deletes it.
TEST_F(WorkCopies, RemoveTempDirDeletesOnlyTheDataFiles) {
  freeSpace(1'000'000);
  ASSERT_TRUE(MakeTempCopies(run_));
  fs::path work = src_ / "TEMPVARK";
  test::WriteText(work / "my notes.txt", "the user's own file");
  RemoveTempDir(run_);
  EXPECT_EQ(run_.settings.PATH1, src_.string() + "/");
  EXPECT_TRUE(fs::exists(work / "my notes.txt"));
  EXPECT_FALSE(fs::exists(work / "INDIV2.DAT"));
  EXPECT_TRUE(fs::exists(src_ / "INDIV2.DAT"));

  fs::remove(work / "my notes.txt");
  term_.type("ny");  // the directory left behind is there: copy into it
  ASSERT_TRUE(MakeTempCopies(run_));
  RemoveTempDir(run_);
  EXPECT_FALSE(fs::exists(work));
  EXPECT_EQ(fs::file_size(src_ / "INDIV2.DAT"), 1000u);
  EXPECT_TRUE(fs::exists(src_ / "readme.txt"));
}

// PATH1 still names the source directory here, so carrying on would delete the original data
// files.
TEST_F(WorkCopies, RemoveTempDirRefusesAPathThatIsNoWorkingDirectory) {
  term_.type("n");
  EXPECT_THROW(RemoveTempDir(run_), ProgramEnd);
  EXPECT_TRUE(anyPageShows(term_, " Couldn't remove sub-directory in 'Compare' mode."));
  EXPECT_EQ(fs::file_size(src_ / "INDIV2.DAT"), 1000u);
}

// StartRinList opens a relative name, so the test moves the process into the temporary folder and
// back. The list is closed before it is read, which gets buffered lines onto the disk.
TEST_F(WorkCopies, StartRinListWritesItsHeadingInTheCurrentDirectory) {
  fs::path was = fs::current_path();
  fs::current_path(root_);
  test::WriteText(root_ / "RINS2CHG.DAT", "an old list that is replaced\r\n");
  StartRinList(run_);
  RinListLine(run_, " 12 ");
  run_.ctl.RinList.close();
  fs::current_path(was);
  EXPECT_EQ(run_.CurrentFile, "RINS2CHG.DAT");
  EXPECT_EQ(test::ReadText(root_ / "RINS2CHG.DAT"),
            "This is a list of RIN's from Source #2 to Change or Add\r\n\r\n 12 \r\n");
  EXPECT_FALSE(fs::exists(src_ / "RINS2CHG.DAT"));
}

// With RestartRequested set, the old lines stay and no second heading is written.
TEST_F(WorkCopies, ARestartedRunAppendsToTheRinList) {
  fs::path was = fs::current_path();
  fs::current_path(root_);
  test::WriteText(root_ / "RINS2CHG.DAT", "This is a list of RIN's from Source #2 to Change or Add\r\n\r\n 12 \r\n");
  run_.ctl.RestartRequested = 1;
  StartRinList(run_);
  RinListLine(run_, " 14 ");
  run_.ctl.RinList.close();
  fs::current_path(was);
  EXPECT_EQ(test::ReadText(root_ / "RINS2CHG.DAT"),
            "This is a list of RIN's from Source #2 to Change or Add\r\n\r\n 12 \r\n 14 \r\n");
}

// Disk full is fatal even with the trap installed. The try block is used instead of EXPECT_THROW
// because the exit code and the reason text are checked as well.
TEST_F(WorkCopies, FatalErrorShowsItsLineAndTheHelpAndEndsTheProgram) {
  run_.CurrentRoutine = "VRK Main";
  run_.ctl.StartDir = root_;
  run_.ctl.ShareDirs = {std::string(KINLOOM_SOURCE_DIR) + "/share"};
  run_.settings.HelpLines = 200;
  InstallCommonErrorTrap(run_);
  term_.key(key::Esc);  // leaves the ERROR.HLP help
  try {
    CommonErrorTrap(run_, err::DiskFull);
    ADD_FAILURE() << "a fatal error must end the program";
  } catch (const ProgramEnd& e) {
    EXPECT_NE(e.exitCode, 0);
    EXPECT_NE(e.reason.find("Fatal Error # 61  in Routine 'VRK Main'"), std::string::npos) << e.reason;
    EXPECT_NE(e.reason.find("restart file written to " + (root_ / "restart.vrk").string()), std::string::npos)
        << e.reason;
  }
  // The emergency restart file: readable as a restart file, without a line of search.
  const std::string restart = test::ReadText(root_ / "restart.vrk");
  // A result of 0 from rfind with start position 0 means that the text begins with this key.
  EXPECT_EQ(restart.rfind("PATH1$ =", 0), 0u);
  EXPECT_NE(restart.find("\r\nSOURCE#1 FIRST RIN # = 0 \r\n"), std::string::npos);
  EXPECT_NE(restart.find("\r\nLINES TO COMPARE =\r\n"), std::string::npos);
  EXPECT_NE(restart.find("\r\nDefaultFile$ =\r\n"), std::string::npos);
  EXPECT_NE(restart.find("\r\nNumStack # = 0 \r\n"), std::string::npos);
  EXPECT_EQ(test::rowText(run_.console.page(0), 1, 1, 39), "Fatal Error # 61  in Routine 'VRK Main'");
  EXPECT_EQ(test::rowFg(run_.console.page(0), 1, 1, 1), "7");
  EXPECT_EQ(test::rowBg(run_.console.page(0), 1, 1, 1), "4");
  EXPECT_TRUE(anyPageShows(term_, "Kinloom - an error box"));  // the ERROR.HLP help
  EXPECT_TRUE(term_.exhausted());
}

// The trap returns here instead of throwing, and both titles are overwritten, including the one
// already set, so the run no longer looks as if it had files open.
TEST_F(WorkCopies, MissingFileIsReportedAndTheStepSkipped) {
  InstallCommonErrorTrap(run_);
  run_.CurrentFile = "C:\\PAF\\INDIV2.DAT";
  run_.paf.Title1 = "Ours";
  term_.type("n");
  run_.hooks.commonErrorTrap(err::FileNotFound);
  EXPECT_TRUE(anyPageShows(term_, " File \"C:\\PAF\\INDIV2.DAT\" not found, Place in default Dir. "));
  EXPECT_EQ(run_.paf.Title1, "Files Not Open");
  EXPECT_EQ(run_.paf.Title2, "Files Not Open");
}

// Unlike the test before, InstallCommonErrorTrap is not called, and the same error code then ends
// the program.
TEST_F(WorkCopies, NotFoundIsFatalOutsideTheTrappedStretches) {
  run_.CurrentRoutine = "VRK Main";
  run_.ctl.StartDir = root_;
  term_.key(key::Esc);
  EXPECT_THROW(CommonErrorTrap(run_, err::FileNotFound), ProgramEnd);
  EXPECT_EQ(test::rowText(run_.console.page(0), 1, 1, 13), "Fatal Error #");
}

}  // namespace
}  // namespace kl
