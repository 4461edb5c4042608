/*
 * Shows two sets of note lines one above the other and lets the keyboard scroll one of them at a
 * time. DisplayNotes draws both halves, then turns each key into a step for PrintText, which keeps
 * the first line shown of each half in the Run's screen state. NotesActiveHalf picks the half that
 * scrolls, 1 for the upper and 0 for the lower. SwapNotesHalves flips it and redraws the headers,
 * but only while notesUp is set.
 */
#include "screens/notes_screen.h"

#include <algorithm>

#include "core/run.h"
#include "report/log.h"
#include "ui/help.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

namespace {

constexpr int kShownLines = 10;
constexpr uint8_t kLightShade = 176;

void PutAt(Run& run, int row, int col, std::string_view text) {
  run.console.locate(row, col);
  run.console.print(text);
}

// Numbers count from 1. One outside the list gives an empty line, so PrintText can ask past the
// end of a short note. The result points into notes and is cut to the screen width.
std::string_view Line(const NoteLines& notes, int number) {
  if (number < 1 || number > static_cast<int>(notes.size())) return {};
  const std::string& l = notes[static_cast<size_t>(number - 1)];
  return std::string_view(l).substr(0, std::min<size_t>(l.size(), kCols));
}

void DrawHeaders(Run& run) {
  ScreensState& st = run.screens;
  // The headers on rows 1 and 13 lie outside both text windows, so the full screen is opened
  // first.
  run.console.viewPrint();
  NotesHeader(run, 1, st.NotesActiveHalf == 1 ? 1 : 0, st.notesTitle1);
  NotesHeader(run, 13, st.NotesActiveHalf == 1 ? 0 : 1, st.notesTitle2);
}

}  // namespace

void NotesHeader(Run& run, int16_t row, int16_t active, std::string_view title) {
  const Settings& s = run.settings;
  std::string t = " " + std::string(title) + " ";
  if (active == 1) {
    run.console.color(s.ColBackground, s.ColTitles);
    PutAt(run, row, 1, std::string(kCols, ' '));
    // At most 45 characters centred on column 57 start at column 35, clear of the 33-character
    // prompt.
    if (t.size() > 45) t = t.substr(0, 44) + " ";
    PutAt(run, row, 57 - static_cast<int>(t.size()) / 2, t);
    PutAt(run, row, 1, std::string_view("Curser Keys to Move, (ESC) to end ").substr(0, 33));
  } else {
    run.console.color(s.ColTitles, s.ColBackground);
    PutAt(run, row, 1, std::string(kCols, static_cast<char>(kLightShade)));
    if (t.size() > 78) t.resize(78);
    PutAt(run, row, 41 - static_cast<int>(t.size()) / 2, t);
  }
}

void PrintText(Run& run, const NoteLines& notes1, const NoteLines& notes2, int16_t half, int16_t step) {
  Trace trace(run, "PrintText");
  const Settings& s = run.settings;
  Console& con = run.console;
  const bool upper = half == 1;
  const NoteLines& notes = upper ? notes1 : notes2;
  int16_t& first = upper ? run.screens.NotesFirst1 : run.screens.NotesFirst2;
  const int top = upper ? 2 : 14;

  con.viewPrint(top, top + 10);
  con.color(s.ColText, s.ColBackground, s.ColBackground);
  // Lines are printed without padding, so a longer old line would otherwise leave its tail behind.
  con.cls(true);

  // The last line number of the list as it is dimensioned (NUMBER OF NOTE LINES), so
  // that a list holding just the note's lines still scrolls to its last one.
  const int n = std::max<int>(static_cast<int>(notes.size()), run.settings.NoteLines);
  int f = first + step;
  if (f >= n - 9) f = n - 10;
  // Must follow the upper limit: with n = 8, f = 1 becomes -2 there and returns to 1 here.
  if (f <= 0) f = 1;
  first = static_cast<int16_t>(f);

  for (int k = 0; k < kShownLines; ++k) PutAt(run, top + k, 1, Line(notes, f + k));
}

void DisplayNotes(Run& run, std::string_view name, int16_t count1, const NoteLines& notes1, int16_t count2,
                  const NoteLines& notes2) {
  if (count1 <= 0 && count2 <= 0) return;
  const Settings& s = run.settings;
  Console& con = run.console;
  ScreensState& st = run.screens;

  int16_t row = 0, col = 0;
  NewScreen(run, row, col);
  con.color(s.ColTitles, s.ColBackground);
  con.cls();
  FunKey(run, 1, 1);
  FunKey(run, 3, 1);
  FunKey(run, 5, 1);
  con.color(s.ColText, s.ColBackground);
  if (s.DisplayFreeMemory) ShowFreeMemory(run);

  st.notesTitle1 = "Notes #1 for " + std::string(name);
  st.notesTitle2 = "Notes #2 for " + std::string(name);

  st.NotesActiveHalf = 0;
  // Step 0 draws from the stored position, limited to this list.
  PrintText(run, notes1, notes2, st.NotesActiveHalf, 0);
  st.NotesActiveHalf = 1;
  DrawHeaders(run);
  PrintText(run, notes1, notes2, st.NotesActiveHalf, 0);
  st.notesUp = true;
  con.viewPrint();
  FunKey(run, 9, 1);

  for (bool done = false; !done;) {
    const int16_t k = WaitKey(run);
    int16_t step = 0;
    switch (k) {
      case key::Up: step = -1; break;
      case key::Down: step = 1; break;
      case key::PgUp: step = -10; break;
      case key::PgDn: step = 10; break;
      case key::Home: step = -5000; break;
      case key::End: step = 5000; break;
      case key::Esc:
      case 'Q':
      case 'q': done = true; continue;
      default: continue;
    }
    // The half is read again after each key, so a swap made during the wait steers the next
    // scroll.
    PrintText(run, notes1, notes2, st.NotesActiveHalf, step);
  }

  st.notesUp = false;
  con.viewPrint();
  FunKey(run, 9, 0);
  RestoreScreen(run);
}

void SwapNotesHalves(Run& run) {
  ScreensState& st = run.screens;
  if (!st.notesUp) return;
  Console& con = run.console;
  const int top = con.viewTop(), bottom = con.viewBottom();
  const int fg = con.fg(), bg = con.bg();
  const int row = con.row(), col = con.col();
  st.NotesActiveHalf = st.NotesActiveHalf == 1 ? 0 : 1;
  DrawHeaders(run);
  // DrawHeaders leaves the full screen open, so only a smaller window needs setting again.
  if (top != 1 || bottom != kRows) con.viewPrint(top, bottom);
  con.locate(row, col);
  con.color(fg, bg);
}

}  // namespace kl
