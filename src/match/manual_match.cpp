/*
 * Shows the possible Source #1 persons for one Source #2 individual until the user accepts one or
 * gives up. ManXIndv walks the list and passes each question to Decide, which either takes an
 * earlier answer or calls OfferCandidate to draw the screen and ask. An accepted pair goes into
 * IndivCmpd at once; Indiv1To2Ptr is read here but not written.
 */
#include "match/manual_match.h"

#include <algorithm>
#include <string>

#include "core/run.h"
#include "match/decisions.h"
#include "paf/files.h"
#include "report/format.h"
#include "report/log.h"
#include "screens/record_screens.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

namespace {

// Draws the pair and asks; true when the user says they are the same person.
bool OfferCandidate(Run& run, const IndivRec& candidate, const IndivRec& indiv2, int16_t shown) {
  const Settings& s = run.settings;
  run.console.color(s.ColTitles, s.ColBackground, s.ColBorder);
  run.console.cls();
  for (int16_t k : {1, 3, 5, 7}) FunKey(run, k, 1);
  CenterTitle(run, 1, "INDIVIDUAL INFORMATION");
  SourceHeader(run, 9);
  DisplayIndiv1(run, 10, kIndiv1, candidate);
  DisplayIndiv2(run, 10, kIndiv2, indiv2);
  // The number shown is that of the whole list, including candidates the caller skips, so 3
  // possibilities may bring up only 2 screens.
  const std::vector<std::string> question = {" CAUTION!  Wrong assignments may cause Family links to be DAMAGED ",
                                             NumText(shown) + " Possibilities,  Are these two individuals the same?"};
  const HelpFileFor help(run, kMatchHelp);
  const bool same = AskYesNo(run, 3, "", question);
  run.console.color(s.ColText, s.ColBackground);
  return same;
}

}  // namespace

void ManXIndv(Run& run, const IndivRec& indiv2, int16_t shown, const std::vector<IndivRec>& candidates,
              std::string_view name2, int16_t& result) {
  Trace trace(run, "ManXIndv");
  int16_t row = 0, col = 0;
  NewScreen(run, row, col);
  result = 0;
  // Shown may exceed the list's size; the smaller of the two keeps the index i - 1 inside the
  // vector.
  const int n = std::min<int>(shown, static_cast<int>(candidates.size()));
  bool again = true;
  bool firstPass = true;
  while (again) {
    again = false;
    bool anyShown = false;
    for (int i = 1; i <= n && result == 0; ++i) {
      const IndivRec& candidate = candidates[static_cast<size_t>(i - 1)];
      if (run.match.Indiv1To2Ptr[candidate.Rin] > 0 || !IsIndividual(candidate)) continue;
      // An answer of an earlier run is taken on the first pass; asked for the list
      // again, the user sees every candidate.
      const Answer same = Decide(
          run, MatchQuestion(run, indiv2, candidate), [&] { return OfferCandidate(run, candidate, indiv2, shown); },
          FormatUsing("RIN #### <=?=> ", {double(candidate.Rin)}) + FormatUsing("####: ", {double(indiv2.Rin)}) +
              std::string(name2),
          firstPass);
      // Remembered answers do not count as shown. If every answer came from the file, the user saw
      // no list and is not asked about seeing it again.
      if (!same.remembered) anyShown = true;
      if (same.yes) {
        result = static_cast<int16_t>(i);
        // The minus sign marks a pair that is not yet compared: candidate RIN 57 is stored as -57.
        run.match.IndivCmpd.Set(indiv2.Rin, static_cast<int16_t>(-candidate.Rin));
        // Decide logs a remembered answer itself, so a line here would record the pair twice.
        if (!same.remembered)
          LogLine(run, FormatUsing("? User defined RIN #### <=X=> ", {double(candidate.Rin)}) +
                           FormatUsing("####: ", {double(indiv2.Rin)}) + std::string(name2));
      }
    }
    firstPass = false;
    if (result == 0 && anyShown) {
      const HelpFileFor help(run, kMatchHelp);
      again = IsYes(GetResponse(run, 15, " Do you want to see the list of Individuals again?", " y/[n] "));
    }
  }
  // Undoes NewScreen, so any return added above must restore the screen too.
  RestoreScreen(run);
}

}  // namespace kl
