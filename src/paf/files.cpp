#include "paf/files.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/journal.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"

namespace kl {

namespace {

constexpr int kExitFailure = 1;
constexpr int64_t kCacheBlock = 64 * 1024;
// Sixteen blocks hold a whole NAME2.DAT (32767 x 21 bytes) and the hot parts of the
// larger files.
constexpr size_t kCacheBlocks = 16;

int16_t otherFileNo(int16_t fileNo) { return static_cast<int16_t>(IsSource2(fileNo) ? fileNo - 1 : fileNo + 1); }

// Forgets the blocks of FileNo, and whether it and the other database's file are one.
void dropCache(Run& run, int16_t fileNo) {
  ReadCache& c = run.paf.cache[fileNo];
  for (CacheBlock& b : c.blocks) b.start = -1;
  for (ReadCache* p : {&c, &run.paf.cache[otherFileNo(fileNo)]}) {
    p->samePathA.clear();
    p->samePathB.clear();
  }
}

// The cached block starting at Start, or null.
CacheBlock* findBlock(ReadCache& c, int64_t start) {
  if (c.last < c.blocks.size() && c.blocks[c.last].start == start) return &c.blocks[c.last];
  for (size_t i = 0; i < c.blocks.size(); ++i) {
    if (c.blocks[i].start == start) {
      c.last = i;
      return &c.blocks[i];
    }
  }
  return nullptr;
}

// Reads the block at Start into a free block or in place of the one used longest ago.
CacheBlock* loadBlock(Run& run, int16_t fileNo, int64_t start) {
  ReadCache& c = run.paf.cache[fileNo];
  size_t slot = 0;
  if (c.blocks.size() < kCacheBlocks) {
    slot = c.blocks.size();
    c.blocks.emplace_back();
  } else {
    for (size_t i = 1; i < c.blocks.size(); ++i)
      if (c.blocks[i].start < 0 || (c.blocks[slot].start >= 0 && c.blocks[i].used < c.blocks[slot].used)) slot = i;
  }
  CacheBlock& b = c.blocks[slot];
  b.bytes.resize(static_cast<size_t>(kCacheBlock));
  const IoResult r = run.paf.files[fileNo].readAt(start, b.bytes.data(), b.bytes.size());
  if (!r) {
    b.start = -1;
    HostFailure(run, r);
    return nullptr;
  }
  b.start = start;
  c.last = slot;
  return &b;
}

// Copies bytes written at Off into the cached blocks they fall in.
void patchCache(ReadCache& c, int64_t off, std::span<const uint8_t> in) {
  const int64_t end = off + static_cast<int64_t>(in.size());
  for (CacheBlock& b : c.blocks) {
    if (b.start < 0) continue;
    const int64_t from = std::max(off, b.start);
    const int64_t to = std::min(end, b.start + static_cast<int64_t>(b.bytes.size()));
    if (from < to) std::copy(in.begin() + (from - off), in.begin() + (to - off), b.bytes.begin() + (from - b.start));
  }
}

void forgetBlocks(ReadCache& c, int64_t off, int64_t len) {
  for (CacheBlock& b : c.blocks)
    if (b.start >= 0 && off < b.start + static_cast<int64_t>(b.bytes.size()) && b.start < off + len) b.start = -1;
}

bool anyBlock(const ReadCache& c) {
  return std::any_of(c.blocks.begin(), c.blocks.end(), [](const CacheBlock& b) { return b.start >= 0; });
}

// Whether files FileNo and Other are one file on disk (Source #2 named the same
// directory): 1 yes, 0 no, -1 could not be told. Asked once per pair of open paths.
int8_t sameFile(Run& run, int16_t fileNo, int16_t other) {
  ReadCache& c = run.paf.cache[fileNo];
  const std::string& a = run.paf.files[fileNo].path();
  const std::string& b = run.paf.files[other].path();
  if (c.samePathA.empty() || c.samePathA != a || c.samePathB != b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    c.sameFile = ec ? int8_t{-1} : int8_t{same};
    c.samePathA = a;
    c.samePathB = b;
  }
  return c.sameFile;
}

struct FileKind {
  const char* lower;
  const char* upper;
};
FileKind kindOf(int16_t fileNo) {
  switch ((fileNo + 1) / 2) {
    case 1: return {"marr2.dat", "MARR2.DAT"};
    case 2: return {"indiv2.dat", "INDIV2.DAT"};
    case 3: return {"notes2.dat", "NOTES2.DAT"};
    default: return {"name2.dat", "NAME2.DAT"};
  }
}

// Kind: 1 marriages, 2 individuals, 3 notes, 4 names; FileNo must be one of its two numbers.
void openMainFile(Run& run, int kind, int16_t fileNo, const std::string& dir, const char* routine) {
  if (!IsDataFileNo(fileNo) || (fileNo + 1) / 2 != kind) {
    DisplayError(run, 15, "File number" + NumText(fileNo) + " out of range in " + routine);
    return;
  }
  const FileKind k = kindOf(fileNo);
  run.CurrentFile = dir + k.upper;
  RecordFile& f = run.paf.files[fileNo];
  dropCache(run, fileNo);
  const IoResult r =
      f.open(dir + k.lower, IsSource2(fileNo) ? RecordFile::Mode::ReadOnly : RecordFile::Mode::CreateIfMissing);
  if (!r) HostFailure(run, r);
  if (static_cast<size_t>(fileNo) < run.paf.handedOut.size()) run.paf.handedOut[fileNo].clear();
  int16_t count = 0;
  RdFileHeader(run, fileNo, count);
}

// Record 1 of a descriptive file (REPTITL2.DAT, NAMADD2.DAT): read-only, and an
// absent file reads as zeros.
std::vector<uint8_t> readDescriptiveRecord(Run& run, const std::string& dir, const char* lower, const char* upper,
                                           size_t len) {
  run.CurrentFile = dir + upper;
  std::vector<uint8_t> rec(len, 0);
  RecordFile f;
  const IoResult r = f.open(dir + lower, RecordFile::Mode::ReadOnly);
  if (r.status == IoStatus::NotFound) return rec;
  if (!r) {
    HostFailure(run, r);
    return rec;
  }
  const IoResult rr = f.readAt(static_cast<int64_t>(len), rec.data(), len);
  if (!rr) HostFailure(run, rr);
  return rec;
}

std::string textField(const std::vector<uint8_t>& rec, size_t off, size_t width) {
  return UpToNul(std::string_view(reinterpret_cast<const char*>(rec.data()) + off, width));
}

}  // namespace

RoutineName::RoutineName(Run& run, const char* name) : run_(run), caller_(run.CurrentRoutine) {
  run.CurrentRoutine = name;
}
RoutineName::~RoutineName() { run_.CurrentRoutine = caller_; }

int RecordLength(int16_t fileNo) {
  if (!IsDataFileNo(fileNo)) return 0;
  static constexpr int kLen[] = {0,           kMarrRecLen, kMarrRecLen, kIndivRecLen, kIndivRecLen,
                                 kNoteRecLen, kNoteRecLen, kNameRecLen, kNameRecLen};
  return kLen[fileNo];
}

int16_t& CountOf(PafState& p, int16_t fileNo) {
  switch (fileNo) {
    case kMarr1: return p.NumMarr1;
    case kMarr2: return p.NumMarr2;
    case kIndiv1: return p.NumIndiv1;
    case kIndiv2: return p.NumIndiv2;
    case kNotes1: return p.NumNote1;
    case kNotes2: return p.NumNote2;
    case kNames1: return p.NumNames1;
    default: return p.NumNames2;
  }
}

void DropReadCache(Run& run, int16_t fileNo) {
  if (IsDataFileNo(fileNo)) dropCache(run, fileNo);
}

void HostFailure(Run& run, const IoResult& result) {
  if (result.ok()) return;
  if (run.hooks.commonErrorTrap) {
    run.hooks.commonErrorTrap(ErrorNumber(result));
    return;
  }
  throw ProgramEnd{kExitFailure, result.message};
}

void EndAfterRecord0(Run& run) {
  if (run.hooks.closeAllFiles) run.hooks.closeAllFiles();
  else CloseDataFiles(run);
  throw ProgramEnd{kExitFailure, "A record 0 write was refused; the program ends."};
}

bool ReadRecord(Run& run, int16_t fileNo, int32_t recNo, std::span<uint8_t> out) {
  if (!IsDataFileNo(fileNo)) {
    DisplayError(run, 15, "File number" + NumText(fileNo) + " out of range in ReadRecord");
    return false;
  }
  const int64_t off = static_cast<int64_t>(recNo) * RecordLength(fileNo);
  if (static_cast<int64_t>(out.size()) > kCacheBlock || off < 0) {
    const IoResult r = run.paf.files[fileNo].readAt(off, out.data(), out.size());
    if (r) return true;
    std::fill(out.begin(), out.end(), uint8_t{0});
    HostFailure(run, r);
    return false;
  }
  ReadCache& c = run.paf.cache[fileNo];
  // A record may lie across two blocks.
  for (size_t done = 0; done < out.size();) {
    const int64_t pos = off + static_cast<int64_t>(done);
    const int64_t start = pos - pos % kCacheBlock;
    CacheBlock* b = findBlock(c, start);
    if (!b) b = loadBlock(run, fileNo, start);
    if (!b) {
      std::fill(out.begin(), out.end(), uint8_t{0});
      return false;
    }
    b->used = ++c.clock;
    const size_t n = std::min(out.size() - done, static_cast<size_t>(start + kCacheBlock - pos));
    std::copy_n(b->bytes.begin() + (pos - start), n, out.begin() + static_cast<std::ptrdiff_t>(done));
    done += n;
  }
  return true;
}

bool PeekRecord(Run& run, int16_t fileNo, int32_t recNo, std::span<uint8_t> out) {
  if (!IsDataFileNo(fileNo) || recNo < 0 || out.empty() || static_cast<int64_t>(out.size()) > kCacheBlock) return false;
  const int64_t off = static_cast<int64_t>(recNo) * RecordLength(fileNo);
  const int64_t end = off + static_cast<int64_t>(out.size());
  ReadCache& c = run.paf.cache[fileNo];
  const int64_t first = off - off % kCacheBlock, last = (end - 1) - (end - 1) % kCacheBlock;
  CacheBlock* a = findBlock(c, first);
  CacheBlock* b = last == first ? a : findBlock(c, last);
  if (!a || !b) return false;
  const size_t n = static_cast<size_t>(std::min(end, first + kCacheBlock) - off);
  std::copy_n(a->bytes.begin() + (off - first), n, out.begin());
  std::copy_n(b->bytes.begin(), out.size() - n, out.begin() + static_cast<std::ptrdiff_t>(n));
  return true;
}

bool WriteRecord(Run& run, int16_t fileNo, int32_t recNo, std::span<const uint8_t> in) {
  if (!IsDataFileNo(fileNo)) {
    DisplayError(run, 15, "File number" + NumText(fileNo) + " out of range in WriteRecord");
    return false;
  }
  const int64_t off = static_cast<int64_t>(recNo) * RecordLength(fileNo);
  // In a Merge run the old image goes to the journal first.
  const bool journalled = JournalActive(run) && !IsSource2(fileNo);
  if (journalled) JournalBeforeWrite(run, fileNo, off, in);
  const IoResult r = run.paf.files[fileNo].writeAt(off, in.data(), in.size());
  // The other database's file may be the same file on disk: its blocks must show
  // what was written (or, when that cannot be told, be read again).
  const int16_t other = otherFileNo(fileNo);
  ReadCache& oc = run.paf.cache[other];
  if (anyBlock(oc)) {
    const int8_t same = run.paf.files[other].isOpen() ? sameFile(run, fileNo, other) : int8_t{-1};
    if (!r || same < 0) forgetBlocks(oc, off, static_cast<int64_t>(in.size()));
    else if (same == 1) patchCache(oc, off, in);
  }
  ReadCache& c = run.paf.cache[fileNo];
  if (!r) {
    // What reached the file is not known: read it again when asked.
    forgetBlocks(c, off, static_cast<int64_t>(in.size()));
    if (journalled) JournalWriteFailed(run, "Writing failed: " + r.message);
    HostFailure(run, r);
    return false;
  }
  patchCache(c, off, in);
  return true;
}

void OpenMarrFile(Run& run, int16_t fileNo, const std::string& dir) {
  openMainFile(run, 1, fileNo, dir, "OpenMarrFile");
}
void OpenIndivFile(Run& run, int16_t fileNo, const std::string& dir) {
  if (fileNo == kIndiv1) run.paf.Indiv1ByName.Clear();  // another file: built again when needed
  openMainFile(run, 2, fileNo, dir, "OpenIndivFile");
}
void OpenNotesFile(Run& run, int16_t fileNo, const std::string& dir) {
  openMainFile(run, 3, fileNo, dir, "OpenNotesFile");
}
void OpenNameFile(Run& run, int16_t fileNo, const std::string& dir) {
  openMainFile(run, 4, fileNo, dir, "OpenNameFile");
}

void CloseDataFile(Run& run, int16_t fileNo) {
  if (!IsDataFileNo(fileNo)) return;
  dropCache(run, fileNo);
  run.paf.cache[fileNo] = ReadCache{};
  const IoResult r = run.paf.files[fileNo].close();
  // While the program is already ending there is no one left to tell.
  if (!r && std::uncaught_exceptions() == 0) HostFailure(run, r);
}

void CloseDataFiles(Run& run) {
  StopJournal(run);
  for (int16_t f = kMarr1; f <= kNames2; ++f) CloseDataFile(run, f);
}

namespace {

// The record count field as it stands: blanks, an optional sign, digits, then blanks
// or zero bytes. Anything else (0xFF bytes, letters) is not a count at all.
bool CleanCountField(std::span<const uint8_t> rec0) {
  size_t i = 0;
  const size_t w = std::min<size_t>(rec0.size(), kRecordCountWidth);
  while (i < w && rec0[i] == ' ') ++i;
  if (i == w || rec0[i] == 0)
    return std::all_of(rec0.begin() + static_cast<long>(i), rec0.begin() + static_cast<long>(w),
                       [](uint8_t b) { return b == 0 || b == ' '; });
  if (rec0[i] == '-' || rec0[i] == '+') ++i;
  const size_t digits = i;
  while (i < w && rec0[i] >= '0' && rec0[i] <= '9') ++i;
  if (i == digits) return false;
  for (; i < w; ++i)
    if (rec0[i] != ' ' && rec0[i] != 0) return false;
  return true;
}

}  // namespace

void RdFileHeader(Run& run, int16_t fileNo, int16_t& count) {
  RoutineName name(run, "RdFileHeader");
  if (!IsDataFileNo(fileNo)) {
    DisplayErrorG(run, 15, "NUM= " + NumText(fileNo) + " out of range in RdFileHeader");
    return;
  }
  std::vector<uint8_t> rec0(RecordLength(fileNo), 0);
  // A file whose open failed has been reported already; it reads as empty.
  if (run.paf.files[fileNo].isOpen()) ReadRecord(run, fileNo, 0, rec0);
  const HeaderFields h = DecodeHeader(rec0);
  count = h.RecordCount;
  const bool negative = count < 0;
  // A negative count would hand out negative record numbers; CheckHeaderCounts reports
  // it with the numbers and settles what the run may do with it.
  if (negative) count = 0;
  run.paf.FirstDeleted[fileNo] = h.FirstDeleted;
  CountOf(run.paf, fileNo) = count;
  if (count == 0 && !negative && CleanCountField(rec0))
    DisplayErrorG(run, 15, "Missing data files or incorrect path statement");
}

void WriteFile(Run& run, int16_t fileNo, int16_t count, int16_t firstDel) {
  RoutineName name(run, "WriteFile");
  if (!IsDataFileNo(fileNo)) {
    DisplayErrorG(run, 15, "NUM= " + NumText(fileNo) + " out of range in WriteFile");
    return;
  }
  static constexpr const char* kLabel[] = {nullptr,
                                           "DeBug:  Write Header #OrigMarrige ",
                                           "ERROR - Write Header #MergMarrige ",
                                           "DeBug:  Write Header #OrigIndiv ",
                                           "ERROR - Write Header #MergIndiv ",
                                           "DeBug:  Write Header #OrigNotes ",
                                           "ERROR - Write Header #MergNotes ",
                                           nullptr,
                                           nullptr};
  auto debugLine = [&] {
    if (run.settings.DebugFlag == 1 && kLabel[fileNo])
      LogLine(run, std::string(kLabel[fileNo]) + LogNum(count) + LogNum(firstDel));
  };
  if (IsSource2(fileNo)) {
    debugLine();
    DisplayErrorG(
        run, 15,
        "Source #2 is never written: the header of " + std::string(kindOf(fileNo).upper) + " was left as it is");
    return;
  }
  // Written for every name added: no allocation.
  std::array<uint8_t, kNoteRecLen> buf{};
  const std::span<uint8_t> rec0(buf.data(), static_cast<size_t>(RecordLength(fileNo)));
  if (!ReadRecord(run, fileNo, 0, rec0)) return;
  EncodeHeader(rec0, count, firstDel);
  if (!WriteRecord(run, fileNo, 0, rec0)) return;
  debugLine();
}

std::string ReadReportTitle(Run& run, const std::string& dir, int16_t& extra, int16_t& baseRin, int16_t& baseMrin) {
  const std::vector<uint8_t> rec = readDescriptiveRecord(run, dir, "reptitl2.dat", "REPTITL2.DAT", kTitleRecLen);
  const std::string title = textField(rec, 0, 80);
  extra = GetInt16(rec, 80);
  baseRin = GetInt16(rec, 84);
  baseMrin = GetInt16(rec, 88);
  if (baseRin != 1) DisplayError(run, 15, "      Base RIN not equal to 1        ");
  if (baseMrin != 1) DisplayError(run, 15, "      Base MRIN not equal to 1       ");
  return title;
}

std::string ReadSubmitter(Run& run, const std::string& dir, std::string& line1, std::string& line2, std::string& line3,
                          std::string& line4, std::string& line5) {
  const std::vector<uint8_t> rec = readDescriptiveRecord(run, dir, "namadd2.dat", "NAMADD2.DAT", kSubmitterRecLen);
  line1 = textField(rec, 41, 41);
  line2 = textField(rec, 82, 41);
  line3 = textField(rec, 123, 41);
  line4 = textField(rec, 164, 26);
  line5 = textField(rec, 190, 26);
  return textField(rec, 0, 41);
}

std::vector<std::string> CheckHeaderCounts(Run& run) {
  PafState& p = run.paf;
  p.HeaderMisfits.clear();
  static constexpr const char* kSource[] = {"Source #1", "Source #2"};
  for (int16_t f = 1; f <= 8; ++f) {
    RecordFile& file = p.files[f];
    if (!file.isOpen()) continue;
    int64_t size = 0;
    if (!file.size(size)) continue;
    const int len = RecordLength(f);
    std::vector<uint8_t> rec0(static_cast<size_t>(len), 0);
    file.readAt(0, rec0.data(), rec0.size());
    const int16_t raw = DecodeHeader(rec0).RecordCount;
    // Whole records after the header; a part record at the end is not one.
    const int64_t held = size >= len ? size / len - 1 : 0;
    const std::string name = std::string(kSource[IsSource2(f) ? 1 : 0]) + " " + kindOf(f).upper;
    std::string why;
    // Short enough for an error box: the numbers are what matter.
    const std::string holds =
        ", the file holds" + NumText(static_cast<int16_t>(std::min<int64_t>(held, 32767))) + " records";
    if (!CleanCountField(rec0)) why = name + ": header count is no number" + holds;
    else if (raw < 0 || raw > held) why = name + ": header counts" + NumText(raw) + holds;
    if (why.empty()) continue;
    DisplayErrorG(run, 15, why);
    p.HeaderMisfits.push_back(why);
    // A Merge run is refused before it writes; a Compare run works on copies and goes
    // on with the records there are, so that additions land after them, not on them.
    if (run.settings.CompareMode) CountOf(p, f) = static_cast<int16_t>(std::min<int64_t>(held, 32767));
  }
  return p.HeaderMisfits;
}

bool CheckSource2Sizes(Run& run) {
  const Settings& s = run.settings;
  const PafState& p = run.paf;
  bool ok = true;
  auto check = [&](int16_t count2, int16_t max, const char* file, const char* key) {
    if (count2 > max) {
      DisplayErrorG(run, 15,
                    std::string("Source #2 ") + file + " holds" + NumText(count2) + " records: increase '" + key +
                        "' in VARK.DEF to at least" + NumText(count2));
      ok = false;
    }
  };
  check(p.NumNames2, s.MaxNameSize, "NAME2.DAT", "Max Name Size");
  check(p.NumIndiv2, s.MaxIndivSize, "INDIV2.DAT", "Max Individual Size");
  check(p.NumMarr2, s.MaxMarrSize, "MARR2.DAT", "Max Marriage Size");
  return ok;
}

}  // namespace kl
