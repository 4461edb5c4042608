/*
 * Prepares two small genealogy databases and a configuration file in a scratch folder before a
 * test body runs, and searches the pages the scripted terminal recorded. A test may rebuild a
 * database or rewrite the configuration before it starts the program. The screen helpers see just
 * the pages presented so far, so call them after the step they check.
 */
#include "startup_fixture.h"

#include <algorithm>
#include <fstream>

#include "support/programs.h"

namespace kl::test {

namespace fs = std::filesystem;

// The table limit tests depend on these counts: John, Mary, Paul, Tester and Smith make 5 distinct
// names, with 3 individuals and 1 marriage.
const char* const kGedOne = R"(0 HEAD
1 TITL Fixture family one
1 SUBM @S1@
0 @S1@ SUBM
1 NAME Ann Tester
0 @I1@ INDI
1 NAME John /Tester/
1 SEX M
1 BIRT
2 DATE 3 MAR 1850
1 FAMS @F1@
0 @I2@ INDI
1 NAME Mary /Smith/
1 SEX F
1 FAMS @F1@
0 @I3@ INDI
1 NAME Paul /Tester/
1 SEX M
1 FAMC @F1@
0 @F1@ FAM
1 HUSB @I1@
1 WIFE @I2@
1 CHIL @I3@
0 TRLR
)";

// Jon replaces John and Ruth is added, so this set has 6 distinct names and 4 individuals, one
// more of each than the first.
const char* const kGedTwo = R"(0 HEAD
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
1 SEX F
1 FAMS @F1@
0 @I3@ INDI
1 NAME Paul /Tester/
1 SEX M
1 FAMC @F1@
0 @I4@ INDI
1 NAME Ruth /Tester/
1 SEX F
1 FAMC @F1@
0 @F1@ FAM
1 HUSB @I1@
1 WIFE @I2@
1 CHIL @I3@
1 CHIL @I4@
0 TRLR
)";

const char* const kGedThree = R"(0 HEAD
1 TITL Fixture family three
1 SUBM @S1@
0 @S1@ SUBM
1 NAME Cy Tester
0 @I1@ INDI
1 NAME Cyril /Tester/
1 SEX M
1 FAMS @F1@
0 @I2@ INDI
1 NAME Cora /Brown/
1 SEX F
1 FAMS @F1@
0 @F1@ FAM
1 HUSB @I1@
1 WIFE @I2@
0 TRLR
)";

const char* const kGedBare = R"(0 HEAD
0 @I1@ INDI
1 NAME Nobody /Known/
1 SEX M
1 FAMS @F1@
0 @F1@ FAM
1 HUSB @I1@
0 TRLR
)";

StartUpTest::StartUpTest() {
  makeDb("one", kGedOne);
  makeDb("two", kGedTwo);
  writeConfig();
  run.ctl.StartDir = root_;
  run.ctl.ShareDirs = {fs::path(KINLOOM_SOURCE_DIR) / "share"};
}

StartUpTest::~StartUpTest() {
  run.paf.files = {};  // closed before their folder goes
  run.ctl.RestartHandle.reset();
}

std::string StartUpTest::makeDb(const std::string& name, const char* ged) {
  MakeFileSet(ged, root_ / name);
  return (root_ / name).string() + "/";
}

// Each call truncates the file, so extras from an earlier call do not carry over.
void StartUpTest::writeConfig(const std::vector<std::string>& extra) {
  std::vector<std::string> lines = {
      "Test configuration",
      "PATH1$ = " + (root_ / "one").string() + "/",
      "PATH2$ = " + (root_ / "two").string() + "/",
      "LOG FILE = NUL",
      "SAVE FOR RESTART FILE NAME = " + (root_ / "restart.vrk").string(),
      "SOURCE#1 FIRST RIN # = 1",
      "SOURCE#2 FIRST RIN # = 1",
      "LINES TO COMPARE = Ancestors",
      "MAX NAME SIZE = 500",
      "MAX INDIVIDUAL SIZE = 500",
      "MAX MARRIAGE SIZE = 200",
      "NUMBER OF NOTE LINES = 100",
      "NUMBER OF HELP LINES = 200",
      "NUMBER OF MARRIAGES PER INDIVIDUAL = 10",
      "NUMBER OF CHILDREN WITH MARRIAGE = 20",
      "NUMBER OF NOTE RECORDS PER INDIVIDUAL = 20",
      "COMPARE / MERGE = N",
      "USE MOUSE IF PRESENT = N",
  };
  lines.insert(lines.end(), extra.begin(), extra.end());
  lines.push_back("END DEF FILE = True");
  // Binary mode writes the CR LF line ends exactly as given.
  std::ofstream out(configPath(), std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << "\r\n";
}

std::string StartUpTest::menuPath(const std::string& name) const {
  std::string p = (root_ / name).string() + "/";
  std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return p;
}

// Counts changes from absent to present: pages without, with, with, without, with the text give 2.
int StartUpTest::timesShown(const std::string& text) const {
  int n = 0;
  bool before = false;
  for (const Page& p : term.presented()) {
    const bool now = pageHas(p, text);
    if (now && !before) ++n;
    before = now;
  }
  return n;
}

const Page& StartUpTest::lastPageWith(const std::string& text) const {
  const auto& pages = term.presented();
  for (auto it = pages.rbegin(); it != pages.rend(); ++it)
    if (pageHas(*it, text)) return *it;
  ADD_FAILURE() << "no page showed: " << text;
  // Static, so the returned reference stays valid; ADD_FAILURE does not stop the test.
  static const Page empty{};
  return empty;
}

// The listing's own descriptor is counted too, so compare two results instead of reading one as
// exact.
int StartUpTest::openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace kl::test
