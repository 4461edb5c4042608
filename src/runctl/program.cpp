#include "runctl/program.h"

#include <filesystem>
#include <system_error>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/journal.h"
#include "report/log.h"
#include "runctl/ged_source.h"
#include "runctl/paths.h"
#include "runctl/run_end.h"
#include "runctl/startup.h"
#include "runctl/traversal.h"
#include "runctl/work_copies.h"

namespace kl {

namespace {

// Working copies that no restart file needs go however the program ends: a declined
// title box, an error, a stop at once.
struct CopiesCleanup {
  Run& run;
  ~CopiesCleanup() {
    RemoveUnneededCopies(run);
    RemoveUnneededGedcomSets(run);
  }
};

// A completed run leaves no restart file behind that would offer to continue it:
// the one it was continued from, and the debug saves made before each family.
void RemoveUsedRestartFiles(Run& run) {
  std::error_code ec;
  if (!run.ctl.RestartFrom.empty()) std::filesystem::remove(ResolveDosPath(run.ctl.RestartFrom), ec);
  if (run.ctl.RestartWritten && !run.settings.RestartFile.empty())
    std::filesystem::remove(ResolveDosPath(run.settings.RestartFile), ec);
  // No restart file is left (a Merge run writes one at every family boundary): nothing
  // the run made for one, working copies or a converted Source #2, is needed.
  run.ctl.RestartWritten = false;
}

}  // namespace

void RunProgram(Run& run, std::string_view argv0, std::string_view cmdArg) {
  CopiesCleanup cleanup{run};
  RememberStartPlaces(run, argv0);
  try {
    StartUp(run, cmdArg);
    Traverse(run);
    RunEnd(run);
  } catch (const ProgramEnd& end) {
    // Ending in the middle of a family (a closed terminal, an immediate stop): its
    // changes are undone now, so that Source #1 is left at the last family boundary.
    StopJournal(run);
    if (end.toLog) LogLine(run, end.reason);
    throw;
  }
  // The screen goes when the program ends: what the run end showed last is left
  // for the shell.
  if (run.QuitFlag == 0) {
    RemoveUsedRestartFiles(run);
    throw ProgramEnd{kExitDone, run.ctl.EndMessage};
  }
  if (!run.ctl.RestartWritten) throw ProgramEnd{kExitError, run.ctl.EndMessage};
  throw ProgramEnd{kExitStopped,
                   run.ctl.EndMessage + "\nStart Kinloom again and choose R in the menu to continue the run."};
}

}  // namespace kl
