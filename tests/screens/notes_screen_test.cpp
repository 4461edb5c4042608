// The notes screen: the two halves, their header bars, scrolling, the F9 swap and
// the positions one notes screen hands on to the next.
#include "screens/notes_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run.h"
#include "support/scripted_terminal.h"

namespace kl {
namespace {

using test::rowText;
using test::ScriptedTerminal;

NoteLines Lines(const std::string& tag, int n) {
  NoteLines l;
  for (int k = 1; k <= n; ++k) l.push_back(tag + " line " + std::to_string(k));
  return l;
}

// Takes several bytes in UTF-8, so a bar is built by repeating the string; std::string(n, ch)
// could not hold the character.
const std::string kShade = "\u2591";
std::string Shades(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kShade;
  return s;
}

class NotesScreen : public ::testing::Test {
 protected:
  NotesScreen() : run(&term) {
    run.console.installTrap(Trap::F9, [this] { SwapNotesHalves(run); });
  }
  // The notes screen stays on page 1 after it is closed: read it there.
  std::string row(int r, int from = 1, int to = kCols) { return rowText(run.console.page(1), r, from, to); }
  // The first line shown of each half, from the row that shows it.
  std::string upperTop() { return row(2, 1, 20); }
  std::string lowerTop() { return row(14, 1, 20); }
  // Pads to the 20 columns that upperTop and lowerTop read, because a row comes back with its
  // trailing blanks.
  static std::string Fit(const std::string& s) {
    std::string f = s;
    f.resize(20, ' ');
    return f;
  }
  void show(const NoteLines& a, const NoteLines& b) {
    DisplayNotes(run, "SMITH, John", static_cast<int16_t>(a.size()), a, static_cast<int16_t>(b.size()), b);
  }

  // Declared before run, which keeps its address: it exists when run is built and is destroyed
  // after it.
  ScriptedTerminal term;
  kl::Run run;
};

TEST_F(NotesScreen, OpensWithBothHalvesAndTheUpperOneActive) {
  NoteLines a = Lines("A", 25), b = Lines("B", 15);
  a[2] = std::string(85, 'x');
  term.key(key::Esc);
  show(a, b);

  // The active bar is 33 columns of help, 10 blanks, the 26-column title and 11 blanks: 80 in all.
  // The inactive bar centres the same title between two runs of 27 shades.
  EXPECT_EQ(row(1), "Curser Keys to Move, (ESC) to end" + std::string(10, ' ') + " Notes #1 for SMITH, John " +
                        std::string(11, ' '));
  EXPECT_EQ(row(13), Shades(27) + " Notes #2 for SMITH, John " + Shades(27));
  // Each half shows ten lines, on rows 2 to 11 and 14 to 23, which leaves rows 12 and 24 blank.
  for (int k = 1; k <= 10; ++k) {
    if (k != 3) {
      EXPECT_EQ(row(1 + k, 1, 20), Fit("A line " + std::to_string(k)));
    }
    EXPECT_EQ(row(13 + k, 1, 20), Fit("B line " + std::to_string(k)));
  }
  EXPECT_EQ(row(4), std::string(80, 'x'));  // cut at the edge
  EXPECT_EQ(row(12), std::string(kCols, ' '));
  EXPECT_EQ(row(24), std::string(kCols, ' '));
  EXPECT_EQ(row(25, 1, 11), " F1 - HELP ");
  // F9 is offered while the screen is up, and gone with it.
  ASSERT_FALSE(term.presented().empty());
  // The label is wiped on closing, so it is looked for in the frames presented earlier, in one
  // that also shows the first note line.
  bool offered = false;
  for (const Page& p : term.presented())
    if (rowText(p, 2, 1, 8) == "A line 1" && rowText(p, 25, 57, 74) == " F9 - SWAP SCREEN ") offered = true;
  EXPECT_TRUE(offered);
  EXPECT_EQ(row(25, 57, 74), std::string(18, ' '));
  EXPECT_FALSE(run.console.trapEnabled(Trap::F9));
  EXPECT_EQ(run.console.shownPage(), 0);
}

TEST_F(NotesScreen, KeysMoveTheActiveHalfWithinItsList) {
  struct Case {
    std::vector<int16_t> keys;
    const char* upperTop;
  };
  // 25 lines: the last first line is 15 (lines 15..24 shown).
  const Case cases[] = {
      {{key::Down}, "A line 2"},
      {{key::End}, "A line 15"},
      {{key::End, key::Up}, "A line 14"},
      {{key::End, key::Home}, "A line 1"},
      {{key::PgUp}, "A line 1"},
      {{key::PgDn}, "A line 11"},
      {{key::PgDn, key::PgDn}, "A line 15"},
      {{key::PgDn, key::PgUp}, "A line 1"},
      {{'x', key::Left}, "A line 1"},
  };
  // Each case gets its own terminal and Run, since positions are kept from one notes screen to the
  // next and would shift the starting line. PgDn moves ten lines: 1, 11, then 21 is held at 15.
  for (const Case& c : cases) {
    ScriptedTerminal t;
    kl::Run r(&t);
    for (int16_t k : c.keys) t.key(k);
    t.key('q');
    const NoteLines a = Lines("A", 25), b = Lines("B", 15);
    DisplayNotes(r, "X", 25, a, 15, b);
    EXPECT_EQ(rowText(r.console.page(1), 2, 1, 20), Fit(c.upperTop)) << c.upperTop;
    EXPECT_EQ(rowText(r.console.page(1), 14, 1, 20), Fit("B line 1"));
    // Fails if the screen closed before it had read the whole script, so that 'x' and Left are
    // known to be ignored and not taken as an end.
    EXPECT_TRUE(t.exhausted());
  }
}

TEST_F(NotesScreen, ListsScrollAsFarAsNoteLinesDimensionsThem) {
  run.settings.NoteLines = 30;
  term.keys({key::End, key::Esc});
  show(Lines("A", 25), Lines("B", 15));
  EXPECT_EQ(upperTop(), Fit("A line 20"));
  EXPECT_EQ(row(7, 1, 20), Fit("A line 25"));  // the note's last line can be reached
  EXPECT_EQ(row(8, 1, 20), Fit(""));
}

TEST_F(NotesScreen, F9MakesTheLowerHalfScrollAndSwapsTheBars) {
  term.keys({key::F9, key::Down, key::Down, 'Q'});
  show(Lines("A", 25), Lines("B", 15));
  EXPECT_EQ(upperTop(), Fit("A line 1"));
  EXPECT_EQ(lowerTop(), Fit("B line 3"));
  EXPECT_EQ(row(1), Shades(27) + " Notes #1 for SMITH, John " + Shades(27));
  EXPECT_EQ(row(13, 1, 33), "Curser Keys to Move, (ESC) to end");
  EXPECT_EQ(row(13, 44, 69), " Notes #2 for SMITH, John ");
}

TEST_F(NotesScreen, NextScreenResumesTheLastPositionsWithinItsLists) {
  term.keys({key::End, key::F9, key::Down, key::Esc});
  show(Lines("A", 25), Lines("B", 15));
  EXPECT_EQ(upperTop(), Fit("A line 15"));
  EXPECT_EQ(lowerTop(), Fit("B line 2"));

  // Longer lists: the same lines again; the upper half scrolls again after F9.
  term.key(key::Esc);
  show(Lines("C", 40), Lines("D", 40));
  EXPECT_EQ(upperTop(), Fit("C line 15"));
  EXPECT_EQ(lowerTop(), Fit("D line 2"));

  // Shorter lists: as far down as they allow.
  term.key(key::Esc);
  // With 12 lines the upper half can start no lower than 12 - 10 = 2, so 15 is pulled back to 2.
  // With 10 lines the result would be 0, and the first line is held at 1.
  show(Lines("E", 12), Lines("F", 10));
  EXPECT_EQ(upperTop(), Fit("E line 2"));
  EXPECT_EQ(lowerTop(), Fit("F line 1"));
}

TEST_F(NotesScreen, NothingToShowOpensNoScreen) {
  // The counts decide, not the vectors: both lists hold ten lines, yet 0 and -1 open nothing. No
  // key is scripted, as no screen should wait for one.
  DisplayNotes(run, "X", 0, Lines("A", 10), -1, Lines("B", 10));
  EXPECT_EQ(run.console.shownPage(), 0);
  EXPECT_TRUE(term.presented().empty() || rowText(term.presented().back(), 1) == std::string(kCols, ' '));
}

TEST_F(NotesScreen, HeaderBarsCutLongTitles) {
  const std::string t60(60, 't');
  NotesHeader(run, 5, 1, t60);
  // Beside the help the title has columns 34 to 80, which is 47: two blanks, 43 letters, two
  // blanks.
  EXPECT_EQ(rowText(run.console.page(0), 5, 34, 80), "  " + std::string(43, 't') + "  ");
  NotesHeader(run, 6, 0, t60);
  EXPECT_EQ(rowText(run.console.page(0), 6), Shades(9) + " " + t60 + " " + Shades(9));
  // At 100 letters the title is cut to 77, and with one leading blank and a shade at each end the
  // row is full, so the blank after the title is gone.
  NotesHeader(run, 7, 0, std::string(100, 'u'));
  EXPECT_EQ(rowText(run.console.page(0), 7), Shades(1) + " " + std::string(77, 'u') + Shades(1));
}

}  // namespace
}  // namespace kl
