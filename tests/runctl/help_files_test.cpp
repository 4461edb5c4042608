// Every help file the program names is shipped in share/, is found there the way the
// shown files are, and fits the help window (72 columns) and the shipped NUMBER OF
// HELP LINES.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/run.h"
#include "runctl/paths.h"
#include "ui/dialogs.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

TEST(HelpFiles, EveryNamedHelpFileIsShippedAndFitsTheHelpWindow) {
  kl::Run run;
  run.ctl.ShareDirs = {fs::path(KINLOOM_SOURCE_DIR) / "share"};
  const std::string names[] = {"Default.hlp",           "VARK.HLP",           "ERROR.HLP",
                               "WARNING.HLP",           "NoteEdit.hlp",       std::string(kMergeHelp),
                               std::string(kMatchHelp), std::string(kAddHelp)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const fs::path found = FindShownFile(run, name);
    ASSERT_TRUE(fs::is_regular_file(found)) << found;
    std::ifstream in(found, std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_LE(line.size(), 72u) << "line " << count + 1 << " is cut in the help window";
      for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "line " << count + 1;
    }
    EXPECT_GT(count, 0);
    EXPECT_LE(count, 200) << "more lines than the shipped NUMBER OF HELP LINES";
  }
}

}  // namespace
}  // namespace kl
