#include "ui/dialogs.h"

#include <algorithm>

#include "core/program_end.h"
#include "core/run.h"
#include "ui/windows.h"

namespace kl {

namespace {

// The widest line a centred dialog window can show: 40 - (75 + 4) / 2 = 1 and
// 1 + 75 + 3 = 79 leave room for the frame and the shadow.
constexpr size_t kWidestLine = 75;

std::string fitted(std::string_view msg) { return std::string(msg.substr(0, kWidestLine)); }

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

void DisplayError(Run& run, int16_t row, std::string_view msg) {
  if (row < 1 || row > 22) {
    run.console.print("Error: Line number out of range in DisplayError");
    return;
  }
  SwapHelpFile(run, "ERROR.HLP");
  run.console.beep();
  // A message too wide for the screen is cut rather than failing as a window off screen.
  std::string line = fitted(msg);
  WindowRec w;
  w.Mode = 1;
  w.EdgeType = 2;
  w.Row = row;
  w.Col = static_cast<int16_t>(40 - (static_cast<int>(line.size()) + 4) / 2);
  w.EdgeFg = w.TextFg = w.TitleFg = w.BottomFg = 7;
  w.EdgeBg = w.TextBg = w.TitleBg = w.BottomBg = 4;
  w.SelectFg = 12;
  w.SelectBg = 7;
  Windows(run, w, {line}, " Error: ", " Do you want to quit ... Y/[N] ");
  if (w.Result == 'Y' || w.Result == 'y') {
    MouseHide(run);
    throw ProgramEnd{1, "ended at the user's request after an error: " + std::string(msg)};
  }
  RestoreScreen(run);
  SwapHelpFile(run, "");
}

}  // namespace kl
