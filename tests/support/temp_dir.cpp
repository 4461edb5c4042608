#include "support/temp_dir.h"

#include <cstdio>
#include <random>

namespace kl::test {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
  std::random_device rd;
  // Short, so that paths shown on a screen fit it unshortened.
  char tag[24];
  std::snprintf(tag, sizeof tag, "_%08x%04x", static_cast<unsigned>(rd()), static_cast<unsigned>(rd() & 0xFFFF));
  path_ = fs::temp_directory_path() / (prefix + tag);
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::subdir(const std::string& name) const {
  fs::create_directories(path_ / name);
  return (path_ / name).string() + "/";
}

}  // namespace kl::test
