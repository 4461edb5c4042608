#include "runctl/program.h"

#include "core/program_end.h"
#include "core/run.h"
#include "paf/journal.h"
#include "runctl/paths.h"
#include "runctl/run_end.h"
#include "runctl/startup.h"
#include "runctl/traversal.h"

namespace kl {

void RunProgram(Run& run, std::string_view argv0, std::string_view cmdArg) {
  RememberStartPlaces(run, argv0);
  try {
    StartUp(run, cmdArg);
    Traverse(run);
    RunEnd(run);
  } catch (const ProgramEnd&) {
    // Ending in the middle of a family (a closed terminal, an immediate stop): its
    // changes are undone now, so that Source #1 is left at the last family boundary.
    StopJournal(run);
    throw;
  }
  // The screen goes when the program ends: what the run end showed last is left
  // for the shell.
  throw ProgramEnd{0, run.ctl.EndMessage};
}

}  // namespace kl
