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

// The table sizes of a test run; 0 leaves a size as a fresh run has it.
struct Tables {
  int16_t names = 0, indivs = 0, marrs = 0;
  int16_t noteLines = 0, helpLines = 0;
  int16_t marriagesPerIndiv = 0, childrenWithMarriage = 0, noteRecsPerIndiv = 0;
};

inline void UseTables(Settings& s, const Tables& t) {
  const auto set = [](int16_t& field, int16_t value) {
    if (value != 0) field = value;
  };
  set(s.MaxNameSize, t.names);
  set(s.MaxIndivSize, t.indivs);
  set(s.MaxMarrSize, t.marrs);
  set(s.NoteLines, t.noteLines);
  set(s.HelpLines, t.helpLines);
  set(s.MarriagesPerIndiv, t.marriagesPerIndiv);
  set(s.ChildrenWithMarriage, t.childrenWithMarriage);
  set(s.NoteRecsPerIndiv, t.noteRecsPerIndiv);
}

// Tables for a whole run over a real database (a few thousand people), room to spare.
inline void UseWholeRunTables(Settings& s) {
  UseTables(s, {.names = 8000,
                .indivs = 8000,
                .marrs = 4000,
                .noteLines = 200,
                .helpLines = 200,
                .marriagesPerIndiv = 20,
                .childrenWithMarriage = 30,
                .noteRecsPerIndiv = 40});
}

// Tables for two small sources (a dozen people each), notes compared and the
// documentation written into them, Merge mode.
inline void UseSmallTables(Settings& s) {
  UseTables(s, {.names = 400,
                .indivs = 200,
                .marrs = 200,
                .noteLines = 60,
                .marriagesPerIndiv = 4,
                .childrenWithMarriage = 10,
                .noteRecsPerIndiv = 10});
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
