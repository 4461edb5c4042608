#pragma once
// The colours the screen tests expect: distinct enough that a snapshot tells text,
// titles, frames, errors, warnings and choices apart.
#include "core/settings.h"

namespace kl::test {

inline void UseTestColours(Settings& s) {
  s.ColBackground = 1;
  s.ColText = 7;
  s.ColTitles = 14;
  s.ColBorder = 3;
  s.ColError = 4;
  s.ColWarning = 6;
  s.ColChoice = 15;
}

}  // namespace kl::test
