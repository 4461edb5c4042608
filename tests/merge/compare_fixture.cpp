/*
 * Gives the merge tests a prepared run and short ways to read records back from its files. The
 * constructor puts settings, clock and screen in place, Build then makes and opens both file sets,
 * and the readers and Pair work on the shared run, so they need Build first. The Source #2 readers
 * also translate names, which lets a test compare their records directly with Source #1 ones.
 */
#include "compare_fixture.h"

#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "paf/notes.h"
#include "report/log.h"
#include "support/programs.h"
#include "support/test_settings.h"

namespace kl::test {

std::string Ged(const std::string& title, const std::string& submitter, const std::string& body) {
  return "0 HEAD\n1 GEDC\n2 VERS 5.5\n1 CHAR UTF-8\n1 SUBM @S1@\n1 TITL " + title + "\n0 @S1@ SUBM\n1 NAME " +
         submitter + "\n" + body + "0 TRLR\n";
}

CompareTest::CompareTest() : dir1(root_.subdir("one")), dir2(root_.subdir("two")) {
  Settings& s = run.settings;
  UseSmallTables(s);
  s.LogFile = root_ / "test.log";
  UseTestColours(s);
  StopClock(run);
  ClearScreen(run);
}

CompareTest::~CompareTest() {
  // This body runs before the members are destroyed, so the files are closed while run and root_
  // still exist.
  CloseLog(run);
  CloseDataFiles(run);
}

void CompareTest::Build(const std::string& ged1, const std::string& ged2) {
  MakeFileSet(ged1, dir1);
  MakeFileSet(ged2, dir2);
  // A fatal failure inside a helper only returns from that helper, so it is checked here before
  // opening sets that may be incomplete.
  ASSERT_FALSE(HasFatalFailure());
  OpenSources(run, dir1, dir2);
  OpenLog(run, false);
}

IndivRec CompareTest::Indiv1(int16_t rin) {
  IndivRec r;
  ReadIndiv(run, kIndiv1, rin, r);
  return r;
}

IndivRec CompareTest::Indiv2(int16_t rin) {
  IndivRec r;
  ReadIndiv(run, kIndiv2, rin, r);
  NameCrossIndiv(run, r);
  return r;
}

MarrRec CompareTest::Marr1(int16_t mrin) {
  MarrRec m;
  ReadMarrg(run, kMarr1, mrin, m);
  return m;
}

MarrRec CompareTest::Marr2(int16_t mrin) {
  MarrRec m;
  ReadMarrg(run, kMarr2, mrin, m);
  NameCrossMarriag(run, m);
  return m;
}

void CompareTest::Pair(int16_t rin1, int16_t rin2) {
  // The two tables run in opposite directions: Pair(3, 7) stores -3 at Source #2 RIN 7 and 7 at
  // Source #1 RIN 3. The minus sign marks the comparison as still to be done.
  run.match.IndivCmpd.Set(rin2, static_cast<int16_t>(-rin1));
  run.match.Indiv1To2Ptr.Set(rin1, rin2);
}

std::vector<std::string> CompareTest::Notes1(int16_t rin) {
  // The record is read again so that NotePtr is the one last saved, not one a test kept from
  // before the merge.
  const IndivRec r = Indiv1(rin);
  std::vector<NoteRec> recs;
  int16_t n = 0, count = 0;
  NoteChain(run, kNotes1, r.NotePtr, n, recs, 100);
  std::vector<std::string> lines;
  NotesToString(run, recs, count, lines);
  return lines;
}

}  // namespace kl::test
