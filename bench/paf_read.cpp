// Reading a 30,000-individual file set through the record routines (ReadIndiv,
// ReadMarrg, ReadNotes: positioned read, decode, trace bookkeeping) against a plain
// sequential read of the same bytes in the same record-sized pieces.
// Goal: the record routines within 3x of the plain read.
// The file set is written once, in a temporary directory, with the writers of paf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/run.h"
#include "paf/paf.h"
#include "platform/terminal.h"

namespace {

namespace fs = std::filesystem;
using namespace kl;

// Answers every question of a dialog with "r" (return to the program): the new,
// empty files of the setup report their missing counts.
class AnswerTerminal : public Terminal {
 public:
  void present(const Page&, int) override {}
  int16_t readKey(int) override { return 'r'; }
  bool mousePresent() override { return false; }
  MouseState mouse() override { return {}; }
  void moveMouse(int, int) override {}
  void showMouse(bool) override {}
  void beep() override {}
};

constexpr int16_t kIndivs = 30000;
constexpr int16_t kMarrs = 12000;

struct FileSet {
  fs::path dir;
  int16_t indivs = 0, marrs = 0, notes = 0;

  FileSet() {
    dir = fs::temp_directory_path() / ("kinloom-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    AnswerTerminal term;
    Run run(&term);
    run.settings.MaxIndivSize = kIndivs + 10;
    run.settings.MaxMarrSize = kMarrs + 10;
    run.settings.MaxNameSize = 100;
    const std::string d = dir.string() + "/";
    OpenMarrFile(run, kMarr1, d);
    OpenIndivFile(run, kIndiv1, d);
    OpenNotesFile(run, kNotes1, d);
    std::mt19937 rng(42);
    for (int16_t i = 1; i <= kIndivs; ++i) {
      IndivRec r = EmptyIndiv(i);
      r.Sex = i % 2 ? 'M' : 'F';
      r.NameNo = {static_cast<int16_t>(1 + rng() % 90), static_cast<int16_t>(1 + rng() % 90), 0, 0, 0};
      r.BirthDate = MakeDate4(1700 + static_cast<int>(rng() % 250), 1 + static_cast<int>(rng() % 12),
                              1 + static_cast<int>(rng() % 28));
      r.BirthPlace = {static_cast<int16_t>(1 + rng() % 90), 0, 0, 0};
      r.ParentMrin = static_cast<int16_t>(1 + rng() % kMarrs);
      // Every other person has a note, every sixth a longer one of two records: 20,000
      // note records, within the 32,767 a file can hold.
      if (i % 2 == 0) {
        std::vector<std::string> lines = {"Born on the family farm.", "Source: parish register."};
        if (i % 6 == 0) lines.push_back(std::string(240, 'n'));
        int16_t first = 0, written = 0;
        SaveNotes(run, kNotes1, static_cast<int16_t>(lines.size()), lines, first, written);
        r.NotePtr = first;
      }
      WriteIndiv(run, kIndiv1, IndivRecNumber(run), r);
    }
    for (int16_t m = 1; m <= kMarrs; ++m) {
      MarrRec r = EmptyMarr(m);
      r.Divorced = 0;
      r.Husband = static_cast<int16_t>(2 * m - 1);
      r.Wife = static_cast<int16_t>(2 * m);
      r.MarrDate = MakeDate4(1750 + m % 200, 6, 1);
      WriteMarrg(run, kMarr1, MarrRecNumber(run), r);
    }
    indivs = run.paf.NumIndiv1;
    marrs = run.paf.NumMarr1;
    notes = run.paf.NumNote1;
    CloseDataFiles(run);
  }
  ~FileSet() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  int64_t records() const { return int64_t{indivs} + marrs + notes; }
};

const FileSet& Set() {
  static FileSet set;
  return set;
}

void BM_RecordRoutines(benchmark::State& state) {
  const FileSet& set = Set();
  Run run;
  run.CurrentRoutine = "VRK Main";
  const std::string d = set.dir.string() + "/";
  OpenMarrFile(run, kMarr2, d);
  OpenIndivFile(run, kIndiv2, d);
  OpenNotesFile(run, kNotes2, d);
  int64_t sum = 0;
  for (auto _ : state) {
    IndivRec ir;
    for (int16_t i = 1; i <= set.indivs; ++i) {
      ReadIndiv(run, kIndiv2, i, ir);
      sum += ir.NotePtr;
    }
    MarrRec mr;
    for (int16_t m = 1; m <= set.marrs; ++m) {
      ReadMarrg(run, kMarr2, m, mr);
      sum += mr.Wife;
    }
    NoteRec nr;
    for (int16_t n = 1; n <= set.notes; ++n) {
      ReadNotes(run, kNotes2, n, nr);
      sum += nr.NoteLink;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(set.records()), benchmark::Counter::kIsIterationInvariantRate);
  CloseDataFiles(run);
}
BENCHMARK(BM_RecordRoutines)->Unit(benchmark::kMillisecond);

void BM_PlainSequentialRead(benchmark::State& state) {
  const FileSet& set = Set();
  struct Part {
    const char* name;
    size_t len;
    int64_t count;
  } parts[] = {{"indiv2.dat", kIndivRecLen, set.indivs},
               {"marr2.dat", kMarrRecLen, set.marrs},
               {"notes2.dat", kNoteRecLen, set.notes}};
  std::vector<unsigned char> buf(kNoteRecLen);
  int64_t sum = 0;
  for (auto _ : state) {
    for (const Part& p : parts) {
      std::FILE* f = std::fopen((set.dir / p.name).c_str(), "rb");
      std::fseek(f, static_cast<long>(p.len), SEEK_SET);  // past the header, as the routines read
      for (int64_t k = 0; k < p.count; ++k) {
        if (std::fread(buf.data(), 1, p.len, f) != p.len) break;
        sum += buf[0];
      }
      std::fclose(f);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(set.records()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
