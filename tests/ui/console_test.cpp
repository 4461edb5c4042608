/*
 * Drives a Console over a scripted terminal that supplies the keys and keeps the presented frames.
 * The output tests write to a page and read its cells back, checking text, colours and where the
 * cursor ends up. The key tests script the presses first, then check which ones reach the caller,
 * which run a trap's handler and in what order. The last tests cover a terminal with no key left
 * to give and one that has gone away.
 */
#include "ui/console.h"

#include <gtest/gtest.h>

#include "core/program_end.h"
#include "support/scripted_terminal.h"

namespace kl {
namespace {

TEST(Console, WritesAreCutAtTheEdgeOfThePage) {
  test::ScriptedTerminal term;
  Console con(&term);
  con.color(7, 1);
  con.locate(25, 75);
  // Columns 75 to 80 hold six cells, so 194 of the 200 characters are dropped rather than carried
  // to another row.
  con.print(std::string(200, 'x'));
  EXPECT_EQ(test::rowText(con.page(0), 25, 75, 80), "xxxxxx");
  EXPECT_EQ(con.screenChar(24, 1), ' ');
}

// Every byte and every length (the cells are written several at a time), from
// several columns, the cursor left just past the last cell written.
TEST(Console, PrintWritesEachByteInTheCurrentColours) {
  test::ScriptedTerminal term;
  Console con(&term);
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  for (int len = 0; len <= 20; ++len) {
    for (int col : {1, 3, 70, 80}) {
      // The colours change with the length, so a cell that kept the attribute of an earlier round
      // is noticed.
      con.color(len % 16, (len + 3) % 8);
      con.cls();
      con.locate(2, col);
      // The longest slice starts at 20 * 11 = 220 and ends before 240, inside the 256 bytes.
      const std::string text = bytes.substr(static_cast<size_t>(len * 11), static_cast<size_t>(len));
      con.print(text);
      // From column 70 only 11 cells remain, and from column 80 only one; the cursor may then
      // stand at column 81, past the edge.
      const int written = std::min(len, 81 - col);
      EXPECT_EQ(con.col(), col + written) << len << " " << col;
      for (int c = 1; c <= 80; ++c) {
        const bool inside = c >= col && c < col + written;
        const uint8_t ch = inside ? static_cast<uint8_t>(text[static_cast<size_t>(c - col)]) : ' ';
        ASSERT_EQ(con.screenChar(2, c), ch) << len << " " << col << " " << c;
        ASSERT_EQ(con.screenAttr(2, c), con.attr()) << len << " " << col << " " << c;
      }
      // Nothing has wrapped to the next row, even when the text was cut.
      ASSERT_EQ(con.screenChar(3, 1), ' ');
    }
  }
}

// A field is its text, then blanks, to its width; cut at column 80. Every length of
// a row, as the cells go in blocks of 4, 8 and 16 with the last block moved back.
TEST(Console, PrintFieldPutsTheTextThenBlanksToItsWidth) {
  test::ScriptedTerminal term;
  Console con(&term);
  std::string bytes;
  for (int b = 0; b < 160; ++b) bytes += static_cast<char>(b + 40);
  for (int len = 0; len <= 80; ++len) {
    for (int col : {1, 2, 41, 77, 80}) {
      for (int width : {0, len / 2, len, len + 3, 80}) {
        con.color(15, 0);
        con.cls();  // blanks in attribute 0x0F around the field
        // The foreground runs from 0 to 14 and so is never the 15 used around the field: a cell
        // written outside the field, or missed inside it, shows in its attribute.
        con.color(len % 15, (len + 1) % 8);
        con.locate(7, col);
        // The last slice, 80 characters from 80, uses up the 160 bytes exactly.
        const std::string text = bytes.substr(static_cast<size_t>(len), static_cast<size_t>(len));
        con.printField(text, static_cast<size_t>(width));
        const int w = std::min(width, 81 - col);
        ASSERT_EQ(con.col(), col + w) << len << " " << col << " " << width;
        for (int c = 1; c <= 80; ++c) {
          const int i = c - col;
          const bool field = i >= 0 && i < w;
          // A width below the text's length cuts the text, while a larger one adds blanks in the
          // field's own colours.
          const uint8_t ch = field && i < len ? static_cast<uint8_t>(text[static_cast<size_t>(i)]) : ' ';
          ASSERT_EQ(con.screenChar(7, c), ch) << len << " " << col << " " << width << " " << c;
          ASSERT_EQ(con.screenAttr(7, c), field ? con.attr() : 0x0F) << len << " " << col << " " << width << " " << c;
        }
        ASSERT_EQ(con.screenAttr(8, 1), 0x0F);
      }
    }
  }
}

TEST(Console, PutTextLeavesTheCursorAndStopsAtTheEdge) {
  test::ScriptedTerminal term;
  Console con(&term);
  con.cls();
  con.locate(3, 4);
  // From column 60 there is room for 21 of the 40 characters.
  con.putText(10, 60, std::string(40, 'y'), 0x1E);
  // Row 26 and column 81 lie just off the page, so these two calls must write nothing.
  con.putText(26, 1, "off the page", 0x1E);
  con.putText(5, 81, "off the page", 0x1E);
  EXPECT_EQ(test::rowText(con.page(0), 10, 59, 80), " " + std::string(21, 'y'));
  EXPECT_EQ(con.screenAttr(10, 80), 0x1E);
  EXPECT_EQ(con.screenAttr(10, 59), con.attr());
  EXPECT_EQ(test::rowText(con.page(0), 5, 1, 80), std::string(80, ' '));
  EXPECT_EQ(con.row(), 3);
  EXPECT_EQ(con.col(), 4);
}

TEST(Console, EndOfLineAtViewportBottomScrollsOnlyTheViewport) {
  test::ScriptedTerminal term;
  Console con(&term);
  con.cls();
  con.locate(1, 1);
  con.print("top");
  con.viewPrint(3, 5);
  // Each text ends its line. The lines a, b and c fill rows 3 to 5, and the end of c scrolls a
  // away; d then goes on row 5 and its end scrolls b away, leaving c, d and a blank row.
  for (const char* t : {"a", "b", "c", "d"}) con.print(t, true);
  EXPECT_EQ(test::rowText(con.page(0), 1, 1, 3), "top");
  EXPECT_EQ(test::rowText(con.page(0), 3, 1, 1), "c");
  EXPECT_EQ(test::rowText(con.page(0), 4, 1, 1), "d");
  EXPECT_EQ(test::rowText(con.page(0), 5, 1, 1), " ");
}

TEST(Console, ActiveAndShownPagesAreIndependent) {
  test::ScriptedTerminal term;
  Console con(&term);
  con.cls();
  // Page 1 starts as a copy of the blank page 0. Printing goes to the active page while present()
  // sends the shown one, so the text stays unseen until page 1 is shown.
  con.copyPage(0, 1);
  con.setActivePage(1);
  con.locate(2, 2);
  con.print("hidden");
  con.present();
  ASSERT_FALSE(term.presented().empty());
  EXPECT_EQ(test::rowText(term.presented().back(), 2, 2, 7), "      ");
  con.setShownPage(1);
  con.present();
  EXPECT_EQ(test::rowText(term.presented().back(), 2, 2, 7), "hidden");
}

TEST(Console, TrapKeyRunsHandlerAndIsNotReturned) {
  test::ScriptedTerminal term;
  term.keys({key::F1, 'a'});
  Console con(&term);
  int helps = 0;
  con.installTrap(Trap::F1, [&] { ++helps; });
  con.enableTrap(Trap::F1);
  // The wait runs the F1 handler on the way and goes on to the next key.
  EXPECT_EQ(con.waitKey(), 'a');
  EXPECT_EQ(helps, 1);
}

TEST(Console, PressWhileSuspendedIsKeptUntilEnabled) {
  test::ScriptedTerminal term;
  term.keys({key::F3, 'a', 'b'});
  Console con(&term);
  int quits = 0;
  con.installTrap(Trap::F3, [&] { ++quits; });
  // The trap is installed but not yet enabled, so F3 is neither handled nor returned; it is held
  // back and 'a' comes through.
  EXPECT_EQ(con.waitKey(), 'a');
  EXPECT_EQ(quits, 0);
  con.enableTrap(Trap::F3);
  EXPECT_EQ(con.waitKey(), 'b');
  EXPECT_EQ(quits, 1);
}

TEST(Console, SameKeyInsideItsOwnHandlerRunsAfterIt) {
  test::ScriptedTerminal term;
  term.keys({key::F1, key::F1, 'x', 'y'});
  Console con(&term);
  int depth = 0, maxDepth = 0, runs = 0;
  con.installTrap(Trap::F1, [&] {
    ++runs;
    maxDepth = std::max(maxDepth, ++depth);
    // A trap does not interrupt its own handler: the second F1 is held during this inner wait and
    // handled once the first run has returned, before 'y' reaches the outer wait.
    if (runs == 1) con.waitKey();  // the second F1 arrives in here, then 'x' ends it
    --depth;
  });
  con.enableTrap(Trap::F1);
  EXPECT_EQ(con.waitKey(), 'y');
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(maxDepth, 1);
}

TEST(Console, TrapAtStepPointKeepsOtherKeysForLater) {
  test::ScriptedTerminal term;
  term.keyDuringWork('z').keyDuringWork(key::F5);
  Console con(&term);
  int progress = 0;
  con.installTrap(Trap::F5, [&] { ++progress; });
  con.enableTrap(Trap::F5);
  // The step point has to read past 'z' to find F5, and must keep 'z' for the next inkey().
  con.checkTraps();
  EXPECT_EQ(progress, 1);
  EXPECT_EQ(con.inkey(), 'z');
}

TEST(Console, WaitingForAMissingKeyFailsClearly) {
  test::ScriptedTerminal term;
  Console con(&term);
  // An empty script throws instead of blocking, so a dialog that asks for one key too many fails
  // its test and does not hang it.
  EXPECT_THROW(con.waitKey(), test::ScriptExhausted);
}

// A terminal that has gone away: every read is "no key" at once.
class LostTerminal : public test::ScriptedTerminal {
 public:
  // Returns at once whatever the timeout, and counts the calls so that a console which keeps
  // polling is caught.
  int16_t readKey(int) override {
    ++reads;
    return 0;
  }
  std::string_view lostReason() const override { return "the terminal was closed"; }
  int reads = 0;
};

// Both ways the console reads keys end the program on the terminal's reason, after one
// read, instead of waiting for a key that cannot come.
TEST(Console, ALostTerminalEndsTheProgramWithItsReason) {
  for (bool stepPoint : {false, true}) {
    SCOPED_TRACE(stepPoint ? "step point" : "key wait");
    LostTerminal term;
    Console con(&term);
    try {
      if (stepPoint) {
        con.checkTraps();
      } else {
        con.waitKey();
      }
      ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.exitCode, 1);
      EXPECT_EQ(e.reason, "the terminal was closed");
    }
    EXPECT_EQ(term.reads, 1);
  }
}

}  // namespace
}  // namespace kl
