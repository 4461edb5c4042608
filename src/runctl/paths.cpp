#include "runctl/paths.h"

#include <system_error>

#include "core/run.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace kl {

namespace fs = std::filesystem;

#ifndef KINLOOM_SOURCE_SHARE
#define KINLOOM_SOURCE_SHARE ""  // the build names the source tree's share/; without it, none
#endif

namespace {
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

std::string NormaliseMenuPath(std::string_view path) {
  std::string p = UpperAscii(TrimRight(path));
  if (p.size() == 1) p += ':';
  if (p.empty() || !isSeparator(p.back())) p += '\\';
  return p;
}

std::string HostPath(std::string_view dosPath) {
  std::string p(dosPath);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.size() >= 2 && isLetter(p[0]) && p[1] == ':') {
    // "A:" and "A:\X" both mean the directory A, then X inside it.
    std::string rest = p.substr(2);
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    p = std::string(1, p[0]) + "/" + rest;
  }
  return p;
}

fs::path ResolveDosPath(std::string_view dosPath) { return fs::path(ResolvePath(HostPath(dosPath))); }

fs::path EmergencyRestartPath(const Run& run) {
  fs::path dir = run.ctl.StartDir.empty() ? fs::path(".") : run.ctl.StartDir;
  return dir / "restart.vrk";
}

std::vector<fs::path> ShareDirsFor(const fs::path& exeDir, const fs::path& sourceShare) {
  std::vector<fs::path> dirs{exeDir / ".." / "share" / "kinloom", exeDir / ".." / "share"};
  if (!sourceShare.empty()) dirs.push_back(sourceShare);
  return dirs;
}

void RememberStartPlaces(Run& run, std::string_view argv0) {
  std::error_code ec;
  run.ctl.StartDir = fs::current_path(ec);
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) {
    ec.clear();
    exe = fs::absolute(fs::path(argv0), ec);
  }
  run.ctl.ShareDirs.clear();
  if (!exe.empty())
    for (fs::path& d : ShareDirsFor(exe.parent_path(), KINLOOM_SOURCE_SHARE))
      run.ctl.ShareDirs.push_back(d.lexically_normal());
}

fs::path FindShownFile(const Run& run, std::string_view name) {
  std::error_code ec;
  fs::path here = ResolveDosPath(name);
  if (fs::is_regular_file(here, ec)) return here;
  for (const fs::path& dir : run.ctl.ShareDirs) {
    fs::path p = ResolveDosPath((dir / HostPath(name)).string());
    if (fs::is_regular_file(p, ec)) return p;
  }
  return here;
}

}  // namespace kl
