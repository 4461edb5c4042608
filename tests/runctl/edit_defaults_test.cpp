/*
 * Runs EditDefaults against a configuration file in a temporary folder, with keys from a scripted
 * terminal, and compares the file's exact bytes afterwards. A test writes the file and queues its
 * keys before the call, because the editor takes them while it runs, then checks the file and the
 * pages shown. LineEndOf is tested directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/run.h"
#include "runctl/config.h"
#include "support/screen.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

class EditDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { file_ = (dir_ / "VARK.DEF").string(); }

  // A configuration file of n setting lines (LF line ends), and its CR LF form.
  std::string lines(int n, const char* eol) {
    // Each line carries its own number, so a lost, doubled or swapped line changes the comparison.
    std::string text;
    for (int i = 1; i <= n; ++i) text += "MAX NAME SIZE = " + std::to_string(i) + eol;
    return text;
  }
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the editor opens the file.
  void put(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
  std::string get() {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool shown(const std::string& text) const { return test::anyPageShows(term_, text); }

  // Order matters: dir_ is taken from tmp_, and run_ holds the address of term_, so run_ must be
  // destroyed first.
  test::TempDir tmp_{"kl_edit"};
  const fs::path dir_ = tmp_.path();
  std::string file_;
  test::ScriptedTerminal term_;
  kl::Run run_{&term_};
};

TEST_F(EditDefaultsTest, SavingAFullFileKeepsEveryLine) {
  // Fifty lines leave the editor no room for its empty first line.
  put(lines(50, "\n"));
  term_.keys({key::F2});
  EditDefaults(run_, file_);
  EXPECT_EQ(get(), lines(50, "\n"));
  EXPECT_TRUE(shown("Editing Default file: /"));
  EXPECT_TRUE(shown(" F2 - SAVE "));
  EXPECT_TRUE(shown(" F4 - DON'T SAVE "));
  EXPECT_EQ(run_.console.activePage(), 0);
}

// Saved in the file's own line ends, whichever they are: only the edited line differs.
TEST_F(EditDefaultsTest, SavedEditsReachTheFileWithoutTheEditorsFirstLine) {
  for (const char* eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    const std::string e(eol);
    put("PATH1$ = A" + e + "PATH2$ = B" + e + "LOG FILE = NUL" + e);
    // One Down reaches the PATH2$ line, and X is inserted before its first character, overwriting
    // nothing.
    term_.keys({key::Down}).type("X").keys({key::F2});
    EditDefaults(run_, file_);
    EXPECT_EQ(get(), "PATH1$ = A" + e + "XPATH2$ = B" + e + "LOG FILE = NUL" + e);
  }
}

TEST(LineEndOf, TheFirstLineDecidesAndNoneMeansLF) {
  EXPECT_EQ(LineEndOf("A = 1\r\nB = 2\n"), "\r\n");
  EXPECT_EQ(LineEndOf("A = 1\nB = 2\r\n"), "\n");
  EXPECT_EQ(LineEndOf("A = 1"), "\n");
  EXPECT_EQ(LineEndOf(""), "\n");
}

TEST_F(EditDefaultsTest, LeavingWithoutSavingLeavesTheFileAlone) {
  put("PATH1$ = A\nPATH2$ = B\n");
  // The typed text makes the buffer differ from the file, so an unwanted save would show.
  term_.type("junk").keys({key::F4});
  EditDefaults(run_, file_);
  EXPECT_EQ(get(), "PATH1$ = A\nPATH2$ = B\n");
}

TEST_F(EditDefaultsTest, TooLongOrTooShortFilesAreNotEdited) {
  struct Case {
    // 51 is one line more than the full file saved above.
    int n;
    const char* message;
  } cases[] = {{51, "Error in EditDefaults, LineCount = -1"}, {1, "Error in EditDefaults, LineCount =  1"}};
  for (const Case& c : cases) {
    put(lines(c.n, "\n"));
    term_.type("r");  // Return from the counted error box
    EditDefaults(run_, file_);
    EXPECT_TRUE(shown(c.message)) << c.n;
    EXPECT_EQ(get(), lines(c.n, "\n")) << c.n;
    EXPECT_TRUE(term_.exhausted());
  }
  // Both cases share run_, so the count is one error for each refused file.
  EXPECT_EQ(run_.counters.XError, 2);
}

}  // namespace
}  // namespace kl
