// The name cross-reference over two generated NAME2.DAT files, against a plain read
// of both files record by record. The bars are drawn as in a real run; the terminal
// only counts the frames it is given.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/run.h"
#include "paf/files.h"
#include "paf/names.h"
#include "paf/records.h"
#include "runctl/name_xref.h"

namespace {

using namespace kl;

class CountingTerminal : public bench::QuietTerminal {
 public:
  void present(const Page&, int) override { ++frames; }
  int16_t readKey(int) override { return 0; }
  int64_t frames = 0;
};

std::string RandomName(std::mt19937& rng) {
  std::uniform_int_distribution<int> len(5, 14), letter(0, 25);
  std::string s(1, static_cast<char>('A' + letter(rng)));
  for (int i = len(rng); i > 1; --i) s += static_cast<char>('a' + letter(rng));
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A NAME2.DAT whose records form the search tree of the texts inserted in the given order.
void WriteTree(const std::string& path, const std::vector<std::string>& texts, bool linked) {
  std::vector<int16_t> less(texts.size() + 1, 0), greater(texts.size() + 1, 0);
  std::vector<std::string> keys(texts.size() + 1);
  for (size_t i = 1; i <= texts.size(); ++i) {
    keys[i] = Upper(texts[i - 1]);
    if (!linked || i == 1) continue;
    size_t node = 1;
    for (;;) {
      int16_t& link = keys[i] < keys[node] ? less[node] : greater[node];
      if (link == 0) {
        link = static_cast<int16_t>(i);
        break;
      }
      node = static_cast<size_t>(link);
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<uint8_t> rec0(kNameRecLen, 0);
  EncodeHeader(rec0, static_cast<int16_t>(texts.size()), 0);
  out.write(reinterpret_cast<const char*>(rec0.data()), kNameRecLen);
  for (size_t i = 1; i <= texts.size(); ++i) {
    std::string t = texts[i - 1];
    t.resize(kNameTextLen, '\0');
    const NameImage img = EncodeName(less[i], t, greater[i]);
    out.write(reinterpret_cast<const char*>(img.data()), kNameRecLen);
  }
}

struct Files {
  std::filesystem::path dir;
  std::string master1, path1, path2;
  int16_t n1 = 0, n2 = 0;
};

// Source #1 holds n1 names; Source #2 n2 names of which `missing` are not in Source #1
// (the others are Source #1 names, some in other letter case), in shuffled order.
Files Generate(int n1, int n2, int missing) {
  std::mt19937 rng(20261222);
  std::set<std::string> used;
  auto fresh = [&] {
    for (;;) {
      std::string s = RandomName(rng);
      if (used.insert(Upper(s)).second) return s;
    }
  };
  std::vector<std::string> s1, s2;
  for (int i = 0; i < n1; ++i) s1.push_back(fresh());
  for (int i = 0; i < missing; ++i) s2.push_back(fresh());
  std::uniform_int_distribution<int> pick(0, n1 - 1);
  while (static_cast<int>(s2.size()) < n2) {
    std::string s = s1[static_cast<size_t>(pick(rng))];
    if (s2.size() % 3 == 0) s = Upper(s);
    s2.push_back(s);
  }
  std::shuffle(s2.begin(), s2.end(), rng);

  Files f;
  f.dir = kl::bench::ScratchDir("kl_bench_names_" + std::to_string(n1) + "_" + std::to_string(n2) + "_" +
                                std::to_string(missing));
  std::filesystem::create_directories(f.dir);
  f.master1 = (f.dir / "master1.dat").string();
  f.path1 = (f.dir / "NAME2.DAT").string();
  f.path2 = (f.dir / "name2b.dat").string();
  WriteTree(f.master1, s1, true);
  WriteTree(f.path2, s2, false);
  f.n1 = static_cast<int16_t>(n1);
  f.n2 = static_cast<int16_t>(n2);
  return f;
}

void Open(Run& run, const Files& f) {
  run.settings.MaxNameSize = 32767;
  CreateNameTables(run);
  run.paf.files[kNames1].open(f.path1, RecordFile::Mode::ReadWrite);
  run.paf.files[kNames2].open(f.path2, RecordFile::Mode::ReadOnly);
  run.paf.NumNames1 = f.n1;
  run.paf.NumNames2 = f.n2;
}

// Source #1 as generated again (a run before may have added names), opened in a new run.
std::unique_ptr<Run> FreshRun(const Files& f, Terminal* term) {
  std::filesystem::copy_file(f.master1, f.path1, std::filesystem::copy_options::overwrite_existing);
  auto run = std::make_unique<Run>(term);
  Open(*run, f);
  return run;
}

// The files a benchmark's arguments name: names in Source #1, in Source #2, missing from Source #1.
Files FilesFor(const benchmark::State& state) {
  return Generate(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
}

void BM_CrossRefNames(benchmark::State& state) {
  const Files f = FilesFor(state);
  int64_t frames = 0, added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CountingTerminal term;
    auto run = FreshRun(f, &term);
    state.ResumeTiming();
    CrossRefNames(*run, 0);
    state.PauseTiming();
    frames += term.frames;
    added += run->counters.NameAddedCtr;
    run.reset();  // the tables of the run are freed outside the timing
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["added"] = benchmark::Counter(static_cast<double>(added), benchmark::Counter::kAvgIterations);
}

// The floor: every record of both files read once, the way the cross-reference reads them.
void BM_PlainRead(benchmark::State& state) {
  const Files f = FilesFor(state);
  std::filesystem::copy_file(f.master1, f.path1, std::filesystem::copy_options::overwrite_existing);
  CountingTerminal term;
  Run run(&term);
  Open(run, f);
  int16_t l = 0, g = 0;
  std::string text;
  int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 1; i <= f.n1; ++i) {
      RdName(run, kNames1, static_cast<int16_t>(i), l, text, g);
      sum += l;
    }
    for (int i = 1; i <= f.n2; ++i) {
      RdName(run, kNames2, static_cast<int16_t>(i), l, text, g);
      sum += g;
    }
  }
  benchmark::DoNotOptimize(sum);
}

// The floor when names are added: the plain read, and the writes every added name
// needs in any case (its record, the header, its parent's record), each at once, at
// the offsets the cross-reference writes them.
void BM_ReadAndWrites(benchmark::State& state) {
  const Files f = FilesFor(state);
  std::filesystem::copy_file(f.master1, f.path1, std::filesystem::copy_options::overwrite_existing);
  std::vector<int16_t> parent;
  int16_t total = 0;
  {
    CountingTerminal term;
    Run run(&term);
    Open(run, f);
    CrossRefNames(run, 0);
    total = run.paf.NumNames1;
    std::ifstream in(f.path1, std::ios::binary);
    std::vector<uint8_t> rec(kNameRecLen);
    parent.assign(static_cast<size_t>(total) + 1, 0);
    for (int16_t n = 0; n <= total; ++n) {
      in.read(reinterpret_cast<char*>(rec.data()), kNameRecLen);
      if (n == 0) continue;
      const NameRec r = DecodeName(std::span<const uint8_t, kNameRecLen>(rec.data(), kNameRecLen));
      for (int16_t link : {r.LessLink, r.GreaterLink})
        if (link > 0 && link <= total) parent[static_cast<size_t>(link)] = n;
    }
  }
  NameImage img{};
  for (auto _ : state) {
    state.PauseTiming();
    CountingTerminal term;
    auto run = FreshRun(f, &term);
    state.ResumeTiming();
    int16_t l = 0, g = 0;
    std::string text;
    int64_t sum = 0;
    for (int i = 1; i <= f.n1; ++i) {
      RdName(*run, kNames1, static_cast<int16_t>(i), l, text, g);
      sum += l;
    }
    for (int i = 1; i <= f.n2; ++i) {
      RdName(*run, kNames2, static_cast<int16_t>(i), l, text, g);
      sum += g;
    }
    for (int n = f.n1 + 1; n <= total; ++n) {
      WriteRecord(*run, kNames1, n, img);
      WriteRecord(*run, kNames1, 0, img);
      if (parent[static_cast<size_t>(n)] > 0) WriteRecord(*run, kNames1, parent[static_cast<size_t>(n)], img);
    }
    benchmark::DoNotOptimize(sum);
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
}

// 30,000 Source #2 names, half of them missing; Source #1 as large as the 16-bit name
// numbers allow for that (17,000 + 15,000 added = 32,000). And 30,000 against 30,000
// with as many missing as still fit, and with none missing (the lookups and bars alone).
#define KL_NAME_ARGS \
  Args({17000, 30000, 15000})->Args({30000, 30000, 2700})->Args({30000, 30000, 0})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PlainRead)->KL_NAME_ARGS;
BENCHMARK(BM_ReadAndWrites)->Args({17000, 30000, 15000})->Args({30000, 30000, 2700})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossRefNames)->KL_NAME_ARGS;

}  // namespace

BENCHMARK_MAIN();
