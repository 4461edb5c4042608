#pragma once
// The presets a test run starts from.
#include "core/run.h"

namespace kl::test {

// The colours the screen tests expect: distinct enough that a snapshot tells text,
// titles, frames, errors, warnings and choices apart.
inline void UseTestColours(Settings& s) {
  s.ColBackground = 1;
  s.ColText = 7;
  s.ColTitles = 14;
  s.ColBorder = 3;
  s.ColError = 4;
  s.ColWarning = 6;
  s.ColChoice = 15;
}

// Tables for two small sources (a dozen people each), notes compared and the
// documentation written into them, Merge mode.
inline void UseSmallTables(Settings& s) {
  s.MaxNameSize = 400;
  s.MaxIndivSize = 200;
  s.MaxMarrSize = 200;
  s.NoteLines = 60;
  s.NoteRecsPerIndiv = 10;
  s.ChildrenWithMarriage = 10;
  s.MarriagesPerIndiv = 4;
  s.DocInNotes = 1;
  s.CompareNotes = 1;
  s.CompareMode = 0;
}

// The clock standing still at 03-14-2026 09:05:30, so that dated lines can be compared.
inline void StopClock(Run& run) { run.clock.fixed = ClockTime{2026, 3, 14, 9, 5, 30, 0}; }

// White on blue, cleared: the screen a run starts on.
inline void ClearScreen(Run& run) {
  run.console.color(7, 1);
  run.console.cls();
}

}  // namespace kl::test
