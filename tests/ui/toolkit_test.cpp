/*
 * Checks the fixed screen furniture and the missing-file box by drawing on a console held in
 * memory and reading characters and colours back by row and column. Each test builds its own
 * Screen, so colours, cursor and queued keys do not carry over. The drawing helpers are judged on
 * the page itself, the error box on the last frame presented, because its page is gone once the
 * question is answered. Keys must be queued before the call that waits for them.
 */
#include "ui/toolkit.h"

#include <gtest/gtest.h>

#include "core/program_end.h"
#include "core/run.h"
#include "support/screen.h"
#include "support/scripted_terminal.h"
#include "ui/file_errors.h"

namespace kl {
namespace {

using test::rowBg;
using test::rowFg;
using test::rowText;
using test::Screen;

TEST(Toolkit, CenterTitleAroundColumn40InTitleColours) {
  Screen s;
  CenterTitle(s.run, 1, "INDIVIDUAL INFORMATION");
  CenterTitle(s.run, 2, "RIN");
  EXPECT_EQ(rowText(s.page(), 1, 27, 52), "  INDIVIDUAL INFORMATION  ");
  // The 22 letters start at 40 - 11 = 29 and end at 50. One blank on each side is drawn in the
  // title colour too, so 28 to 51 are 5 while 27 and 52 keep the 7 of the cleared screen.
  EXPECT_EQ(rowFg(s.page(), 1, 27, 52), "75555555555555555555555557");
  EXPECT_EQ(rowText(s.page(), 2, 37, 43), "  RIN  ");
  EXPECT_EQ(s.run.console.fg(), s.run.settings.ColText);
  EXPECT_EQ(s.run.console.bg(), s.run.settings.ColBackground);
}

TEST(Toolkit, DividerRunsFromItsRowTo23) {
  Screen s;
  DisplayDivider(s.run, 4);
  for (int r = 1; r <= 25; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(rowText(s.page(), r, 38, 40), r >= 4 && r <= 23 ? " * " : "   ");
  }
  EXPECT_EQ(rowFg(s.page(), 4, 39, 39), "5");
  EXPECT_EQ(s.run.console.fg(), s.run.settings.ColText);
}

TEST(Toolkit, SourceHeader) {
  Screen s;
  SourceHeader(s.run, 3);
  // The pieces come to 3 + 22 + 30 + 22 + 2 = 79 cells, and column 80 stays blank.
  EXPECT_EQ(rowText(s.page(), 3),
            "***" + std::string(" Original / Source #1 ") + std::string(30, '*') + " Compared / Source #2 " + "** ");
  EXPECT_EQ(rowFg(s.page(), 3, 1, 1), "5");
  EXPECT_EQ(s.run.console.border(), s.run.settings.ColBorder);
  EXPECT_EQ(s.run.console.fg(), s.run.settings.ColText);
}

TEST(Toolkit, FreeMemoryLineFieldsAndCursor) {
  struct Case {
    // Thousands count as k, rounded to the nearest: 45600 shows as 46. Negative figures show as 0.
    MemoryFigures figures;
    const char* left;
    const char* right;
  } cases[] = {
      {{45600, 1234}, "String M=46k, Array M= 46k", "Stack =1234"},
      {{8000000000, 8000000}, "String M=99k, Array M=999k", "Stack =9999"},  // held to the fields
      {{-1, -1}, "String M= 0k, Array M=  0k", "Stack =   0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    Screen s;
    // Parked away from row 1, so a cursor left behind by the drawing would show.
    s.run.console.locate(12, 7);
    ShowFreeMemory(s.run, c.figures);
    EXPECT_EQ(rowText(s.page(), 1, 1, 27), std::string(c.left) + " ");
    EXPECT_EQ(rowText(s.page(), 1, 70, 80), c.right);
    EXPECT_EQ(s.run.console.row(), 12);
    EXPECT_EQ(s.run.console.col(), 7);
  }
  Screen s;
  ShowFreeMemory(s.run);  // the host's own figures fit the same fields
  EXPECT_EQ(rowText(s.page(), 1, 1, 9), "String M=");
  EXPECT_EQ(rowText(s.page(), 1, 70, 76), "Stack =");
}

TEST(FileErrors, NotFoundMessagesNameTheFileAndCloseTheTitles) {
  struct Case {
    int16_t code;
    std::string file;
    std::string message;
  } cases[] = {
      {err::FileNotFound, "C:/PAF/INDIV2.DAT", " File \"C:/PAF/INDIV2.DAT\" not found, Place in default Dir. "},
      {err::PathNotFound, "C:/NOWHERE/MARR2.DAT", " Path to \"C:/NOWHERE/MARR2.DAT\" not found "},
      // A long name keeps its end so that the box still fits on the screen.
      {err::FileNotFound, "/home/someone/genealogy/databases/family/INDIV2.DAT",
       " File \"...gy/databases/family/INDIV2.DAT\" not found, Place in default Dir. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Screen s;
    s.term.key('n');
    s.run.CurrentFile = c.file;
    std::string t1 = "Title one", t2 = "Title two";
    // True means the error was dealt with and the program goes on, here after the answer n.
    EXPECT_TRUE(ReportFileNotFound(s.run, c.code, t1, t2));
    EXPECT_EQ(t1, "Files Not Open");
    EXPECT_EQ(t2, "Files Not Open");
    ASSERT_FALSE(s.term.presented().empty());
    // The frame adds four cells to the message. The shortened long name gives 75 + 4 = 79, half of
    // that is 39, so the text is read from column 3 to 77.
    EXPECT_EQ(rowText(s.term.presented().back(), 13, 40 - (static_cast<int>(c.message.size()) + 4) / 2 + 2,
                      40 - (static_cast<int>(c.message.size()) + 4) / 2 + 1 + static_cast<int>(c.message.size())),
              c.message);
    EXPECT_EQ(s.run.console.shownPage(), 0);
  }
}

TEST(FileErrors, OtherErrorsAreNotHandledHere) {
  Screen s;
  std::string t1 = "a", t2 = "b";
  // No key is queued: an unhandled code must return without asking anything.
  EXPECT_FALSE(ReportFileNotFound(s.run, 61, t1, t2));
  EXPECT_EQ(t1, "a");
  EXPECT_TRUE(s.term.presented().empty());
}

TEST(FileErrors, YesInTheBoxEndsTheProgram) {
  Screen s;
  s.term.key('Y');
  s.run.CurrentFile = "NAME2.DAT";
  std::string t1, t2;
  EXPECT_THROW(ReportFileNotFound(s.run, err::FileNotFound, t1, t2), ProgramEnd);
}

}  // namespace
}  // namespace kl
