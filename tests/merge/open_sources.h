#pragma once
// Two PAF file sets opened the way a run opens them, and what they hold on disk.
#include <string>
#include <vector>

#include "core/run.h"
#include "paf/check.h"

namespace kl::test {

// All eight data files, titles and submitters, the Source #1 name table with every
// Source #2 name found in its tree or added to it, and the match tables.
void OpenSources(Run& run, const std::string& dir1, const std::string& dir2);
// A set's records as they are on disk now (the files are read whole).
FileSetImage ImageOf(const std::string& dir);
// The texts of a set's link problems on disk (empty when consistent).
std::vector<std::string> LinkProblems(const std::string& dir);

}  // namespace kl::test
