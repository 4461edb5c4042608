#include "ui/file_errors.h"

#include "core/run.h"
#include "ui/dialogs.h"

namespace kl {

namespace {

// The error box shows at most 75 characters; a long name keeps its end, which
// says which file it is, behind "...".
std::string shortened(const std::string& name, size_t room) {
  if (name.size() <= room) return name;
  return "..." + name.substr(name.size() - (room - 3));
}

}  // namespace

bool ReportFileNotFound(Run& run, int16_t errorCode, std::string& title1, std::string& title2) {
  if (errorCode == err::FileNotFound) {
    DisplayError(run, 12, " File \"" + shortened(run.CurrentFile, 33) + "\" not found, Place in default Dir. ");
  } else if (errorCode == err::PathNotFound) {
    DisplayError(run, 12, " Path to \"" + shortened(run.CurrentFile, 53) + "\" not found ");
  } else {
    return false;
  }
  title1 = "Files Not Open";
  title2 = "Files Not Open";
  return true;
}

}  // namespace kl
