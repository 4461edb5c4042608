#pragma once
// For tests of the toolkit and of the layers that show its windows: a run over a
// scripted terminal on a cleared screen, and searches of the pages it showed.
#include <string>

#include "core/run.h"
#include "support/scripted_terminal.h"
#include "support/test_settings.h"

namespace kl::test {

struct Screen {
  ScriptedTerminal term;
  Run run{&term};
  Screen() { ClearScreen(run); }
  const Page& page() { return run.console.page(0); }
  const Page& shown() { return run.console.page(run.console.shownPage()); }
  const Page& lastFrame() { return term.presented().back(); }
};

}  // namespace kl::test
