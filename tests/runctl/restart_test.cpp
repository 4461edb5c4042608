/*
 * Checks that a stopped run can be written to a restart file and continued from it. The file is a
 * settings block, read by ReadDefFile, followed by the state lines, which RecallCommonArrays takes
 * from the same stream. Prepare sets up a run with its header counts and tables, FillState puts it
 * in the middle of its work, and RestartFileLines or SaveCommonArrays produces the file. A run
 * must be prepared before its state is recalled, because the file is checked against those counts,
 * tables and titles. A refused file ends the program with ProgramEnd and leaves the run's state
 * unchanged.
 */
#include "runctl/restart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "core/program_end.h"
#include "core/run.h"
#include "match/family_stack.h"
#include "match/match_tables.h"
#include "runctl/config.h"
#include "support/files.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"
#include "support/test_settings.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

// Two values the way the file puts them: the first from column 1, the second from 15.
std::string zones(const std::string& a, const std::string& b) { return a + std::string(14 - a.size(), ' ') + b; }

// A run as the start-up leaves it: settings, header counts, tables allocated.
void Prepare(Run& run) {
  // The table limits here are the ones the refusal tests go past: 50 names, 40 individuals and 20
  // marriages. The header counts are smaller, so an index can be above a count and still be inside
  // its table.
  Settings& s = run.settings;
  test::UseTables(s, {.names = 50, .indivs = 40, .marrs = 20, .noteLines = 60, .helpLines = 200});
  s.PATH1 = "DEMO1\\TEMPVARK\\";
  s.PATH2 = "DEMO2\\";
  s.LogFile = "COMPARE.LOG";
  PafState& p = run.paf;
  p.NumNames1 = 9, p.NumIndiv1 = 6, p.NumMarr1 = 3, p.NumNote1 = 4;
  p.NumNames2 = 3, p.NumIndiv2 = 5, p.NumMarr2 = 4, p.NumNote2 = 0;
  // Entry 0 is not written to the file. Entries 1 to 8 are, so the 2 at index 3 and the 7 at index
  // 5 appear as the third and fifth values under the heading.
  p.FirstDeleted = {0, 0, 0, 2, 0, 7, 0, 0, 0};
  // One element more than the 50 names, because names are numbered from 1.
  p.NameCross.assign(51, 0);
  // Comes last, since the sizes are worked out from the settings and the counts set above.
  AllocateMatchTables(run, SizeMatchTables(s, p.NumIndiv1, p.NumIndiv2, p.NumMarr2));
}

// A run in the middle: pairs made, families done, two families still on the stack.
void FillState(Run& run) {
  // Expects a run that Prepare has already handled: the values below are stored in tables it
  // allocates. The numbers stay within the header counts, so that the file made from them fits
  // another prepared run.
  PafState& p = run.paf;
  p.Title1 = "Ashgrove family";
  p.Submitter1 = "Ruth Ashgrove";
  p.Title2 = "";
  p.Submitter2 = "Tom Holmes";
  p.NameCross[1] = 4, p.NameCross[2] = 9, p.NameCross[3] = 1;
  Counters& c = run.counters;
  c.NumIndivCompared1 = 3, c.NumMarrCompared1 = 1, c.NumNoteCompared1 = 1;
  c.NumIndivCompared2 = 3, c.NumMarrCompared2 = 1, c.NumNoteCompared2 = 0;
  c.RINChangeCtr = 2, c.MRINChangeCtr = 0, c.NameAddedCtr = 1, c.RINAddedCtr = 1, c.MRINAddedCtr = 0;
  c.NoteAddedCtr = 12345, c.XError = 1, c.Warning = 2;
  run.merge.Aut0 = 0;
  MatchState& m = run.match;
  m.IndivCmpd.Set(1, 2);
  m.IndivCmpd.Set(2, -3);  // paired, not compared: not kept
  // A declined individual is left out of the file just like the pair not yet compared, whereas the
  // marriage table below keeps both its declined and its negative entry.
  m.IndivCmpd.Set(4, kDeclined);
  m.IndivCmpd.Set(5, 6);
  m.Indiv1To2Ptr.Set(2, 1);
  m.Indiv1To2Ptr.Set(6, 5);
  m.MarrCmpd.Set(1, 1);
  m.MarrCmpd.Set(3, kDeclined);
  m.MarrCmpd.Set(4, -2);
  // The stack is filled from index 1, so NumStack is both the number of entries and the index of
  // the top one.
  m.NumStack = 2;
  m.NPush = 4;
  m.decisions.Use = 1;
  m.decisions.From = 17;
  run.counters.DecisionsAsked = 6;
  run.counters.DecisionsRemembered = 3;
  m.FamilyStack[1] = {2, 4};
  m.FamilyStack[2] = {0, 2};
  // Pushed: the two on the stack and family 1, compared already.
  for (int16_t pushed : {1, 2, 4}) m.MarrCross.Set(pushed, 1);
}

class Restart : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(run); }

  // Reads a state part into the run; the settings are not involved.
  void Recall(const std::string& state) {
    // State parts written by hand carry no RestartLayout line and so need no check sum. They do
    // need the NumStack heading, which comes last; without it the file counts as ending early.
    std::istringstream in(state);
    std::string d1 = "VARK.DEF";
    RecallCommonArrays(run, in, d1, "RESTART.VRK");
    // Reached only when the file is accepted; a refusal throws past this line and leaves
    // defaultFile empty.
    defaultFile = d1;
  }

  test::TempDir tmp_{"kl_restart"};
  const fs::path dir_ = tmp_.path();
  std::string defaultFile;
  // Declared before run, which keeps a pointer to it.
  test::ScriptedTerminal term;
  kl::Run run{&term};
};

// Fixes the file line by line, since files already written depend on it. Numbers have a blank
// after them and, unless negative, one before: " 3 " but "-2 ". In a pair the second number starts
// in column 15. The pair tables have no entry count; a pair of zeros closes them, while the stack
// is read by the count in its heading.
TEST_F(Restart, StatePartHasTheExactLayout) {
  FillState(run);
  auto lines = RestartFileLines(run, "RESTART.VRK", "VARK.DEF", 1, 2, "Ancestors ", "");
  std::vector<std::string> block = SettingsBlockLines(run.settings, 1, 2, "Ancestors ", "", "RESTART.VRK");
  ASSERT_GT(lines.size(), block.size());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), lines.begin()));
  // The end marker is the last line but one of the block, which closes with an empty line.
  EXPECT_EQ(block[block.size() - 2], "END DEF FILE = True");
  std::vector<std::string> state(lines.begin() + static_cast<long>(block.size()), lines.end());
  const std::vector<std::string> expected = {
      "RestartLayout = 2 ",  // a file of this layout ends with its check sum
      "Title1$ =Ashgrove family",
      "Submitter1$ =Ruth Ashgrove",
      "Title2$ =",
      "Submitter2$ =Tom Holmes",
      "NumIndivCompared1 = 3 ",
      "NumMarrCompared1 = 1 ",
      "NumNoteCompared1 = 1 ",
      "NumIndivCompared2 = 3 ",
      "NumMarrCompared2 = 1 ",
      "NumNoteCompared2 = 0 ",
      "Version$ =Kinloom, Ver 2.03",
      "Aut0 = 0 ",
      "NumNames1 = 9 ",
      "NumIndiv1 = 6 ",
      "NumMarr1 = 3 ",
      "NumNote1 = 4 ",
      "ANote = 0 ",  // no longer kept; the line stays for the layout
      "NumNames2 = 3 ",
      "NumIndiv2 = 5 ",
      "NumMarr2 = 4 ",
      "NumNote2 = 0 ",
      "RINChangeCtr = 2 ",
      "MRINChangeCtr = 0 ",
      "NameAddedCtr = 1 ",
      "RINAddedCtr = 1 ",
      "MRINAddedCtr = 0 ",
      "NoteAddedCtr = 12345 ",
      "NPush = 4 ",
      "DecisionsAsked = 6 ",
      "DecisionsRemembered = 3 ",
      "DecisionsUse = 1 ",
      "DecisionsFrom = 17 ",
      "DefaultFile$ =VARK.DEF",
      "XError = 1 ",
      "Warning = 2 ",
      "FirstDeleted%(i) # = 8 ",
      " 0 ",
      " 0 ",
      " 2 ",
      " 0 ",
      " 7 ",
      " 0 ",
      " 0 ",
      " 0 ",
      "NameCross(i) # = 3 ",
      " 4 ",
      " 9 ",
      " 1 ",
      "IndivCmpd(i) # = 5 ",
      zones(" 1 ", " 2 "),
      zones(" 5 ", " 6 "),
      zones(" 0 ", " 0 "),
      "Indiv1To2Ptr(i) # = 6 ",
      zones(" 2 ", " 1 "),
      zones(" 6 ", " 5 "),
      zones(" 0 ", " 0 "),
      "MarrCmpd(i) # = 4 ",
      zones(" 1 ", " 1 "),
      zones(" 3 ", "-32768 "),
      zones(" 4 ", "-2 "),
      zones(" 0 ", " 0 "),
      "MarrCross(i) # = 4 ",
      zones(" 1 ", " 1 "),
      zones(" 2 ", " 1 "),
      zones(" 4 ", " 1 "),
      zones(" 0 ", " 0 "),
      "NumStack # = 2 ",
      zones(" 2 ", " 4 "),
      zones(" 0 ", " 2 "),
  };
  // One line more than expected, for the check sum. The count has to be right before the last line
  // is split off below.
  ASSERT_EQ(state.size(), expected.size() + 1);
  EXPECT_EQ(std::vector<std::string>(state.begin(), state.end() - 1), expected);
  // Last, the check sum of the state lines: eight hexadecimal digits.
  EXPECT_EQ(state.back().rfind("StateChecksum =", 0), 0u) << state.back();
  EXPECT_EQ(state.back().size(), std::string("StateChecksum =").size() + 8);
}

TEST_F(Restart, OnlyNegativeEntriesAndAnEmptyStackWriteJustTheHeadings) {
  // No FillState here, so these two entries are the whole individual table. Neither is positive,
  // so neither is kept.
  run.match.IndivCmpd.Set(1, -2);
  run.match.IndivCmpd.Set(3, kDeclined);
  auto lines = RestartFileLines(run, "R.VRK", "VARK.DEF", 1, 1, "Ancestors ", "");
  auto at = std::find(lines.begin(), lines.end(), "IndivCmpd(i) # = 5 ");
  ASSERT_NE(at, lines.end());
  // The heading still says 5, the number of individuals in Source #2, but the closing pair follows
  // at once. The heading is therefore no count of the pairs to read.
  EXPECT_EQ(at[1], zones(" 0 ", " 0 "));
  EXPECT_EQ(at[2], "Indiv1To2Ptr(i) # = 6 ");
  // Last but one, because the check sum comes after it.
  EXPECT_EQ(lines[lines.size() - 2], "NumStack # = 0 ");
}

TEST_F(Restart, WriteReadWriteGivesTheSameFileWithCrLf) {
  FillState(run);
  // The values as the menu and the reading of a settings block leave them.
  const fs::path file = dir_ / "RESTART.VRK";
  std::string name = file.string();
  // The cast keeps toupper defined for characters above 127. The file is read back below under its
  // original spelling, so where the file system tells letter case apart, saving has to find the
  // folder in spite of the upper-cased name.
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::string why;
  ASSERT_TRUE(SaveCommonArrays(run, name, "VARK.DEF", 1, 2, "ANCESTORS", "C:\\TOOLS\\", why)) << why;
  const std::string first = test::ReadText(file);
  EXPECT_NE(first.find("NumStack # = 2 \r\n"), std::string::npos);
  // An empty line written as CR LF gives "\r\n\r\n", so two line feeds in a row could only come
  // from a bare LF.
  EXPECT_EQ(first.find("\n\n"), std::string::npos) << "every line ends in CR LF";

  // A new program run: the menu reads the settings block, the traversal the state.
  test::ScriptedTerminal term2;
  kl::Run again(&term2);
  Prepare(again);
  // The title of Source #1 is compared with the one in the file; left empty, it would have the
  // file refused as belonging to other data.
  again.paf.Title1 = "Ashgrove family";  // as read from the same Source #1
  std::ifstream in;
  ASSERT_EQ(OpenDefFile(file.string(), in), 0);
  Settings& s = again.settings;
  // Stops at the end of the settings block and leaves the stream at the first state line, where
  // the next reader goes on. The two calls cannot change places.
  ReadDefFile(again, in, s.StartRin1, s.StartRin2, s.Dirct, s.VetckPath, s.RestartFile);
  std::string def;
  RecallCommonArrays(again, in, def, s.RestartFile);
  in.close();
  EXPECT_EQ(def, "VARK.DEF");
  EXPECT_EQ(s.Dirct, "ANCESTORS");
  // An empty notice means that no header count differed from the file.
  EXPECT_EQ(again.ctl.RestartNotice, "");

  // Saves again from recalled values alone, so a value lost or altered on the way shows up as a
  // difference in the text.
  ASSERT_TRUE(SaveCommonArrays(again, s.RestartFile, def, s.StartRin1, s.StartRin2, s.Dirct, s.VetckPath, why)) << why;
  EXPECT_EQ(test::ReadText(file), first);
}

TEST_F(Restart, ReaderTakesLfLinesAndRestoresEveryValue) {
  FillState(run);
  // These lines include RestartLayout and StateChecksum, so the check sum is verified here too. It
  // is accepted with LF as well as with CR LF, which means the line ends are not part of it.
  auto lines = RestartFileLines(run, "R.VRK", "OTHER.DEF", 1, 1, "Ancestors ", "");
  auto block = SettingsBlockLines(run.settings, 1, 1, "Ancestors ", "", "R.VRK");
  std::string state;
  for (size_t i = block.size(); i < lines.size(); ++i) state += lines[i] + "\n";

  test::ScriptedTerminal term2;
  kl::Run fresh(&term2);
  Prepare(fresh);
  fresh.paf.Title1 = "Ashgrove family";
  std::istringstream in(state);
  std::string d;
  const std::string restart = "R.VRK";
  RecallCommonArrays(fresh, in, d, restart);
  EXPECT_EQ(d, "OTHER.DEF");
  EXPECT_EQ(fresh.paf.Submitter2, "Tom Holmes");
  EXPECT_EQ(fresh.counters.NoteAddedCtr, 12345);
  EXPECT_EQ(fresh.counters.Warning, 2);
  EXPECT_EQ(fresh.match.NPush, 4);
  EXPECT_EQ(fresh.match.decisions.Use, 1);
  EXPECT_EQ(fresh.match.decisions.From, 17);
  EXPECT_EQ(fresh.counters.DecisionsAsked, 6);
  EXPECT_EQ(fresh.counters.DecisionsRemembered, 3);
  EXPECT_EQ(fresh.paf.NameCross[2], 9);
  EXPECT_EQ(fresh.match.IndivCmpd[5], 6);
  // FillState put -3 here. The pair was left out of the file, so the entry keeps the 0 of a newly
  // allocated table.
  EXPECT_EQ(fresh.match.IndivCmpd[2], 0) << "a pair not yet compared starts again";
  EXPECT_EQ(fresh.match.Indiv1To2Ptr[6], 5);
  EXPECT_EQ(fresh.match.MarrCmpd[3], kDeclined);
  EXPECT_EQ(fresh.match.NumStack, 2);
  EXPECT_EQ(fresh.match.FamilyStack[1], (FamilyPair{2, 4}));
  EXPECT_EQ(fresh.match.FamilyStack[2], (FamilyPair{0, 2}));
}

// Every one-value line of the state part: its label and where its value lives.
struct ScalarLine {
  // In each entry exactly one of the two functions is set, and an empty one tests as false; that
  // is how the test below tells numbers from texts. Both return references, so the same function
  // serves to set a value and to look at it.
  const char* label;
  std::function<int16_t&(Run&)> number;    // set for numbers
  std::function<std::string&(Run&)> text;  // set for texts
};

// Leaves out the header counts, because a continued run keeps its own, and the lines for the
// layout, the version, ANote and the default file, which have no place of their own in the run to
// compare. A new one-value line in the file needs an entry here to be covered.
const std::vector<ScalarLine>& ScalarLines() {
  static const std::vector<ScalarLine> lines = {
      {"Title1$", nullptr, [](Run& r) -> std::string& { return r.paf.Title1; }},
      {"Submitter1$", nullptr, [](Run& r) -> std::string& { return r.paf.Submitter1; }},
      {"Title2$", nullptr, [](Run& r) -> std::string& { return r.paf.Title2; }},
      {"Submitter2$", nullptr, [](Run& r) -> std::string& { return r.paf.Submitter2; }},
      {"NumIndivCompared1", [](Run& r) -> int16_t& { return r.counters.NumIndivCompared1; }, nullptr},
      {"NumMarrCompared1", [](Run& r) -> int16_t& { return r.counters.NumMarrCompared1; }, nullptr},
      {"NumNoteCompared1", [](Run& r) -> int16_t& { return r.counters.NumNoteCompared1; }, nullptr},
      {"NumIndivCompared2", [](Run& r) -> int16_t& { return r.counters.NumIndivCompared2; }, nullptr},
      {"NumMarrCompared2", [](Run& r) -> int16_t& { return r.counters.NumMarrCompared2; }, nullptr},
      {"NumNoteCompared2", [](Run& r) -> int16_t& { return r.counters.NumNoteCompared2; }, nullptr},
      {"Aut0", [](Run& r) -> int16_t& { return r.merge.Aut0; }, nullptr},
      {"RINChangeCtr", [](Run& r) -> int16_t& { return r.counters.RINChangeCtr; }, nullptr},
      {"MRINChangeCtr", [](Run& r) -> int16_t& { return r.counters.MRINChangeCtr; }, nullptr},
      {"NameAddedCtr", [](Run& r) -> int16_t& { return r.counters.NameAddedCtr; }, nullptr},
      {"RINAddedCtr", [](Run& r) -> int16_t& { return r.counters.RINAddedCtr; }, nullptr},
      {"MRINAddedCtr", [](Run& r) -> int16_t& { return r.counters.MRINAddedCtr; }, nullptr},
      {"NoteAddedCtr", [](Run& r) -> int16_t& { return r.counters.NoteAddedCtr; }, nullptr},
      {"NPush", [](Run& r) -> int16_t& { return r.match.NPush; }, nullptr},
      {"DecisionsAsked", [](Run& r) -> int16_t& { return r.counters.DecisionsAsked; }, nullptr},
      {"DecisionsRemembered", [](Run& r) -> int16_t& { return r.counters.DecisionsRemembered; }, nullptr},
      {"DecisionsUse", [](Run& r) -> int16_t& { return r.match.decisions.Use; }, nullptr},
      {"DecisionsFrom", [](Run& r) -> int16_t& { return r.match.decisions.From; }, nullptr},
      {"XError", [](Run& r) -> int16_t& { return r.counters.XError; }, nullptr},
      {"Warning", [](Run& r) -> int16_t& { return r.counters.Warning; }, nullptr},
  };
  return lines;
}

TEST_F(Restart, EveryValueIsWrittenUnderItsOwnLabelAndReadBackToItsOwnPlace) {
  // A different value for each line, so that two labels sharing one place show.
  const auto& table = ScalarLines();
  for (size_t i = 0; i < table.size(); ++i) {
    // The value follows from the position in the table: entry 0 becomes "text 0" and entry 4,
    // NumIndivCompared1, becomes 105. The last is 124, so no two numbers are alike.
    if (table[i].number) table[i].number(run) = static_cast<int16_t>(101 + i);
    else table[i].text(run) = "text " + std::to_string(i);
  }
  const auto lines = RestartFileLines(run, "R.VRK", "MINE.DEF", 1, 1, "", "");
  for (size_t i = 0; i < table.size(); ++i) {
    // A number is framed by blanks and a text is not, as in "NumIndivCompared1 = 105 " and
    // "Title1$ =text 0".
    const std::string expected = std::string(table[i].label) + " =" +
                                 (table[i].number ? " " + std::to_string(101 + i) + " " : "text " + std::to_string(i));
    // Exactly one match is asked for, so a line that is missing, wrong or written twice fails.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << expected;
  }

  const size_t block = SettingsBlockLines(run.settings, 1, 1, "", "", "R.VRK").size();
  std::string state;
  for (size_t i = block; i < lines.size(); ++i) state += lines[i] + "\r\n";
  test::ScriptedTerminal term2;
  kl::Run fresh(&term2);
  Prepare(fresh);
  fresh.paf.Title1 = run.paf.Title1;  // the same Source #1
  std::istringstream in(state);
  std::string d;
  const std::string restart = "R.VRK";
  RecallCommonArrays(fresh, in, d, restart);
  EXPECT_EQ(d, "MINE.DEF");
  for (const ScalarLine& l : table) {
    if (l.number) EXPECT_EQ(l.number(fresh), l.number(run)) << l.label;
    else EXPECT_EQ(l.text(fresh), l.text(run)) << l.label;
  }
  // Comparing the whole file again also covers the lines that are not in the table.
  EXPECT_EQ(RestartFileLines(fresh, "R.VRK", "MINE.DEF", 1, 1, "", ""), lines);
}

TEST_F(Restart, RestoredStackFamiliesAreNotPushedAgain) {
  // There is no MarrCross table in this text, so the marks that stop a second push have to come
  // from the stack entries themselves.
  Recall("NumStack # = 2 \n 2             4 \n 0             2 \n");
  ASSERT_EQ(run.match.NumStack, 2);
  // Another family's step finds family 4 of Source #2 as a parent family again.
  Push(run, 2, 4);
  // Neither of the two pushes may add an entry, because families 4 and 2 of Source #2 are on the
  // stack already. The push of family 3 that follows must add one, which shows that Push still
  // works at all.
  Push(run, 0, 2);
  EXPECT_EQ(run.match.NumStack, 2);
  Push(run, 3, 3);
  EXPECT_EQ(run.match.NumStack, 3);
}

TEST_F(Restart, ReaderAcceptsTheLabelsItNeverWritesAndKeepsThePushedMarks) {
  // The pair table uses commas here, and the line without an equals sign is passed over instead of
  // being refused as an unknown label.
  Recall(
      "PrintFamily = 1 \r\nDocInNotes = 1 \r\nMarrCross(i) # = 4 \r\n 2 , 1\r\n 0, 0\r\n"
      "A remark without an equals sign\r\nNumStack # = 0 \r\n");
  EXPECT_EQ(run.settings.PrintFamily, 1);
  EXPECT_EQ(run.settings.DocInNotes, 1);
  EXPECT_EQ(run.match.NumStack, 0);
  // Family 2 was pushed before the stop (and left not compared, as after an error):
  // it is not pushed again.
  EXPECT_EQ(run.match.MarrCross[2], 1);
  // The stack is empty, so only the mark read from the MarrCross table can hold this push back.
  Push(run, 2, 2);
  EXPECT_EQ(run.match.NumStack, 0);
}

TEST_F(Restart, NumbersMaySpreadOverLinesAndCommas) {
  // FirstDeleted takes eight numbers whatever its heading says, here 0, and however they are
  // spread over lines. One number too many or too few would be noticed, because the next label
  // would then not be found where it is expected.
  Recall(
      "FirstDeleted%(i) # = 0 \n1, 2 3\n4\n5 6 7 8\nIndivCmpd(i) # = 5 \n1,2,3,4\n0,0\nXError = 7 \nNumStack # = 0 \n");
  EXPECT_EQ(run.match.IndivCmpd[1], 2);
  EXPECT_EQ(run.match.IndivCmpd[3], 4);
  EXPECT_EQ(run.counters.XError, 7);
  // The run keeps its own 0 for the first entry, and the notice gives both values.
  EXPECT_NE(run.ctl.RestartNotice.find("FirstDeleted(1) 0, restart file 1"), std::string::npos);
}

TEST_F(Restart, LabelsAreCaseSensitive) {
  // Answers the question put after the message. The program still ends, since the misspelt heading
  // leaves the text without a stack.
  term.keys({'n'});
  EXPECT_THROW(Recall("XError = 5 \nnumstack # = 0 \n"), ProgramEnd);
  EXPECT_TRUE(test::anyPageShows(term, " Label not found in the 'RecallCommonArrays' routine. "));
  EXPECT_EQ(run.counters.XError, 0) << "nothing is stored from a refused file";
}

TEST_F(Restart, FilesThatDoNotFitAreRefusedBeforeAnythingIsStored) {
  // Each text has one thing wrong. The limits come from Prepare: index 41 is past the 40
  // individuals, name 77 past the 50 names and marriage 25 past the 20 marriages. 99999 is above
  // 32767, the largest 16-bit value.
  const std::string cases[] = {
      "IndivCmpd(i) # = 5 \n 41  1 \n 0  0 \n",       // index past the table (0..40)
      "Indiv1To2Ptr(i) # = 6 \n 3  9999 \n 0  0 \n",  // a Source #2 RIN past the tables
      "NameCross(i) # = 51 \n",                       // more names than the table holds
      "NameCross(i) # = 2 \n 3 \n 77 \n",             // a name number past the table
      "NumStack # = 22 \n",                           // deeper than the stack
      "NumStack # = 1 \n 1  25 \n",                   // a Source #2 MRIN past the tables
      "NumStack # = 2 \n 1  2 \n",                    // the file ends inside the stack
      "MarrCmpd(i) # = 4 \n 1  1 \n",                 // no closing pair
      "MarrCmpd(i) # = 4 \n 1  x \n 0  0 \n",         // not a number
      "MarrCmpd(i) # = 4 \n 1  99999 \n 0  0 \n",     // not a 16-bit number
  };
  for (const std::string& c : cases) {
    test::ScriptedTerminal t;
    kl::Run r(&t);
    Prepare(r);
    t.keys({'n'});
    // Two good lines stand before the bad part. If the reader stored values as it went, they would
    // already be in the run when the error was found; the zeros checked below show that the whole
    // text is examined first.
    std::istringstream in("Warning = 9 \nNPush = 3 \n" + c);
    std::string d = "VARK.DEF";
    const std::string restart = "R.VRK";
    EXPECT_THROW(RecallCommonArrays(r, in, d, restart), ProgramEnd) << c;
    EXPECT_TRUE(test::anyPageShows(t, "The restart file does not fit this run; nothing was restored.")) << c;
    EXPECT_EQ(r.counters.Warning, 0) << c;
    EXPECT_EQ(r.match.NPush, 0) << c;
    EXPECT_EQ(r.match.NumStack, 0) << c;
    EXPECT_EQ(r.match.IndivCmpd[1], 0) << c;
  }
}

TEST_F(Restart, AnotherVersionIsShownAndTheUserDecides) {
  // The answer 'n' goes on with the file in spite of its version, and XError is then restored from
  // it. The second half answers 'y', which ends the program.
  term.keys({'n'});
  Recall("Version$ =Kinloom, Ver 1.00\nXError = 3 \nNumStack # = 0 \n");
  EXPECT_TRUE(test::anyPageShows(term, " Version is different in the 'RecallCommonArrays' routine. "));
  EXPECT_EQ(run.counters.XError, 3);

  test::ScriptedTerminal t;
  kl::Run r(&t);
  Prepare(r);
  t.keys({'y'});
  std::istringstream in("Version$ =Kinloom, Ver 1.00\n");
  std::string d;
  const std::string restart;
  EXPECT_THROW(RecallCommonArrays(r, in, d, restart), ProgramEnd);
}

TEST_F(Restart, HeaderCountsAreKeptOverTheFilesOnes) {
  // Saved before the last families added a person and a marriage to Source #1.
  Recall(
      "NumIndiv1 = 5 \nNumMarr1 = 3 \nNumNames2 = 3 \nFirstDeleted%(i) # = 8 \n0\n0\n2\n0\n7\n0\n0\n0\nNumStack # = 0 "
      "\n");
  // The run has 6 individuals in Source #1 and the file 5. The larger count from the data file
  // stays and the difference goes into the notice. NumMarr1 and FirstDeleted agree with the file,
  // so the notice must not mention them.
  EXPECT_EQ(run.paf.NumIndiv1, 6);
  EXPECT_EQ(run.paf.NumMarr1, 3);
  EXPECT_NE(run.ctl.RestartNotice.find("NumIndiv1 6, restart file 5"), std::string::npos) << run.ctl.RestartNotice;
  EXPECT_EQ(run.ctl.RestartNotice.find("NumMarr1"), std::string::npos);
  EXPECT_EQ(run.ctl.RestartNotice.find("FirstDeleted"), std::string::npos);
}

TEST_F(Restart, DataFilesOlderThanTheRestartFileAreRefused) {
  // The run had added people before it stopped; these files never saw them.
  term.keys({'n'});
  // A try block instead of EXPECT_THROW, because the text carried by the exception is checked as
  // well.
  try {
    // The reverse of the test before: here the file counts 9 individuals and the data only 6.
    // Source #1 may have grown since the file was written, but it may not be smaller.
    Recall("XError = 2 \nNumIndiv1 = 9 \nNumStack # = 0 \n");
    ADD_FAILURE() << "older data files must be refused";
  } catch (const ProgramEnd& e) {
    EXPECT_NE(e.reason.find("NumIndiv1 6, restart file 9"), std::string::npos) << e.reason;
  }
  EXPECT_TRUE(test::anyPageShows(term, "The data files are older than the restart file; nothing was restored."));
  EXPECT_EQ(run.counters.XError, 0);
}

TEST_F(Restart, AFailedWriteKeepsTheOldFile) {
  const fs::path file = dir_ / "R.VRK";
  std::ofstream(file) << "old";
  // A folder in the place of the new file makes writing it fail. The old file must not have been
  // touched by then, so the new one has to be complete before it takes the old one's name.
  fs::create_directories(dir_ / "R.VRK.new");  // the new file cannot be made
  std::string why;
  EXPECT_FALSE(SaveCommonArrays(run, file.string(), "VARK.DEF", 1, 1, "Ancestors ", "", why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(test::ReadText(file), "old");
}

// A restart file must be whole and belong to the files it is used on: one cut short, one
// changed, or one from another pair of databases is refused and nothing is restored.
TEST_F(Restart, FilesCutShortChangedOrFromAnotherPairAreRefused) {
  FillState(run);
  const auto lines = RestartFileLines(run, "R.VRK", "VARK.DEF", 1, 1, "Ancestors ", "");
  const size_t from = SettingsBlockLines(run.settings, 1, 1, "Ancestors ", "", "R.VRK").size();
  // Joins the state lines from the first one up to, but not including, index upTo, which counts
  // from the start of the whole file. The optional edit works on a copy, so lines stays intact for
  // the other cases.
  auto state = [&](size_t upTo, std::function<void(std::string&, size_t)> edit = nullptr) {
    std::string out;
    for (size_t i = from; i < upTo; ++i) {
      std::string l = lines[i];
      if (edit) edit(l, i);
      out += l + "\r\n";
    }
    return out;
  };
  // Looks for the complete line, blanks included. A label that is not found gives lines.size(),
  // and the text would then not be cut at all.
  auto at = [&](const std::string& label) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), label) - lines.begin());
  };
  // prepare changes the run, not the file; null leaves the run matching it. shownText is the
  // message on the screen, reason a part of the text in ProgramEnd.
  struct Case {
    const char* name;
    std::string text;
    std::function<void(kl::Run&)> prepare;
    const char* shownText;
    const char* reason;
  };
  const char* notFit = "The restart file does not fit this run; nothing was restored.";
  const char* foreign = "The restart file belongs to other data files; nothing was restored.";
  // The cuts go ever deeper: before the stack heading, after the first of its two pairs, and in
  // the middle of the check sum label. Where the stack is complete, only the RestartLayout line
  // shows that a check sum should follow. Source #2 with 7 individuals instead of 5 is refused
  // although it is larger, unlike a Source #1 that has grown.
  const std::vector<Case> cases = {
      {"empty", "", nullptr, notFit, "ends early"},
      {"cut before the stack", state(at("NumStack # = 2 ")), nullptr, notFit, "ends early"},
      {"cut inside the stack", state(at("NumStack # = 2 ") + 2), nullptr, notFit, "ends inside a table"},
      {"cut before the check sum", state(lines.size() - 1) + "StateCh", nullptr, notFit, "check sum is missing"},
      {"a count changed",
       state(lines.size(),
             [](std::string& l, size_t) {
               // The changed line is still well formed and in range, so only the check sum can
               // reveal it.
               if (l == "XError = 1 ") l = "XError = 0 ";
             }),
       nullptr, notFit, "check sum does not match"},
      {"another Source #2", state(lines.size()), [](kl::Run& r) { r.paf.NumIndiv2 = 7; }, foreign,
       "NumIndiv2 7, restart file 5"},
      {"another Source #1", state(lines.size()), [](kl::Run& r) { r.paf.Title1 = "Birchwood"; }, foreign,
       "Source #1 is titled \"Birchwood\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedTerminal t;
    kl::Run r(&t);
    Prepare(r);
    r.paf.Title1 = "Ashgrove family";
    // Comes after the matching title has been set, because one of the cases replaces that title.
    if (c.prepare) c.prepare(r);
    t.keys({'n', 'n'});
    std::istringstream in(c.text);
    std::string d = "VARK.DEF";
    const std::string restart = "R.VRK";
    try {
      RecallCommonArrays(r, in, d, restart);
      ADD_FAILURE() << "accepted";
    } catch (const ProgramEnd& e) {
      EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.reason;
    }
    EXPECT_TRUE(test::anyPageShows(t, c.shownText));
    EXPECT_EQ(r.counters.XError, 0);
    EXPECT_EQ(r.match.NumStack, 0);
  }
  // The whole file, on the files it was written for, is taken.
  test::ScriptedTerminal t;
  // The counterpart to the refusals: the same text, uncut and unedited, must be accepted, or the
  // cases above could pass for the wrong reason.
  kl::Run r(&t);
  Prepare(r);
  r.paf.Title1 = "Ashgrove family";
  std::istringstream in(state(lines.size()));
  std::string d;
  const std::string restart;
  RecallCommonArrays(r, in, d, restart);
  EXPECT_EQ(r.match.NumStack, 2);
  EXPECT_EQ(r.counters.XError, 1);
}

TEST_F(Restart, MenuRNamesWhyAFileHoldsNoStoppedRun) {
  const fs::path none = dir_ / "NONE.VRK", empty = dir_ / "EMPTY.VRK", cut = dir_ / "CUT.VRK", whole = dir_ / "R.VRK";
  // Opening the stream creates the file, and nothing is written to it, so it exists with no
  // content.
  std::ofstream(empty, std::ios::binary).flush();
  // Breaks off inside the second path, long before the end marker of the settings block.
  std::ofstream(cut, std::ios::binary) << "PATH1$ =C:\\ONE\\\r\nPATH2$ =C:\\TW";
  std::string why;
  // Saved from a run that is only prepared, with no pairs and an empty stack; such a file still
  // counts as one that can be continued.
  ASSERT_TRUE(SaveCommonArrays(run, whole.string(), "VARK.DEF", 1, 1, "Ancestors ", "", why)) << why;
  EXPECT_NE(RestartFileProblem(none.string()).find("there is no restart file"), std::string::npos);
  EXPECT_NE(RestartFileProblem(empty.string()).find("is empty"), std::string::npos);
  EXPECT_NE(RestartFileProblem(cut.string()).find("ends inside its settings"), std::string::npos);
  // An empty text means that no problem was found.
  EXPECT_EQ(RestartFileProblem(whole.string()), "");
}

}  // namespace
}  // namespace kl
