/*
 * Checks how answers to pairing questions are kept in a text file and taken up by a later run. The
 * tests go from one answer as a line, through a whole text with its head, to runs that share a
 * file on disk. In the run tests a new MatchFixture stands for a new start of the program, while
 * the decisions file stays in the test's own directory. Keys are queued before the call that reads
 * them, and exhausted() then shows that the expected questions were asked and none was left out.
 */
#include "match/decisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "match/manual_match.h"
#include "match_fixture.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace kl {
namespace {

using test::MatchFixture;
using test::P;

// The table covers the four kinds, both answers, the limits of the numbers and prints, an empty
// note, and a note holding the separator characters. What goes out through DecisionLine must come
// back unchanged through ParseDecisionLine.
TEST(DecisionLine, EveryKindReadsBackAsWritten) {
  const std::vector<Decision> table = {
      {DecisionKind::Match, 12, 34, true, 0x01020304u, 0xA0B0C0D0u, "SMITH, John = SMITH, Jon"},
      {DecisionKind::Match, 7, 8, false, 0, 0xFFFFFFFFu, "BROWN, Ann = BROWN, Anne"},
      {DecisionKind::AddPerson, 5, 3, false, 0x11u, 0, "Child; with # and ; in the note"},
      {DecisionKind::AddFamily, 9, 0, false, 0x22u, 0x33u, ""},
      {DecisionKind::LinkParent, 4, 21, true, 0x44u, 0, "Father"},
      {DecisionKind::LinkParent, 32767, 32767, false, 0x55u, 0, "the largest RINs"},
  };
  for (const Decision& d : table) {
    const std::string line = DecisionLine(d);
    Decision back;
    ASSERT_TRUE(ParseDecisionLine(line, back)) << line;
    EXPECT_EQ(back.key(), d.key()) << line;
    EXPECT_EQ(back.yes, d.yes) << line;
    EXPECT_EQ(back.printA, d.printA) << line;
    EXPECT_EQ(back.printB, d.printB) << line;
    EXPECT_EQ(back.note, d.note) << line;
    // Lines are split off at the line feed, so a carriage return may still hang on the end. It
    // must not count as part of the note or spoil the check.
    EXPECT_TRUE(ParseDecisionLine(line + "\r", back)) << "a CR LF line end is read";
  }
  // The form a reader of the file sees.
  EXPECT_EQ(DecisionLine(table[0]).substr(0, 37), "M Y 12 34 01020304 A0B0C0D0 ; SMITH, ");
}

// A damaged line must be refused as a whole, since a wrong number or a turned answer would pair
// the wrong people without a question.
TEST(DecisionLine, DamagedLinesAreRefused) {
  const std::string good = DecisionLine({DecisionKind::Match, 12, 34, true, 1, 2, "SMITH, John"});
  std::string digit = good;
  // Index 5 of "M Y 12 34" is the 2 of 12, so the line now begins "M Y 19 34". It still has the
  // right form, which leaves the check sum to find the change.
  digit[5] = '9';  // 34 -> 94: the check sum no longer fits
  std::string answer = good;
  // Index 2 holds the answer letter. Yes turned into No is again a well-formed line.
  answer[2] = 'N';
  const std::vector<std::string> bad = {
      good.substr(0, good.size() - 3),  // cut short by a crash
      good.substr(0, 20),
      digit,
      answer,
      "",
      "M Y 12 34",
      DecisionLine({static_cast<DecisionKind>('Q'), 1, 2, true, 1, 2, ""}),  // no such kind
  };
  for (const std::string& line : bad) {
    Decision d;
    EXPECT_FALSE(ParseDecisionLine(line, d)) << line;
  }
}

// Line numbers count from 1 over the whole text, head included. After the head come a good answer
// (+1), garbage (+2), a blank line (+3), a second good answer (+4) and a torn one (+5). The blank
// line is neither an answer nor damage, but it is counted.
TEST(DecisionsText, HeadAnswersAndDamagedLineNumbers) {
  const DecisionsHead head{"Ashgrove", "Hebden", 48, 13, 52, 14};
  std::string text;
  for (const std::string& l : DecisionsHeadLines(head)) text += l + "\r\n";
  // Taken from the head itself, so the expected line numbers hold when the head gets more lines.
  const int32_t headLines = static_cast<int32_t>(DecisionsHeadLines(head).size());
  text += DecisionLine({DecisionKind::Match, 1, 2, true, 1, 2, "a"}) + "\r\n";
  text += "M Y 1 2 garbage\r\n";
  text += "\r\n";
  // The same pair as before with the other answer. Reading keeps both in file order and leaves it
  // to the user of the list to let the later one win.
  text += DecisionLine({DecisionKind::Match, 1, 2, false, 1, 2, "b"}) + "\r\n";
  text += DecisionLine({DecisionKind::AddFamily, 3, 0, false, 1, 2, "c"}).substr(0, 12);  // torn
  const DecisionsText r = ReadDecisionsText(text);
  ASSERT_TRUE(r.hasHead);
  EXPECT_EQ(r.head.Title1, "Ashgrove");
  EXPECT_EQ(r.head.Title2, "Hebden");
  EXPECT_EQ(r.head.NumIndiv1, 48);
  EXPECT_EQ(r.head.NumMarr2, 14);
  ASSERT_EQ(r.decisions.size(), 2u);
  EXPECT_EQ(r.decisions[0].first, headLines + 1);
  EXPECT_EQ(r.decisions[1].first, headLines + 4);
  EXPECT_FALSE(r.decisions[1].second.yes);
  EXPECT_EQ(r.damagedLines, (std::vector<int32_t>{headLines + 2, headLines + 5}));
  // The torn last line has no line end. An append has to know this, or the next answer would be
  // glued to the torn one.
  EXPECT_FALSE(r.endsWhole);

  EXPECT_FALSE(ReadDecisionsText("PATH1$ =demo1/\r\n").hasHead) << "another kind of file";
  // Cuts the text just before the closing line of the head, so the titles and counts are there but
  // the head isn't complete.
  std::string noEnd = text.substr(0, text.find("END HEAD"));
  EXPECT_FALSE(ReadDecisionsText(noEnd).hasHead) << "a head without its end";
}

// Titles must agree exactly, capitals included. A count may stay or grow but not shrink: 48 people
// becoming 60 is Grown, while 48 becoming 47, or 14 marriages becoming 13, is Foreign even though
// the other counts agree.
TEST(DecisionsHead, ThePairIsKnownByTitlesAndRecordCounts) {
  const DecisionsHead first{"Ashgrove", "Hebden", 48, 13, 52, 14};
  struct Case {
    DecisionsHead now;
    HeadFit fit;
  };
  const std::vector<Case> cases = {
      {{"Ashgrove", "Hebden", 48, 13, 52, 14}, HeadFit::Same},
      {{"Ashgrove", "Hebden", 60, 15, 52, 14}, HeadFit::Grown},  // after the Merge run
      {{"Ashgrove", "Hebden", 60, 15, 70, 20}, HeadFit::Grown},  // an updated Source #2
      {{"Ashgrove", "Elsewhere", 48, 13, 52, 14}, HeadFit::Foreign},
      {{"ashgrove", "Hebden", 48, 13, 52, 14}, HeadFit::Foreign},
      {{"Ashgrove", "Hebden", 47, 13, 52, 14}, HeadFit::Foreign},  // fewer people: not the same file
      {{"Ashgrove", "Hebden", 48, 13, 52, 13}, HeadFit::Foreign},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitOfHead(first, c.now), c.fit) << c.now.Title1 << "/" << c.now.Title2 << " " << c.now.NumIndiv1;
}

// Two runs over the same pair: each a fixture of its own, one decisions file.
class DecisionsRun : public ::testing::Test {
 protected:
  // The file is only named here. The first OpenDecisions of a test finds no such file and starts a
  // new one.
  DecisionsRun() { file_ = dir_ / "PAIR.DEC"; }

  // Source #1: SMITH John, SMITH Jon; Source #2: SMITH John. Given1 of Source #1's
  // first person can be changed between runs.
  void Make(MatchFixture& f, const std::string& given1 = "John", const std::string& title2 = "Hebden") {
    // RINs follow the order of adding, so John is RIN 1 and Jon RIN 2 of Source #1. The tests name
    // the expected answers by these numbers.
    f.AddIndiv1(P('M', "Smith", given1));
    f.AddIndiv1(P('M', "Smith", "Jon"));
    f.AddIndiv2(P('M', "Smith", "John"));
    f.Open();
    // The titles are part of what identifies the pair, so they have to be set before OpenDecisions
    // compares them with the head in the file.
    f.run.paf.Title1 = "Ashgrove";
    f.run.paf.Title2 = title2;
    f.run.settings.DecisionsFile = file_.string();
  }
  // The manual step over both candidates; the paired RIN or 0.
  int16_t Ask(MatchFixture& f) {
    int16_t result = 0;
    // ManXIndv gives back a position in the candidate list counted from 1, not a RIN. The next
    // line turns it into the RIN, and 0 stays "nobody".
    ManXIndv(f.run, f.indiv2[0], 2, f.indiv1, "SMITH, John", result);
    return result > 0 ? f.indiv1[static_cast<size_t>(result - 1)].Rin : 0;
  }

  // Members are initialised in the order they are declared, so tmp_ has to stand before dir_,
  // which takes its path from it.
  test::TempDir tmp_{"kl_dec"};
  const std::filesystem::path dir_ = tmp_.path();
  std::filesystem::path file_;
};

// Three runs over unchanged records: the first answers No and Yes, the second takes both from the
// file, the third declines the file and is asked afresh.
TEST_F(DecisionsRun, AnswersOfOneRunAreTakenByTheNextWithoutAsking) {
  {
    MatchFixture f;
    Make(f);
    OpenDecisions(f.run, false);  // a new file: nothing to ask
    f.term.type("ny");            // not the first, the second
    EXPECT_EQ(Ask(f), 2);
    EXPECT_TRUE(f.term.exhausted());
    EXPECT_EQ(f.run.counters.DecisionsAsked, 2);
  }
  {
    MatchFixture f;
    Make(f);
    // This key must be queued before OpenDecisions, because the question about the answers held is
    // asked there and not at the first pair.
    f.term.type("y");  // use the answers held
    OpenDecisions(f.run, false);
    EXPECT_EQ(Ask(f), 2);
    EXPECT_TRUE(f.term.exhausted()) << "a remembered pair is not asked";
    EXPECT_TRUE(f.OfferedRins().empty());
    // The index is the RIN in Source #2 and the value the RIN in Source #1. The minus sign means
    // paired but not yet compared, the same mark a typed Yes leaves.
    EXPECT_EQ(f.run.match.IndivCmpd[1], -2);
    EXPECT_EQ(f.run.counters.DecisionsRemembered, 2);
    EXPECT_EQ(f.run.counters.DecisionsAsked, 0);
    const std::string log = f.Log();
    EXPECT_NE(log.find("= Remembered No  RIN    1 <=?=>    1: SMITH, John"), std::string::npos) << log;
    EXPECT_NE(log.find("= Remembered Yes RIN    2 <=?=>    1: SMITH, John"), std::string::npos) << log;
    EXPECT_EQ(log.find("? User defined"), std::string::npos) << log;
  }
  {
    MatchFixture f;  // the user declines the answers held: everything is asked
    Make(f);
    // The n goes to OpenDecisions and the y to the first candidate. Acceptance ends the offers, so
    // the Yes held for RIN 2 has no effect.
    f.term.type("n").type("y");
    OpenDecisions(f.run, false);
    EXPECT_EQ(Ask(f), 1);
    EXPECT_TRUE(f.term.exhausted());
  }
}

// An answer holds while the record it was given for is unchanged. RIN 1 is asked again because its
// given name differs, RIN 2 because the first run stopped at its Yes and never reached it.
TEST_F(DecisionsRun, AChangedRecordIsAskedAgainAndTheNewAnswerReplacesTheOld) {
  {
    MatchFixture f;
    Make(f);
    OpenDecisions(f.run, false);
    f.term.type("y");
    EXPECT_EQ(Ask(f), 1);
  }
  {
    MatchFixture f;
    Make(f, "Johnny");                      // the remembered "yes" was about SMITH, John
    f.term.type("y").type("nn").type("n");  // use them; both asked; not the list again
    OpenDecisions(f.run, false);
    EXPECT_EQ(Ask(f), 0);
    EXPECT_TRUE(f.term.exhausted());
    EXPECT_EQ(f.OfferedRins(), (std::vector<int16_t>{1, 2}));
  }
  {
    MatchFixture f;
    Make(f, "Johnny");
    // One key is enough: both pairs now have a No on file, and with nothing offered there is no
    // offer to see the list again either.
    f.term.type("y");
    OpenDecisions(f.run, false);
    EXPECT_EQ(Ask(f), 0) << "the later answers are the ones held";
    EXPECT_TRUE(f.term.exhausted());
  }
}

// A different title makes the file foreign. The run goes on without it, so it neither reads the
// answers nor adds its own to it.
TEST_F(DecisionsRun, AFileOfAnotherPairIsRefusedAndLeftAsItIs) {
  {
    MatchFixture f;
    Make(f);
    OpenDecisions(f.run, false);
    f.term.type("y");
    Ask(f);
  }
  const std::string before = test::ReadText(file_);
  MatchFixture f;
  Make(f, "John", "Another tree");
  f.term.type("c");  // the warning: go on
  OpenDecisions(f.run, false);
  // An empty path means that no decisions file is in use, which is why the answer given below
  // doesn't reach the disk.
  EXPECT_TRUE(f.run.match.decisions.path.empty());
  f.term.type("y");
  EXPECT_EQ(Ask(f), 1);
  EXPECT_TRUE(f.term.exhausted()) << "asked, not remembered";
  EXPECT_EQ(test::ReadText(file_), before);
  EXPECT_NE(f.Log().find("belongs to another pair of databases"), std::string::npos);
}

TEST_F(DecisionsRun, ACrashBetweenTwoAnswersLosesNothingWrittenBefore) {
  {
    MatchFixture f;
    Make(f);
    OpenDecisions(f.run, false);
    f.term.type("ny");
    Ask(f);
  }
  // The next answer was being written when the machine stopped.
  const std::string whole = test::ReadText(file_);
  // Counts the whole lines, so the torn line added next has the number lines + 1.
  const int32_t lines = static_cast<int32_t>(std::count(whole.begin(), whole.end(), '\n'));
  {
    // The block closes the stream, so the torn text is on disk before the next run reads it.
    // Binary mode keeps the bytes as they are.
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out << DecisionLine({DecisionKind::AddFamily, 3, 0, false, 1, 2, "cut"}).substr(0, 15);
  }
  {
    MatchFixture f;
    Make(f);
    // The order matters: the warning about the damaged line comes before the question whether to
    // use the answers.
    f.term.type("c").type("y");  // the damaged-line warning; use the answers
    OpenDecisions(f.run, false);
    EXPECT_EQ(Ask(f), 2);
    EXPECT_TRUE(f.term.exhausted());
    EXPECT_NE(f.Log().find(", line " + std::to_string(lines + 1) + ": damaged, ignored"), std::string::npos) << f.Log();
    // A new answer starts a line of its own after the torn one.
    Decide(
        f.run, {DecisionKind::AddFamily, 9, 0, false, 5, 6, "next"}, [] { return false; }, "next");
  }
  // The No, the Yes and the new answer are read, and the torn line is still the one damaged line.
  // It was closed with a line end, not removed or joined to what follows.
  const DecisionsText r = ReadDecisionsText(test::ReadText(file_));
  ASSERT_EQ(r.decisions.size(), 3u);
  EXPECT_EQ(r.decisions.back().second.a, 9);
  EXPECT_EQ(r.damagedLines, (std::vector<int32_t>{lines + 1}));
}

TEST_F(DecisionsRun, RememberedAnswersAreSafeByDefault) {
  MatchFixture f;
  Make(f);
  OpenDecisions(f.run, false);
  // Answers of an earlier run: a "yes" to adding, a "no" to adding, a "yes" to a link.
  Decide(
      f.run, {DecisionKind::AddPerson, 1, 4, false, 7, 0, ""}, [] { return true; }, "");
  Decide(
      f.run, {DecisionKind::AddFamily, 2, 0, false, 7, 8, ""}, [] { return false; }, "");
  Decide(
      f.run, {DecisionKind::LinkParent, 2, 1, false, 7, 0, ""}, [] { return true; }, "");
  // The first fixture is still alive here, so its answers must have reached the file when Decide
  // returned, not when the run ended.
  MatchFixture g;
  Make(g);
  g.term.type("y");
  OpenDecisions(g.run, false);
  int asked = 0;
  // Counts the questions and answers Yes to each. The comma expression returns the value on its
  // right.
  auto ask = [&] { return ++asked, true; };
  EXPECT_FALSE(Decide(g.run, {DecisionKind::AddPerson, 1, 4, false, 7, 0, ""}, ask, "").remembered)
      << "a remembered yes to adding is asked again: the person may be in Source #1 by now";
  // A remembered No to adding is taken without a call of ask, as it changes nothing in Source #1.
  const Answer family = Decide(g.run, {DecisionKind::AddFamily, 2, 0, false, 7, 8, ""}, ask, "");
  EXPECT_TRUE(family.remembered);
  EXPECT_FALSE(family.yes);
  EXPECT_TRUE(Decide(g.run, {DecisionKind::LinkParent, 2, 1, false, 7, 0, ""}, ask, "").yes);
  EXPECT_FALSE(Decide(g.run, {DecisionKind::LinkParent, 2, 5, false, 7, 0, ""}, ask, "").remembered)
      << "a yes holds for the same two numbers only";
  EXPECT_FALSE(Decide(g.run, {DecisionKind::AddFamily, 2, 0, false, 7, 9, ""}, ask, "").remembered)
      << "the wife has changed";
  // The three are the repeated Yes to adding, the link to number 5 in place of 1, and the family
  // whose second print went from 8 to 9.
  EXPECT_EQ(asked, 3);
}

// Use tells whether the answers of earlier runs are taken, and From marks where this run's own
// answers begin in the file. A restart must get both back, or it would ask its own questions twice
// or take answers the user had declined.
TEST_F(DecisionsRun, ARestartedRunTakesItsOwnAnswersAndOnlyThoseItChoseBefore) {
  int16_t from = 0;
  const Decision family{DecisionKind::AddFamily, 2, 0, false, 7, 8, ""};
  {
    MatchFixture f;  // an earlier run's answer
    Make(f);
    OpenDecisions(f.run, false);
    f.term.type("y");
    EXPECT_EQ(Ask(f), 1);
  }
  {
    MatchFixture f;  // this run: the old answers not used; one answer; then stopped
    Make(f);
    f.term.type("n");
    OpenDecisions(f.run, false);
    // Read after OpenDecisions, which sets it, and kept outside the block to stand in for the
    // value saved in the restart file.
    from = f.run.match.decisions.From;
    Decide(
        f.run, family, [] { return false; }, "");
  }
  MatchFixture f;  // restarted: the restart file brought back Use 0 and From
  Make(f);
  // Both values must be in place before OpenDecisions is called with true, since it then goes by
  // them and doesn't ask.
  f.run.match.decisions.Use = 0;
  f.run.match.decisions.From = from;
  OpenDecisions(f.run, true);
  EXPECT_TRUE(f.term.exhausted()) << "a restarted run asks nothing about the file";
  EXPECT_TRUE(Decide(
                  f.run, family, [] { return true; }, "")
                  .remembered)
      << "its own answer is not asked twice";
  // Two candidates and the offer to see the list again. Had the earlier Yes been used, the result
  // would be 1 without a question.
  f.term.type("nnn");  // the earlier run's answer was declined at the start: asked
  EXPECT_EQ(Ask(f), 0);
  EXPECT_TRUE(f.term.exhausted());
}

TEST(DecisionsPath, BesideTheLogUnlessSet) {
  struct Case {
    std::string log, setting, path;
  };
  // An empty setting derives the name from the log: .LOG is replaced, and a name without it gets
  // .DEC added. OLD.DEC becomes OLD.DEC.DEC, so the answers don't land in the log itself. The
  // device names NUL and PRN give an empty path, meaning no file, and a backslash in the setting
  // becomes a slash.
  const std::vector<Case> cases = {
      {"C/RUNS/MERGE.LOG", "", "C/RUNS/MERGE.DEC"},
      {"VRKLOG", "", "VRKLOG.DEC"},
      {"OLD.DEC", "", "OLD.DEC.DEC"},
      {"NUL", "", ""},
      {"PRN", "", ""},
      {"MERGE.LOG", "PAIR\\ANSWERS.TXT", "PAIR/ANSWERS.TXT"},
      {"MERGE.LOG", "NUL", ""},
  };
  for (const Case& c : cases) {
    // The kl:: is needed: inside a TEST body the bare name Run finds the member function of
    // testing::Test first.
    kl::Run run;
    run.settings.LogFile = c.log;
    run.settings.DecisionsFile = c.setting;
    EXPECT_EQ(DecisionsPath(run), c.path) << c.log << " / " << c.setting;
  }
}

}  // namespace
}  // namespace kl
