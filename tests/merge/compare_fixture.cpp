#include "compare_fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "match/match_tables.h"
#include "paf/check.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "paf/notes.h"
#include "report/log.h"
#include "support/test_settings.h"

namespace kl::test {

std::string Ged(const std::string& title, const std::string& submitter, const std::string& body) {
  return "0 HEAD\n1 GEDC\n2 VERS 5.5\n1 CHAR UTF-8\n1 SUBM @S1@\n1 TITL " + title + "\n0 @S1@ SUBM\n1 NAME " +
         submitter + "\n" + body + "0 TRLR\n";
}

CompareTest::CompareTest() {
  std::random_device rd;
  root_ = std::filesystem::temp_directory_path() / ("kl_cmp_" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(root_ / "one");
  std::filesystem::create_directories(root_ / "two");
  dir1 = (root_ / "one").string() + "/";
  dir2 = (root_ / "two").string() + "/";
  Settings& s = run.settings;
  s.MaxNameSize = 400;
  s.MaxIndivSize = 200;
  s.MaxMarrSize = 200;
  s.NoteLines = 60;
  s.NoteRecsPerIndiv = 10;
  s.ChildrenWithMarriage = 10;
  s.MarriagesPerIndiv = 4;
  s.DocInNotes = 1;
  s.CompareNotes = 1;
  s.CompareMode = 0;
  s.LogFile = (root_ / "test.log").string();
  test::UseTestColours(s);
  run.clock.fixed = ClockTime{2026, 3, 14, 9, 5, 30, 0};
  run.console.color(7, 1);
  run.console.cls();
}

CompareTest::~CompareTest() {
  CloseLog(run);
  CloseDataFiles(run);
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

namespace {

void makeSet(const std::filesystem::path& root, const std::string& name, const std::string& ged,
             const std::string& dir) {
  const std::filesystem::path in = root / (name + ".ged");
  std::ofstream(in, std::ios::binary) << ged;
  const std::string cmd = std::string("'") + KINLOOM_BINARY_DIR + "/pafmake' --quiet '" + in.string() + "' '" +
                          dir + "' > '" + (root / (name + ".out")).string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream out(root / (name + ".out"));
  std::stringstream msg;
  msg << out.rdbuf();
  ASSERT_EQ(rc, 0) << "pafmake failed on " << name << ":\n" << msg.str();
}

}  // namespace

void CompareTest::Build(const std::string& ged1, const std::string& ged2) {
  makeSet(root_, "one", ged1, dir1);
  makeSet(root_, "two", ged2, dir2);
  ASSERT_FALSE(HasFatalFailure());
  OpenMarrFile(run, 1, dir1);
  OpenMarrFile(run, 2, dir2);
  OpenIndivFile(run, 3, dir1);
  OpenIndivFile(run, 4, dir2);
  OpenNotesFile(run, 5, dir1);
  OpenNotesFile(run, 6, dir2);
  OpenNameFile(run, 7, dir1);
  OpenNameFile(run, 8, dir2);
  int16_t extra = 0, baseRin = 0, baseMrin = 0;
  std::string l1, l2, l3, l4, l5;
  run.paf.Title1 = ReadReportTitle(run, dir1, extra, baseRin, baseMrin);
  run.paf.Title2 = ReadReportTitle(run, dir2, extra, baseRin, baseMrin);
  run.paf.Submitter1 = ReadSubmitter(run, dir1, l1, l2, l3, l4, l5);
  run.paf.Submitter2 = ReadSubmitter(run, dir2, l1, l2, l3, l4, l5);

  // The Source #1 names, then each Source #2 name found in their tree or added to it.
  CreateNameTables(run);
  PafState& p = run.paf;
  std::vector<int16_t> less(p.NameTable.size(), 0), greater(p.NameTable.size(), 0);
  for (int16_t n = 1; n <= p.NumNames1; ++n) {
    std::string text;
    RdName(run, 7, n, less[static_cast<size_t>(n)], text, greater[static_cast<size_t>(n)]);
    StoreNameText(run, n, text);
  }
  for (int16_t n = 1; n <= p.NumNames2; ++n) {
    int16_t l = 0, g = 0;
    std::string text;
    RdName(run, 8, n, l, text, g);
    NameSearch found = SearchNameTree(p.NameTable, less, greater, p.NumNames1, text);
    if (found.found == 0) {
      const int16_t added = ++p.NumNames1;
      WriteName(run, 7, added, 0, text, 0);
      WriteFile(run, 7, p.NumNames1, 0);
      StoreNameText(run, added, text);
      if (found.parent > 0) {
        const auto par = static_cast<size_t>(found.parent);
        (found.onLess ? less[par] : greater[par]) = added;
        WriteName(run, 7, found.parent, less[par], p.NameTable[par], greater[par]);
      }
      found.found = added;
    }
    p.NameCross[static_cast<size_t>(n)] = found.found;
  }
  AllocateMatchTables(run);
  OpenLog(run, false);
}

IndivRec CompareTest::Indiv1(int16_t rin) {
  IndivRec r;
  ReadIndiv(run, 3, rin, r);
  return r;
}

IndivRec CompareTest::Indiv2(int16_t rin) {
  IndivRec r;
  ReadIndiv(run, 4, rin, r);
  NameCrossIndiv(run, r);
  return r;
}

MarrRec CompareTest::Marr1(int16_t mrin) {
  MarrRec m;
  ReadMarrg(run, 1, mrin, m);
  return m;
}

MarrRec CompareTest::Marr2(int16_t mrin) {
  MarrRec m;
  ReadMarrg(run, 2, mrin, m);
  NameCrossMarriag(run, m);
  return m;
}

void CompareTest::Pair(int16_t rin1, int16_t rin2) {
  run.match.IndivCmpd.Set(rin2, static_cast<int16_t>(-rin1));
  run.match.Indiv1To2Ptr.Set(rin1, rin2);
}

std::vector<std::string> CompareTest::Notes1(int16_t rin) {
  const IndivRec r = Indiv1(rin);
  std::vector<NoteRec> recs;
  int16_t n = 0, count = 0;
  NoteChain(run, 5, r.NotePtr, n, recs, 100);
  std::vector<std::string> lines;
  NotesToString(run, recs, count, lines);
  return lines;
}

std::string CompareTest::Log() {
  FlushLog(run);
  std::ifstream in(root_ / "test.log", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string out;
  for (char c : ss.str())
    if (c != '\r') out += c;
  return out;
}

std::vector<std::string> CompareTest::LogLinesWith(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(Log());
  for (std::string line; std::getline(ss, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.find(text) != std::string::npos) out.push_back(line);
  }
  return out;
}

std::vector<std::string> CompareTest::Problems(const std::string& dir) {
  FileSetImage image;
  std::string error;
  if (!LoadFileSetImage(dir, image, error)) return {"cannot load: " + error};
  std::vector<std::string> out;
  for (const LinkProblem& p : CheckFileSetLinks(image)) out.push_back(LinkProblemText(p));
  return out;
}

Bytes CompareTest::FileBytes(const std::string& dir, const std::string& name) {
  std::ifstream in(dir + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool CompareTest::Showed(const std::string& text) const {
  for (const Page& page : term.presented())
    for (const std::string& row : pageText(page))
      if (row.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace kl::test
