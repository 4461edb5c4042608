// The exact-counterpart search for people Source #1 lacks, at 1x and 10x royal data
// (skipped when royal92.ged is absent). The 10x data is royal92.ged ten times over,
// each copy with surnames of its own, so that a person has as many namesakes at 10x as
// at 1x. Every Source #2 person is looked for once in Source #1 (a copy of the same
// data), every tenth at 10x: linear work means the same cost per search at both sizes.
// Usage: bench_counterpart_search
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/run.h"
#include "match/cross_ref.h"
#include "match/match_tables.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "report/log.h"
#include "royal_run.h"
#include "runctl/name_xref.h"
#include "runctl/open_files.h"

namespace {

namespace fs = std::filesystem;
using namespace kl;
using Clock = std::chrono::steady_clock;

class SilentTerminal : public Terminal {
 public:
  void present(const Page&, int) override {}
  int16_t readKey(int timeoutMs) override { return timeoutMs == 0 ? 0 : 'n'; }
  bool mousePresent() override { return false; }
  MouseState mouse() override { return {}; }
  void moveMouse(int, int) override {}
  void showMouse(bool) override {}
  void beep() override {}
};

// royal92.ged `copies` times, record ids and surnames made distinct per copy.
std::string Copies(const std::vector<std::string>& lines, int copies) {
  std::string out;
  for (int k = 0; k < copies; ++k) {
    const std::string tag = copies == 1 ? "" : std::string(1, static_cast<char>('A' + k));
    for (std::string l : lines) {
      if (l.rfind("0 HEAD", 0) == 0 && k > 0) continue;
      if (l.rfind("0 TRLR", 0) == 0 && k + 1 < copies) continue;
      for (size_t at = 0; (at = l.find('@', at)) != std::string::npos;) {
        const size_t end = l.find('@', at + 1);
        if (end == std::string::npos) break;
        l.insert(at + 1, tag);
        at = end + tag.size() + 1;
      }
      if (l.rfind("1 NAME ", 0) == 0) {
        const size_t last = l.rfind('/');
        if (last != std::string::npos && last > l.find('/')) l.insert(last, tag);
      }
      out += l + "\n";
    }
  }
  return out;
}

struct Result {
  int searches = 0, found = 0;
  double ms = 0, firstMs = 0;
  bool ok = false;
};

Result Measure(int copies) {
  Result r;
  const fs::path root = bench::ScratchDir("kinloom_bench_counterpart_" + std::to_string(copies));
  fs::remove_all(root);
  fs::create_directories(root);
  const fs::path ged = root / "data.ged";
  std::ofstream(ged, std::ios::binary) << Copies(bench::Lines(bench::RoyalPath()), copies);
  if (!bench::MakeSet(ged, root / "one") || !bench::MakeSet(ged, root / "two")) return r;

  SilentTerminal term;
  auto run = std::make_unique<Run>(&term);
  Settings& s = run->settings;
  s.MaxNameSize = 32000;
  s.MaxIndivSize = 32000;
  s.MaxMarrSize = 32000;
  s.UseIdNumber = 0;
  s.PATH1 = (root / "one").string() + "/";
  s.PATH2 = (root / "two").string() + "/";
  s.LogFile = (root / "LOG").string();
  run->ctl.StartDir = root;
  OpenDataFiles(*run);
  CreateNameTables(*run);
  CrossRefNames(*run, 0);  // Source #2 name numbers as Source #1 numbers
  AllocateMatchTables(*run);

  // The first search reads Source #1 once (building its index, where there is one):
  // timed apart, as a part of the run that grows with the file and not with the searches.
  const auto b0 = Clock::now();
  {
    // A person of the other sex than the first one: no one passes.
    IndivRec nobody, found;
    ReadIndiv(*run, kIndiv2, 1, nobody);
    NameCrossIndiv(*run, nobody);
    nobody.Sex = nobody.Sex == 'M' ? 'F' : 'M';
    nobody.Rin = 32767;
    ExactCounterpartInFile(*run, nobody, false, found);
  }
  r.firstMs = std::chrono::duration<double, std::milli>(Clock::now() - b0).count();
  const auto t0 = Clock::now();
  // The same number of searches at both sizes, spread over the whole file.
  const int step = copies;
  for (int32_t rin = 1; rin <= run->paf.NumIndiv2; rin += step) {
    IndivRec rec2;
    ReadIndiv(*run, kIndiv2, static_cast<int16_t>(rin), rec2);
    NameCrossIndiv(*run, rec2);
    IndivRec found;
    ++r.searches;
    if (ExactCounterpartInFile(*run, rec2, false, found) != 0) ++r.found;
  }
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  CloseAllFiles(*run);
  fs::remove_all(root);
  r.ok = true;
  return r;
}

}  // namespace

int main() {
  if (!fs::exists(bench::RoyalPath())) {
    std::printf("| counterpart search | skipped: royal92.ged not found | | |\n");
    return 0;
  }
  const Result one = Measure(1), ten = Measure(10);
  if (!one.ok || !ten.ok) {
    std::printf("| counterpart search | skipped: pafmake could not build the data | | |\n");
    return 1;
  }
  const double per1 = 1000 * one.ms / one.searches, per10 = 1000 * ten.ms / ten.searches;
  std::printf("| counterpart search, 1x | %d searches (%d found) in %.1f ms, %.2f us each; first %.2f ms | | |\n",
              one.searches, one.found, one.ms, per1, one.firstMs);
  std::printf(
      "| counterpart search, 10x | %d searches (%d found) in %.1f ms, %.2f us each; first %.2f ms | %.2f us each "
      "(1x) | %.2fx |\n",
      ten.searches, ten.found, ten.ms, per10, ten.firstMs, per1, per10 / per1);
  return 0;
}
