/*
 * Shows a text file in a scrolling help window and keeps the function-key legends on the bottom
 * row in step with their traps. One table ties a key number to its place, text and trap, and
 * FunKey looks keys up there both to switch them on and to switch them off. ShowHelp uses FunKey
 * to silence F1 and F5 around the reading and the window, then puts both back. FirstWord stands
 * apart and only works on the string it is given.
 */
#include "ui/help.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/run.h"
#include "platform/text.h"
#include "report/format.h"
#include "ui/dialogs.h"
#include "ui/text_file.h"
#include "ui/windows.h"

namespace kl {

namespace {

struct Legend {
  int16_t keyNumber;
  int col;
  std::string_view text;
  bool stopKey;  // F3: shown in the error colours, and it brings the two break keys along
  Trap trap;
};

constexpr Legend kLegends[] = {
    {1, 1, " F1 - HELP ", false, Trap::F1},
    {3, 13, " F3 = STOP PROGRAM ", true, Trap::F3},
    {5, 33, " F5 - DISPLAY PROGRESS ", false, Trap::F5},
    {7, 57, " F7 - SHOW FAMILY ", false, Trap::F7},
    {9, 57, " F9 - SWAP SCREEN ", false, Trap::F9},  // F7 and F9 share a place
};

constexpr int kLegendRow = 25;
constexpr std::string_view kBlanks = "                                        ";  // wider than any legend
// Blanking takes its spaces from kBlanks with substr, which stops at the end of kBlanks; a longer
// legend would leave its tail on the screen.
static_assert(std::all_of(std::begin(kLegends), std::end(kLegends),
                          [](const Legend& l) { return l.text.size() <= kBlanks.size(); }));

}  // namespace

void FunKey(Run& run, int16_t keyNumber, int16_t on) {
  Console& con = run.console;
  const int row = con.row(), col = con.col();
  const Settings& s = run.settings;
  auto it =
      std::find_if(std::begin(kLegends), std::end(kLegends), [&](const Legend& l) { return l.keyNumber == keyNumber; });
  if (it == std::end(kLegends)) {
    DisplayError(run, 12, " FUNCTION Key #" + NumText(keyNumber) + " not defined in 'FunKey' ");
  } else if (on == 1) {
    if (it->stopKey) con.color(s.ColText, s.ColError, s.ColBorder);
    else con.color(s.ColBackground, s.ColTitles, s.ColBorder);
    con.locate(kLegendRow, it->col);
    con.print(it->text);
    con.enableTrap(it->trap);
    // The break keys have no table entry of their own, so they follow F3 here and in the suspend
    // branch below.
    if (it->stopKey) {
      con.enableTrap(Trap::CtrlBreak);
      con.enableTrap(Trap::CtrlAltDel);
    }
  } else {
    con.color(s.ColText, s.ColBackground, s.ColBorder);
    con.locate(kLegendRow, it->col);
    con.print(kBlanks.substr(0, it->text.size()));
    con.suspendTrap(it->trap);
    if (it->stopKey) {
      con.suspendTrap(Trap::CtrlBreak);
      con.suspendTrap(Trap::CtrlAltDel);
    }
  }
  // Only the cursor place is put back; the colours set above stay in force.
  con.locate(row, col);
}

void ShowHelp(Run& run, int16_t top, int16_t left, int16_t width, int16_t rows, std::string_view file) {
  // Suspended, not off: a press of F1 or F5 meanwhile is acted on once the help is closed.
  FunKey(run, 1, 0);
  FunKey(run, 5, 0);
  // The window needs one line even when the settings give no room for help.
  std::vector<std::string> lines(static_cast<size_t>(std::max<int>(run.settings.HelpLines, 1)));
  int16_t count = 0;
  if (ReadTextFile(run, file, count, lines)) {
    // After a count of -1 the list still holds the file's first lines, so the window opens with
    // those once the box is closed.
    if (count == -1) DisplayError(run, 15, "Can't show all the help file!  Fix 'Number Help lines' in .DEF file");
    const Settings& s = run.settings;
    WindowRec w;
    w.EdgeType = 2;
    w.Row = top;
    w.Col = left;
    w.EdgeFg = w.TextFg = w.TitleFg = w.BottomFg = s.ColText;
    w.EdgeBg = w.TextBg = w.TitleBg = w.BottomBg = s.ColHelp;
    w.SelectFg = s.ColHelp;
    w.SelectBg = s.ColText;
    WindowsLarge(run, w, width, rows, lines, "  <<<<< HELP >>>>>  ", "  Press 'q, ESC or ENTER' to exit  ");
    RestoreScreen(run);
  }
  // Outside the if, so that the keys also come back after a failed read.
  FunKey(run, 1, 1);
  FunKey(run, 5, 1);
}

// The caller's string itself is trimmed: "  12 Ann Lee " becomes "12 Ann Lee", the blank is found
// at index 2, and "12 " is returned.
std::string FirstWord(std::string& text) {
  text = std::string(Trim(text));
  const size_t blank = text.find(' ');
  return blank == std::string::npos ? text : text.substr(0, blank + 1);
}

}  // namespace kl
