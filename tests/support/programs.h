#pragma once
// The companion programs of the build folder run as a user would, and the small file
// sets the tests make with pafmake.
#include <filesystem>
#include <string>
#include <vector>

namespace kl::test {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Runs build-folder program Tool with Args, standard output and error captured.
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args);

// A PAF file set made by pafmake from a GEDCOM text in folder Dir (made when missing);
// the text is kept beside it as Dir.ged. Fails the test when pafmake refuses it.
void MakeFileSet(const std::string& ged, const std::filesystem::path& dir);

// The real GEDCOM file the build names in the environment (KINLOOM_REAL_GEDCOM), or
// "" when it names none.
std::string RealGedcom();

}  // namespace kl::test
