// How many "Are these two individuals the same?" questions PAIR IDENTICAL RECORDS
// takes off a Compare run. Two databases are derived from royal92.ged (beside the
// clone, or where KINLOOM_ROYAL92 says) as two researchers would keep the same
// families: each has left out or not yet found other things. The whole run is made
// twice, with the setting off and on, every question answered yes; the counts of
// both runs are printed. Not a timing benchmark: the figure is the questions.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/program_end.h"
#include "core/run.h"
#include "match/match_tables.h"
#include "paf/names.h"
#include "platform/terminal.h"
#include "report/log.h"
#include "royal_run.h"
#include "runctl/open_files.h"
#include "runctl/run_end.h"
#include "runctl/traversal.h"

namespace {

namespace fs = std::filesystem;
using namespace kl;

// Answers every question so that the walk goes on, counting the manual pairings.
class CountingTerminal : public bench::QuietTerminal {
 public:
  void present(const Page& page, int) override { bench::PageText(page, text_); }
  int16_t readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;
    if (++answers > 200000) throw ProgramEnd{1, "the run keeps asking: " + text_.substr(0, 160)};
    if (text_.find("Are these two individuals the same?") != std::string::npos) ++sameQuestions;
    return bench::AnswerFor(text_);
  }

  int64_t answers = 0, sameQuestions = 0;

 private:
  std::string text_;
};

bool MakeSet(const std::string& ged, const fs::path& root, const std::string& name, fs::path& dir) {
  const fs::path file = root / (name + ".ged");
  std::ofstream(file, std::ios::binary) << ged;
  dir = root / name;
  return bench::MakeSet(file, dir);
}

struct Outcome {
  int64_t questions = 0, identical = 0, compared = 0, added = 0;
};

bool CompareRun(const fs::path& root, const fs::path& one, const fs::path& two, int16_t pairIdentical, Outcome& o) {
  CountingTerminal term;
  std::unique_ptr<Run> run;
  try {
    run = bench::CompareRunOn(one, two, root, pairIdentical ? "ON.LOG" : "OFF.LOG", &term,
                              [&](Settings& s) { s.PairIdentical = pairIdentical; });
    Traverse(*run);
    RunEnd(*run);
  } catch (const ProgramEnd& e) {
    std::fprintf(stderr, "the run ended: %s\n", e.reason.c_str());
    return false;
  }
  o.questions = term.sameQuestions;
  o.identical = run->counters.IdenticalPairedCtr;
  o.compared = run->counters.NumIndivCompared2;
  o.added = run->counters.RINAddedCtr;
  return true;
}

}  // namespace

int main() {
  const fs::path royal = bench::RoyalPath();
  if (!fs::exists(royal)) {
    std::fprintf(stderr, "royal92.ged is not beside the clone (set KINLOOM_ROYAL92)\n");
    return 0;
  }
  const fs::path root = bench::ScratchDir("kinloom_bench_pair_identical");
  fs::remove_all(root);
  fs::create_directories(root);
  const std::vector<std::string> lines = bench::Lines(royal);
  fs::path one, two;
  if (!MakeSet(bench::ResearcherCopy(lines, bench::Researcher{7, 0, 9, 0}), root, "one", one) ||
      !MakeSet(bench::ResearcherCopy(lines, bench::Researcher{0, 11, 0, 13}), root, "two", two)) {
    std::fprintf(stderr, "pafmake could not build the two databases\n");
    return 1;
  }
  Outcome off, on;
  if (!CompareRun(root, one, two, 0, off) || !CompareRun(root, one, two, 1, on)) return 1;
  std::printf("PAIR IDENTICAL RECORDS   questions  paired unasked  compared  added\n");
  std::printf("off                      %9lld  %14lld  %8lld  %5lld\n", static_cast<long long>(off.questions),
              static_cast<long long>(off.identical), static_cast<long long>(off.compared),
              static_cast<long long>(off.added));
  std::printf("on                       %9lld  %14lld  %8lld  %5lld\n", static_cast<long long>(on.questions),
              static_cast<long long>(on.identical), static_cast<long long>(on.compared),
              static_cast<long long>(on.added));
  fs::remove_all(root);
  return 0;
}
