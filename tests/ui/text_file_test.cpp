/*
 * Checks how bytes are split into lines, and how text files are found, read and written. The size
 * of the list passed in limits how many lines are accepted, and the count comes back separately.
 * The splitter is tested on plain strings, while the file tests put raw bytes into a temporary
 * directory and compare raw bytes afterwards. Failures show as a false result together with a call
 * of the error trap or, where none is set, an error box.
 */
#include "ui/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/run.h"
#include "support/screen.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class TextFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    // Binary mode, so that the line ends can be compared byte for byte.
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  test::TempDir tmp_{"kl_text"};
  // Initialised from tmp_, so it must stay declared after it.
  const fs::path dir_ = tmp_.path();
};

TEST(SplitTextLines, LineEndsCapacityAndEndMark) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t capacity;
    int16_t count;
    std::vector<std::string> lines;
  };
  // CR LF, a lone LF and a lone CR each end one line, so "a\r\n\r\n\nb\r\n" gives "a", two empty
  // lines and "b". Too many lines give -1, yet the ones that fit are still stored.
  const std::vector<Case> cases = {
      {"crlf", "one\r\ntwo\r\n", 4, 2, {"one", "two", "", ""}},
      {"lf without final end", "one\ntwo", 3, 2, {"one", "two", ""}},
      {"lone cr", "one\rtwo\r", 2, 2, {"one", "two"}},
      {"empty lines kept", "a\r\n\r\n\nb\r\n", 5, 4, {"a", "", "", "b", ""}},
      {"empty file", "", 3, 0, {"", "", ""}},
      {"only a line end", "\r\n", 2, 1, {"", ""}},
      {"final ctrl-z is no line", "a\r\n\x1a", 2, 1, {"a", ""}},
      {"exactly full", "a\r\nb\r\n", 2, 2, {"a", "b"}},
      {"one line too many", "a\r\nb\r\nc\r\n", 2, -1, {"a", "b"}},
      {"no room at all", "a", 0, -1, {}},
      {"pc bytes as they are", "\x82t\xe9\xcd\r\n", 1, 1, {"\x82t\xe9\xcd"}},
  };
  for (const Case& c : cases) {
    // Filled with "old" to show that entries beyond the text are emptied, not left as they were.
    std::vector<std::string> lines(c.capacity, "old");
    EXPECT_EQ(SplitTextLines(c.bytes, lines), c.count) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST_F(TextFileTest, ReadsFileAndNamesIt) {
  put("Help.txt", "first\r\nsecond\n");
  test::ScriptedTerminal term;
  kl::Run run(&term);
  std::vector<std::string> lines(5);
  int16_t count = 0;
  EXPECT_TRUE(ReadTextFile(run, path("Help.txt"), count, lines));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "second");
  EXPECT_EQ(run.CurrentFile, path("Help.txt"));
}

TEST_F(TextFileTest, NamesMatchWithoutRegardToCase) {
  fs::create_directories(dir_ / "Sub");
  put("Sub/NOTEEDIT.HLP", "x\r\n");
  test::ScriptedTerminal term;
  kl::Run run(&term);
  std::vector<std::string> lines(2);
  int16_t count = 0;
  // Directory and file name both differ in case from those on disk, and a backslash serves as
  // separator.
  EXPECT_TRUE(ReadTextFile(run, path("sub\\NoteEdit.hlp"), count, lines));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(lines[0], "x");
  // A new file goes into the directory that exists, under the name asked for.
  ASSERT_TRUE(WriteTextFile(run, path("SUB/new.txt"), 1, lines));
  EXPECT_EQ(get("Sub/new.txt"), "x\r\n");
}

TEST_F(TextFileTest, FailedOpensGoToTheErrorTrapAndAreSkipped) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  std::vector<int> codes;
  run.hooks.commonErrorTrap = [&](int code) { codes.push_back(code); };
  std::vector<std::string> lines(2, "kept?");
  int16_t count = 7;
  // A failed read sets the count to 0, so the 7 from before can't be taken for lines read.
  EXPECT_FALSE(ReadTextFile(run, path("missing.txt"), count, lines));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(run.CurrentFile, path("missing.txt"));
  EXPECT_FALSE(ReadTextFile(run, path("nodir/missing.txt"), count, lines));
  EXPECT_FALSE(WriteTextFile(run, path("nodir/out.txt"), 1, lines));
  // A missing file in an existing directory and a missing directory have different codes; reading
  // and writing agree on the second.
  EXPECT_EQ(codes, (std::vector<int>{err::FileNotFound, err::PathNotFound, err::PathNotFound}));
}

TEST_F(TextFileTest, MissingFileWithoutTrapIsShownInAnErrorBox) {
  test::ScriptedTerminal term;
  // No trap is set here, so the error box appears and needs a key to close.
  term.key('n');
  kl::Run run(&term);
  std::vector<std::string> lines(2);
  int16_t count = 0;
  EXPECT_FALSE(ReadTextFile(run, path("absent.hlp"), count, lines));
  EXPECT_TRUE(test::anyPageShows(term, "absent.hlp\" not found, Place in default Dir. "));
  EXPECT_TRUE(term.exhausted());
}

TEST_F(TextFileTest, WritesLinesWithCrLfReplacingTheFile) {
  // Longer than the new text, so any old bytes left behind would show up in the comparison.
  put("VARK.DEF", std::string(200, 'z'));
  test::ScriptedTerminal term;
  kl::Run run(&term);
  std::vector<std::string> lines = {"TEXT =white", "", "\xcd\xcd", "not written"};
  // The count of 3 decides what is written, not the size of the list, so the fourth line stays
  // out.
  ASSERT_TRUE(WriteTextFile(run, path("vark.def"), 3, lines));
  EXPECT_EQ(get("VARK.DEF"), "TEXT =white\r\n\r\n\xcd\xcd\r\n");
  // Read back: the same lines, nothing more.
  std::vector<std::string> back(4);
  int16_t count = 0;
  ASSERT_TRUE(ReadTextFile(run, path("VARK.DEF"), count, back));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(back, (std::vector<std::string>{"TEXT =white", "", "\xcd\xcd", ""}));
}

TEST_F(TextFileTest, CountOfAFailedReadDoesNotEmptyTheFile) {
  put("VARK.DEF", "keep\r\n");
  test::ScriptedTerminal term;
  kl::Run run(&term);
  // A text with too many lines has the count -1. Writing with it must fail before the file is
  // opened for writing, which would empty it.
  EXPECT_FALSE(WriteTextFile(run, path("VARK.DEF"), -1, {"x"}));
  EXPECT_EQ(get("VARK.DEF"), "keep\r\n");
}

}  // namespace
}  // namespace kl
