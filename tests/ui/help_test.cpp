/*
 * Checks the first-word splitter, the function key legends on screen row 25 and the help window by
 * running them against a scripted terminal. A test queues its keys before the call that will read
 * them, then compares the pages the terminal was given with the state left in the console.
 * Presented pages show what was visible while a window was open, and the console shows what
 * remains after it closed. Both fixtures build the run on top of their own terminal, so no state
 * passes from one test to another.
 */
#include "ui/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/run.h"
#include "support/screen.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"
#include "ui/windows.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

using test::anyPageShows;

// The returned word keeps one following blank if there is one, so "Back, Descendants..." gives
// "Back, " while "Descendants" gives no blank. Trimming comes first, which is why "   Lone   "
// yields "Lone" without a blank.
TEST(FirstWord, TrimsAndTakesTheFirstWordWithItsBlank) {
  struct Case {
    std::string text, word, trimmed;
  };
  const std::vector<Case> cases = {
      {"Back, Descendants & Ancestors along Direct lines", "Back, ",
       "Back, Descendants & Ancestors along Direct lines"},
      {"  Ancestors along Direct lines only  ", "Ancestors ", "Ancestors along Direct lines only"},
      {"Descendants", "Descendants", "Descendants"},
      {"   Lone   ", "Lone", "Lone"},
      {"   ", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // FirstWord trims its argument in place, so it gets a copy and the case stays usable in the
    // failure messages.
    std::string text = c.text;
    EXPECT_EQ(FirstWord(text), c.word) << '"' << c.text << '"';
    EXPECT_EQ(text, c.trimmed) << '"' << c.text << '"';
  }
}

class FunKeyTest : public ::testing::Test {
 protected:
  // Row 25 is filled with '#' so that a cell written by FunKey differs from one left alone. The
  // cursor is then parked at 7, 9, away from that row, to show whether FunKey puts it back.
  FunKeyTest() : run(&term) {
    run.console.color(7, 0);
    run.console.locate(25, 1);
    run.console.print(std::string(80, '#'));
    run.console.locate(7, 9);
  }
  const Page& page() { return run.console.page(run.console.activePage()); }

  // Must stay declared before run, which is constructed with its address.
  test::ScriptedTerminal term;
  kl::Run run;
};

TEST_F(FunKeyTest, LegendsOnAndOffAtTheirPlaces) {
  struct Case {
    int16_t keyNumber;
    int col;
    std::string legend;
    std::string fg, bg;  // one hex digit per cell
    Trap trap;
  };
  const std::vector<Case> cases = {
      {1, 1, " F1 - HELP ", "1", "5", Trap::F1},
      {3, 13, " F3 = STOP PROGRAM ", "7", "4", Trap::F3},
      {5, 33, " F5 - DISPLAY PROGRESS ", "1", "5", Trap::F5},
      {7, 57, " F7 - SHOW FAMILY ", "1", "5", Trap::F7},
      {9, 57, " F9 - SWAP SCREEN ", "1", "5", Trap::F9},
  };
  for (const Case& c : cases) {
    // Last column of the legend: " F1 - HELP " has 11 characters, so from column 1 it ends at 1 +
    // 11 - 1 = 11.
    const int last = c.col + int(c.legend.size()) - 1;
    const std::size_t n = c.legend.size();
    FunKey(run, c.keyNumber, 1);
    EXPECT_EQ(test::rowText(page(), 25, c.col, last), c.legend);
    EXPECT_EQ(test::rowFg(page(), 25, c.col, last), std::string(n, c.fg[0])) << c.legend;
    EXPECT_EQ(test::rowBg(page(), 25, c.col, last), std::string(n, c.bg[0])) << c.legend;
    EXPECT_TRUE(run.console.trapEnabled(c.trap)) << c.legend;
    EXPECT_EQ(run.console.border(), 3);

    // Switching off leaves blanks in 7 on 1, not the '#' that stood there before. It also clears
    // the place for the next case, as F7 and F9 both start at column 57.
    FunKey(run, c.keyNumber, 0);
    EXPECT_EQ(test::rowText(page(), 25, c.col, last), std::string(n, ' ')) << c.legend;
    EXPECT_EQ(test::rowFg(page(), 25, c.col, last), std::string(n, '7')) << c.legend;
    EXPECT_EQ(test::rowBg(page(), 25, c.col, last), std::string(n, '1')) << c.legend;
    EXPECT_FALSE(run.console.trapEnabled(c.trap)) << c.legend;
    EXPECT_EQ(run.console.row(), 7);
    EXPECT_EQ(run.console.col(), 9);
  }
}

TEST_F(FunKeyTest, F9SharesThePlaceOfF7) {
  FunKey(run, 7, 1);
  FunKey(run, 9, 1);
  // The 18 characters of the legend fill columns 57 to 74, so the '#' at 56 and 75 prove that
  // nothing spilled over.
  EXPECT_EQ(test::rowText(page(), 25, 56, 75), "# F9 - SWAP SCREEN #");
  FunKey(run, 9, 0);
  EXPECT_EQ(test::rowText(page(), 25, 56, 75), "#" + std::string(18, ' ') + "#");
  // Switching F9 off blanks the shared cells but must leave the trap of F7 enabled: the place is
  // shared, the trap is not.
  EXPECT_TRUE(run.console.trapEnabled(Trap::F7));
}

TEST_F(FunKeyTest, StopKeyBringsTheBreakKeys) {
  FunKey(run, 3, 1);
  EXPECT_TRUE(run.console.trapEnabled(Trap::CtrlBreak));
  EXPECT_TRUE(run.console.trapEnabled(Trap::CtrlAltDel));
  FunKey(run, 3, 0);
  EXPECT_FALSE(run.console.trapEnabled(Trap::CtrlBreak));
  EXPECT_FALSE(run.console.trapEnabled(Trap::CtrlAltDel));
  // Another key must not bring the break keys with it; they follow F3.
  FunKey(run, 1, 1);
  EXPECT_FALSE(run.console.trapEnabled(Trap::CtrlBreak));
}

TEST_F(FunKeyTest, UnknownKeyIsReportedAndChangesNothing) {
  // The report waits for a key, so its answer has to be queued before FunKey is called.
  term.key('n');
  FunKey(run, 4, 1);
  EXPECT_TRUE(anyPageShows(term, " FUNCTION Key # 4 not defined in 'FunKey' "));
  EXPECT_EQ(test::rowText(page(), 25), std::string(80, '#'));
  EXPECT_EQ(run.console.row(), 7);
  EXPECT_EQ(run.console.col(), 9);
}

// Help files in a fresh directory; the window at 2, 2, 72 wide, 20 rows.
class ShowHelpTest : public ::testing::Test {
 protected:
  // HelpLines is the number of lines the help can hold: three lines fit, a fourth brings the error
  // box.
  ShowHelpTest() : run(&term) { run.settings.HelpLines = 3; }

  std::string helpFile(const std::string& bytes) {
    std::string name = (dir_ / "TEST.HLP").string();
    // Binary mode keeps the CR LF pairs as given. The temporary stream closes at the end of the
    // statement, so the bytes are in the file before ShowHelp opens it.
    std::ofstream(name, std::ios::binary) << bytes;
    return name;
  }
  void show(const std::string& file) { ShowHelp(run, 2, 2, 72, 20, file); }
  // The help window's text cells of one list row (row 1 on screen row 3).
  static std::string helpRow(const Page& p, int i) { return test::rowText(p, 2 + i, 4, 75); }
  // Takes at most 72 characters; with more, the unsigned subtraction would wrap to a huge length.
  static std::string padded(const std::string& s) { return s + std::string(72 - s.size(), ' '); }

  test::ScriptedTerminal term;
  kl::Run run;
  test::TempDir tmp_{"kl_help"};
  // Initialised from tmp_, so it must stay declared after it.
  const fs::path dir_ = tmp_.path();
};

TEST_F(ShowHelpTest, FileOfExactlyHelpLinesIsShownWhole) {
  std::string file = helpFile("alpha\r\nbeta\r\ngamma\r\n");
  term.key(key::Esc);
  show(file);
  ASSERT_FALSE(term.presented().empty());
  const Page& p = term.presented().back();
  EXPECT_NE(test::rowText(p, 2).find("  <<<<< HELP >>>>>  "), std::string::npos);
  // Three lines fill rows 3 to 5 and the footer follows on row 6, although the call allows 20
  // rows.
  EXPECT_NE(test::rowText(p, 6).find("  Press 'q, ESC or ENTER' to exit  "), std::string::npos);
  EXPECT_EQ(helpRow(p, 1), padded("alpha"));
  EXPECT_EQ(helpRow(p, 2), padded("beta"));
  EXPECT_EQ(helpRow(p, 3), padded("gamma"));
  // Text TEXT on HELP, the highlighted first line HELP on TEXT.
  EXPECT_EQ(test::rowFg(p, 4, 4, 75), std::string(72, '7'));
  EXPECT_EQ(test::rowBg(p, 4, 4, 75), std::string(72, '2'));
  EXPECT_EQ(test::rowFg(p, 3, 4, 75), std::string(72, '2'));
  EXPECT_EQ(test::rowBg(p, 3, 4, 75), std::string(72, '7'));
  EXPECT_FALSE(anyPageShows(term, "Can't show all the help file!"));
  // Page 0 is shown again once the window has closed, while the last presented page still holds
  // the window.
  EXPECT_EQ(run.console.shownPage(), 0);
  EXPECT_TRUE(term.exhausted());
}

TEST_F(ShowHelpTest, OneLineMoreGivesTheErrorBoxThenTheFirstLines) {
  std::string file = helpFile("alpha\r\nbeta\r\ngamma\r\ndelta\r\n");
  // 'n' answers the error box, End goes to the last line held, where "delta" would come into view
  // had it been loaded, and Esc closes the window.
  term.keys({'n', key::End, key::Esc});
  show(file);
  EXPECT_TRUE(anyPageShows(term, "Can't show all the help file!  Fix 'Number Help lines' in .DEF file"));
  const Page& p = term.presented().back();
  EXPECT_EQ(helpRow(p, 3), padded("gamma"));
  EXPECT_FALSE(anyPageShows(term, "delta"));
  EXPECT_TRUE(term.exhausted());
}

TEST_F(ShowHelpTest, EmptyFileShowsAnEmptyWindow) {
  std::string file = helpFile("");
  term.key(key::Enter);
  show(file);
  const Page& p = term.presented().back();
  EXPECT_NE(test::rowText(p, 2).find("<<<<< HELP >>>>>"), std::string::npos);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(helpRow(p, i), std::string(72, ' '));
}

TEST_F(ShowHelpTest, F1AndF5AreSuspendedWhileShownAndBackAfter) {
  std::string file = helpFile("alpha\r\n");
  std::vector<int> progressDepths;
  // Records the page shown at the moment the handler runs: 0 means that no window was open.
  run.console.installTrap(Trap::F5, [&] { progressDepths.push_back(run.console.shownPage()); });
  FunKey(run, 1, 1);
  FunKey(run, 5, 1);
  term.keys({key::F5, key::Esc});
  show(file);
  // The F5 pressed in the help window waited for it to close.
  EXPECT_TRUE(progressDepths.empty());
  // Runs the F5 that was held back. One entry of 0 shows that it was neither lost nor doubled.
  run.console.checkTraps();
  EXPECT_EQ(progressDepths, std::vector<int>{0});
  const Page& p = term.presented().back();
  EXPECT_EQ(test::rowText(p, 25, 1, 11), std::string(11, ' '));
  EXPECT_EQ(test::rowText(p, 25, 33, 55), std::string(23, ' '));
  // The restored legends are read from the console's page 0, because the last presented page dates
  // from the time the window was open.
  const Page& after = run.console.page(0);
  EXPECT_EQ(test::rowText(after, 25, 1, 11), " F1 - HELP ");
  EXPECT_EQ(test::rowText(after, 25, 33, 55), " F5 - DISPLAY PROGRESS ");
  EXPECT_TRUE(run.console.trapEnabled(Trap::F1));
  EXPECT_TRUE(run.console.trapEnabled(Trap::F5));
}

TEST_F(ShowHelpTest, F1PressedDuringHelpOpensItAgainAfterwards) {
  std::string file = helpFile("alpha\r\n");
  std::vector<int> depthAtStart;
  run.console.installTrap(Trap::F1, [&] {
    depthAtStart.push_back(run.console.shownPage());
    show(file);
  });
  FunKey(run, 1, 1);
  // The first F1 opens the help and the second waits while it is shown. The first Esc closes it,
  // the waiting F1 opens it anew, the second Esc closes that, and 'x' is left for waitKey. A
  // nested opening would record a page other than 0.
  term.keys({key::F1, key::F1, key::Esc, key::Esc, 'x'});
  EXPECT_EQ(run.console.waitKey(), 'x');
  EXPECT_EQ(depthAtStart, (std::vector<int>{0, 0}));
  EXPECT_EQ(run.console.shownPage(), 0);
}

// With a mouse in use, every window parks the program's pointer on its top-left
// corner; a menu's corner lies inside the help window. The keys must still scroll.
TEST_F(ShowHelpTest, KeysScrollWithAMouseInUseAfterAMenu) {
  term.setMousePresent(true);
  run.ui.UseMouse = 1;
  // Equals the length of the file, so no error box takes one of the scripted keys, and 40 lines in
  // 20 rows make scrolling necessary.
  run.settings.HelpLines = 40;
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "help line " + std::to_string(i) + "\r\n";
  const std::string file = helpFile(text);
  WindowRec menu;
  menu.Mode = 2;
  menu.Row = 6;
  menu.Col = 20;
  term.key(key::Enter);
  Windows(run, menu, {"First choice", "Second choice"}, "", "");
  RestoreScreen(run);
  // The test proves nothing unless the pointer is still in use after the menu has closed, hence
  // the assertion.
  ASSERT_EQ(run.ui.MouseShown, 1);

  term.keys({key::PgDn, key::PgDn, key::Esc});
  show(file);
  EXPECT_TRUE(anyPageShows(term, "help line 40"));
  EXPECT_TRUE(term.exhausted());
}

TEST_F(ShowHelpTest, MissingFileGoesToTheErrorTrapAndShowsNoWindow) {
  std::vector<int> codes;
  run.hooks.commonErrorTrap = [&](int code) { codes.push_back(code); };
  show((dir_ / "NOPE.HLP").string());
  EXPECT_EQ(codes, std::vector<int>{53});
  // The name is recorded even though the open failed.
  EXPECT_EQ(run.CurrentFile, (dir_ / "NOPE.HLP").string());
  EXPECT_FALSE(anyPageShows(term, "<<<<< HELP >>>>>"));
  // The failing path must leave F1 enabled too, or the key would be dead after one missing file.
  EXPECT_TRUE(run.console.trapEnabled(Trap::F1));
}

}  // namespace
}  // namespace kl
