#include "paf/journal.h"

#include <algorithm>
#include <cstring>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/files.h"
#include "paf/records.h"
#include "report/log.h"
#include "ui/windows.h"

namespace kl {

namespace {

constexpr char kMagic[8] = {'K', 'L', 'J', 'R', 'N', 'L', '0', '1'};
constexpr uint8_t kImage = 1, kCommit = 2;
constexpr size_t kEntryHead = 1 + 1 + 8 + 4;
constexpr int kExitFailure = 1;
constexpr size_t kHead = kHeaderFieldsLen;  // the bytes a header write changes

const char* lowerName(int16_t fileNo) {
  switch (fileNo) {
    case kMarr1: return "marr2.dat";
    case kIndiv1: return "indiv2.dat";
    case kNotes1: return "notes2.dat";
    default: return "name2.dat";
  }
}

int slotOf(int16_t fileNo) { return (fileNo - 1) / 2; }

// V as Bytes bytes, little-endian, at P: where they end.
uint8_t* put(uint8_t* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
  return p;
}
uint64_t get(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

bool readWhole(const std::string& path, std::vector<uint8_t>& out) {
  RecordFile f;
  if (!f.open(path, RecordFile::Mode::ReadOnly)) return false;
  int64_t n = 0;
  if (!f.size(n)) return false;
  out.assign(static_cast<size_t>(n), 0);
  return n == 0 || f.readAt(0, out.data(), out.size());
}

// Title and submitter records are never written by a run: they tell one database
// from another with the same counts.
uint32_t databaseIdentity(const std::string& dir) {
  uint32_t crc = 0;
  for (auto [name, len] : {std::pair{"reptitl2.dat", kTitleRecLen}, std::pair{"namadd2.dat", kSubmitterRecLen}}) {
    std::vector<uint8_t> rec(static_cast<size_t>(len), 0);
    RecordFile f;
    if (f.open(dir + name, RecordFile::Mode::ReadOnly)) f.readAt(len, rec.data(), rec.size());
    crc = Crc32(rec.data(), rec.size(), crc);
  }
  return crc;
}

std::string describe(const IoResult& r) { return r.message.empty() ? std::string("unknown failure") : r.message; }

// Puts the old images back and cuts grown files to their old lengths; the journal is
// then cleared and removed. Checks first that the journal fits the files: nothing is
// written when it does not.
Recovery rollBack(const std::string& dir, const std::string& journalPath, std::string& why) {
  std::vector<uint8_t> bytes;
  if (!readWhole(journalPath, bytes)) {
    why = "the journal " + journalPath + " cannot be read";
    return Recovery::Failed;
  }
  auto drop = [&] {
    RemoveFile(journalPath);
    SyncDirectory(dir);
  };
  if (bytes.empty()) {
    drop();
    return Recovery::None;
  }
  JournalContents j;
  std::string parseWhy;
  switch (ParseJournal(bytes, j, parseWhy)) {
    case JournalParse::TornHeader: drop(); return Recovery::None;
    case JournalParse::Damaged:
      why = "the journal " + journalPath + " is damaged (" + parseWhy + ")";
      return Recovery::Refused;
    case JournalParse::Ok: break;
  }
  if (j.header.identity != databaseIdentity(dir)) {
    why = "the journal " + journalPath + " belongs to another database (title or submitter differ)";
    return Recovery::Refused;
  }
  std::array<RecordFile, 4> files;
  bool unchanged = j.images.empty();  // every file as the header says: nothing to put back
  for (size_t k = 0; k < 4; ++k) {
    const int16_t f = kJournalFiles[k];
    const std::string path = dir + lowerName(f);
    int64_t size = 0;
    if (FileExists(path)) FileSize(path, size);
    if (size < j.header.size[k]) {
      why = "the journal " + journalPath + " does not fit " + ResolvePath(path) + " (" + std::to_string(size) +
            " bytes, the journal says at least " + std::to_string(j.header.size[k]) + ")";
      return Recovery::Refused;
    }
    // Counts only grow within a family: a smaller one is another state of the files.
    std::vector<uint8_t> rec0(static_cast<size_t>(RecordLength(f)), 0);
    if (FileExists(path)) {
      RecordFile r;
      if (r.open(path, RecordFile::Mode::ReadOnly)) r.readAt(0, rec0.data(), rec0.size());
    }
    if (j.header.size[k] > 0 && DecodeHeader(rec0).RecordCount < j.header.count[k]) {
      why = "the journal " + journalPath + " does not fit " + ResolvePath(path) + " (record count " +
            std::to_string(DecodeHeader(rec0).RecordCount) + ", the journal says " + std::to_string(j.header.count[k]) +
            ")";
      return Recovery::Refused;
    }
    unchanged = unchanged && size == j.header.size[k] &&
                (size < static_cast<int64_t>(kHead) ||
                 std::equal(j.header.head[k].begin(), j.header.head[k].end(), rec0.begin()));
  }
  for (const JournalImage& im : j.images) {
    const size_t k = static_cast<size_t>(slotOf(im.fileNo));
    if (im.offset + static_cast<int64_t>(im.bytes.size()) > j.header.size[k]) {
      why = "the journal " + journalPath + " holds a record beyond the old end of " + lowerName(im.fileNo);
      return Recovery::Refused;
    }
  }
  {
    int64_t size = -1;
    uint32_t crc = 0;
    FileIdentity(j.header.restartPath, size, crc);
    if (size >= 0 && (size != j.header.restartSize || crc != j.header.restartCrc)) {
      // The state after the family was saved: the family is complete.
      drop();
      return Recovery::Committed;
    }
  }
  if (unchanged) {
    // A family's header written at a boundary, before it changed anything.
    drop();
    return Recovery::None;
  }
  for (size_t k = 0; k < 4; ++k) {
    const int16_t f = kJournalFiles[k];
    const std::string path = dir + lowerName(f);
    if (!FileExists(path)) continue;  // an absent file that the family did not make
    IoResult r = files[k].open(path, RecordFile::Mode::ReadWrite);
    if (!r) {
      why = describe(r);
      return Recovery::Failed;
    }
  }
  for (const JournalImage& im : j.images) {
    RecordFile& f = files[static_cast<size_t>(slotOf(im.fileNo))];
    IoResult r = f.isOpen() ? f.writeAt(im.offset, im.bytes.data(), im.bytes.size()) : IoResult{};
    if (!r) {
      why = describe(r);
      return Recovery::Failed;
    }
  }
  for (size_t k = 0; k < 4; ++k) {
    if (!files[k].isOpen()) continue;
    int64_t size = 0;
    IoResult r;
    if (j.header.size[k] >= static_cast<int64_t>(kHead)) r = files[k].writeAt(0, j.header.head[k].data(), kHead);
    if (r) r = files[k].size(size);
    if (r && size > j.header.size[k]) r = files[k].truncate(j.header.size[k]);
    if (r) r = files[k].syncData();
    if (r) r = files[k].close();
    if (!r) {
      why = describe(r);
      return Recovery::Failed;
    }
  }
  drop();
  return Recovery::RolledBack;
}

// Lines cut at blanks to fit a box on the screen (long paths at any byte).
std::vector<std::string> boxLines(const std::vector<std::string>& lines) {
  constexpr size_t kWidth = 70;
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    size_t at = 0;
    while (l.size() - at > kWidth) {
      size_t cut = l.rfind(' ', at + kWidth);
      if (cut == std::string::npos || cut <= at) cut = at + kWidth;
      out.push_back(" " + l.substr(at, cut - at) + " ");
      at = cut < l.size() && l[cut] == ' ' ? cut + 1 : cut;
    }
    out.push_back(" " + l.substr(at) + " ");
  }
  return out;
}

[[noreturn]] void endRun(Run& run, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) LogLine(run, l);
  DisplayWindow(run, 8, " Error: ", boxLines(lines), " Press a key ", 1);
  RestoreScreen(run);
  std::string reason;
  for (const std::string& l : lines) reason += (reason.empty() ? "" : " ") + l;
  throw ProgramEnd{kExitFailure, reason};
}

void forgetFamily(JournalState& j) {
  j.begun = false;
  j.ahead = false;
  j.unsynced = false;
  j.end = 0;
  for (auto& s : j.saved) s.clear();
  j.written = {};
  j.pending.clear();
  j.damaged = false;
}

// Ends the run after a host failure, with the family rolled back when it can be.
[[noreturn]] void failFamily(Run& run, const std::string& what) {
  JournalState& j = run.paf.journal;
  std::vector<std::string> lines = {what};
  if (!j.failing) {
    j.failing = true;
    if (j.begun) {
      j.file.close();
      std::string why;
      const Recovery r = rollBack(j.dir, j.path, why);
      for (int16_t f : kJournalFiles) DropReadCache(run, f);
      forgetFamily(j);
      if (r == Recovery::RolledBack || r == Recovery::None)
        lines.push_back("The changes of this family were undone; menu R goes on from the last family finished.");
      else
        lines.push_back("The changes of this family could not be undone now (" + why +
                        "); they are undone when Source #1 is opened next.");
    } else {
      lines.push_back("Nothing of this family was written; menu R goes on from the last family finished.");
    }
  }
  endRun(run, lines);
}

// Writes what is pending (the family's header) and E in one write.
void appendEntry(Run& run, const std::vector<uint8_t>& e) {
  JournalState& j = run.paf.journal;
  std::vector<uint8_t> buf;
  const std::vector<uint8_t>* out = &e;
  if (!j.pending.empty()) {
    buf = std::move(j.pending);
    j.pending.clear();
    buf.insert(buf.end(), e.begin(), e.end());
    out = &buf;
  }
  if (out->empty()) return;
  const IoResult r = j.file.writeAt(j.end, out->data(), out->size());
  if (!r) failFamily(run, "Writing the journal failed: " + describe(r));
  j.end += static_cast<int64_t>(out->size());
  j.unsynced = true;
}

void syncJournal(Run& run) {
  JournalState& j = run.paf.journal;
  if (!j.unsynced) return;
  if (j.sync) {
    const IoResult r = j.file.syncData();
    if (!r) failFamily(run, "Writing the journal failed: " + describe(r));
  }
  j.unsynced = false;
}

// A file's length and header count when not yet known: from the open file, or from
// the disk for one the run has closed (it is not written any more).
void learnFile(Run& run, int16_t f) {
  JournalState& j = run.paf.journal;
  const size_t i = static_cast<size_t>(f);
  RecordFile& file = run.paf.files[i];
  int64_t size = 0;
  std::vector<uint8_t> rec0(static_cast<size_t>(RecordLength(f)), 0);
  if (file.isOpen()) {
    IoResult r = file.size(size);
    if (r) r = file.readAt(0, rec0.data(), rec0.size());
    if (!r) failFamily(run, "Reading " + file.path() + " failed: " + describe(r));
  } else {
    const std::string path = j.dir + lowerName(f);
    if (FileExists(path)) {
      FileSize(path, size);
      RecordFile other;
      if (other.open(path, RecordFile::Mode::ReadOnly)) other.readAt(0, rec0.data(), rec0.size());
    }
  }
  j.size[i] = size;
  j.count[i] = DecodeHeader(rec0).RecordCount;
  std::copy_n(rec0.begin(), kHead, j.head[i].begin());
  j.sizeKnown[i] = true;
}

// Whether a write of record 0 changes nothing but the two header fields.
bool headerFieldsOnly(Run& run, int16_t fileNo, std::span<const uint8_t> bytes) {
  if (bytes.size() != static_cast<size_t>(RecordLength(fileNo))) return false;
  std::array<uint8_t, kNoteRecLen> room{};  // the longest record of the four files
  static_assert(kNoteRecLen >= kIndivRecLen && kNoteRecLen >= kMarrRecLen && kNoteRecLen >= kNameRecLen);
  const std::span<uint8_t> old(room.data(), bytes.size());
  if (!PeekRecord(run, fileNo, 0, old)) {
    const IoResult r = run.paf.files[static_cast<size_t>(fileNo)].readAt(0, old.data(), old.size());
    if (!r) return false;
  }
  return std::equal(bytes.begin() + kHead, bytes.end(), old.begin() + kHead);
}

// The header of a family that begins with the files as they are now.
std::vector<uint8_t> headerNow(Run& run) {
  JournalState& j = run.paf.journal;
  JournalHeader h;
  for (size_t k = 0; k < 4; ++k) {
    const int16_t f = kJournalFiles[k];
    const size_t i = static_cast<size_t>(f);
    if (!j.sizeKnown[i]) learnFile(run, f);
    h.size[k] = j.size[i];
    h.count[k] = j.count[i];
    h.head[k] = j.head[i];
  }
  h.identity = j.identity;
  if (!j.restartKnown) {
    FileIdentity(j.restartPath, j.restartSize, j.restartCrc);
    j.restartKnown = true;
  }
  h.restartSize = j.restartSize;
  h.restartCrc = j.restartCrc;
  h.restartPath = j.restartPath;
  if (!j.file.isOpen()) {
    const IoResult r = j.file.open(j.path, RecordFile::Mode::CreateIfMissing);
    if (!r) failFamily(run, "The journal cannot be made: " + describe(r));
    if (j.sync) SyncDirectory(j.dir);
  }
  h.sequence = ++j.sequence;
  return EncodeJournalHeader(h);
}

// The checksum of a header's body, which seeds its family's entries.
uint32_t seedOf(const std::vector<uint8_t>& header) {
  return static_cast<uint32_t>(get(header.data() + header.size() - 4, 4));
}

void beginFamily(Run& run) {
  JournalState& j = run.paf.journal;
  if (j.ahead) {
    // Its header was written at the last boundary; nothing it names has changed since.
    j.ahead = false;
    j.end = j.aheadEnd;
    j.seed = j.aheadSeed;
    j.pending.clear();
  } else {
    j.pending = headerNow(run);
    j.end = 0;
    j.seed = seedOf(j.pending);
  }
  for (int16_t f : kJournalFiles) j.startSize[static_cast<size_t>(f)] = j.size[static_cast<size_t>(f)];
  j.begun = true;
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t len, uint32_t crc) {
  // Eight bytes a step (slicing by eight): every family's header and entries pass here.
  static const auto tables = [] {
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
      for (size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
  }();
  crc = ~crc;
  for (; len >= 8; data += 8, len -= 8) {
    const uint32_t low = crc ^ static_cast<uint32_t>(get(data, 4));
    const auto high = static_cast<uint32_t>(get(data + 4, 4));
    crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^ tables[4][low >> 24] ^
          tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^ tables[1][(high >> 16) & 0xFF] ^
          tables[0][high >> 24];
  }
  for (; len > 0; ++data, --len) crc = tables[0][(crc ^ *data) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::vector<uint8_t> EncodeJournalHeader(const JournalHeader& h) {
  // Made in place in its exact room: every family boundary makes one.
  const size_t bodyLen = 4 * (8 + 2 + kHeaderFieldsLen) + 4 + 8 + 4 + 4 + 2 + h.restartPath.size();
  std::vector<uint8_t> out(8 + 4 + bodyLen + 4);
  uint8_t* p = out.data();
  auto text = [&p](const void* bytes, size_t n) {
    if (n) std::memcpy(p, bytes, n);
    p += n;
  };
  text(kMagic, 8);
  p = put(p, bodyLen, 4);
  for (size_t k = 0; k < 4; ++k) {
    p = put(p, static_cast<uint64_t>(h.size[k]), 8);
    p = put(p, static_cast<uint16_t>(h.count[k]), 2);
    text(h.head[k].data(), h.head[k].size());
  }
  p = put(p, h.identity, 4);
  p = put(p, static_cast<uint64_t>(h.restartSize), 8);
  p = put(p, h.restartCrc, 4);
  p = put(p, h.sequence, 4);
  p = put(p, h.restartPath.size(), 2);
  text(h.restartPath.data(), h.restartPath.size());
  put(p, Crc32(out.data() + 12, bodyLen), 4);
  return out;
}

std::vector<uint8_t> EncodeJournalEntry(uint8_t kind, int16_t fileNo, int64_t offset, const uint8_t* bytes, size_t len,
                                        uint32_t seed) {
  std::vector<uint8_t> out(1 + 1 + 8 + 4 + len + 4);
  uint8_t* p = out.data();
  *p++ = kind;
  *p++ = static_cast<uint8_t>(fileNo);
  p = put(p, static_cast<uint64_t>(offset), 8);
  p = put(p, len, 4);
  if (len) std::memcpy(p, bytes, len);
  put(p + len, Crc32(out.data(), out.size() - 4, seed), 4);
  return out;
}

JournalParse ParseJournal(const std::vector<uint8_t>& b, JournalContents& out, std::string& why) {
  out = JournalContents{};
  static constexpr uint8_t kCleared[8] = {};
  if (std::memcmp(b.data(), kCleared, std::min<size_t>(b.size(), 8)) == 0) return JournalParse::TornHeader;
  if (b.size() < 12) {
    if (std::memcmp(b.data(), kMagic, std::min<size_t>(b.size(), 8)) == 0) return JournalParse::TornHeader;
    why = "not a journal";
    return JournalParse::Damaged;
  }
  if (std::memcmp(b.data(), kMagic, 8) != 0) {
    why = "not a journal";
    return JournalParse::Damaged;
  }
  const size_t bodyLen = get(b.data() + 8, 4);
  constexpr size_t kFixed = 4 * (10 + kHead) + 4 + 8 + 4 + 4 + 2;
  if (bodyLen < kFixed || bodyLen > 4096) {
    why = "header of impossible length";
    return JournalParse::Damaged;
  }
  if (b.size() < 12 + bodyLen + 4) return JournalParse::TornHeader;
  const uint8_t* body = b.data() + 12;
  // A header is on the disk before the first data write of its family: one that
  // fails its checksum was being written (at a boundary, over the finished family's)
  // when the program died.
  if (Crc32(body, bodyLen) != get(body + bodyLen, 4)) return JournalParse::TornHeader;
  JournalHeader& h = out.header;
  const uint8_t* p = body;
  for (size_t k = 0; k < 4; ++k) {
    h.size[k] = static_cast<int64_t>(get(p, 8));
    h.count[k] = static_cast<int16_t>(get(p + 8, 2));
    std::copy_n(p + 10, kHead, h.head[k].begin());
    p += 10 + kHead;
    if (h.size[k] < 0) {
      why = "negative file length";
      return JournalParse::Damaged;
    }
  }
  h.identity = static_cast<uint32_t>(get(p, 4));
  h.restartSize = static_cast<int64_t>(get(p + 4, 8));
  h.restartCrc = static_cast<uint32_t>(get(p + 12, 4));
  h.sequence = static_cast<uint32_t>(get(p + 16, 4));
  const size_t pathLen = get(p + 20, 2);
  if (kFixed + pathLen != bodyLen) {
    why = "header of impossible length";
    return JournalParse::Damaged;
  }
  h.restartPath.assign(reinterpret_cast<const char*>(p + 22), pathLen);
  const uint32_t seed = Crc32(body, bodyLen);

  size_t pos = 12 + bodyLen + 4;
  while (pos < b.size()) {
    const size_t left = b.size() - pos;
    const uint8_t* e = b.data() + pos;
    const size_t len = left >= kEntryHead ? get(e + 10, 4) : 0;
    if (left < kEntryHead || len > 65536 || left < kEntryHead + len + 4) {
      out.tornTail = true;
      break;
    }
    const size_t whole = kEntryHead + len + 4;
    // The journal is reused from family to family: what follows the first entry that
    // is not this family's (or was cut short) is left from an earlier one.
    if (Crc32(e, kEntryHead + len, seed) != get(e + kEntryHead + len, 4)) {
      out.tornTail = true;
      break;
    }
    const uint8_t kind = e[0];
    const int16_t fileNo = e[1];
    const int64_t offset = static_cast<int64_t>(get(e + 2, 8));
    if (kind == kCommit) {
      out.committed = true;
    } else if (kind == kImage) {
      const int recLen = RecordLength(fileNo);
      if (fileNo % 2 == 0 || recLen == 0 || offset < 0 || offset % recLen != 0 || len == 0 ||
          len > static_cast<size_t>(recLen)) {
        why = "an entry for no record of Source #1";
        return JournalParse::Damaged;
      }
      out.images.push_back({fileNo, offset, std::vector<uint8_t>(e + kEntryHead, e + kEntryHead + len)});
    } else {
      why = "an entry of unknown kind";
      return JournalParse::Damaged;
    }
    pos += whole;
  }
  return JournalParse::Ok;
}

void FileIdentity(const std::string& path, int64_t& size, uint32_t& crc) {
  size = -1;
  crc = 0;
  std::vector<uint8_t> bytes;
  if (path.empty() || !FileExists(path) || !readWhole(path, bytes)) return;
  size = static_cast<int64_t>(bytes.size());
  crc = Crc32(bytes.data(), bytes.size());
}

Recovery RecoverJournal(const std::string& dir, std::string& why) {
  const std::string path = ResolvePath(dir + kJournalName);
  if (!FileExists(path)) return Recovery::None;
  return rollBack(dir, path, why);
}

void StartJournal(Run& run, const std::string& dir, const std::string& restartPath) {
  JournalState& j = run.paf.journal;
  StopJournal(run);
  j.active = true;
  j.failing = false;
  j.dir = dir;
  j.path = ResolvePath(dir + kJournalName);
  j.restartPath = restartPath;
  j.restartKnown = false;
  j.sizeKnown = {};
  j.identity = databaseIdentity(dir);
  forgetFamily(j);
}

void StopJournal(Run& run) {
  JournalState& j = run.paf.journal;
  if (!j.active) return;
  if (j.begun && !j.failing && !TestWriteFaults().crashed) {
    // The program ends in the middle of a family (an immediate stop): the files go
    // back to the last family boundary, where the restart file continues.
    j.file.close();
    std::string why;
    const Recovery r = rollBack(j.dir, j.path, why);
    for (int16_t f : kJournalFiles) DropReadCache(run, f);
    if (r == Recovery::RolledBack)
      LogLine(run, "The run ended in the middle of a family; the family's changes were undone");
    else if (r != Recovery::None)
      LogLine(run, "The run ended in the middle of a family; its changes are undone when Source #1 is opened next (" +
                       why + ")");
  } else if (!j.begun) {
    // Cleared at the last boundary: nothing in it is needed.
    j.file.close();
    if (FileExists(j.path)) RemoveFile(j.path);
  }
  j.file.close();
  forgetFamily(j);
  j.active = false;
}

bool JournalActive(const Run& run) { return run.paf.journal.active; }

void JournalBeforeWrite(Run& run, int16_t fileNo, int64_t offset, std::span<const uint8_t> bytes) {
  const size_t len = bytes.size();
  JournalState& j = run.paf.journal;
  if (!j.active || j.failing || IsSource2(fileNo)) return;
  if (!j.begun) beginFamily(run);
  const size_t f = static_cast<size_t>(fileNo);
  const int64_t oldEnd = j.startSize[f];
  if (offset == 0 && oldEnd >= static_cast<int64_t>(kHead) && !j.saved[f].count(0) &&
      headerFieldsOnly(run, fileNo, bytes)) {
    // The family's header holds these bytes already.
    appendEntry(run, {});
    j.saved[f].insert(0);
  } else if (offset < oldEnd && !j.saved[f].count(offset)) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(len), oldEnd - offset));
    std::vector<uint8_t> old(n, 0);
    // The read cache holds what the file holds (every write goes through it).
    const int recLen = RecordLength(fileNo);
    if (n != static_cast<size_t>(recLen) || !PeekRecord(run, fileNo, static_cast<int32_t>(offset / recLen), old)) {
      const IoResult r = run.paf.files[f].readAt(offset, old.data(), n);
      if (!r) failFamily(run, "Reading " + run.paf.files[f].path() + " failed: " + describe(r));
    }
    appendEntry(run, EncodeJournalEntry(kImage, fileNo, offset, old.data(), n, j.seed));
    j.saved[f].insert(offset);
  } else {
    // Only the header, when the family's first write lies beyond the old end.
    appendEntry(run, {});
  }
  // The old image must be on the disk before the record is overwritten.
  syncJournal(run);
  j.written[f] = true;
  j.size[f] = std::max(j.size[f], offset + static_cast<int64_t>(len));
  if (offset == 0 && len >= kHead) {
    j.count[f] = DecodeHeader(bytes).RecordCount;
    std::copy_n(bytes.begin(), kHead, j.head[f].begin());
  }
}

void JournalWriteFailed(Run& run, const std::string& what) { failFamily(run, what); }

void NoteDamage(Run& run) {
  if (run.paf.journal.active) run.paf.journal.damaged = true;
}

bool DamageMet(const Run& run) { return run.paf.journal.active && run.paf.journal.damaged; }

void UndoFamily(Run& run) {
  JournalState& j = run.paf.journal;
  if (!j.active || j.failing) return;
  if (j.begun) {
    j.file.close();
    std::string why;
    const Recovery r = rollBack(j.dir, j.path, why);
    for (int16_t f : kJournalFiles) DropReadCache(run, f);
    if (r != Recovery::RolledBack && r != Recovery::None) {
      // The journal is still there: the opening puts the family back.
      j.failing = true;
      forgetFamily(j);
      endRun(run, {"The changes of a damaged family could not be undone (" + why + ")",
                   "They are undone when Source #1 is opened next; menu R goes on from the last family finished."});
    }
  }
  forgetFamily(j);
  // Lengths and header counts are read again from the files as put back.
  j.sizeKnown = {};
}

void CommitFamily(Run& run, const std::function<bool(std::string& why)>& saveState) {
  JournalState& j = run.paf.journal;
  if (j.begun) {
    for (int16_t f : kJournalFiles) {
      RecordFile& file = run.paf.files[f];
      if (!j.written[static_cast<size_t>(f)] || !file.isOpen() || !j.sync) continue;
      const IoResult r = file.syncData();
      if (!r) failFamily(run, "Writing " + file.path() + " failed: " + describe(r));
    }
  }
  std::string why;
  if (!saveState(why)) failFamily(run, "The restart file cannot be written: " + why);
  FileIdentity(j.restartPath, j.restartSize, j.restartCrc);
  j.restartKnown = true;
  // Damage met before this boundary belongs to what is now saved, not to the next family.
  j.damaged = false;
  if (j.sync && j.restartSize >= 0) {
    RecordFile r;
    if (r.open(j.restartPath, RecordFile::Mode::ReadOnly)) r.syncData();
    const size_t slash = j.restartPath.find_last_of('/');
    SyncDirectory(slash == std::string::npos ? "." : j.restartPath.substr(0, slash + 1));
  }
  if (!j.begun) {
    j.ahead = false;  // a header written ahead names the restart file as it was
    return;
  }
  // The family is complete: the state after it is saved, so its journal goes. The next
  // family's header is written over it in place, which clears it as well (its entries
  // fail their checksum against another header) and saves the next family a write
  // when it changes something (cutting the file costs more than the rest of the journal).
  forgetFamily(j);
  const std::vector<uint8_t> next = headerNow(run);
  IoResult r = j.file.writeAt(0, next.data(), next.size());
  if (r && j.sync) r = j.file.syncData();
  if (r) {
    j.ahead = true;
    j.aheadEnd = static_cast<int64_t>(next.size());
    j.aheadSeed = seedOf(next);
  } else {
    j.failing = true;
    endRun(run, {"Clearing the journal failed: " + describe(r),
                 "The family was finished and saved; menu R goes on from the next one."});
  }
}

}  // namespace kl
