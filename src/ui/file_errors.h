#pragma once
// The messages for a file or path that was not found while the common error trap
// is active; the run control's trap calls this and then skips the failed step.
#include <cstdint>
#include <string>

#include "platform/fs.h"

namespace kl {

struct Run;

// For err::FileNotFound and err::PathNotFound: the error box naming run.CurrentFile (on row 12), then both
// titles become "Files Not Open"; returns true. A Y in the box ends the program.
// Any other code shows nothing and returns false: the caller takes the fatal path.
bool ReportFileNotFound(Run& run, int16_t errorCode, std::string& title1, std::string& title2);

}  // namespace kl
