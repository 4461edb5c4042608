// A whole file set of arbitrary bytes: the input is cut into the six files of a
// database, which serves as Source #1 and (copied) as Source #2; both are opened and
// walked as the traversal would (individuals, names, marriages, children, marriage
// chains, notes), and new records are allocated in Source #1. Nothing may read or
// write outside a table, hang on a loop, or throw anything but ProgramEnd.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "fuzz_support.h"
#include "paf/paf.h"
#include "support/file_sets.h"

using namespace kl;
namespace fs = std::filesystem;

namespace {

constexpr int16_t kWalk = 40;  // records of each kind walked per input

// Part k of the input: a 2-byte length, then the bytes.
std::vector<uint8_t> takePart(const uint8_t*& data, size_t& size) {
  // With fewer than two bytes left there is no length to read: the part is empty, and so is every
  // part after it.
  if (size < 2) return {};
  // Low byte first: 10 02 in hex gives 528.
  size_t len = static_cast<size_t>(data[0] | data[1] << 8);
  data += 2;
  size -= 2;
  // A length beyond the input is cut to what remains: 500 with 120 bytes left takes 120, and the
  // files after it come out empty.
  len = std::min(len, size);
  std::vector<uint8_t> part(data, data + len);
  data += len;
  size -= len;
  return part;
}

// Loads the Source #1 names with their links first, since the second loop looks Source #2 names up
// in that tree and keeps the number found in NameCross.
void loadNames(Run& run) {
  CreateNameTables(run);
  PafState& p = run.paf;
  // The count comes from arbitrary bytes, so it is capped by the table limit; a negative one
  // passes the cap and the loop simply does not run.
  const int16_t n1 = std::min<int16_t>(p.NumNames1, run.settings.MaxNameSize);
  // Sized after CreateNameTables so that the links share the indexes of NameTable; names count
  // from 1, so slot 0 stays 0.
  std::vector<int16_t> less(run.paf.NameTable.size(), 0), greater(run.paf.NameTable.size(), 0);
  for (int16_t i = 1; i <= n1; ++i) {
    std::string text;
    RdName(run, kNames1, i, less[i], text, greater[i]);
    StoreNameText(run, i, text);
  }
  const int16_t n2 = std::min<int16_t>(p.NumNames2, run.settings.MaxNameSize);
  for (int16_t i = 1; i <= n2 && i <= kWalk; ++i) {
    int16_t l = 0, g = 0;
    std::string text;
    RdName(run, kNames2, i, l, text, g);
    const NameSearch s = SearchNameTree(p.NameTable, less, greater, n1, text);
    p.NameCross[i] = s.found;
  }
}

void walk(Run& run) {
  PafState& p = run.paf;
  for (int16_t src = 0; src < 2; ++src) {
    const int16_t indivFile = src ? kIndiv2 : kIndiv1;
    const int16_t marrFile = src ? kMarr2 : kMarr1;
    const int16_t notesFile = src ? kNotes2 : kNotes1;
    const int16_t nIndiv = std::min<int16_t>(CountOf(p, indivFile), kWalk);
    // Starts below the first record so that the numbers -1 and 0 are tried too: a count of 40 or
    // more gives 42 reads, -1 to 40.
    for (int16_t rin = -1; rin <= nIndiv; ++rin) {
      IndivRec rec;
      ReadIndiv(run, indivFile, rin, rec);
      if (src) NameCrossIndiv(run, rec);
      (void)IndivName(run, rec, 1);
      (void)BirthPlace(run, rec);
      (void)BurialPlace(run, rec);
      int16_t year = 0;
      (void)DATE4(run, DateBytes(rec.DeathDate), year);
      (void)DATE3(run, DateBytes(rec.SealParDate));
      (void)EventDate(run, 2, rec);
      (void)MarriageChain(run, marrFile, rec);
      std::vector<NoteRec> notes;
      // Used twice: NoteChain leaves the number of notes here, then NotesToString takes that many
      // and the variable serves it as well.
      int16_t count = 0;
      NoteChain(run, notesFile, rec.NotePtr, count, notes, 20);
      std::vector<std::string> lines;
      NotesToString(run, notes, count, lines);
    }
    const int16_t nMarr = std::min<int16_t>(CountOf(p, marrFile), kWalk);
    for (int16_t mrin = 0; mrin <= nMarr; ++mrin) {
      MarrRec m;
      ReadMarrg(run, marrFile, mrin, m);
      if (src) NameCrossMarriag(run, m);
      (void)MarrPlace(run, m);
      (void)MarriageNames(run, indivFile, m.Husband, m.Wife);
      (void)ChildChain(run, indivFile, m);
    }
  }
  // New records in Source #1, as adding a family would take them.
  for (int k = 0; k < 3; ++k) {
    // The individual is written before the marriage that names it as wife; the second and third
    // rounds allocate from files the earlier rounds have already changed.
    const int16_t rin = IndivRecNumber(run);
    IndivRec rec = EmptyIndiv(rin);
    rec.Sex = 'F';
    WriteIndiv(run, kIndiv1, rin, rec);
    const int16_t mrin = MarrRecNumber(run);
    MarrRec m = EmptyMarr(mrin);
    m.Wife = rin;
    m.Divorced = 0;
    WriteMarrg(run, kMarr1, mrin, m);
    int16_t first = 0, written = 0;
    // A short line, one of 200 characters, an empty one, which parts paragraphs when notes are
    // packed, and a last line after it.
    const std::vector<std::string> lines = {"note", std::string(300, 'x').substr(0, 200), "", "end"};
    SaveNotes(run, kNotes1, static_cast<int16_t>(lines.size()), lines, first, written);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  ++data;
  --size;
  const fs::path root = fuzz::ScratchDir();
  const fs::path one = root / "one", two = root / "two";
  // Both directories must start empty: copy_file throws when its target exists, and that exception
  // is not a ProgramEnd.
  fs::remove_all(one);
  fs::remove_all(two);
  fs::create_directories(one);
  fs::create_directories(two);
  // The order is the layout of the input, part by part; changing it gives every saved input
  // another meaning.
  const char* files[] = {"MARR2.DAT", "indiv2.dat", "notes2.dat", "Name2.Dat", "reptitl2.dat", "namadd2.dat"};
  for (const char* f : files) {
    const std::vector<uint8_t> part = takePart(data, size);
    fuzz::WriteBytes(one / f, part.data(), part.size());
  }
  for (const auto& e : fs::directory_iterator(one)) fs::copy_file(e.path(), two / e.path().filename());

  fuzz::AnswerTerminal term;
  Run run(&term);
  Settings& s = run.settings;
  // The flag bits vary the limits, and the low five serve two of them: E5 in hex gives 87 names,
  // 35 individuals and 8 note records.
  s.MaxNameSize = static_cast<int16_t>(50 + (flags & 0x3F));
  s.MaxIndivSize = static_cast<int16_t>(30 + (flags & 0x1F));
  s.MaxMarrSize = 60;
  s.NoteLines = 60;
  s.NoteRecsPerIndiv = static_cast<int16_t>(1 + (flags >> 5));
  s.DebugFlag = 0;
  run.hooks.commonErrorTrap = [](int) {};
  // A ProgramEnd at any step is an accepted end and skips the steps after it; any other exception
  // leaves the function and counts as a failure.
  try {
    const std::string d1 = one.string() + "/", d2 = two.string() + "/";
    int16_t extra = 0, baseRin = 0, baseMrin = 0;
    std::string l1, l2, l3, l4, l5;
    run.paf.Title1 = ReadReportTitle(run, d1, extra, baseRin, baseMrin);
    run.paf.Submitter1 = ReadSubmitter(run, d1, l1, l2, l3, l4, l5);
    test::OpenDataFileSets(run, d1, d2);
    CheckSource2Sizes(run);
    loadNames(run);
    walk(run);
  } catch (const ProgramEnd&) {
  }
  // Reached after a full walk and after a ProgramEnd alike, so the files are closed before the
  // next input clears the directories.
  CloseDataFiles(run);
  return 0;
}
