/*
 * Checks how a menu path is put into folder form, how a DOS-style path becomes a host path, and
 * how the files shown to the user are located. The first two are tables of input and expected
 * text. The third builds a small installation in a temporary folder, makes its "here" folder
 * current, fills ShareDirs from ShareDirsFor and then asks FindShownFile, so ShareDirs has to be
 * set before the search. A file in the current directory wins over the share folders, and an
 * installed share folder wins over the source tree's.
 */
#include "runctl/paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/run.h"
#include "support/temp_dir.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

// Text is upper-cased, a single letter is taken as a drive, and a backslash is added unless a
// slash of either kind already ends the text: "a" gives "A:\", while "demo1/" keeps its own slash.
TEST(NormaliseMenuPath, DirectoryFormOfTheOptionsMenu) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},  // names no folder; the root would be a dangerous guess
      {"   ", ""},
      {"a", "A:\\"},
      {"A:", "A:\\"},
      {"c:\\paf", "C:\\PAF\\"},
      {"c:\\paf\\", "C:\\PAF\\"},
      {"c:\\paf\\  ", "C:\\PAF\\"},
      {"demo1/", "DEMO1/"},
      {"demo1", "DEMO1\\"},
      {"..\\data\\tree", "..\\DATA\\TREE\\"},
      {"/home/ann/trees/", "/HOME/ANN/TREES/"},
      {"  lead", "  LEAD\\"},  // only trailing blanks go
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseMenuPath(c.in), c.out) << '"' << c.in << '"';
}

// A drive letter's colon turns into exactly one slash, whether or not a backslash follows it:
// "A:\" and "A:" both give "A/". Unlike the menu form, letter case is left alone.
TEST(HostPath, BackslashesAndDriveLetters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"\\", "/"},
      {"DEMO1\\", "DEMO1/"},
      {"C:\\PAF\\ONE\\", "C/PAF/ONE/"},
      {"A:\\", "A/"},
      {"A:", "A/"},
      {"A:NAME2.DAT", "A/NAME2.DAT"},
      {"\\restart.vrk", "/restart.vrk"},
      {"/home/ann/x.log", "/home/ann/x.log"},
      {"1:\\X", "1:/X"},  // not a drive letter
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath(c.in), c.out) << '"' << c.in << '"';
}

class ShownFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "here");
    fs::create_directories(root_ / "share" / "kinloom");
    fs::create_directories(root_ / "bin");
    was_ = fs::current_path();
    fs::current_path(root_ / "here");
  }
  // Runs before the members are destroyed, so the temporary folder is no longer the current
  // directory when tmp_ goes.
  void TearDown() override { fs::current_path(was_); }
  test::TempDir tmp_{"kl_paths"};
  // Initialised from tmp_, so it has to stay declared after it.
  const fs::path root_ = tmp_.path();
  fs::path was_;
};

TEST_F(ShownFiles, CurrentDirectoryFirstThenTheShareFolder) {
  std::ofstream(root_ / "share" / "kinloom" / "VARK.HLP") << "installed";
  std::ofstream(root_ / "share" / "kinloom" / "ERROR.HLP") << "installed";
  std::ofstream(root_ / "here" / "ERROR.HLP") << "local";
  kl::Run run;
  run.ctl.ShareDirs = ShareDirsFor(root_ / "bin");
  // canonical makes a relative and an absolute answer comparable; it throws when the file does not
  // exist.
  EXPECT_EQ(fs::canonical(FindShownFile(run, "VARK.HLP")), fs::canonical(root_ / "share" / "kinloom" / "VARK.HLP"));
  EXPECT_EQ(fs::canonical(FindShownFile(run, "ERROR.HLP")), fs::canonical(root_ / "here" / "ERROR.HLP"));
  // Not anywhere: the name as given, so that opening it reports that name.
  EXPECT_EQ(FindShownFile(run, "NoteEdit.hlp"), fs::path("NoteEdit.hlp"));
}

TEST_F(ShownFiles, LetterCaseOfTheRequestDoesNotMatter) {
  std::ofstream(root_ / "share" / "kinloom" / "Default.hlp") << "installed";
  kl::Run run;
  run.ctl.ShareDirs = ShareDirsFor(root_ / "bin");
  EXPECT_EQ(fs::canonical(FindShownFile(run, "DEFAULT.HLP")),
            fs::canonical(root_ / "share" / "kinloom" / "Default.hlp"));
}

TEST_F(ShownFiles, ABuildFolderProgramFindsTheSourceTreeShare) {
  fs::create_directories(root_ / "build");
  // With share/kinloom gone, only the plain share folder beside build can supply the file.
  fs::remove_all(root_ / "share" / "kinloom");
  std::ofstream(root_ / "share" / "VARKLIC.TXT") << "licence";
  kl::Run run;
  run.ctl.ShareDirs = ShareDirsFor(root_ / "build");
  EXPECT_EQ(fs::canonical(FindShownFile(run, "VARKLIC.TXT")), fs::canonical(root_ / "share" / "VARKLIC.TXT"));
}

TEST_F(ShownFiles, ABuildFolderOutsideTheTreeFindsTheTreeItWasBuiltFrom) {
  // cmake -S tree -B elsewhere: nothing beside the program; the tree's share/ comes after the installed one.
  fs::create_directories(root_ / "tree" / "share");
  std::ofstream(root_ / "tree" / "share" / "VARK.HLP") << "source";
  std::ofstream(root_ / "tree" / "share" / "ERROR.HLP") << "source";
  std::ofstream(root_ / "share" / "kinloom" / "ERROR.HLP") << "installed";
  kl::Run run;
  run.ctl.ShareDirs = ShareDirsFor(root_ / "bin", root_ / "tree" / "share");
  EXPECT_EQ(fs::canonical(FindShownFile(run, "VARK.HLP")), fs::canonical(root_ / "tree" / "share" / "VARK.HLP"));
  EXPECT_EQ(fs::canonical(FindShownFile(run, "ERROR.HLP")), fs::canonical(root_ / "share" / "kinloom" / "ERROR.HLP"));

  // The running program knows its own tree, last.
  kl::Run started;
  RememberStartPlaces(started, "kinloom");
  // Has to stop the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(started.ctl.ShareDirs.empty());
  EXPECT_EQ(started.ctl.ShareDirs.back(), (fs::path(KINLOOM_SOURCE_DIR) / "share").lexically_normal());
}

}  // namespace
}  // namespace kl
