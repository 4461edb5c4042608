// A small program for the windows e2e test: a selection list (Mode 2) with single box
// lines over a screen with a double-line message box (Mode 0); each choice is shown
// under the list, which then opens again on the chosen line, until Exit or Esc.
#include <cstdio>
#include <string>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "platform/curses_terminal.h"
#include "ui/windows.h"

int main() {
  kl::TerminalGuard guard;
  if (!guard.ok()) {
    std::fprintf(stderr, "e2e_window_demo: %s\n", guard.error().c_str());
    return 2;
  }
  kl::Run run(guard.terminal());
  int16_t last = 0;
  try {
    run.console.color(7, 1);
    run.console.cls();
    run.console.locate(1, 1);
    run.console.print("Kinloom window demo");

    kl::WindowRec box;
    box.Mode = 0;
    box.EdgeType = 2;
    box.Row = 3, box.Col = 45;
    box.EdgeFg = 14, box.EdgeBg = 1, box.TextFg = 15, box.TextBg = 1;
    box.TitleFg = 14, box.TitleBg = 1, box.BottomFg = 14, box.BottomBg = 1;
    kl::Windows(run, box, {"Pick a fruit:", "hot key or arrows"}, " Help ", "");

    const std::vector<std::string> lines = {"Apples", "Bananas", "Cherries", "Dates", "Exit"};
    for (;;) {
      kl::WindowRec w;
      w.Mode = 2;
      w.EdgeType = 1;
      w.Row = 5, w.Col = 10;
      w.EdgeFg = 15, w.EdgeBg = 3, w.TextFg = 0, w.TextBg = 3;
      w.SelectFg = 15, w.SelectBg = 0, w.TitleFg = 14, w.TitleBg = 5;
      w.BottomFg = 14, w.BottomBg = 5;
      kl::Windows(run, w, lines, " Fruit ", " Key ");
      kl::RestoreScreen(run);
      last = w.Result;
      if (w.Result == -1 || w.Result == 5) break;
      std::string shown = "Chosen: " + std::to_string(w.Result) + " " + lines[w.Result - 1] + "      ";
      run.console.locate(20, 1);
      run.console.print(shown);
    }
  } catch (const kl::ProgramEnd& e) {
    guard.restore();
    std::fprintf(stderr, "e2e_window_demo: %s\n", e.reason.c_str());
    return e.exitCode;
  }
  guard.restore();
  std::printf("window-demo: last result %d\n", last);
  return 0;
}
