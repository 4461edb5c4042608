#include "runctl/program.h"

#include "core/program_end.h"
#include "core/run.h"
#include "runctl/paths.h"
#include "runctl/startup.h"

namespace kl {

void RunProgram(Run& run, std::string_view argv0, std::string_view cmdArg) {
  RememberStartPlaces(run, argv0);
  StartUp(run, cmdArg);
  if (run.hooks.closeAllFiles) run.hooks.closeAllFiles();
  throw ProgramEnd{0, "the files are checked; comparing them comes with a later version"};
}

}  // namespace kl
