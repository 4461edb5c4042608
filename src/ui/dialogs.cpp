#include "ui/dialogs.h"

#include <algorithm>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/windows.h"

namespace kl {

namespace {

const char* const kStopMessage = "stopped immediately at the user's request";

// The most lines of a warning's text its box shows: with the empty line and the three
// choices, and the frame, the box fills rows 1 to 24. The log keeps the whole text.
constexpr size_t kMostWarningLines = kRows - 2 - 1 - 4;

// The counted dialogs' window: Mode 1, double edge, centred on the widest line.
int16_t askInBox(Run& run, int16_t row, const std::vector<std::string>& lines, std::string_view title,
                 std::string_view bottom, int16_t fg, int16_t bg) {
  size_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, l.size());
  WindowRec w;
  w.Mode = 1;
  w.EdgeType = 2;
  w.Row = FittingRow(row, lines.size());
  w.Col = static_cast<int16_t>(40 - (static_cast<int>(widest) + 4) / 2);
  w.EdgeFg = w.TextFg = w.TitleFg = w.BottomFg = fg;
  w.EdgeBg = w.TextBg = w.TitleBg = w.BottomBg = bg;
  w.SelectFg = static_cast<int16_t>(bg + 8);
  w.SelectBg = fg;
  Windows(run, w, lines, title, bottom);
  return w.Result;
}

bool askScramble(Run& run) { return AskYesNo(run, 10, " Are you sure you want to SCRAMBLE your data files?"); }

void showWillStop(Run& run) { GetResponse(run, 10, "Program will stop at the end of this family!", " Press any key "); }

[[noreturn]] void stopImmediately(Run& run, BoxFor why) {
  if (run.hooks.closeAllFiles) run.hooks.closeAllFiles();
  MouseHide(run);
  if (why == BoxFor::UserQuit) throw ProgramEnd{kExitDone, "Kinloom stopped at once at your request."};
  throw ProgramEnd{kExitError, kStopMessage};
}

// The number at the start of a text the way a typed number is read: blanks are
// ignored, then an optional sign, digits and a decimal part; anything else ends it.
double leadingNumber(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t') s += c;
  size_t i = 0;
  double sign = 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
  double value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') value = value * 10 + (s[i++] - '0');
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) value += (s[i] - '0') * scale;
  }
  return sign * value;
}

}  // namespace

void SwapHelpFile(Run& run, std::string_view name) {
  auto& saved = run.ui.SavedHelpFile;
  if (!name.empty()) {
    saved.push_back(run.HelpFile);
    run.HelpFile = std::string(name);
  } else if (!saved.empty()) {
    run.HelpFile = saved.back();
    saved.pop_back();
  }
}

void DisplayError(Run& run, int16_t row, std::string_view msg, BoxFor why) {
  if (row < 1 || row > 22) {
    run.console.print("Error: Line number out of range in DisplayError");
    return;
  }
  SwapHelpFile(run, "ERROR.HLP");
  run.console.beep();
  // A message too wide for the screen is folded onto more lines, never cut.
  if (IsYes(askInBox(run, row, BoxLines(msg), " Error: ", " Do you want to quit ... Y/[N] ", 7, 4))) {
    MouseHide(run);
    if (why == BoxFor::UserQuit) throw ProgramEnd{kExitDone, "Kinloom ended at your request."};
    throw ProgramEnd{kExitError, "ended at the user's request after an error: " + std::string(Trim(msg))};
  }
  RestoreScreen(run);
  SwapHelpFile(run, "");
}

void DisplayErrorG(Run& run, int16_t row, std::string_view msg) {
  CountUp(run.counters.XError);
  SwapHelpFile(run, "ERROR.HLP");
  LogErrorLines(run, {std::string(msg)});
  if (row < 1 || row > 19) {
    run.console.print("Error in DisplayErrorG Row% out of range " + NumText(row));
    SwapHelpFile(run, "");
    return;
  }
  const Settings& s = run.settings;
  std::vector<std::string> lines = BoxLines(msg);
  for (const char* l : {"", "Stop, Immediately, !!!!! May dammage files !!!!! ",
                        "Quit, Safely without dammaging files ", "Return to program "})
    lines.emplace_back(l);
  int16_t k = askInBox(run, row, lines, "  Error:  ", " Press S/Q/[R] ", s.ColText, s.ColError);
  if (k == 'S' || k == 's') {
    LogLine(run, "Stop, Immediately");
    if (askScramble(run)) {
      LogLine(run, "Scramble data");
      stopImmediately(run, BoxFor::Trouble);
    }
    int16_t quit = GetResponse(run, 10, " Quit, Safely without dammaging files?", "  q/n ");
    if (!IsNo(quit)) {
      LogLine(run, "Quit Safely");
      showWillStop(run);
      run.QuitFlag = 1;
    } else {
      LogLine(run, "Don't Quit");
    }
  } else if (k == 'Q' || k == 'q') {
    LogLine(run, "Quit Safely without dammaging files");
    showWillStop(run);
    run.QuitFlag = 1;
  } else {
    LogLine(run, "Return to Program");
  }
  RestoreScreen(run);
  SwapHelpFile(run, "");
}

void DisplayWarning(Run& run, int16_t row, std::string_view msg, BoxFor why) {
  SwapHelpFile(run, "WARNING.HLP");
  std::vector<std::string> folded = FoldedLines(msg, 65);
  CountUp(run.counters.Warning);
  // The log keeps the whole message; the box shows its first four lines.
  LogWarningLines(run, folded);
  if (row < 1 || row > 19) {
    run.console.print("Error in DisplayWarning Row% out of range " + NumText(row));
    SwapHelpFile(run, "");
    return;
  }
  // Four lines hold the program's own warnings; a longer text (a long file name in
  // it) is shown whole as far as the screen holds it.
  if (folded.size() > kMostWarningLines) {
    folded.resize(kMostWarningLines);
    std::string& last = folded.back();
    last = last.substr(0, std::min<size_t>(last.size(), 62)) + "...";
  }
  std::vector<std::string> lines = folded;
  for (const char* l : {"", "Stop, Immediately ", "Quit, Safely without dammaging files ", "Continue with action "})
    lines.emplace_back(l);
  const Settings& s = run.settings;
  int16_t k = askInBox(run, row, lines, "  Warning:  ", " Press s/q/c ", s.ColText, s.ColWarning);
  if (k == 'S' || k == 's') {
    if (askScramble(run)) {
      LogLine(run, "Stop, Immediately");
      stopImmediately(run, why);
    }
    int16_t quit = GetResponse(run, 10, " Quit, Safely without dammaging files?", "  q/[n] ");
    if (!IsNo(quit)) {
      showWillStop(run);
      run.QuitFlag = 1;
      LogLine(run, "Quit, Safely without dammaging files");
      LogLine(run);
    }
  } else if (k == 'Q' || k == 'q') {
    showWillStop(run);
    LogLine(run, "Quit, Safely without dammaging files");
    LogLine(run);
    run.QuitFlag = 1;
  } else {
    LogLine(run, "Return to Program");
    LogLine(run);
  }
  RestoreScreen(run);
  SwapHelpFile(run, "");
}

void EditLine(Run& run, std::string& text, int16_t& key, int16_t maxLen) {
  Console& con = run.console;
  const int row = con.row(), start = con.col();
  const size_t limit = static_cast<size_t>(std::max<int16_t>(maxLen, 0));
  const std::string entry = text;
  size_t p = 0;
  bool insert = true;
  // The longest text shown so far: a shorter one is written with blanks after it,
  // so that nothing of a longer one stays on the screen.
  size_t shownWidth = text.size();
  auto blankAt = [&](size_t i) { return i >= text.size() || text[i] == ' '; };

  for (;;) {
    shownWidth = std::max(shownWidth, text.size());
    con.setCursorVisible(false);
    con.locate(row, start);
    std::string shown = text;
    shown.resize(shownWidth, ' ');
    con.print(shown);
    con.locate(row, start + static_cast<int>(p));
    con.setCursorVisible(true);
    if (insert) con.setCursorShape(6, 7);
    else con.setCursorShape(1, 7);

    const int16_t k = WaitKey(run);
    const size_t len = text.size();
    switch (k) {
      case key::Ins: insert = !insert; break;
      case key::Backspace:
        if (p > 0) {
          text.erase(p - 1, 1);
          text += ' ';
          --p;
        }
        break;
      case key::Del:
        // After the last character there is nothing to remove (and the text must not grow).
        if (p < len) {
          text.erase(p, 1);
          text += ' ';
        }
        break;
      case key::Left:
        if (p > 0) --p;
        break;
      case key::Right:
        if (p < len) ++p;
        break;
      case key::Home: p = 0; break;
      case key::End: p = len; break;
      case key::CtrlRight:
        while (p + 1 < len && !blankAt(p)) ++p;
        while (p + 1 < len && blankAt(p)) ++p;
        break;
      case key::CtrlLeft:
        // Past the end of the text counts as blank: from there the move goes to the
        // start of the last word.
        while (p > 0 && !blankAt(p)) --p;
        while (p > 0 && blankAt(p)) --p;
        while (p > 0 && !blankAt(p)) --p;
        if (p > 0) ++p;
        break;
      case key::ctrl('Y'):
        text.assign(len, ' ');
        p = 0;
        break;
      case key::ctrl('Q'):
        // Before the first character there is no character before the cursor: the
        // whole text is blanked and the cursor stays.
        if (p > 0) --p;
        if (p < len) text.replace(p, len - p, len - p, ' ');
        break;
      case key::Esc:
        text = entry;
        p = 0;
        insert = true;
        break;
      default:
        if (k >= 32 && k <= 255 && k != 127) {
          char c = static_cast<char>(k);
          if (insert) text.insert(p, 1, c);
          else if (p < len) text[p] = c;
          else text += c;
          if (text.size() > limit) text.resize(limit);
          if (p < text.size()) ++p;
          else con.tone999();  // the field is full
        } else {
          key = k;
          return;
        }
    }
  }
}

void ChangeValue(Run& run, int16_t row, std::string_view prompt, std::string& value) {
  if (row < 1 || row > 20) {
    DisplayError(run, 20, "Row% =" + NumText(row) + " must be between 1 and 20");
    return;
  }
  // The prompts are the program's own and short; one line is all the box has for it.
  std::string shownPrompt(prompt.substr(0, std::min(prompt.size(), kWidestBoxLine)));
  const int width = std::max(44, static_cast<int>(shownPrompt.size()) + 4);
  const std::vector<std::string> lines = {std::string(static_cast<size_t>(width - 4), ' '), shownPrompt, "", ""};
  WindowRec w;
  w.Mode = 0;
  w.EdgeType = 2;
  w.Row = FittingRow(row, lines.size());
  w.Col = static_cast<int16_t>(40 - width / 2);
  w.EdgeFg = 5, w.EdgeBg = 1;
  w.TextFg = 14, w.TextBg = 1;
  w.SelectFg = 15, w.SelectBg = 1;
  w.TitleFg = w.BottomFg = 14;
  w.TitleBg = w.BottomBg = 5;
  Windows(run, w, lines, "  Change this Value  ", " No changes \xC4\xD9 or Replace value then \xC4\xD9 ");
  run.console.locate(w.Row + 3, w.Col + 2);
  run.console.setCursorVisible(true);
  run.console.color(15, 1);
  int16_t key = 0;
  EditLine(run, value, key, 80);
  RestoreScreen(run);
}

void ChangeInteger(Run& run, int16_t row, std::string_view prompt, int16_t& value) {
  std::string text = std::to_string(value);
  ChangeValue(run, row, prompt, text);
  // Rounded half to even like any number stored into a 16-bit whole number; a
  // number outside 16 bits is clamped, never wrapped into a different value.
  double n = RoundHalfEven(leadingNumber(text));
  value = static_cast<int16_t>(std::clamp(n, -32768.0, 32767.0));
}

}  // namespace kl
