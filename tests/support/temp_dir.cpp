#include "support/temp_dir.h"

#include <cstdio>
#include <random>

namespace kl::test {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
  std::random_device rd;
  // Short, so that paths shown on a screen fit it unshortened; a name already taken
  // belongs to another test and is left alone.
  char tag[16];
  do {
    std::snprintf(tag, sizeof tag, "_%08x", static_cast<unsigned>(rd()));
    path_ = fs::temp_directory_path() / (prefix + tag);
  } while (!fs::create_directory(path_));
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
