#pragma once
// The eight data files of Source #1 and Source #2 opened straight into a Run, without
// the start-up's checks and dialogs. Header only: the fuzzers use it too.
#include <string>

#include "core/run.h"
#include "paf/files.h"

namespace kl::test {

// Dir1 and Dir2 are prefixes ending in their separator. A file that fails to open
// goes to the common error trap, as at start-up.
inline void OpenDataFileSets(Run& run, const std::string& dir1, const std::string& dir2) {
  OpenMarrFile(run, kMarr1, dir1);
  OpenIndivFile(run, kIndiv1, dir1);
  OpenNameFile(run, kNames1, dir1);
  OpenNotesFile(run, kNotes1, dir1);
  OpenMarrFile(run, kMarr2, dir2);
  OpenIndivFile(run, kIndiv2, dir2);
  OpenNameFile(run, kNames2, dir2);
  OpenNotesFile(run, kNotes2, dir2);
}

}  // namespace kl::test
