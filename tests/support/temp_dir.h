#pragma once
// A folder of one test's own, removed with everything in it when the object goes.
#include <filesystem>
#include <string>

namespace kl::test {

class TempDir {
 public:
  // The name is Prefix and a random part: the same test may run in two processes at
  // once (two build folders, a repeated run), and they must not share files.
  explicit TempDir(const std::string& prefix = "kl");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A file or folder inside, as text.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::string file(const std::string& name) const { return *this / name; }
  // A folder inside, made now; its path with the final "/" the settings expect.
  std::string subdir(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace kl::test
