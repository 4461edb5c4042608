#pragma once
// Run-wide state: window, mouse and help state shared by the toolkit.
#include <cstdint>
#include <string>
#include <vector>

namespace kl {

struct UiState {
  // The line highlighted when the last selection list (Mode 2) closed; one value
  // shared by all of them, so the next menu starts where the last one was left.
  int16_t SelectLine = 1;
  // The same for the scrolling list: the highlighted row of its visible part.
  int16_t SelectLineLarge = 1;
  // Set when a left-button press has chosen a line; while set, presses choose
  // nothing, so one held press cannot choose in the next list too. Cleared when the
  // pointer is seen inside the window with the button up.
  bool ButtonLatch = false;
  bool ButtonLatchLarge = false;
  // 1 = a mouse is in use: the setting asks for it and the terminal reports one.
  // Set at start-up (and after the configuration is edited) by the run control.
  int16_t UseMouse = 0;
  int16_t MouseShown = 0;  // 1 = pointer currently shown
  // Help files replaced by SwapHelpFile, innermost last. A stack rather than one
  // slot, so that a dialog opened while another is up (a break key during a
  // warning) gives back the right help file when each closes.
  std::vector<std::string> SavedHelpFile;
};

}  // namespace kl
