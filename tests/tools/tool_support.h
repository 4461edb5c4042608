#pragma once
// Runs the companion programs as a user would and reads what they leave behind.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kl::test {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// A scratch directory, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs build-dir program Tool with Args, standard output and error captured.
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args);

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The line number (from 1) of the first line of Text equal to Line; 0 when none.
int LineOf(const std::string& text, const std::string& line);

}  // namespace kl::test
