// What the programs share on the command line: --version, one answer to a
// missing or empty folder, and a --help that says what the manual page says.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/programs.h"
#include "support/temp_dir.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kPrograms = {"kinloom", "pafmake", "pafged", "pafdump", "vetck"};

// The kinloom line holds just its name and the number; the others add the suite, as in "pafmake
// (Kinloom) 2.03".
TEST(CommandLine, EveryProgramNamesItselfAndItsVersion) {
  for (const std::string& p : kPrograms) {
    const test::ToolRun r = RunTool(p, {"--version"});
    EXPECT_EQ(r.status, 0) << p << r.err;
    // One release number for all of them.
    EXPECT_EQ(r.out, (p == "kinloom" ? "Kinloom" : p + " (Kinloom)") + " 2.03\n");
  }
}

// The three commands must exit with 2, leave standard output empty, and name themselves and the
// folder exactly as it was given.
TEST(CommandLine, AMissingOrEmptyFolderGetsOneAnswerFromEveryReader) {
  TempDir scratch;
  fs::create_directories(scratch.path() / "empty");
  test::WriteText(scratch / "file", "x");
  struct Case {
    std::string dir, says;
  } cases[] = {
      {scratch / "missing", ": no such folder\n"},
      {scratch / "file", ": not a folder\n"},
      {scratch / "empty", ": no PAF data files in this folder (INDIV2.DAT, MARR2.DAT, NAME2.DAT, NOTES2.DAT)\n"},
  };
  for (const Case& c : cases)
    for (const std::vector<std::string>& cmd :
         std::vector<std::vector<std::string>>{{"vetck", c.dir}, {"pafdump", c.dir}, {"pafdump", "--check", c.dir}}) {
      // The first element is the program, and also the prefix its message must carry; the rest are
      // its arguments.
      const std::vector<std::string> args(cmd.begin() + 1, cmd.end());
      const test::ToolRun r = RunTool(cmd[0], args);
      EXPECT_EQ(r.status, 2) << cmd[0] << " " << c.dir;
      EXPECT_EQ(r.err, cmd[0] + ": " + c.dir + c.says);
      EXPECT_EQ(r.out, "");
    }
}

// The status here is 1, unlike the 2 that the folder readers give for a bad folder.
TEST(CommandLine, KinloomRefusesAnUnknownOptionInsteadOfOpeningItAsAFile) {
  const test::ToolRun r = RunTool("kinloom", {"--bogus"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kinloom: unknown option --bogus (kinloom --help lists them)\n");
}

// The long options and the exit statuses that a text names.
struct Said {
  // Sets, so that repeats and order play no part when help and manual page are compared.
  std::set<std::string> options, statuses;
};

// Options are collected from the whole help, but statuses from "Exit status" onwards, so that
// digits in the option texts are not taken for statuses.
Said FromHelp(const std::string& help) {
  Said s;
  static const std::regex option("--[a-z][a-z-]*");
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) s.options.insert(it->str());
  const size_t at = help.find("Exit status");
  EXPECT_NE(at, std::string::npos) << help;
  if (at == std::string::npos) return s;
  const std::string tail = help.substr(at);
  // A status is a single digit with a blank after it and a blank, line start or colon before it;
  // the 12 in " 12 " does not match.
  static const std::regex status("(^|[ \\n:])([0-9])( |  )");
  for (std::sregex_iterator it(tail.begin(), tail.end(), status), end; it != end; ++it) s.statuses.insert((*it)[2]);
  return s;
}

Said FromManPage(std::string page) {
  Said s;
  // The page source writes a hyphen as \-, so \-\-help must become --help before the option
  // pattern can find it.
  page = std::regex_replace(page, std::regex("\\\\-"), "-");
  // The options of the page itself, not those its examples give other programs.
  const std::string own = page.substr(0, page.find(".SH EXAMPLES"));
  static const std::regex option("--[a-z][a-z-]*");
  for (std::sregex_iterator it(own.begin(), own.end(), option), end; it != end; ++it) s.options.insert(it->str());
  // Searching from one past the heading keeps it from finding itself. If this is the last section,
  // To is npos and the section runs to the page's end.
  const size_t from = page.find(".SH EXIT STATUS"), to = page.find(".SH", from + 1);
  EXPECT_NE(from, std::string::npos);
  const std::string section = page.substr(from, to - from);
  // In the page a status is a bold line of its own, such as ".B 2", so digits in the running text
  // are left out.
  static const std::regex status("\\n\\.B ([0-9])\\n");
  for (std::sregex_iterator it(section.begin(), section.end(), status), end; it != end; ++it)
    s.statuses.insert((*it)[1]);
  return s;
}

TEST(CommandLine, HelpAndManualPageNameTheSameOptionsAndExitStatuses) {
  for (const std::string& p : kPrograms) {
    const test::ToolRun help = RunTool(p, {"--help"});
    ASSERT_EQ(help.status, 0) << p;
    const Said h = FromHelp(help.out);
    const Said m = FromManPage(ReadText(std::string(KINLOOM_SOURCE_DIR) + "/doc/man/" + p + ".1"));
    EXPECT_EQ(h.options, m.options) << p;
    EXPECT_EQ(h.statuses, m.statuses) << p;
    // Two empty sets would compare equal, so the page must name at least one status.
    EXPECT_FALSE(m.statuses.empty()) << p;
  }
}

}  // namespace
}  // namespace kl::test
