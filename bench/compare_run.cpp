// A whole Compare run, from the run screen to the final summary, over two databases
// of about 3,000 persons derived from royal92.ged (skipped when the file is absent):
// Source #2 is the file as it is, Source #1 a poorer copy (some birth dates and some
// youngest children missing), so that the run finds differences and adds people.
// Every question is answered by a terminal that reads the screen it was given. The
// terminal turns each frame into the bytes a real terminal would get, and the time it
// spends doing so is reported as the share of the run spent drawing.
// With KINLOOM_BENCH_TRACE=DIR the frames shown at the answers are hashed into
// DIR/frames.hash, so that a change meant only to be faster can be shown to draw the
// same screens (the run closes descriptors it did not open, so nothing stays open).
#include <benchmark/benchmark.h>

#include <chrono>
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
#include "paf/files.h"
#include "paf/names.h"
#include "platform/cp437.h"
#include "report/log.h"
#include "royal_run.h"
#include "runctl/open_files.h"
#include "runctl/run_end.h"
#include "runctl/traversal.h"

namespace {

namespace fs = std::filesystem;
using namespace kl;
using Clock = std::chrono::steady_clock;

const fs::path kRoyal = bench::RoyalPath();

// Renders each frame the way a terminal is fed (characters as UTF-8, a colour change
// where the attribute changes) and answers each question from the screen shown last.
class AnsweringTerminal : public bench::QuietTerminal {
 public:
  ~AnsweringTerminal() override {
    if (const char* dir = std::getenv("KINLOOM_BENCH_TRACE"))
      std::ofstream(fs::path(dir) / "frames.hash")
          << std::hex << trace_.value << ' ' << std::dec << trace_.count << '\n';
  }
  void present(const Page& page, int) override {
    const auto t0 = Clock::now();
    out_.clear();
    uint8_t attr = 0xFF;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols; ++c) {
        const Cell& cell = page.at(r, c);
        if (cell.attr != attr) {
          attr = cell.attr;
          out_ += "\x1b[3" + std::to_string(attr & 7) + ";4" + std::to_string((attr >> 4) & 7) + "m";
        }
        out_ += cp437ToUtf8(cell.ch);
      }
      out_ += "\r\n";
    }
    bench::PageText(page, text_);
    drawn += Clock::now() - t0;
    ++frames;
    bytes += out_.size();
  }
  // A read without waiting is a step point looking for keys typed meanwhile: none.
  int16_t readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;
    ++answers;
    trace_.add(out_.data(), out_.size());
    if (answers > 200000) throw ProgramEnd{1, "the run keeps asking: " + text_.substr(0, 160)};
    return Answer();
  }

  Clock::duration drawn{};
  int64_t frames = 0, answers = 0;
  size_t bytes = 0;

 private:
  int16_t Answer() const { return bench::AnswerFor(text_); }

  std::string out_, text_;
  bench::FrameHash trace_;
};

const bench::RoyalSets& Prepared() {
  static const bench::RoyalSets s = bench::PoorerAndRoyal(bench::ScratchDir("kinloom_bench_compare_run"));
  return s;
}

void BM_CompareRun(benchmark::State& state) {
  if (!fs::exists(kRoyal)) {
    state.SkipWithError("royal92.ged is not beside the clone");
    return;
  }
  const bench::RoyalSets& sets = Prepared();
  if (!sets.ok) {
    state.SkipWithError("pafmake could not build the two databases");
    return;
  }
  double drawnSeconds = 0, runSeconds = 0;
  int64_t frames = 0, answers = 0, families = 0, added = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AnsweringTerminal term;
    auto run = bench::CompareRunOn(sets.one, sets.two, sets.root, "COMPARE.LOG", &term);
    state.ResumeTiming();

    const auto t0 = Clock::now();
    try {
      Traverse(*run);
      RunEnd(*run);
    } catch (const ProgramEnd& e) {
      state.SkipWithError(e.reason.c_str());
      break;
    }
    const auto t1 = Clock::now();

    state.PauseTiming();
    runSeconds += std::chrono::duration<double>(t1 - t0).count();
    drawnSeconds += std::chrono::duration<double>(term.drawn).count();
    frames += term.frames;
    answers += term.answers;
    bytes += term.bytes;
    families = run->counters.NumMarrCompared2;
    added = run->counters.RINAddedCtr;
    run.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  if (n == 0) return;
  state.counters["families"] = static_cast<double>(families);
  state.counters["added"] = static_cast<double>(added);
  state.counters["frames"] = static_cast<double>(frames) / n;
  state.counters["answers"] = static_cast<double>(answers) / n;
  state.counters["MB_drawn"] = static_cast<double>(bytes) / n / 1e6;
  state.counters["draw_share_%"] = runSeconds > 0 ? 100 * drawnSeconds / runSeconds : 0;
}
BENCHMARK(BM_CompareRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
