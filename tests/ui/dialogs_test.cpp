/*
 * Plays scripted keys into the dialog windows and compares the presented frames, the run's flags
 * and counters, and the log with what is expected. Each test builds a Dialog, queues the keys
 * before calling the window, and looks at the frames afterwards, since by then the window has
 * closed and page 0 is shown again. Leaving the program appears as a ProgramEnd exception, and a
 * wait beyond the scripted keys also throws. Later tests cover folding long messages, help file
 * switching, the line editor and the two value boxes built on it.
 */
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/program_end.h"
#include "core/run.h"
#include "report/log.h"
#include "support/screen.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"
#include "ui/windows.h"

namespace kl {
namespace {

namespace fs = std::filesystem;
using test::pageHas;
using test::rowBg;
using test::rowFg;
using test::rowText;

const char* const kErrorLine = "ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR";
const char* const kWarningLine = "WARNING WARNING WARNING WARNING WARNING WARNING WARNING WARNING";

// A run over a scripted terminal with its log in a directory of its own; closing
// all files closes the log, as the run control's hook does.
struct Dialog {
  // The order of these members matters: run takes the address of term, and dir is set from tmp, so
  // term and tmp must be built first.
  test::ScriptedTerminal term;
  Run run{&term};
  test::TempDir tmp{"kl_dialogs"};
  const fs::path dir = tmp.path();
  // How often the closeAllFiles hook has run; the tests expect one run when a dialog ends the
  // program and none otherwise.
  int closed = 0;

  Dialog() {
    run.settings.LogFile = (dir / "run.log").string();
    OpenLog(run, false);
    // The hook holds the address of this object, so a Dialog must stay where it was made.
    run.hooks.closeAllFiles = [this] {
      ++closed;
      CloseLog(run);
    };
    // A known starting name, so that a test can see whether a dialog put the help file back.
    run.HelpFile = "VARK.HLP";
    test::ClearScreen(run);
  }

  // Closes the log if it is still open, so that everything is in the file, and splits it at each
  // CR LF. Empty lines are kept, but the line end closing the file adds no entry: "a", CR LF, CR
  // LF gives "a" and an empty line. Because the log is closed here, call it after the dialogs
  // under test.
  std::vector<std::string> log() {
    if (LogIsOpen(run)) CloseLog(run);
    std::ifstream in(dir / "run.log", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> lines;
    std::string all = ss.str();
    for (size_t pos = 0; pos < all.size();) {
      size_t end = all.find("\r\n", pos);
      if (end == std::string::npos) end = all.size();
      lines.push_back(all.substr(pos, end - pos));
      pos = end + 2;
    }
    return lines;
  }
  // After a dialog has returned this is still its window as last presented, since closing it
  // presents nothing more. At least one frame must have been presented.
  const Page& lastFrame() { return term.presented().back(); }
  // The frame shown when the n-th key of the script was read (0-based).
  const Page& frameAtKey(size_t n) { return term.presented().at(n); }
};

TEST(DisplayErrorG, ThirtyCharacterMessageWindowIs53WideFromColumn14) {
  Dialog d;
  d.term.key(key::Enter);
  const std::string msg(30, 'm');
  DisplayErrorG(d.run, 10, msg);

  const Page& p = d.lastFrame();
  EXPECT_EQ(rowText(p, 10, 13, 14), " ╔");
  EXPECT_EQ(rowText(p, 10, 66, 67), "╗ ");
  EXPECT_EQ(rowText(p, 10, 35, 44), "  Error:  ");
  // The text area is columns 16 to 64, 49 cells, so the 30 characters are followed by 19 blanks.
  // The shadow in column 67 starts one row below the top edge, which is why row 10 is blank there.
  EXPECT_EQ(rowText(p, 11, 14, 67), "║ " + msg + std::string(19, ' ') + " ║█");
  EXPECT_EQ(rowText(p, 13, 16, 64), "Stop, Immediately, !!!!! May dammage files !!!!! ");
  EXPECT_EQ(rowText(p, 16, 33, 47), " Press S/Q/[R] ");
  // These helpers give one hex digit per cell: foreground 7 on background 4 here.
  EXPECT_EQ(rowFg(p, 11, 14, 16), "777");  // TEXT on ERROR
  EXPECT_EQ(rowBg(p, 11, 14, 16), "444");

  EXPECT_EQ(d.run.console.shownPage(), 0);
  EXPECT_EQ(d.run.counters.XError, 1);
  EXPECT_EQ(d.run.QuitFlag, 0);
  EXPECT_EQ(d.run.HelpFile, "VARK.HLP");
  EXPECT_EQ(d.log(), (std::vector<std::string>{msg, kErrorLine, "", "Return to Program"}));
}

TEST(DisplayErrorG, AnswersToStopAndQuit) {
  // In the first case 's' asks about scrambling, 'x' is no answer and the question stays, 'n'
  // moves on to the quit question, 'y' sets the quit flag, and the blank acknowledges the notice
  // that follows. Only a yes to scrambling ends the program at once; quitting safely returns to
  // the caller with QuitFlag at 1.
  struct Case {
    const char* name;
    std::vector<int16_t> keys;
    int16_t quitFlag;
    bool ends;
    std::vector<std::string> logged;  // after the three error lines
  } cases[] = {
      {"scramble asked again, then quit safely",
       {'s', 'x', 'n', 'y', ' '},
       1,
       false,
       {"Stop, Immediately", "Quit Safely"}},
      {"no scramble, no quit", {'S', 'N', 'n'}, 0, false, {"Stop, Immediately", "Don't Quit"}},
      {"scramble", {'s', 'Y'}, 0, true, {"Stop, Immediately", "Scramble data"}},
      {"quit safely", {'q', 'k'}, 1, false, {"Quit Safely without dammaging files"}},
      {"Enter returns", {key::Enter}, 0, false, {"Return to Program"}},
      {"x returns", {'x'}, 0, false, {"Return to Program"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d;
    for (int16_t k : c.keys) d.term.key(k);
    bool ended = false;
    try {
      DisplayErrorG(d.run, 15, "Bad thing");
    } catch (const ProgramEnd& e) {
      ended = true;
      EXPECT_NE(e.exitCode, 0);
    }
    EXPECT_EQ(ended, c.ends);
    // The files are closed only on the way out of the program; a safe quit leaves them open for
    // the caller.
    EXPECT_EQ(d.closed, c.ends ? 1 : 0);
    EXPECT_EQ(d.run.QuitFlag, c.quitFlag);
    // Together with the exception for a missing key, this proves that the dialog read exactly the
    // scripted keys.
    EXPECT_TRUE(d.term.exhausted());
    std::vector<std::string> expected = {"Bad thing", kErrorLine, ""};
    expected.insert(expected.end(), c.logged.begin(), c.logged.end());
    EXPECT_EQ(d.log(), expected);
    // The shown page is checked only after a normal return, as ProgramEnd leaves the dialog half
    // way.
    if (!c.ends) {
      EXPECT_EQ(d.run.console.shownPage(), 0);
    }
  }
}

TEST(DisplayErrorG, QuestionsAppearOnRowTen) {
  Dialog d;
  d.term.keys({'s', 'n', 'y', ' '});
  DisplayErrorG(d.run, 15, "Bad thing");
  // Key 0 answers the error box itself, so the frames at keys 1, 2 and 3 show the scramble
  // question, the quit question and the closing notice.
  const Page& scramble = d.frameAtKey(1);
  EXPECT_TRUE(pageHas(scramble, "║  Are you sure you want to SCRAMBLE your data files? ║"));
  EXPECT_EQ(rowText(scramble, 11, 12, 13), "║ ");
  EXPECT_TRUE(pageHas(d.frameAtKey(2), " Quit, Safely without dammaging files?"));
  EXPECT_TRUE(pageHas(d.frameAtKey(2), "  q/n "));
  EXPECT_TRUE(pageHas(d.frameAtKey(3), "Program will stop at the end of this family!"));
  EXPECT_TRUE(pageHas(d.frameAtKey(3), " Press any key "));
  // The error box stays under the questions.
  EXPECT_TRUE(pageHas(d.frameAtKey(3), "Return to program"));
}

TEST(DisplayWarning, LongWordIsFoldedAt65AndAllOfItIsLogged) {
  Dialog d;
  d.term.key('c');
  // There is no blank to fold at, so the word is broken after 65 characters and the other 35 go on
  // a second line.
  const std::string msg = std::string(65, 'a') + std::string(35, 'b');
  DisplayWarning(d.run, 10, msg);
  const Page& p = d.lastFrame();
  // 65 + 4 = 69 wide: column 40 - 34 = 6.
  EXPECT_EQ(rowText(p, 11, 6, 75), "║ " + std::string(65, 'a') + " ║█");
  // Every text line is padded to the width of the longest: 35 characters and 30 blanks make 65.
  EXPECT_EQ(rowText(p, 12, 6, 75), "║ " + std::string(35, 'b') + std::string(30, ' ') + " ║█");
  EXPECT_EQ(rowText(p, 14, 8, 25), "Stop, Immediately ");
  EXPECT_EQ(rowText(p, 10, 34, 45), "  Warning:  ");
  EXPECT_TRUE(pageHas(p, " Press s/q/c "));
  EXPECT_EQ(rowFg(p, 11, 8, 8), "7");  // TEXT on WARNING
  EXPECT_EQ(rowBg(p, 11, 8, 8), "0");
  EXPECT_EQ(d.run.counters.Warning, 1);
  EXPECT_EQ(d.log(), (std::vector<std::string>{std::string(65, 'a'), std::string(35, 'b'), kWarningLine,
                                               "Return to Program", ""}));
}

TEST(DisplayWarning, AnswersToStopAndQuit) {
  // After 's' the stop question passes over 'x' and ends the program on 'y'. An 'n' leads to the
  // quit question, where 'q' sets the flag and waits for one more key. Saying no to both adds
  // nothing to the log, whereas Enter at the box itself logs a return.
  struct Case {
    const char* name;
    std::vector<int16_t> keys;
    int16_t quitFlag;
    bool ends;
    std::vector<std::string> logged;  // after the warning lines
  } cases[] = {
      {"stop", {'s', 'x', 'y'}, 0, true, {"Stop, Immediately"}},
      {"no stop, quit", {'s', 'n', 'q', ' '}, 1, false, {"Quit, Safely without dammaging files", ""}},
      {"no stop, no quit", {'s', 'n', 'N'}, 0, false, {}},
      {"quit", {'Q', ' '}, 1, false, {"Quit, Safely without dammaging files", ""}},
      {"Enter continues", {key::Enter}, 0, false, {"Return to Program", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d;
    for (int16_t k : c.keys) d.term.key(k);
    bool ended = false;
    try {
      DisplayWarning(d.run, 10, "Odd value");
    } catch (const ProgramEnd&) {
      ended = true;
    }
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(d.closed, c.ends ? 1 : 0);
    EXPECT_EQ(d.run.QuitFlag, c.quitFlag);
    EXPECT_TRUE(d.term.exhausted());
    std::vector<std::string> expected = {"Odd value", kWarningLine};
    expected.insert(expected.end(), c.logged.begin(), c.logged.end());
    EXPECT_EQ(d.log(), expected);
  }
}

TEST(Dialogs, RowsOutOfRangeAreWrittenAtTheCursorAndStillCount) {
  // No keys are scripted, so each call has to return without asking anything. The rows lie just
  // outside the range: 19 is still accepted by the first two dialogs elsewhere in these tests, and
  // 22 by DisplayError. The first two count and log their message all the same, while DisplayError
  // adds to neither the counters nor the log.
  Dialog d;
  d.run.console.locate(3, 1);
  DisplayErrorG(d.run, 20, "e");
  d.run.console.locate(4, 1);
  DisplayWarning(d.run, 0, "w");
  d.run.console.locate(5, 1);
  DisplayError(d.run, 23, "x");
  const Page& p = d.run.console.page(0);
  EXPECT_EQ(rowText(p, 3, 1, 44), "Error in DisplayErrorG Row% out of range  20");
  EXPECT_EQ(rowText(p, 4, 1, 44), "Error in DisplayWarning Row% out of range  0");
  EXPECT_EQ(rowText(p, 5, 1, 47), "Error: Line number out of range in DisplayError");
  EXPECT_EQ(d.run.console.shownPage(), 0);
  EXPECT_EQ(d.run.counters.XError, 1);
  EXPECT_EQ(d.run.counters.Warning, 1);
  EXPECT_EQ(d.run.HelpFile, "VARK.HLP");
  EXPECT_EQ(d.log(), (std::vector<std::string>{"e", kErrorLine, "", "w", kWarningLine}));
}

TEST(Dialogs, LowRowsAreLiftedSoTheBoxFits) {
  Dialog d;
  d.term.keys({key::Enter, key::Enter});
  // Five lines and two borders take seven rows, so the box is lifted by one, to rows 18 to 24.
  DisplayErrorG(d.run, 19, "e");  // five lines: would end on row 25
  EXPECT_EQ(rowText(d.lastFrame(), 24, 14, 14), "╚");
  // The 200 characters fold to 65, 65, 65 and 5. Eight lines and two borders take ten rows, hence
  // 15 to 24.
  DisplayWarning(d.run, 19, std::string(200, 'w'));  // four folded lines: eight in all
  EXPECT_EQ(rowText(d.lastFrame(), 24, 6, 6), "╚");
  EXPECT_EQ(rowText(d.lastFrame(), 15, 6, 6), "╔");
}

// Folding may drop the blank at a line's end and padding adds others, so messages are compared
// with their blanks taken out on both sides.
std::string NoBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

// The text of a box as the user reads it, without its blanks: the cells between its
// side edges, row by row.
std::string BoxText(const Page& p) {
  std::string all;
  for (int r = 1; r <= kRows; ++r) {
    const std::string row = rowText(p, r);
    const size_t left = row.find("║"), right = row.rfind("║");
    // Rows without two side edges are passed over, which includes the top and bottom borders. The
    // positions are byte offsets into the UTF-8 text, not screen columns.
    if (left == std::string::npos || right == left) continue;
    all += row.substr(left + 3, right - left - 3);  // "║" is three bytes of UTF-8
  }
  return NoBlanks(all);
}

// The longest messages of the program (a size check with five-digit counts, a path
// deep in the file system, a warning about a long file name) are shown whole: folded
// at their blanks, never cut at the edge of the box or the screen.
TEST(Dialogs, LongMessagesAreFoldedToFitTheirBoxes) {
  const std::string sizes =
      "Source #2 INDIV2.DAT holds 32000 records: increase 'Max Individual Size' in VARK.DEF to at least 32000";
  // The path is 76 characters without a blank, more than the 74 that DisplayError puts on a line,
  // so folding at blanks alone would not be enough.
  const std::string path =
      " The restart file could not be written: /home/genealogist/research/families/"
      "ashgrove-and-cousins/kinloom/RESTART.VRK ";
  std::string warning;
  // Six times 64 characters, 384 in all; shown from row 19, the box must be both folded and
  // lifted.
  for (int i = 0; i < 6; ++i) warning += "Source #2 note of RIN 12345 is longer than the note lines hold; ";
  struct Case {
    const char* name;
    std::function<void(kl::Run&)> show;
    std::string msg;
  } cases[] = {
      {"DisplayErrorG", [&](kl::Run& r) { DisplayErrorG(r, 15, sizes); }, sizes},
      {"DisplayError", [&](kl::Run& r) { DisplayError(r, 22, path); }, path},
      {"DisplayWarning", [&](kl::Run& r) { DisplayWarning(r, 19, warning); }, warning},
      {"GetResponse", [&](kl::Run& r) { GetResponse(r, 23, sizes, " y/n "); }, sizes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d;
    // Enter is the harmless answer in all four dialogs, so one key closes each of them.
    d.term.key(key::Enter);
    ASSERT_NO_THROW(c.show(d.run));
    const Page& p = d.lastFrame();
    const std::string want = NoBlanks(c.msg);
    // Only the beginning is compared, because the box goes on with its own choices after the
    // message.
    EXPECT_EQ(BoxText(p).substr(0, want.size()), want);
    for (int r = 1; r <= kRows; ++r) {
      EXPECT_NE(rowText(p, r, 80, 80), "║") << "row " << r << ": no room for the shadow";
    }
    EXPECT_EQ(rowText(p, 25).find("║"), std::string::npos) << "the box reaches the last row";
  }
}

TEST(Dialogs, AWarningLongerThanTheScreenEndsInDots) {
  Dialog d;
  d.term.key(key::Enter);
  DisplayWarning(d.run, 10, std::string(2000, 'w'));
  const Page& p = d.lastFrame();
  EXPECT_EQ(rowText(p, 1, 6, 6), "╔");
  EXPECT_EQ(rowText(p, 24, 6, 6), "╚");
  // The box fills rows 1 to 24. Four of the 22 rows inside are needed below the message, which
  // leaves rows 2 to 19 for it; the last one gives up three characters to the dots and stays 65
  // wide.
  EXPECT_EQ(rowText(p, 19, 8, 72), std::string(62, 'w') + "...");
  // 2000 characters at 65 to a line make 31 lines; then come the warning line and two lines for
  // the answer.
  EXPECT_EQ(d.log().size(), 31u + 1 + 2);  // the whole text is logged
}

TEST(DisplayError, YesEndsTheProgramOtherwiseTheScreenIsBack) {
  {
    Dialog d;
    d.term.key('y');
    EXPECT_THROW(DisplayError(d.run, 10, "Broken"), ProgramEnd);
    EXPECT_EQ(d.term.beeps(), 1);
  }
  // Enter takes the default shown in brackets, so it must act just like 'n'.
  for (int16_t k : {int16_t('n'), key::Enter}) {
    Dialog d;
    d.term.key(k);
    DisplayError(d.run, 22, "Broken");
    // Msg 6 + 4 = 10: column 35; white on red.
    const Page& p = d.lastFrame();
    EXPECT_EQ(rowText(p, 23, 35, 45), "║ Broken ║█");
    EXPECT_EQ(rowText(p, 22, 36, 43), " Error: ");
    EXPECT_TRUE(pageHas(p, " Do you want to quit ... Y/[N] "));
    EXPECT_EQ(rowBg(p, 23, 35, 44), "4444444444");
    EXPECT_EQ(d.run.console.shownPage(), 0);
    EXPECT_EQ(d.run.HelpFile, "VARK.HLP");
  }
}

TEST(DisplayError, MessageWiderThanTheScreenIsFoldedNotFatal) {
  Dialog d;
  d.term.key('n');
  // At most 74 characters fit on a line: with four cells for the frame that is 78 columns, and the
  // shadow takes column 79.
  DisplayError(d.run, 10, std::string(100, 'z'));
  EXPECT_EQ(rowText(d.lastFrame(), 11, 1, 79), "║ " + std::string(74, 'z') + " ║█");
  EXPECT_EQ(rowText(d.lastFrame(), 12, 1, 79), "║ " + std::string(26, 'z') + std::string(48, ' ') + " ║█");
  EXPECT_EQ(d.run.console.shownPage(), 0);
}

TEST(SwapHelpFile, DialogsShowTheirHelpAndGiveBackThePrevious) {
  Dialog d;
  std::vector<std::string> seen;
  // The handler notes the help file in force at each F1 press instead of showing it.
  d.run.console.installTrap(Trap::F1, [&] { seen.push_back(d.run.HelpFile); });
  d.run.console.enableTrap(Trap::F1);
  // A quit key during the warning brings up the error box on top of it.
  d.run.console.installTrap(Trap::F3, [&] { DisplayError(d.run, 5, "YOU Tried to QUIT the Program"); });
  d.run.console.enableTrap(Trap::F3);
  // The first F1 comes in the warning. F3 then opens the error box, where the second F1 sees that
  // box's help file; 'n' closes the box, the third F1 must find the warning's file again, and 'c'
  // ends the warning.
  d.term.keys({key::F1, key::F3, key::F1, 'n', key::F1, 'c'});
  DisplayWarning(d.run, 10, "Careful");
  EXPECT_EQ(seen, (std::vector<std::string>{"WARNING.HLP", "ERROR.HLP", "WARNING.HLP"}));
  EXPECT_EQ(d.run.HelpFile, "VARK.HLP");

  SwapHelpFile(d.run, "NoteEdit.hlp");
  EXPECT_EQ(d.run.HelpFile, "NoteEdit.hlp");
  SwapHelpFile(d.run, "");
  EXPECT_EQ(d.run.HelpFile, "VARK.HLP");
  SwapHelpFile(d.run, "");  // nothing saved: stays
  EXPECT_EQ(d.run.HelpFile, "VARK.HLP");
}

// One run of the line editor: the text it starts with, the keys, the longest text allowed and the
// text expected at the end.
struct EditCase {
  const char* name;
  std::string text;
  std::vector<int16_t> keys;  // the last one ends the editing
  int16_t maxLen;
  std::string expected;
};

TEST(EditLine, Keys) {
  using namespace key;
  const int16_t CtrlY = ctrl('Y'), CtrlQ = ctrl('Q');
  // Editing begins in insert mode on the first character. Deleting leaves blanks at the end, so
  // the length stays, while inserting makes the text longer up to maxLen. In the long Ctrl+Q case
  // six steps right stand on 'w'; blanking starts one cell earlier, at the space, and the cursor
  // moves there, so 'X' follows "hello" and the six blanks are pushed along. Esc restores the
  // entry text, the cursor and insert mode, which is why 'Z' lands in front.
  EditCase cases[] = {
      {"insert at the start", "abc", {'X', Enter}, 80, "Xabc"},
      {"overwrite", "abc", {Ins, 'X', 'Y', Enter}, 80, "XYc"},
      {"overwrite past the end appends", "ab", {Ins, End, 'c', 'd', Enter}, 80, "abcd"},
      {"insert into a full text pushes the last out", "abc", {'X', Enter}, 3, "Xab"},
      {"full field refuses more", "abc", {End, 'X', 'Y', Enter}, 3, "abc"},
      {"backspace keeps the length", "abc", {End, Backspace, Enter}, 80, "ab "},
      {"backspace at the start does nothing", "abc", {Backspace, Enter}, 80, "abc"},
      {"del", "abc", {Del, Enter}, 80, "bc "},
      {"del after the last character does nothing", "abc", {End, Del, Del, Enter}, 80, "abc"},
      {"esc brings back the entry text and goes on", "abc", {'X', Ins, 'Y', Esc, 'Z', Enter}, 80, "Zabc"},
      {"ctrl+y blanks the text", "abc", {Right, CtrlY, 'Z', Enter}, 80, "Z   "},
      {"ctrl+q blanks from before the cursor",
       "hello world",
       {End, Home, Right, Right, Right, Right, Right, Right, CtrlQ, 'X', Enter},
       80,
       "helloX      "},
      {"ctrl+q before the first character", "abc", {CtrlQ, 'X', Enter}, 80, "X   "},
      {"ctrl+right to the next word", "one two three", {CtrlRight, 'X', Enter}, 80, "one Xtwo three"},
      {"ctrl+right stops on the last character", "one two", {CtrlRight, CtrlRight, 'X', Enter}, 80, "one twXo"},
      {"ctrl+right after the last character", "one two", {End, CtrlRight, 'X', Enter}, 80, "one twoX"},
      {"ctrl+right on an empty text", "", {CtrlRight, 'X', Enter}, 80, "X"},
      {"ctrl+left from the end", "one two three", {End, CtrlLeft, 'X', Enter}, 80, "one two Xthree"},
      {"ctrl+left twice", "one two three", {End, CtrlLeft, CtrlLeft, 'X', Enter}, 80, "one Xtwo three"},
      {"ctrl+left at the start", "abc", {CtrlLeft, 'X', Enter}, 80, "Xabc"},
      {"left and right stay inside", "ab", {Left, Right, Right, Right, 'X', Enter}, 80, "abX"},
      {"pc characters above 127", "a", {End, 0x82, Enter}, 80, "a\x82"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d;
    for (int16_t k : c.keys) d.term.key(k);
    std::string text = c.text;
    int16_t k = 0;
    d.run.console.locate(5, 10);
    EditLine(d.run, text, k, c.maxLen);
    EXPECT_EQ(text, c.expected);
    // The key that ended the editing is handed back, so the caller can tell Enter from other ways
    // out.
    EXPECT_EQ(k, key::Enter);
    EXPECT_TRUE(d.term.exhausted());
  }
}

TEST(EditLine, FullFieldSoundsTheErrorTone) {
  Dialog d;
  // The cursor stands after the last of three characters and the limit is 3, so 'X' is refused
  // with one beep.
  d.term.keys({key::End, 'X', key::Enter});
  std::string text = "abc";
  int16_t k = 0;
  EditLine(d.run, text, k, 3);
  EXPECT_EQ(d.term.beeps(), 1);
}

TEST(EditLine, KeysItDoesNotHandleEndTheEditing) {
  // The editor leaves these keys to its caller: each ends the editing, is returned unchanged and
  // adds nothing to the text.
  for (int16_t end : {key::Enter, key::Tab, key::ctrl('D'), key::ctrl('R'), int16_t(127), key::Up, key::PgDn, key::F2,
                      int16_t(0x7700) /* Ctrl+Home */}) {
    SCOPED_TRACE(end);
    Dialog d;
    d.term.keys({'a', end});
    std::string text;
    int16_t k = 0;
    EditLine(d.run, text, k, 10);
    EXPECT_EQ(k, end);
    EXPECT_EQ(text, "a");
  }
}

TEST(EditLine, FieldOnScreenAndCursorShape) {
  Dialog d;
  d.term.keys({'X', 'Y', key::Ins, key::Esc, key::Ins, key::Enter});
  std::string text = "abc";
  int16_t k = 0;
  d.run.console.locate(5, 10);
  EditLine(d.run, text, k, 80);
  // Frame n is the screen at the moment key n is read, so f[2] shows the effect of 'X' and 'Y',
  // f[3] that of Ins and f[4] that of Esc.
  const auto& f = d.term.presented();
  EXPECT_EQ(rowText(f[0], 5, 10, 15), "abc   ");
  EXPECT_EQ(f[0].col, 10);
  EXPECT_TRUE(f[0].cursorVisible);
  EXPECT_EQ(f[0].cursorStart, 6);  // thin in insert mode
  EXPECT_EQ(rowText(f[2], 5, 10, 15), "XYabc ");
  EXPECT_EQ(f[2].col, 12);
  EXPECT_EQ(f[3].cursorStart, 1);  // a block in overwrite mode
  // After Esc the shorter entry text leaves nothing of the longer one behind.
  EXPECT_EQ(rowText(f[4], 5, 10, 15), "abc   ");
  EXPECT_EQ(f[4].cursorStart, 6);
  EXPECT_EQ(f[4].col, 10);
}

TEST(ChangeValue, BoxAndEditing) {
  Dialog d;
  d.term.keys({key::End, 'S', key::Enter});
  std::string value = "C:\\PAF\\";
  // The value is edited in place: End moves behind the last backslash, and 'S' is added there.
  ChangeValue(d.run, 8, "Path to the data files", value);
  EXPECT_EQ(value, "C:\\PAF\\S");
  EXPECT_EQ(d.run.console.shownPage(), 0);

  // 44 wide from column 18; the field on the first empty line.
  const Page& p = d.term.presented().front();
  EXPECT_EQ(rowText(p, 8, 18, 18), "╔");
  EXPECT_EQ(rowText(p, 8, 61, 62), "╗ ");
  EXPECT_EQ(rowText(p, 8, 29, 49), "  Change this Value  ");
  EXPECT_EQ(rowText(p, 10, 20, 41), "Path to the data files");
  EXPECT_EQ(rowText(p, 11, 20, 27), "C:\\PAF\\ ");
  EXPECT_EQ(rowText(p, 13, 18, 18), "╚");
  EXPECT_TRUE(pageHas(p, " No changes ─┘ or Replace value then ─┘ "));
  EXPECT_EQ(rowFg(p, 10, 20, 20), "E");
  EXPECT_EQ(rowFg(p, 11, 20, 20), "F");
  EXPECT_EQ(rowFg(p, 8, 18, 18), "5");
  // The cursor waits on the first cell of the field, three rows below the top edge.
  EXPECT_EQ(p.row, 11);
  EXPECT_EQ(p.col, 20);
}

TEST(ChangeValue, RowOutOfRangeIsReportedAndTheValueKept) {
  Dialog d;
  // This key answers the error box that reports the row; no value box opens, so the value cannot
  // change.
  d.term.key('n');
  std::string value = "keep";
  ChangeValue(d.run, 21, "Prompt", value);
  EXPECT_EQ(value, "keep");
  EXPECT_TRUE(pageHas(d.lastFrame(), "║ Row% = 21 must be between 1 and 20 ║"));
  EXPECT_EQ(rowText(d.lastFrame(), 20, 21, 21), "╔");

  // Row 20 itself is allowed: the box is lifted to end on row 24.
  d.term.key(key::Enter);
  // The box is six rows high, as rows 8 to 13 in the test above show. From row 20 it would end on
  // row 25, so it moves up by one.
  ChangeValue(d.run, 20, "Prompt", value);
  EXPECT_EQ(rowText(d.lastFrame(), 24, 18, 18), "╚");
}

TEST(ChangeInteger, TypedNumbers) {
  // Numbers beyond 16 bits stop at the nearest limit, so 40000 gives 32767. Halves go to the even
  // neighbour: 2.5 gives 2 and 3.5 gives 4. Reading stops at the first character that is not part
  // of a number, so "9x" gives 9 and "abc" gives 0.
  struct Case {
    int16_t value;
    std::string typed;  // after the field is blanked; empty = keep the shown text
    int16_t expected;
  } cases[] = {
      {12, "", 12},  {12, "abc", 0}, {12, "40000", 32767}, {12, "-40000", -32768}, {0, "2.5", 2},
      {0, "3.5", 4}, {0, "-7", -7},  {0, " 42 ", 42},      {5, "9x", 9},           {-3, "", -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialog d;
    // Ctrl+Y turns the old digits into blanks without removing them, and the typed text is
    // inserted in front. The conversion therefore has to accept blanks after the number.
    if (!c.typed.empty()) d.term.key(key::ctrl('Y')).type(c.typed);
    d.term.key(key::Enter);
    int16_t v = c.value;
    ChangeInteger(d.run, 10, "Number", v);
    EXPECT_EQ(v, c.expected);
  }
  Dialog d;
  d.term.key(key::Enter);
  int16_t v = 12;
  ChangeInteger(d.run, 10, "Number", v);
  // The number is shown without a leading blank, starting in the field's first cell.
  EXPECT_EQ(rowText(d.term.presented().front(), 13, 20, 22), "12 ");
}

}  // namespace
}  // namespace kl
