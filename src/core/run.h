#pragma once
// All run-wide state in one object that main creates and passes by reference.
// Each member's type belongs to the subsystem named in its header path.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/counters.h"
#include "core/settings.h"
#include "match/match_state.h"
#include "merge/merge_state.h"
#include "paf/paf_state.h"
#include "platform/clock.h"
#include "report/log_state.h"
#include "runctl/runctl_state.h"
#include "screens/screens_state.h"
#include "ui/console.h"
#include "ui/ui_state.h"

namespace kl {

// Where a lower layer must reach a higher one, the higher one registers a callback
// here at start-up and the lower one calls it.
struct Hooks {
  // The dialogs' "close all files": the data files and the log.
  std::function<void()> closeAllFiles;
  // A run-time failure while the common error trap is active; returns after the
  // message, and the caller skips the failed step.
  std::function<void(int errorCode)> commonErrorTrap;
  // One line for RINS2CHG.DAT, the list of Source #2 RINs to change or add; set by
  // the run control while that list is written (LIST RINS TO CHANGE), empty otherwise.
  std::function<void(std::string_view line)> rinListLine;
};

struct Run {
  explicit Run(Terminal* terminal = nullptr) : console(terminal) {}

  Settings settings;
  Console console;
  UiState ui;
  ScreensState screens;
  LogState log;
  PafState paf;
  MatchState match;
  MergeState merge;
  RunCtlState ctl;
  Counters counters;
  Hooks hooks;
  Clock clock;  // time of day and date texts; tests fix it

  int16_t QuitFlag = 0;  // 1 = stop after the current family
  // Shown in error messages and the debug trace. Routines name themselves with string
  // literals, so a view is enough: entering and leaving a routine copies no text.
  std::string_view CurrentRoutine;
  std::string CurrentFile;  // the file being opened, named by file-error messages
  std::string HelpFile;     // the file the help key shows
};

}  // namespace kl
