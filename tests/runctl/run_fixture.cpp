/*
 * Gives run tests two small file sets and a controllable walk through their marriages. The
 * constructor fills the settings, Build turns GEDCOM text into file sets, and Open opens them and
 * allocates the tables. UseGraphStep then replaces the family step with one that records its calls
 * and pushes neighbours from kGraph; OpenGraph performs the whole sequence in that order.
 */
#include "run_fixture.h"

#include <fstream>

#include "match/family_stack.h"
#include "match/match_tables.h"
#include "paf/files.h"
#include "paf/names.h"
#include "report/log.h"
#include "runctl/config.h"
#include "runctl/open_files.h"
#include "support/files.h"
#include "support/log_text.h"
#include "support/programs.h"
#include "support/test_settings.h"

namespace kl::test {

namespace {

std::string Person(int n, const std::string& given, const std::string& surname, char sex, int year,
                   const std::string& links) {
  return "0 @I" + std::to_string(n) + "@ INDI\n1 NAME " + given + " /" + surname + "/\n1 SEX " + sex +
         "\n1 BIRT\n2 DATE " + std::to_string(year) + "\n" + links;
}

// An empty child list simply yields no CHIL lines, as for family 5.
std::string Family(int n, int husband, int wife, const std::vector<int>& children) {
  std::string s = "0 @F" + std::to_string(n) + "@ FAM\n1 HUSB @I" + std::to_string(husband) + "@\n1 WIFE @I" +
                  std::to_string(wife) + "@\n";
  for (int c : children) s += "1 CHIL @I" + std::to_string(c) + "@\n";
  return s;
}

}  // namespace

// Maps a marriage to its parents' and children's marriages, and must agree with FamilyGed.
// Marriage 1 joins persons 3 and 4, born in families 3 and 4; of its children only Adam marries,
// in family 2.
const std::map<int16_t, GraphFamily> kGraph = {
    {1, {{3, 4}, {2}}}, {2, {{1}, {5}}}, {3, {{}, {1}}}, {4, {{}, {1}}}, {5, {{2}, {}}},
};

std::string FamilyGed(const std::string& title) {
  return "0 HEAD\n1 GEDC\n2 VERS 5.5\n1 CHAR UTF-8\n1 SUBM @S1@\n1 TITL " + title +
         "\n0 @S1@ SUBM\n1 NAME Ann Archivist\n" + Person(1, "Adam", "Stone", 'M', 1900, "1 FAMC @F1@\n1 FAMS @F2@\n") +
         Person(2, "Bella", "Stone", 'F', 1902, "1 FAMC @F1@\n") +
         Person(3, "Carl", "Stone", 'M', 1870, "1 FAMC @F3@\n1 FAMS @F1@\n") +
         Person(4, "Dora", "Marsh", 'F', 1872, "1 FAMC @F4@\n1 FAMS @F1@\n") +
         Person(5, "Clara", "Reed", 'F', 1901, "1 FAMS @F2@\n") +
         Person(6, "David", "Stone", 'M', 1925, "1 FAMC @F2@\n1 FAMS @F5@\n") +
         Person(7, "Ernest", "Stone", 'M', 1840, "1 FAMS @F3@\n") +
         Person(8, "Flora", "Lane", 'F', 1842, "1 FAMS @F3@\n") +
         Person(9, "George", "Marsh", 'M', 1841, "1 FAMS @F4@\n") +
         Person(10, "Hilda", "Wood", 'F', 1843, "1 FAMS @F4@\n") +
         Person(11, "Irene", "Cole", 'F', 1927, "1 FAMS @F5@\n") + Family(1, 3, 4, {1, 2}) + Family(2, 1, 5, {6}) +
         Family(3, 7, 8, {3}) + Family(4, 9, 10, {4}) + Family(5, 6, 11, {}) + "0 TRLR\n";
}

std::ostream& operator<<(std::ostream& os, const Step& s) {
  return os << "(" << s.marr1 << ", " << s.marr2 << ", descend " << s.descend << ")";
}

// root_ has to be declared before dir1 and dir2, which are made from it.
RunFixture::RunFixture() : dir1(root_.subdir("one")), dir2(root_.subdir("two")) {
  Settings& s = run.settings;
  UseSmallTables(s);
  s.HelpLines = 200;
  s.PATH1 = dir1;
  s.PATH2 = dir2;
  s.LogFile = root_ / "RUN.LOG";
  s.RestartFile = root_ / "RESTART.VRK";
  s.StartRin1 = 1;
  s.StartRin2 = 1;
  s.Dirct = "ANCESTORS";
  run.ctl.StartDir = root_.path();
  run.ctl.ShareDirs = {std::string(KINLOOM_SOURCE_DIR) + "/share"};
  run.ctl.DefaultFile = "VARK.DEF";
  StopClock(run);
}

// Closes only the member run; another Run given to Open needs its own closing.
RunFixture::~RunFixture() { CloseAllFiles(run); }

void RunFixture::Build(const std::string& ged1, const std::string& ged2) {
  MakeFileSet(ged1, dir1);
  MakeFileSet(ged2, dir2);
}

void RunFixture::Open(kl::Run& r) {
  // The hook holds r by reference, so r must stay in place while the hook can be called.
  r.hooks.closeAllFiles = [&r] { CloseAllFiles(r); };
  OpenDataFiles(r);
  CreateNameTables(r);
  AllocateMatchTables(r);
}

void RunFixture::ChooseRestart(kl::Run& r, const std::string& file) {
  r.ctl.RestartRequested = 1;
  auto in = std::make_unique<std::ifstream>();
  // A failed assertion leaves only this helper; the caller continues.
  ASSERT_EQ(OpenDefFile(file, *in), 0) << file;
  Settings& s = r.settings;
  ReadDefFile(r, *in, s.StartRin1, s.StartRin2, s.Dirct, s.VetckPath, s.RestartFile);
  // Hands over the same open stream, positioned where ReadDefFile stopped.
  r.ctl.RestartHandle = std::move(in);
}

void RunFixture::UseGraphStep(kl::Run& r, std::vector<Step>& seen) {
  // The closure keeps this and seen by reference, so both must outlive the run's steps.
  r.ctl.FamilyStep = [this, &seen](kl::Run& rr, std::string_view, int16_t m1, int16_t m2, int16_t descend) {
    seen.push_back(Step{m1, m2, descend});
    // The step is recorded first, so atStep counts from 1.
    if (atStep) atStep(rr, static_cast<int>(seen.size()));
    auto f = kGraph.find(m2);
    if (f == kGraph.end()) return;
    rr.match.MarrCmpd.Set(m2, m1);
    // Both sets hold the same families, so one number serves both sides. Marriage 1 pushes 3 and
    // 4, then 2 only when descend is 1.
    for (int16_t p : f->second.parents) Push(rr, p, p);
    if (descend == 1)
      for (int16_t c : f->second.childrens) Push(rr, c, c);
  };
}

void RunFixture::OpenGraph(const std::string& dirct, std::vector<Step>& seen, const std::string& title1,
                           const std::string& title2) {
  Build(FamilyGed(title1), FamilyGed(title2));
  run.settings.Dirct = dirct;
  Open(run);
  UseGraphStep(run, seen);
}

std::string RunFixture::Log() {
  // Flushed first so that buffered lines are in the file when it is read.
  FlushLog(run);
  return ReadText(run.settings.LogFile);
}

std::vector<std::string> RunFixture::LogLines() { return test::LogLines(run); }

}  // namespace kl::test
