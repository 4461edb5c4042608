/*
 * Runs built programs through the shell and brings back their exit status and output, which pass
 * through files in a temporary folder that goes when the call ends.
 */
#include "support/programs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/files.h"
#include "support/temp_dir.h"

namespace kl::test {

namespace fs = std::filesystem;

namespace {
std::string Quote(const std::string& s) {
  std::string q = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and reopens
  // it: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args) {
  TempDir io("kl_tool");
  std::string cmd = Quote(std::string(KINLOOM_BINARY_DIR) + "/" + tool);
  for (const std::string& a : args) cmd += " " + Quote(a);
  // The tool's status goes through a file because system sees that of the final echo; nonzero
  // there means the shell itself failed.
  cmd += " >" + Quote(io / "out") + " 2>" + Quote(io / "err") + " </dev/null; echo $? >" + Quote(io / "rc");
  ToolRun r;
  if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not run " << cmd;
  r.out = ReadText(io / "out");
  r.err = ReadText(io / "err");
  const std::string rc = ReadText(io / "rc");
  r.status = rc.empty() ? -1 : std::atoi(rc.c_str());
  return r;
}

void MakeFileSet(const std::string& ged, const fs::path& dir) {
  // A path ending in a separator has an empty filename: a/b/ becomes a/b, and its text a/b.ged.
  const fs::path d = dir.filename().empty() ? dir.parent_path() : dir;
  fs::create_directories(d);
  const fs::path in = d.parent_path() / (d.filename().string() + ".ged");
  WriteText(in, ged);
  const ToolRun r = RunTool("pafmake", {"--quiet", in.string(), d.string()});
  ASSERT_EQ(r.status, 0) << "pafmake refused " << in << ":\n" << r.out << r.err;
}

std::string RealGedcom() {
  const char* env = std::getenv("KINLOOM_REAL_GEDCOM");
  return env ? env : "";
}

}  // namespace kl::test
