/*
 * Runs a built program through the shell and returns its exit status and both output streams as
 * text, each run using a scratch directory of its own. The remaining helpers move whole files in
 * binary mode, so line ends and byte values are not altered.
 */
#include "tool_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace kl::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::random_device rd;
  path_ = fs::temp_directory_path() / ("kinloom-tools-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

namespace {
// Single quotes keep the shell from expanding anything; a quote inside ends the string, adds an
// escaped one and starts again, so a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args) {
  ScratchDir io;
  std::string cmd = Quote(std::string(KINLOOM_BINARY_DIR) + "/" + tool);
  for (const std::string& a : args) cmd += " " + Quote(a);
  // The program's own status goes to a file through echo, so std::system tells only whether the
  // shell did its part: a program ending with 2 still gives 0 there.
  cmd += " >" + Quote(io / "out") + " 2>" + Quote(io / "err") + " </dev/null; echo $? >" + Quote(io / "rc");
  ToolRun r;
  if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not run " << cmd;
  r.out = ReadText(io / "out");
  r.err = ReadText(io / "err");
  const std::string rc = ReadText(io / "rc");
  // With no status written, -1 stands apart from a real exit status.
  r.status = rc.empty() ? -1 : std::atoi(rc.c_str());
  return r;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

int LineOf(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  std::string l;
  for (int n = 1; std::getline(in, l); ++n)
    if (l == line) return n;
  return 0;
}

}  // namespace kl::test
