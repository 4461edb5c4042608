// Comparing and merging 10,000 paired individuals that differ in their birth date and
// one level of their birth place, every menu answered "Replace" and every save
// question "y" by a scripted keyboard, against reading and writing the same records
// plainly. Goal: the merge within 4x of the plain read + write with the notes.
//
// BM_CompareAndMergeJournalled is the same merge as a Merge run makes it: each pair
// is a family of its own, its old records journalled before they are overwritten and
// committed after it (the run state itself is not saved here). Argument 0 without the
// syncs, 1 with them. Goal: the journal adds at most 25 % before syncing.
//
// Each merged individual gets a change note of two records, written side by side at
// the end of NOTES2.DAT in one write with the file header after it: three writes where
// the plain loop of the individuals alone has one. BM_PlainReadWriteWithNotes also
// writes the two note records of each individual, the records the merge leaves on disk.
// With KINLOOM_BENCH_TRACE=DIR each pass also leaves in DIR the screen shown at every
// key read (pages.hash: a hash of its 25 x 80 cells and cursor, and the count) and
// Source #1's files and log as
// the last pass left them, so that a change meant only to be faster can be shown to
// give the same screens and files: compare the folders made before and after it.
// Build: cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKINLOOM_BENCH=ON
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/run.h"
#include "match/match_tables.h"
#include "merge/compare_indiv.h"
#include "paf/dates.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/journal.h"
#include "paf/names.h"
#include "paf/notes.h"
#include "paf/records.h"
#include "report/log.h"

namespace {

constexpr int16_t kPeople = 10000;

// Answers every key read from a fixed cycle: the date menu, the place menu, the
// save question.
class CycleTerminal : public kl::Terminal {
 public:
  void present(const kl::Page& page, int) override {
    if (tracing_) shown_ = page;
  }
  int16_t readKey(int) override {
    if (tracing_) {
      trace.add(shown_.cells.data(), sizeof(kl::Cell) * shown_.cells.size());
      const int cursor[3] = {shown_.row, shown_.col, shown_.cursorVisible ? 1 : 0};
      trace.add(cursor, sizeof cursor);
    }
    const int16_t k = kCycle[next_];
    next_ = (next_ + 1) % 3;
    return k;
  }
  bool mousePresent() override { return false; }
  kl::MouseState mouse() override { return {}; }
  void moveMouse(int, int) override {}
  void showMouse(bool) override {}
  void beep() override {}
  void reset(bool tracing) {
    next_ = 0;
    tracing_ = tracing;
    trace = {};
  }
  kl::bench::FrameHash trace;

 private:
  bool tracing_ = false;
  kl::Page shown_{};
  static constexpr int16_t kCycle[3] = {'R', 'R', 'y'};
  int next_ = 0;
};

template <size_t N>
void writeSet(const std::filesystem::path& file, const std::vector<std::array<uint8_t, N>>& records) {
  std::vector<uint8_t> header(N, 0);
  kl::EncodeHeader(header, static_cast<int16_t>(records.size()), 0);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(N));
  for (const auto& r : records) out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(N));
}

struct Sets {
  Sets() {
    root = kl::bench::ScratchDir("kl_bench_merge_compare");
    std::filesystem::create_directories(root / "one");
    std::filesystem::create_directories(root / "two");
    kl::Settings& s = run.settings;
    s.MaxNameSize = 100;
    s.MaxIndivSize = kPeople + 10;
    s.MaxMarrSize = 10;
    s.NoteLines = 100;
    s.NoteRecsPerIndiv = 10;
    s.DocInNotes = 1;
    s.CompareNotes = 1;
    s.LogFile = (root / "bench.log").string();
    run.clock.fixed = kl::ClockTime{2026, 3, 14, 9, 5, 0, 0};
    kl::CreateNameTables(run);
    const char* names[] = {"ASHGROVE", "Leonard", "Hebden Bridge", "Halifax", "Wakefield", "Yorkshire", "England"};
    for (const char* n : names) kl::StoreNameText(run, ++run.paf.NumNames1, n);
    for (int16_t n = 0; n <= run.paf.NumNames1; ++n) run.paf.NameCross[static_cast<size_t>(n)] = n;
    run.paf.NumNames2 = run.paf.NumNames1;
  }
  ~Sets() {
    kl::CloseLog(run);
    kl::CloseDataFiles(run);
    std::error_code ec;
    if (traceDir) {
      std::ofstream(std::filesystem::path(traceDir) / "pages.hash")
          << std::hex << term.trace.value << ' ' << std::dec << term.trace.count << '\n';
      for (const char* f : {"one/INDIV2.DAT", "one/NOTES2.DAT", "bench.log"})
        std::filesystem::copy_file(root / f, std::filesystem::path(traceDir) / std::filesystem::path(f).filename(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    std::filesystem::remove_all(root, ec);
  }

  // Fresh files: person i of Source #2 born two days later and in another level 2.
  void reset() {
    kl::CloseLog(run);
    kl::CloseDataFiles(run);
    std::vector<kl::IndivImage> one, two;
    for (int16_t i = 1; i <= kPeople; ++i) {
      kl::IndivRec r;
      r.Rin = i;
      r.Sex = 'M';
      r.NameNo = {1, 2, 0, 0, 0};
      r.BirthDate = kl::MakeDate4(1800 + i % 150, 1 + i % 12, 10);
      r.BirthPlace = {3, 4, 6, 7};
      one.push_back(kl::EncodeIndiv(r));
      r.BirthDate = kl::MakeDate4(1800 + i % 150, 1 + i % 12, 12);
      r.BirthPlace = {3, 5, 6, 7};
      two.push_back(kl::EncodeIndiv(r));
    }
    const std::vector<kl::NoteImage> freeHead(1);
    for (const char* d : {"one", "two"}) {
      writeSet(root / d / "INDIV2.DAT", std::string(d) == "one" ? one : two);
      writeSet(root / d / "NOTES2.DAT", freeHead);
    }
    const std::string d1 = (root / "one").string() + "/", d2 = (root / "two").string() + "/";
    kl::OpenIndivFile(run, kl::kIndiv1, d1);
    kl::OpenIndivFile(run, kl::kIndiv2, d2);
    kl::OpenNotesFile(run, kl::kNotes1, d1);
    kl::OpenNotesFile(run, kl::kNotes2, d2);
    kl::AllocateMatchTables(run);
    for (int16_t i = 1; i <= kPeople; ++i) {
      run.match.IndivCmpd.Set(i, static_cast<int16_t>(-i));
      run.match.Indiv1To2Ptr.Set(i, i);
    }
    run.paf.handedOut = {};
    run.counters = {};
    term.reset(traceDir != nullptr);
    kl::OpenLog(run, false);
  }

  std::filesystem::path root;
  const char* traceDir = std::getenv("KINLOOM_BENCH_TRACE");
  CycleTerminal term;
  kl::Run run{&term};
};

// Each timed pass: fresh files (and Prepare, untimed), then every pair read as a run
// reads it and handed to Work. A merging pass must have merged every individual.
template <class Prepare, class Work>
void eachPair(benchmark::State& state, Sets& sets, bool merging, Prepare prepare, Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    sets.reset();
    prepare();
    state.ResumeTiming();
    for (int16_t i = 1; i <= kPeople; ++i) {
      kl::IndivRec one, two;
      kl::ReadIndiv(sets.run, kl::kIndiv1, i, one);
      kl::ReadIndiv(sets.run, kl::kIndiv2, i, two);
      kl::NameCrossIndiv(sets.run, two);
      work(i, one, two);
    }
    if (merging && sets.run.counters.RINChangeCtr != kPeople) state.SkipWithError("not every individual was merged");
  }
  state.SetItemsProcessed(state.iterations() * kPeople);
}

void BM_PlainReadWrite(benchmark::State& state) {
  Sets sets;
  eachPair(
      state, sets, false, [] {},
      [&](int16_t i, kl::IndivRec& one, kl::IndivRec&) { kl::WriteIndiv(sets.run, kl::kIndiv1, i, one); });
}

void BM_PlainReadWriteWithNotes(benchmark::State& state) {
  Sets sets;
  const kl::NoteRec note = kl::MakeNote(2, 0, std::string(200, 'x'));
  eachPair(
      state, sets, false, [] {},
      [&](int16_t i, kl::IndivRec& one, kl::IndivRec&) {
        kl::WriteIndiv(sets.run, kl::kIndiv1, i, one);
        kl::WriteNotes(sets.run, kl::kNotes1, static_cast<int16_t>(2 * i), note);
        kl::WriteNotes(sets.run, kl::kNotes1, static_cast<int16_t>(2 * i + 1), note);
      });
}

// Argument 1: the log to "NUL", to show what the flush of every log line costs.
void BM_CompareAndMerge(benchmark::State& state) {
  Sets sets;
  if (state.range(0) == 1) sets.run.settings.LogFile = "NUL";
  eachPair(
      state, sets, true, [] {},
      [&](int16_t, kl::IndivRec& one, kl::IndivRec& two) {
        kl::CompMergeIndiv(sets.run, one, two, kl::IndivName(sets.run, two, 1));
      });
}

void BM_CompareAndMergeJournalled(benchmark::State& state) {
  Sets sets;
  const bool sync = state.range(0) == 1;
  eachPair(
      state, sets, true,
      [&] {
        kl::StartJournal(sets.run, (sets.root / "one").string() + "/", "");
        sets.run.paf.journal.sync = sync;
      },
      [&](int16_t, kl::IndivRec& one, kl::IndivRec& two) {
        kl::CompMergeIndiv(sets.run, one, two, kl::IndivName(sets.run, two, 1));
        kl::CommitFamily(sets.run, [](std::string&) { return true; });
      });
  // Seconds per family (one pair here).
  state.counters["per_family"] = benchmark::Counter(static_cast<double>(state.iterations() * kPeople),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// The figures of the table (the floor, the merge, the journal on it) are medians of
// five runs: one run that meets a busy moment of the machine does not decide them.
constexpr int kRepeats = 5;
BENCHMARK(BM_PlainReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadWriteWithNotes)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats)->ReportAggregatesOnly(true);
BENCHMARK(BM_CompareAndMerge)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats)->ReportAggregatesOnly(true);
BENCHMARK(BM_CompareAndMerge)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareAndMergeJournalled)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(kRepeats)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CompareAndMergeJournalled)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
