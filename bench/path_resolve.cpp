// Path lookups as a run makes them: the six data files of each source, the log and the
// restart file, asked for in lower case under a folder spelt in capitals, 47 rounds of
// them (a Compare run opens, copies and checks its files about that often). Prints the
// time of one lookup; `strace -c -f` around it counts the system calls.
// Usage: bench_path_resolve [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/fs.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 47;
  const fs::path root = kl::bench::ScratchDir("kinloom_bench_paths") / "Genealogy" / "PAF";
  fs::remove_all(root.parent_path().parent_path());
  std::vector<std::string> asked;
  for (const char* set : {"ONE", "TWO"}) {
    fs::create_directories(root / set);
    for (const char* f : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "NOTES2.DAT", "NAMEADD.DAT", "NOTEPAD.DAT"}) {
      std::ofstream(root / set / f) << "x";
      std::string lower = (root.parent_path().parent_path() / "genealogy" / "paf" / set / f).string();
      for (size_t i = lower.size() - std::string(f).size() - 4; i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(lower[i]));
      asked.push_back(lower);
    }
  }
  asked.push_back((root.parent_path().parent_path() / "genealogy" / "compare.log").string());  // not there yet
  asked.push_back((root.parent_path().parent_path() / "genealogy" / "restart.vrk").string());
  size_t total = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (const std::string& p : asked) total += kl::ResolvePath(p).size();
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  const double n = static_cast<double>(rounds) * static_cast<double>(asked.size());
  if (total == 0) return 1;  // (the lookups' results are used)
  std::printf("| path resolution | %.0f lookups, %.2f us each | | |\n", n, us / n);
  fs::remove_all(root.parent_path().parent_path());
  return 0;
}
