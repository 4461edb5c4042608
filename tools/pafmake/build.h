#pragma once
// Turns the GEDCOM model into the bytes of a PAF 2.x file set.
#include <cstdint>
#include <string>
#include <vector>

#include "gedcom.h"

namespace kl::ged {

struct FileSet {
  std::vector<uint8_t> indiv, marr, names, notes, title, submitter;
};

// The six files, each the whole file as it is to be written. Problems with the
// links of the model go to `diag`; the result is usable only when diag.failed()
// is false.
FileSet BuildFileSet(const Model& model, Diagnostics& diag);

// The file names, in the order of the members above.
extern const char* const kFileNames[6];

}  // namespace kl::ged
