// pafged's work on a 30,000-individual file set (load the six files, write the GEDCOM
// text, write the file) against a plain read of the same files and a plain write of
// the same number of bytes. Goal: the export within 3x of the plain read and write.
// The file set is written once, in a temporary directory, from record images.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "gedcom/export.h"
#include "paf/dates.h"
#include "paf/records.h"

namespace {

namespace fs = std::filesystem;
using namespace kl;

// Record numbers are stored as int16_t, so this count has to stay at or below 32,767. The child
// loop also relies on kIndivs being larger than 2 * kMarrs: persons 1 to 24,000 are the couples
// and the rest are left over as children.
constexpr int kIndivs = 30000;
constexpr int kMarrs = 12000;
constexpr int kNames = 400;

template <size_t N>
void Append(std::vector<uint8_t>& f, const std::array<uint8_t, N>& img) {
  // Records are appended in number order, so a record's number times its length is its offset in
  // the image.
  f.insert(f.end(), img.begin(), img.end());
}

// The stream is a temporary, so it is flushed and closed when the statement ends; the files are
// complete before the constructor loads them back.
void Put(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct FileSet {
  fs::path dir;
  size_t gedcomSize = 0;

  FileSet() {
    dir = fs::temp_directory_path() / ("kinloom-bench-ged-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    std::mt19937 rng(7);
    // Each image starts with one zeroed record kept for the header. The notes image has a second
    // one, so note record 1 stays blank.
    std::vector<uint8_t> indiv(kIndivRecLen), marr(kMarrRecLen), names(kNameRecLen), notes(2 * kNoteRecLen);
    std::vector<uint8_t> title(2 * kTitleRecLen), submitter(2 * kSubmitterRecLen);
    for (int n = 1; n <= kNames; ++n) Append(names, EncodeName(0, "Name" + std::to_string(n) + "\x82", 0));
    // Gives 1 to 400, never 0, which marks an unused name or place slot.
    auto name = [&] { return static_cast<int16_t>(1 + rng() % kNames); };
    // Last note number in use; it starts at 1 to match the blank record above.
    int16_t noteCount = 1;
    // One extra element lets a person's record number be the index; element 0 is not written out.
    std::vector<IndivRec> people(kIndivs + 1);
    for (int i = 1; i <= kIndivs; ++i) {
      IndivRec& r = people[static_cast<size_t>(i)];
      r.Sex = i % 2 ? 'M' : 'F';
      r.NameNo = {name(), name(), name(), 0, 0};
      r.BirthDate = MakeDate4(1600 + static_cast<int>(rng() % 350), 1 + static_cast<int>(rng() % 12),
                              1 + static_cast<int>(rng() % 28), static_cast<int>(rng() % 4));
      r.BirthPlace = {name(), name(), name(), name()};
      if (i % 3 == 0) {
        r.DeathDate = MakeDate4(1650 + static_cast<int>(rng() % 350), 0, 0);
        r.DeathPlace = {name(), name(), 0, 0};
      }
      if (i % 10 == 0) {  // a note of two records
        std::string packed;
        for (int l = 0; l < 8; ++l) packed += std::string(1, l % 3 ? '\0' : '\x01') + std::string(50, 'a' + l) + '\0';
        const std::vector<std::string> pieces = SplitPackedNote(packed);
        // Taken before the loop advances noteCount. With two pieces, person 10 points to note 2,
        // which links to 3, whose link is 0; person 20 then starts at 4.
        r.NotePtr = static_cast<int16_t>(noteCount + 1);
        for (size_t k = 0; k < pieces.size(); ++k) {
          ++noteCount;
          Append(notes, EncodeNote(MakeNote(noteCount, k + 1 < pieces.size() ? static_cast<int16_t>(noteCount + 1) : 0,
                                            pieces[k])));
        }
      }
    }
    for (int m = 1; m <= kMarrs; ++m) {
      MarrRec rec;
      rec.Husband = static_cast<int16_t>(2 * m - 1);
      rec.Wife = static_cast<int16_t>(2 * m);
      // Marriage 1 joins persons 1 and 2, marriage 2 joins 3 and 4; the odd number is the husband,
      // matching the Sex set above.
      people[static_cast<size_t>(2 * m - 1)].OwnMrin = people[static_cast<size_t>(2 * m)].OwnMrin =
          static_cast<int16_t>(m);
      int16_t older = 0;
      for (int c = 0; c < 2 && 2 * kMarrs + 2 * m + c <= kIndivs; ++c) {  // two children each, while there are people
        const int16_t rin = static_cast<int16_t>(2 * kMarrs + 2 * m + c - 1);
        people[static_cast<size_t>(rin)].ParentMrin = static_cast<int16_t>(m);
        // Children are chained from youngest to oldest: for marriage 1, 24002 points to 24001,
        // which points to 0. LastChild then holds 24002, or 0 for a marriage without children.
        people[static_cast<size_t>(rin)].NextOlder = older;
        older = rin;
      }
      rec.LastChild = older;
      rec.MarrDate = MakeDate4(1700 + static_cast<int>(rng() % 250), 6, 1);
      rec.MarrPlace = {name(), 0, name(), 0};
      Append(marr, EncodeMarr(rec));
    }
    // People are encoded only now because the marriage loop fills in their OwnMrin, ParentMrin and
    // NextOlder.
    for (int i = 1; i <= kIndivs; ++i) Append(indiv, EncodeIndiv(people[static_cast<size_t>(i)]));
    EncodeHeader(std::span<uint8_t>(indiv), kIndivs, 0);
    EncodeHeader(std::span<uint8_t>(marr), kMarrs, 0);
    EncodeHeader(std::span<uint8_t>(names), kNames, 0);
    EncodeHeader(std::span<uint8_t>(notes), noteCount, 0);
    Put(dir / "INDIV2.DAT", indiv);
    Put(dir / "MARR2.DAT", marr);
    Put(dir / "NAME2.DAT", names);
    Put(dir / "NOTES2.DAT", notes);
    Put(dir / "REPTITL2.DAT", title);
    Put(dir / "NAMADD2.DAT", submitter);
    // One untimed export finds the text length, which sets how many bytes the plain benchmark
    // writes.
    FileSetImage img;
    std::string error;
    LoadFileSetImage(dir.string(), img, error);
    gedcomSize = gedcom::ExportGedcom(img).text.size();
  }
  ~FileSet() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

FileSet& Set() {
  // Built on the first call, which both benchmarks make before their timed loop, and shared by
  // them until the program exits.
  static FileSet set;
  return set;
}

void BM_PafgedExport(benchmark::State& state) {
  FileSet& set = Set();
  const std::string out = (set.dir / "out.ged").string();
  for (auto _ : state) {
    // Declared inside the loop so that every iteration loads into a fresh image and pays for its
    // memory.
    FileSetImage img;
    std::string error;
    if (!LoadFileSetImage(set.dir.string(), img, error)) state.SkipWithError(error.c_str());
    const gedcom::ExportResult r = gedcom::ExportGedcom(img);
    if (!gedcom::WriteWholeFile(out, r.text, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(r.people);
  }
  state.counters["bytes"] = static_cast<double>(set.gedcomSize);
}
BENCHMARK(BM_PafgedExport)->Unit(benchmark::kMillisecond);

void BM_PlainReadAndWrite(benchmark::State& state) {
  FileSet& set = Set();
  // Built outside the loop, so only writing it is timed.
  const std::string filler(set.gedcomSize, 'x');
  for (auto _ : state) {
    size_t total = 0;
    // These must stay the same six names the constructor writes.
    for (const char* f : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "NOTES2.DAT", "REPTITL2.DAT", "NAMADD2.DAT"}) {
      std::ifstream in(set.dir / f, std::ios::binary);
      // The extra parentheses stop this from being parsed as a function declaration.
      std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      total += bytes.size();
    }
    std::ofstream(set.dir / "plain.out", std::ios::binary)
        .write(filler.data(), static_cast<std::streamsize>(filler.size()));
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PlainReadAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
