// The progress bars and the progress display.
#include "runctl/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "core/run.h"
#include "support/scripted_terminal.h"
#include "ui/help.h"

namespace kl {
namespace {

using test::rowText;
using test::ScriptedTerminal;

// Needed because a bar character takes several bytes in UTF-8, while the count constructor of
// std::string repeats a single char. A count of zero or less gives an empty string.
std::string Repeat(const char* utf8, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += utf8;
  return s;
}
const char* const kBlock = "\u2588";

TEST(ProgressBar, LengthIsTheRoundedShareOf36Blocks) {
  struct Case {
    int16_t count, total;
    int blocks;
    const char* counts;  // columns Col + 3 .. Col + 14
  };
  // The length is 36 * count / total, rounded and held within 0 to 36: 1 of 72 is 0.5 and gives
  // one block, 1 of 73 is about 0.49 and gives none. 30000 * 36 does not fit in 16 bits, so that
  // case also checks the width of the arithmetic.
  const Case cases[] = {
      {0, 0, 0, "    0      0"},  // no records at all: an empty bar
      {5, 0, 0, "    5      0"},
      {0, 10, 0, "    0     10"},
      {1, 72, 1, "    1     72"},  // exactly half a block rounds up
      {1, 73, 0, "    1     73"},
      {18, 36, 18, "   18     36"},
      {30000, 30000, 36, "30000  30000"},
      {40, 36, 36, "   40     36"},  // never past the end of the bar
      {-3, 10, 0, "   -3     10"},
      {-12345, 10, 0, "%-12345   10"},  // too wide for the five places: marked, in full
  };
  for (const Case& c : cases) {
    ScriptedTerminal term;
    kl::Run run(&term);
    run.console.color(7, 1);
    run.console.cls();
    ProgressBar(run, 16, 2, c.count, c.total);
    const Page& p = run.console.page(0);
    SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.total));
    // Compares 37 columns, one more than the longest bar, so a block drawn past the end would
    // show.
    EXPECT_EQ(rowText(p, 16, 2, 38), Repeat(kBlock, c.blocks) + std::string(37 - c.blocks, ' '));
    // Two places of five columns with two blanks between them. "%-12345" runs over its own place
    // and uses up both blanks, while the total stays in its columns.
    EXPECT_EQ(rowText(p, 17, 5, 16), c.counts);
    if (c.blocks > 0) {
      EXPECT_EQ(test::rowFg(p, 16, 2, 2), "4");  // red on the background it found
      EXPECT_EQ(test::rowBg(p, 16, 2, 2), "1");
    }
  }
}

// ---- The run screen and the progress display ----

class ProgressScreens : public ::testing::Test {
 protected:
  // The counts are chosen to give bars of different lengths: 36 of 72 is 18 blocks, 1 of 20 is 1.8
  // and so 2 blocks, 2 of 8 is 9 blocks. NumNoteCompared1 is not set here and is expected to show
  // as 0.
  ProgressScreens() : run(&term) {
    PafState& p = run.paf;
    p.Title1 = "Smith family";
    p.Submitter1 = "Ann Smith";
    p.Title2 = "Jones family";
    p.Submitter2 = "Bob Jones";
    p.NumNames1 = 120;
    p.NumNames2 = 45;
    p.NumIndiv1 = 72;
    p.NumIndiv2 = 30;
    p.NumMarr1 = 20;
    p.NumMarr2 = 10;
    p.NumNote1 = 0;  // no notes in Source #1
    p.NumNote2 = 8;
    run.counters.NumIndivCompared1 = 36;
    run.counters.NumIndivCompared2 = 30;
    run.counters.NumMarrCompared1 = 1;
    run.counters.NumMarrCompared2 = 5;
    run.counters.NumNoteCompared2 = 2;
    run.console.color(run.settings.ColText, run.settings.ColBackground);
    run.console.cls();
  }
  std::string row(int page, int r) { return rowText(run.console.page(page), r); }
  // One blank column, then 36 cells, the unfilled ones in light shade.
  static std::string Bar(int blocks) { return " " + Repeat(kBlock, blocks) + Repeat("\u2591", 36 - blocks); }

  // The run is given a pointer to this terminal, so it is declared first: it is built before the
  // run and destroyed after it.
  ScriptedTerminal term;
  kl::Run run;
};

const char* const kScale = "0       25%      50%      75%     100%";

TEST_F(ProgressScreens, RunScreenShowsEmptyNameBarsAndCounts) {
  DrawRunScreen(run);
  EXPECT_EQ(row(0, 11), "*** Original / Source #1 ****************************** Compared / Source #2 ** ");
  EXPECT_EQ(row(0, 12), "  Title     :Smith family             * Title     :Jones family                 ");
  EXPECT_EQ(row(0, 15), std::string(kScale) + "*" + kScale + "   ");
  EXPECT_EQ(row(0, 16), Bar(0) + " *" + Bar(0) + "    ");
  EXPECT_EQ(row(0, 17), "          /  120 :Name Entries        *          /   45 :Name Entries           ");
  EXPECT_EQ(row(0, 18), std::string(38, ' ') + "*" + std::string(41, ' '));
}

TEST_F(ProgressScreens, ProgressDisplayShowsEveryBarOfBothSources) {
  ProgressDisplay(run);
  EXPECT_EQ(row(0, 4).substr(30, 19), " Kinloom, Ver 2.03 ");
  EXPECT_EQ(row(0, 6).substr(27, 24), " for PAF DATA FILES 2.x ");
  EXPECT_EQ(row(0, 13), "  Submitter :Ann Smith                * Submitter :Bob Jones                    ");
  const std::vector<std::string> expected = {
      std::string(kScale) + "*" + kScale + "   ",
      Bar(36) + " *" + Bar(36) + "    ",
      "      120 /  120 :Name Entries        *       45 /   45 :Name Entries           ",
      Bar(18) + " *" + Bar(36) + "    ",
      "       36 /   72 :RIN Entries         *       30 /   30 :RIN Entries            ",
      Bar(2) + " *" + Bar(18) + "    ",
      "        1 /   20 :MRIN entries        *        5 /   10 :MRIN entries           ",
      Bar(0) + " *" + Bar(9) + "    ",
      "        0 /    0 :Note Segments       *        2 /    8 :Note Segments          ",
  };
  // Row 15 holds the scale; below it each bar is followed by the row with its counts, down to row
  // 23.
  for (int i = 0; i < static_cast<int>(expected.size()); ++i)
    EXPECT_EQ(row(0, 15 + i), expected[i]) << "row " << 15 + i;
}

TEST_F(ProgressScreens, F5ShowsTheProgressOnItsOwnPageOnce) {
  int shown = 0;
  run.console.installTrap(Trap::F5, [&] {
    ++shown;
    ProgressScreen(run);
  });
  run.console.installTrap(Trap::F3, [] {});
  FunKey(run, 5, 1);
  FunKey(run, 3, 0);  // as while the names are cross-referenced
  // Colours set just before the key presses, so that the checks below can tell whether the
  // progress page put them back.
  run.console.color(14, 2);
  // The first F5 runs the handler from within waitKey, 'x' leaves the progress page, the second F5
  // finds its trap off, and 'z' is the key waitKey returns.
  term.keys({key::F5, 'x', key::F5, 'z'});
  EXPECT_EQ(run.console.waitKey(), 'z');

  EXPECT_EQ(shown, 1);  // the second press waits for a record screen to offer F5 again
  EXPECT_FALSE(run.console.trapEnabled(Trap::F5));
  EXPECT_FALSE(run.console.trapEnabled(Trap::F3));
  EXPECT_EQ(run.console.shownPage(), 0);
  EXPECT_EQ(run.console.fg(), 14);
  EXPECT_EQ(run.console.bg(), 2);
  EXPECT_EQ(row(1, 17).substr(0, 33), "      120 /  120 :Name Entries   ");
  EXPECT_EQ(row(1, 25).substr(0, 11), " F1 - HELP ");
  EXPECT_EQ(row(1, 25).substr(12, 19), std::string(19, ' '));  // the stop key stays off
  EXPECT_EQ(row(1, 25).substr(32, 23), std::string(23, ' '));
  // The main page is left as it was: its F5 label is still there although the trap is now off.
  EXPECT_EQ(row(0, 25).substr(32, 23), " F5 - DISPLAY PROGRESS ");
}

}  // namespace
}  // namespace kl
