#include "ui/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/program_end.h"
#include "core/run.h"
#include "report/log.h"
#include "support/screen.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl {
namespace {

using test::pageHas;
using test::rowBg;
using test::rowFg;
using test::rowText;
using test::Screen;

WindowRec plainWindow(int16_t mode, int16_t row, int16_t col, int16_t edge = 1) {
  WindowRec w;
  w.Mode = mode;
  w.EdgeType = edge;
  w.Row = row;
  w.Col = col;
  w.EdgeFg = 14, w.EdgeBg = 5;
  w.TextFg = 15, w.TextBg = 3;
  w.SelectFg = 0, w.SelectBg = 7;
  w.TitleFg = 10, w.TitleBg = 2;
  w.BottomFg = 12, w.BottomBg = 4;
  return w;
}

TEST(Windows, FrameShadowTitleAndBottomCells) {
  Screen s;
  WindowRec w = plainWindow(0, 5, 10);
  Windows(s.run, w, {"Stop", "Skip it"}, "T", "B");

  EXPECT_EQ(s.run.console.shownPage(), 1);
  const Page& p = s.shown();
  EXPECT_EQ(rowText(p, 4, 9, 22), "              ");
  EXPECT_EQ(rowText(p, 5, 9, 22), " ┌────T────┐  ");
  EXPECT_EQ(rowText(p, 6, 9, 22), " │ Stop    │█ ");
  EXPECT_EQ(rowText(p, 7, 9, 22), " │ Skip it │█ ");
  EXPECT_EQ(rowText(p, 8, 9, 22), " └────B────┘░ ");
  EXPECT_EQ(rowText(p, 9, 9, 22), "  ░░░░░░░░░░░ ");
  EXPECT_EQ(rowText(p, 10, 9, 22), "              ");

  // Edge, text, shadow; the title and bottom cells in their own colours.
  EXPECT_EQ(rowFg(p, 6, 9, 22), "7EFFFFFFFFFE07");
  EXPECT_EQ(rowBg(p, 6, 9, 22), "15333333333501");
  EXPECT_EQ(rowFg(p, 5, 14, 16), "EAE");
  EXPECT_EQ(rowBg(p, 8, 14, 16), "545");
  EXPECT_EQ(rowBg(p, 9, 11, 21), std::string(11, '0'));
  // The screen below is untouched, and going back shows it again.
  EXPECT_EQ(rowText(s.run.console.page(0), 6, 10, 20), std::string(11, ' '));
  RestoreScreen(s.run);
  EXPECT_EQ(s.run.console.shownPage(), 0);
  EXPECT_EQ(s.run.console.activePage(), 0);
}

TEST(Windows, DoubleAndBlankEdges) {
  Screen s;
  WindowRec w = plainWindow(0, 2, 2, 2);
  Windows(s.run, w, {"ab"}, "", "");
  EXPECT_EQ(rowText(s.shown(), 2, 2, 7), "╔════╗");
  EXPECT_EQ(rowText(s.shown(), 3, 2, 8), "║ ab ║█");
  EXPECT_EQ(rowText(s.shown(), 4, 2, 8), "╚════╝░");
  WindowRec b = plainWindow(0, 10, 2, 0);
  Windows(s.run, b, {"ab"}, "", "");
  EXPECT_EQ(rowText(s.shown(), 10, 2, 7), "      ");
  EXPECT_EQ(rowBg(s.shown(), 10, 2, 7), "555555");
  EXPECT_EQ(s.run.console.shownPage(), 2);
}

TEST(Windows, CursorIsPutBackAndColoursAreKept) {
  Screen s;
  s.run.console.locate(17, 33);
  s.run.console.color(2, 6);
  WindowRec w = plainWindow(0, 3, 3);
  Windows(s.run, w, {"x"}, "", "");
  EXPECT_EQ(s.run.console.row(), 17);
  EXPECT_EQ(s.run.console.col(), 33);
  EXPECT_EQ(s.run.console.fg(), 2);
  EXPECT_EQ(s.run.console.bg(), 6);
}

TEST(Windows, LowestAndRightmostPlacesAreAccepted) {
  Screen s;
  // Three lines at row 23 - 3: the bottom edge lands on row 24.
  WindowRec w = plainWindow(0, 20, 70);
  Windows(s.run, w, {"a", "b", "c"}, "", "");  // right edge on 74
  EXPECT_EQ(rowText(s.shown(), 24, 70, 75), "└───┘░");
  WindowRec r = plainWindow(0, 1, 76);
  Windows(s.run, r, {""}, "", "");  // right edge on 79, shadow on 80
  EXPECT_EQ(rowText(s.shown(), 2, 76, 80), "│  │█");
}

// A window that would not fit is reported in the error box, and the program then
// ends whatever the answer.
TEST(Windows, BadWindowsAreReportedAndEndTheProgram) {
  struct Case {
    int16_t row, col, edge;
    std::vector<std::string> lines;
    const char* message;
  } cases[] = {
      {21, 10, 1, {"a", "b", "c"}, " Windows - part of window is off screen "},
      {0, 10, 1, {"a"}, " Windows - part of window is off screen "},
      {5, 0, 1, {"a"}, " Windows - part of window is off screen "},
      {5, 77, 1, {""}, " Windows - part of window is off screen "},
      {5, 1, 1, {std::string(76, 'x')}, " Windows - part of window is off screen "},
      {-300, -300, 1, {"a"}, " Windows - part of window is off screen "},
      {5, 10, 1, {}, " Windows - text array dimensioned incorrectly "},
      {5, 10, 1, {"Alpha", "Apple", "a"}, " Windows - No unique character "},
      {5, 10, 1, {"Go", ""}, " Windows - No unique character "},
      {5, 10, 1, {"Go", "   "}, " Windows - No unique character "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + std::to_string(c.row) + "," + std::to_string(c.col));
    Screen s;
    s.term.key('n');
    WindowRec w = plainWindow(2, c.row, c.col, c.edge);
    try {
      Windows(s.run, w, c.lines, "", "");
      ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& e) {
      EXPECT_NE(e.exitCode, 0);
    }
    EXPECT_TRUE(pageHas(s.lastFrame(), c.message));
    EXPECT_TRUE(s.term.exhausted());
  }
}

TEST(Windows, BadEdgeTypeIsReportedAndDrawingGoesOn) {
  Screen s;
  s.term.key(key::Enter);
  WindowRec w = plainWindow(0, 3, 3, 7);
  Windows(s.run, w, {"still here"}, "", "");
  EXPECT_TRUE(pageHas(s.term.presented().back(), " Windows - Edge line type incorrect "));
  EXPECT_EQ(s.run.console.shownPage(), 1);
  const Page& p = s.shown();
  EXPECT_EQ(p.at(3, 3).ch, 0);
  EXPECT_EQ(rowText(p, 4, 3, 17), "  still here  █");
  EXPECT_FALSE(pageHas(p, "Edge line type"));
}

TEST(Windows, HotKeysAreFirstFreeCharacters) {
  struct Case {
    std::vector<std::string> lines;
    int16_t key;
    int16_t result;
  } cases[] = {
      {{"Stop", "Skip"}, 'S', 1},     {{"Stop", "Skip"}, 'K', 2},
      {{"Stop", "Skip"}, 'k', 2},                                  // lower case chooses like upper case
      {{"  stop", "  skip"}, 'S', 1},                              // leading blanks do not count
      {{"A", "A B"}, ' ', 2},                                      // the blank is the first free character
      {{"Stop", "S1"}, '1', 2},                                    // so may a digit be
      {{". PATH", ", LOG"}, ',', 2},  {{"Stop", "Skip"}, 'x', 0},  // no such hot key: the wait goes on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[1] + " key " + std::to_string(c.key));
    Screen s;
    s.term.key(c.key);
    if (c.result == 0) s.term.key(key::Esc);
    WindowRec w = plainWindow(2, 5, 10);
    Windows(s.run, w, c.lines, "", "");
    EXPECT_EQ(w.Result, c.result == 0 ? -1 : c.result);
    if (c.result > 0) {
      EXPECT_EQ(s.run.ui.SelectLine, c.result);
    }
  }
}

TEST(Windows, ArrowKeysMoveTheHighlight) {
  struct Case {
    std::vector<int16_t> keys;
    int16_t result;
  } cases[] = {
      {{key::Enter}, 1},
      {{key::Down, key::Down, key::Down, key::Enter}, 3},  // stops on the last line
      {{key::Up, key::Enter}, 1},                          // and on the first
      {{key::End, key::Up, key::Enter}, 2},
      {{key::PgDn, key::PgUp, key::Enter}, 1},
      {{key::End, key::Home, key::Down, key::Enter}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    Screen s;
    for (int16_t k : c.keys) s.term.key(k);
    WindowRec w = plainWindow(2, 5, 10);
    Windows(s.run, w, {"One", "Two", "Three"}, "", "");
    EXPECT_EQ(w.Result, c.result);
    EXPECT_EQ(s.run.ui.SelectLine, c.result);
  }
}

TEST(Windows, HighlightCoversOnlyTheTextCells) {
  Screen s;
  s.term.keys({key::Down, key::Enter});
  WindowRec w = plainWindow(2, 5, 10);
  Windows(s.run, w, {"One", "Two", "Three"}, "", "");
  const Page& first = s.term.presented().front();
  EXPECT_EQ(rowBg(first, 6, 10, 20), "53777773501");
  EXPECT_EQ(rowBg(first, 7, 10, 20), "53333333501");
  const Page& last = s.shown();
  EXPECT_EQ(rowBg(last, 6, 10, 20), "53333333501");
  EXPECT_EQ(rowBg(last, 7, 10, 20), "53777773501");
  EXPECT_EQ(rowFg(last, 7, 12, 16), "00000");
  EXPECT_EQ(rowText(last, 7, 10, 18), "│ Two   │");
}

TEST(Windows, EscReturnsMinusOne) {
  Screen s;
  s.term.key(key::Esc);
  WindowRec w = plainWindow(2, 5, 10);
  Windows(s.run, w, {"One", "Two"}, "", "");
  EXPECT_EQ(w.Result, -1);
}

TEST(Windows, NextMenuStartsOnTheLineChosenInTheLast) {
  Screen s;
  s.term.keys({'T', key::Enter, key::Down, key::Enter, key::Enter});
  WindowRec a = plainWindow(2, 5, 10);
  Windows(s.run, a, {"One", "Two", "Three"}, "", "");  // 'T' is Two's hot key
  ASSERT_EQ(a.Result, 2);
  WindowRec b = plainWindow(2, 5, 10);
  // Starts on line 2 of the next menu: Enter straight away gives 2, Down + Enter 3.
  Windows(s.run, b, {"Aa", "Bb", "Cc", "Dd"}, "", "");
  EXPECT_EQ(b.Result, 2);
  WindowRec c = plainWindow(2, 5, 10);
  Windows(s.run, c, {"Aa", "Bb", "Cc", "Dd"}, "", "");
  EXPECT_EQ(c.Result, 3);
  WindowRec d = plainWindow(2, 5, 10);
  Windows(s.run, d, {"Aa", "Bb"}, "", "");  // fewer lines than the remembered one
  EXPECT_EQ(d.Result, 1);
}

TEST(Windows, ModeOneReturnsTheKeyCode) {
  Screen s;
  s.term.key(key::F2);
  WindowRec w = plainWindow(1, 5, 10);
  Windows(s.run, w, {"Press"}, "", "");
  EXPECT_EQ(w.Result, key::F2);
}

TEST(Windows, WaitWithoutATerminalEndsInsteadOfSpinning) {
  kl::Run run(nullptr);
  for (int16_t mode : {int16_t(1), int16_t(2)}) {
    WindowRec w = plainWindow(mode, 5, 10);
    EXPECT_THROW(Windows(run, w, {"One"}, "", ""), ProgramEnd);
  }
  WindowRec w = plainWindow(0, 5, 10);
  EXPECT_THROW(WindowsLarge(run, w, 10, 3, {"One"}, "", ""), ProgramEnd);
}

struct MouseScreen : Screen {
  MouseScreen() {
    term.setMousePresent(true);
    run.ui.UseMouse = 1;
  }
};

TEST(Windows, ClickOutsideAModeOneWindowIsIgnoredAndOnTheBottomTextTypesIt) {
  MouseScreen s;
  WindowRec w = plainWindow(1, 10, 20);
  // The window: rows 10-16, columns 20-73 (50 wide text); bottom text centred on row 16.
  std::vector<std::string> lines = {std::string(50, '-'), "", "Stop", "Quit", "Return"};
  int bottomCol = (20 + 73 + 1 - 15) / 2;  // where " Press S/Q/[R] " starts
  s.term.mouseAt(3, 3, true).mouseAt(3, 3, false);
  s.term.mouseAt(17, 30, true).mouseAt(17, 30, false);  // on the shadow row below the window
  s.term.mouseAt(16, bottomCol + 7, true);              // the S
  Windows(s.run, w, lines, "", " Press S/Q/[R] ");
  EXPECT_EQ(rowText(s.shown(), 16, bottomCol + 7, bottomCol + 7), "S");
  EXPECT_EQ(w.Result, 'S');
}

TEST(Windows, MouseChoosesALineAndAHeldButtonDoesNotChooseAgain) {
  MouseScreen s;
  std::vector<std::string> lines = {"One", "Two", "Three"};
  s.term.mouseAt(7, 14, true);  // row 7 = line 2
  WindowRec a = plainWindow(2, 5, 10);
  Windows(s.run, a, lines, "", "");
  EXPECT_EQ(a.Result, 2);

  // Still held over line 1 of the next list: no choice; it only moves the highlight.
  s.term.mouseAt(6, 14, true).mouseAt(2, 2, true).key(key::Down).key(key::Enter);
  WindowRec b = plainWindow(2, 5, 10);
  Windows(s.run, b, lines, "", "");
  EXPECT_EQ(b.Result, 2);

  // Released inside the window, the next press chooses again.
  s.term.mouseAt(8, 14, false).mouseAt(8, 14, true);
  WindowRec c = plainWindow(2, 5, 10);
  Windows(s.run, c, lines, "", "");
  EXPECT_EQ(c.Result, 3);
}

TEST(Windows, WithoutAMouseInUseClicksDoNothing) {
  Screen s;
  s.term.setMousePresent(true);
  s.term.mouseAt(7, 14, true).key(key::Esc);
  WindowRec a = plainWindow(2, 5, 10);
  Windows(s.run, a, {"One", "Two"}, "", "");
  EXPECT_EQ(a.Result, -1);
}

TEST(Pages, SevenPagesStackAboveTheBaseAndNoMore) {
  Screen s;
  s.run.console.locate(1, 1);
  int16_t r = 0, c = 0;
  for (int i = 0; i < 6; ++i) NewScreen(s.run, r, c);
  WindowRec w = plainWindow(0, 5, 10);
  Windows(s.run, w, {"seventh"}, "", "");
  EXPECT_EQ(s.run.console.shownPage(), 7);
  s.run.console.page(0).row = 3;
  s.run.console.page(0).col = 1;

  WindowRec more = plainWindow(0, 5, 10);
  EXPECT_THROW(Windows(s.run, more, {"eighth"}, "", ""), ProgramEnd);
  EXPECT_EQ(rowText(s.run.console.page(0), 3, 1, 40), "Error: Windows - not enough vidow pages ");
  EXPECT_EQ(s.run.console.activePage(), 0);
}

TEST(Pages, NewScreenAndWindowsLargePageLimits) {
  for (bool large : {false, true}) {
    Screen s;
    s.run.console.locate(2, 5);
    int16_t r = 0, c = 0;
    for (int i = 0; i < 7; ++i) NewScreen(s.run, r, c);
    EXPECT_EQ(s.run.console.shownPage(), 7);
    if (large) {
      WindowRec w = plainWindow(0, 2, 2);
      EXPECT_THROW(WindowsLarge(s.run, w, 10, 5, {"a"}, "", ""), ProgramEnd);
      EXPECT_EQ(rowText(s.run.console.page(0), 2, 5, 49), "Error: WindowsLarge - not enough vidow pages ");
    } else {
      EXPECT_THROW(NewScreen(s.run, r, c), ProgramEnd);
      EXPECT_EQ(rowText(s.run.console.page(0), 2, 5, 46), "Error: NewScreen - not enough vidow pages ");
    }
  }
}

TEST(Pages, NewScreenGivesTheCursorAndRestoreStopsAtTheBase) {
  Screen s;
  s.run.console.locate(12, 34);
  int16_t r = 0, c = 0;
  NewScreen(s.run, r, c);
  EXPECT_EQ(r, 12);
  EXPECT_EQ(c, 34);
  EXPECT_EQ(s.run.console.activePage(), 1);
  EXPECT_EQ(s.run.console.shownPage(), 1);
  RestoreScreen(s.run);
  RestoreScreen(s.run);
  EXPECT_EQ(s.run.console.shownPage(), 0);
  int16_t mode = 0, cols = 0, page = -1;
  VideoState(s.run, mode, cols, page);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(cols, 80);
  EXPECT_EQ(page, 0);
}

std::vector<std::string> numberedLines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("Line " + std::to_string(i));
  return lines;
}

// Rows 2-23 on columns 2-22 of a list at row 2, column 2, 16 wide, 20 rows.
TEST(WindowsLarge, EndShowsTheLastPageWithTheThumbOnTheLastRow) {
  Screen s;
  s.term.keys({key::End, 'q'});
  WindowRec w = plainWindow(0, 2, 2, 2);
  WindowsLarge(s.run, w, 16, 20, numberedLines(30), "", "");
  EXPECT_EQ(w.Result, 30);
  EXPECT_EQ(s.run.ui.SelectLineLarge, 20);

  const Page& first = s.term.presented().front();
  EXPECT_EQ(rowText(first, 2, 2, 23), "╔═══════════════════╗ ");
  EXPECT_EQ(rowText(first, 3, 2, 23), "║ Line 1           ░║█");
  EXPECT_EQ(rowText(first, 4, 2, 23), "║ Line 2           █║█");  // thumb: 19 * 1 / 30 + 1 rounds to 2
  EXPECT_EQ(rowText(first, 23, 2, 23), "╚═══════════════════╝░");
  EXPECT_EQ(rowText(first, 24, 2, 23), " ░░░░░░░░░░░░░░░░░░░░░");
  EXPECT_EQ(rowBg(first, 3, 2, 23), "53" + std::string(16, '7') + "3350");

  const Page& atEnd = s.term.presented().back();
  EXPECT_EQ(rowText(atEnd, 3, 2, 23), "║ Line 11          ░║█");
  EXPECT_EQ(rowText(atEnd, 22, 2, 23), "║ Line 30          █║█");
  EXPECT_EQ(rowBg(atEnd, 22, 4, 19), std::string(16, '7'));
  EXPECT_EQ(rowBg(atEnd, 22, 21, 21), "7");  // the thumb in select colours
  EXPECT_EQ(rowBg(atEnd, 3, 4, 19), std::string(16, '3'));
  EXPECT_EQ(rowText(atEnd, 4, 21, 21), "░");
}

TEST(WindowsLarge, ScrollKeys) {
  struct Case {
    std::vector<int16_t> keys;
    int16_t result;
  } cases[] = {
      {{key::Enter}, 1},
      {{key::PgDn, key::Enter}, 20},
      {{key::PgDn, key::PgDn, key::Enter}, 30},
      {{key::PgDn, key::Down, key::Down, key::Enter}, 22},
      {{key::End, key::PgUp, key::Enter}, 11},
      {{key::End, key::PgUp, key::PgUp, key::Enter}, 1},
      {{key::End, key::Home, key::Enter}, 1},
      {{key::Up, key::Down, key::Enter}, 2},
      {{key::End, key::Down, key::Down, key::Enter}, 30},
      {{key::Esc}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    Screen s;
    for (int16_t k : c.keys) s.term.key(k);
    WindowRec w = plainWindow(0, 2, 2, 2);
    WindowsLarge(s.run, w, 16, 20, numberedLines(30), "", "");
    EXPECT_EQ(w.Result, c.result);
  }
}

TEST(WindowsLarge, RowsAreCutToTheLinesAndThumbRoundsHalfToEven) {
  Screen s;
  s.term.keys({key::Down, key::Enter});
  WindowRec w = plainWindow(0, 5, 5, 1);
  WindowsLarge(s.run, w, 6, 10, numberedLines(2), "", "");
  EXPECT_EQ(w.Result, 2);
  const auto& frames = s.term.presented();
  // Two rows only; the thumb at 1 * 1 / 2 + 1 = 1.5 -> row 1, then at 1 * 2 / 2 + 1 = 2.
  EXPECT_EQ(rowText(frames.front(), 6, 5, 15), "│ Line 1 █│");
  EXPECT_EQ(rowText(frames.front(), 7, 5, 15), "│ Line 2 ░│");
  EXPECT_EQ(rowText(frames.front(), 8, 5, 16), "└─────────┘░");
  EXPECT_EQ(rowText(frames.back(), 6, 14, 14), "░");
  EXPECT_EQ(rowText(frames.back(), 7, 14, 14), "█");
}

TEST(WindowsLarge, RemembersTheHighlightedRow) {
  Screen s;
  s.term.keys({key::Down, key::Down, key::Enter, key::Enter});
  WindowRec w = plainWindow(0, 2, 2, 2);
  WindowsLarge(s.run, w, 16, 5, numberedLines(30), "", "");
  EXPECT_EQ(w.Result, 3);
  WindowsLarge(s.run, w, 16, 5, numberedLines(30), "", "");
  EXPECT_EQ(w.Result, 3);
}

TEST(WindowsLarge, MouseScrollsFromAboveAndChoosesInside) {
  MouseScreen s;
  s.run.ui.MouseShown = 1;  // the list itself does not show the pointer
  // List at row 5: rows 6-10 visible. A move above it scrolls one line; the button
  // held there goes on scrolling on each pass; then press row 7.
  s.term.key(key::End).mouseAt(3, 8, false).key(0).mouseAt(3, 8, true).key(0).mouseAt(7, 8, true);
  WindowRec w = plainWindow(0, 5, 2, 2);
  WindowsLarge(s.run, w, 16, 5, numberedLines(30), "", "");
  // End: offset 25; the move scrolls to 24, the pass after it (button up) leaves it,
  // the press and the held pass scroll to 22; row 2 of the visible part is line 24.
  EXPECT_EQ(w.Result, 24);
}

// A pointer the terminal reported once and that then rests inside a list (or one the
// program parked there) must not take the highlight back from the keys on every pass.
TEST(WindowsLarge, KeysMoveTheHighlightWhileThePointerRestsInside) {
  MouseScreen s;
  s.run.ui.MouseShown = 1;
  s.term.mouseAt(7, 8, false).keys({key::Down, key::Down, key::PgDn, key::PgDn, key::Enter});
  WindowRec w = plainWindow(0, 5, 2, 2);
  WindowsLarge(s.run, w, 16, 5, numberedLines(30), "", "");
  // The move puts the highlight on row 2; Down twice: row 4; PgDn: row 5; PgDn: lines 6-10.
  EXPECT_EQ(w.Result, 10);
}

TEST(Windows, KeysMoveTheHighlightWhileThePointerRestsInside) {
  MouseScreen s;
  s.term.mouseAt(7, 14, false).keys({key::Down, key::Enter});
  WindowRec w = plainWindow(2, 5, 10);
  Windows(s.run, w, {"One", "Two", "Three"}, "", "");
  EXPECT_EQ(w.Result, 3);
}

TEST(WindowsLarge, BadListsAreReported) {
  struct Case {
    int16_t row, width, rows;
    int lines;
    const char* message;
  } cases[] = {
      {2, 16, 20, 0, " WindowsLarge - text array dimensioned incorrectly "},
      {4, 16, 20, 30, " WindowsLarge - part of window is off screen "},
      {2, 75, 5, 30, " WindowsLarge - part of window is off screen "},
      {2, 16, 0, 30, " WindowsLarge - part of window is off screen "},
      {2, -5, 5, 30, " WindowsLarge - part of window is off screen "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Screen s;
    s.term.key('n');
    WindowRec w = plainWindow(0, c.row, 2, 2);
    EXPECT_THROW(WindowsLarge(s.run, w, c.width, c.rows, numberedLines(c.lines), "", ""), ProgramEnd);
    EXPECT_TRUE(pageHas(s.lastFrame(), c.message));
  }
}

TEST(DisplayWindow, CentredInTheConfiguredColours) {
  Screen s;
  // Longest line 17 + 4 = 21: 40 - 10.5 rounds to the even 10, so column 30.
  int16_t k = 0;
  s.term.key('x');
  k = DisplayWindow(s.run, 8, "", {std::string(17, 'a')}, "", 1);
  EXPECT_EQ(k, 'x');
  const Page& shown = s.term.presented().back();
  EXPECT_EQ(rowText(shown, 9, 29, 51), " ║ aaaaaaaaaaaaaaaaa ║█");
  const Settings& st = s.run.settings;
  std::string edge(1, "0123456789ABCDEF"[st.ColTitles]);
  EXPECT_EQ(rowFg(shown, 9, 30, 30), edge);
  EXPECT_EQ(rowFg(shown, 9, 32, 32), std::string(1, "0123456789ABCDEF"[st.ColChoice]));
  EXPECT_EQ(rowBg(shown, 9, 32, 32), std::string(1, "0123456789ABCDEF"[st.ColBorder]));
  // A window with a wait is gone again afterwards.
  EXPECT_EQ(s.run.console.shownPage(), 0);

  // 19 + 4 = 23: 40 - 11.5 rounds to the even 12, so column 28; Mode 0 stays up.
  DisplayWindow(s.run, 8, "", {std::string(19, 'b')}, "", 0);
  EXPECT_EQ(s.run.console.shownPage(), 1);
  EXPECT_EQ(rowText(s.shown(), 9, 27, 29), " ║ ");
  // A title longer than the lines widens the window.
  RestoreScreen(s.run);
  DisplayWindow(s.run, 8, std::string(30, 't'), {"c"}, "", 0);
  EXPECT_EQ(rowText(s.shown(), 9, 24, 26), " ║ ");
}

// Too wide for the screen: a message is folded onto more lines, a selection list's
// line is cut, so that its choices keep their numbers.
TEST(DisplayWindow, LinesWiderThanTheScreenAreFoldedOrInAListCut) {
  Screen s;
  const std::string wide = std::string(60, 'a') + " " + std::string(30, 'b');
  s.term.key('x');
  EXPECT_EQ(DisplayWindow(s.run, 8, "", {wide}, "", 1), 'x');
  EXPECT_TRUE(pageHas(s.lastFrame(), "║ " + std::string(60, 'a') + " ║"));
  EXPECT_TRUE(pageHas(s.lastFrame(), "║ " + std::string(30, 'b') + std::string(30, ' ') + " ║"));

  s.term.keys({key::Down, key::Enter});
  s.run.ui.SelectLine = 1;
  EXPECT_EQ(DisplayWindow(s.run, 8, "", {wide, "Second"}, "", 2), 2);
  EXPECT_TRUE(pageHas(s.lastFrame(), "║ " + std::string(60, 'a') + " " + std::string(13, 'b') + " ║"));
}

bool sameCells(const Page& a, const Page& b) {
  return std::memcmp(a.cells.data(), b.cells.data(), sizeof a.cells) == 0;
}

// The lines may come as views instead of strings: the same window, cell for cell,
// also where its lines are folded or cut and where its texts run off the screen.
TEST(DisplayWindow, LinesAsViewsDrawWhatLinesAsStringsDraw) {
  const std::string wide = std::string(60, 'a') + " " + std::string(30, 'b');
  const std::string title(90, 't');
  struct Case {
    int16_t row, mode;
    std::string title;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {5, 0, " T ", {"One", "Two lines", ""}},
      {3, 0, "", {wide, "short"}},
      {3, 2, " List ", {wide, "Second", "Third"}},
      {22, 0, title, {"low"}},
  };
  for (const Case& c : cases) {
    Screen strings, views;
    for (Screen* s : {&strings, &views}) {
      s->term.key(key::Enter);
      s->run.ui.SelectLine = 2;
    }
    const int16_t a = DisplayWindow(strings.run, c.row, c.title, c.lines, " B ", c.mode);
    const std::vector<std::string_view> shown(c.lines.begin(), c.lines.end());
    const int16_t b = DisplayWindow(views.run, c.row, c.title, shown, " B ", c.mode);
    EXPECT_EQ(a, b) << c.lines[0];
    ASSERT_EQ(strings.term.presented().size(), views.term.presented().size());
    if (c.mode != 0) {
      EXPECT_TRUE(sameCells(strings.lastFrame(), views.lastFrame())) << c.lines[0];
    }
    EXPECT_TRUE(sameCells(strings.run.console.page(1), views.run.console.page(1))) << c.lines[0];
  }
}

// A title wider than the screen is cut at both edges; the cells beyond it keep the frame.
TEST(Windows, TitleWiderThanTheScreenIsCutAtBothEdges) {
  Screen s;
  WindowRec w = plainWindow(0, 3, 1);
  std::string title;
  for (int i = 0; i < 90; ++i) title += static_cast<char>('A' + i % 26);
  Windows(s.run, w, {"ab"}, title, "");
  // The frame runs from column 1 to 6: the title is centred on column 4, from -41 on.
  EXPECT_EQ(rowText(s.shown(), 3, 1, 48), title.substr(42));
  EXPECT_EQ(rowText(s.shown(), 3, 49, 50), "  ");
  EXPECT_EQ(rowText(s.shown(), 4, 1, 7), "│ ab │█");
}

TEST(DisplayWindow, GetResponseSetsTheTextColoursAfterwards) {
  Screen s;
  s.run.console.color(1, 2, 3);
  s.term.key('y');
  EXPECT_EQ(GetResponse(s.run, 10, " Sure? ", " y/n "), 'y');
  EXPECT_EQ(s.run.console.fg(), s.run.settings.ColText);
  EXPECT_EQ(s.run.console.bg(), s.run.settings.ColBackground);
  EXPECT_EQ(s.run.console.border(), s.run.settings.ColBorder);
  EXPECT_EQ(s.run.console.shownPage(), 0);
}

TEST(Windows, TrapHandlerWindowInsideTheWaitLeavesTheListIntact) {
  Screen s;
  s.run.console.installTrap(Trap::F1, [&] {
    WindowRec help = plainWindow(1, 12, 12);
    Windows(s.run, help, {"help"}, "", "");
    RestoreScreen(s.run);
  });
  s.run.console.enableTrap(Trap::F1);
  s.term.keys({key::Down, key::F1, 'z', key::Enter});
  WindowRec w = plainWindow(2, 5, 10);
  Windows(s.run, w, {"One", "Two", "Three"}, "", "");
  EXPECT_EQ(w.Result, 2);
  EXPECT_EQ(s.run.console.shownPage(), 1);
  EXPECT_FALSE(pageHas(s.shown(), "help"));
}

// Notes what the log file holds whenever the program waits for a key.
class LogWatchingTerminal : public test::ScriptedTerminal {
 public:
  explicit LogWatchingTerminal(std::filesystem::path log) : log_(std::move(log)) {}
  int16_t readKey(int timeoutMs) override {
    if (timeoutMs > 0) {
      std::ifstream in(log_, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      seen.push_back(ss.str());
    }
    return ScriptedTerminal::readKey(timeoutMs);
  }
  std::vector<std::string> seen;

 private:
  std::filesystem::path log_;
};

struct LogDir {
  std::string read() const {
    std::ifstream in(dir / "run.log", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  test::TempDir tmp{"kl_keylog"};
  const std::filesystem::path dir = tmp.path();
};

TEST(KeyReads, TheLogIsOnDiskWhileAQuestionWaits) {
  LogDir d;
  LogWatchingTerminal term(d.dir / "run.log");
  kl::Run run(&term);
  run.settings.LogFile = (d.dir / "run.log").string();
  OpenLog(run, false);
  LogLine(run, "  RIN #    7 <Comp>     9: SMITH, John");
  LogText(run, "an open line");  // not a whole line yet: it waits for its end
  term.keys({'y', 'x'});
  EXPECT_EQ(GetResponse(run, 1, "Do you want to save these changes?", " y/n "), 'y');
  LogLine(run, " is ended");
  EXPECT_EQ(WaitKey(run), 'x');
  CloseLog(run);
  ASSERT_EQ(term.seen.size(), 2u);
  EXPECT_EQ(term.seen[0], "  RIN #    7 <Comp>     9: SMITH, John\r\n");
  EXPECT_EQ(term.seen[1], "  RIN #    7 <Comp>     9: SMITH, John\r\nan open line is ended\r\n");
}

// Keys (and mouse changes) already there are read at once: no wait, so the log need
// not be written for them.
class TypedAheadTerminal : public Terminal {
 public:
  struct Event {
    int16_t key;
    bool mouse;
    MouseState state;
  };
  std::deque<Event> events;
  int waits = 0;
  void present(const Page&, int) override {}
  int16_t readKey(int timeoutMs) override {
    if (events.empty()) {
      if (timeoutMs > 0 && ++waits > 100) throw test::ScriptExhausted("no more events");
      return 0;
    }
    const Event e = events.front();
    events.pop_front();
    if (!e.mouse) return e.key;
    mouse_ = e.state;
    return 0;
  }
  bool mousePresent() override { return true; }
  MouseState mouse() override { return mouse_; }
  void moveMouse(int, int) override {}
  void showMouse(bool) override {}
  void beep() override {}

 private:
  MouseState mouse_;
};

TEST(KeyReads, KeysTypedAheadAreTakenAtOnceAndAClickIsNotLost) {
  LogDir d;
  TypedAheadTerminal term;
  kl::Run run(&term);
  run.ui.UseMouse = 1;
  run.settings.LogFile = (d.dir / "run.log").string();
  OpenLog(run, false);
  LogLine(run, "first");
  term.events = {{'y', false, {}}};
  EXPECT_EQ(GetResponse(run, 1, "Sure?", " y/n "), 'y');
  EXPECT_EQ(d.read(), "");  // the answer was there: nothing waited

  // A click typed ahead: the press and the release both wait in the input. The press
  // is seen by the menu before the release is read.
  const auto at = [](int row, int col, bool left) { return MouseState{left, false, (col - 1) * 8, (row - 1) * 8}; };
  term.events = {{0, true, at(7, 14, true)}, {0, true, at(7, 14, false)}};
  WindowRec w = plainWindow(2, 5, 10);
  Windows(run, w, {"One", "Two", "Three"}, "", "");
  EXPECT_EQ(w.Result, 2);

  // Nothing typed ahead: the log goes out before the wait.
  term.events.clear();
  EXPECT_THROW(WaitKey(run), test::ScriptExhausted);
  EXPECT_EQ(d.read(), "first\r\n");
  CloseLog(run);
}

}  // namespace
}  // namespace kl
