#pragma once
// For tests of the toolkit and of the layers that show its windows: a run over a
// scripted terminal on a cleared screen, and searches of the pages it showed.
#include <string>

#include "core/run.h"
#include "support/scripted_terminal.h"

namespace kl::test {

struct Screen {
  ScriptedTerminal term;
  Run run{&term};
  Screen() {
    run.console.color(7, 1);
    run.console.cls();
  }
  const Page& page() { return run.console.page(0); }
  const Page& shown() { return run.console.page(run.console.shownPage()); }
  const Page& lastFrame() { return term.presented().back(); }
};

// Some row of the page holds the text (UTF-8, as rowText gives it).
inline bool pageHas(const Page& p, const std::string& utf8) {
  for (const std::string& row : pageText(p))
    if (row.find(utf8) != std::string::npos) return true;
  return false;
}

// Some row of some page the terminal was shown holds the text.
inline bool anyPageShows(const ScriptedTerminal& term, const std::string& utf8) {
  for (const Page& p : term.presented())
    if (pageHas(p, utf8)) return true;
  return false;
}

}  // namespace kl::test
