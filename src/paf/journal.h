#pragma once
// The rollback journal of a Merge run: before the first change of a Source #1 record
// within a family, its old image goes to KINLOOM.JNL in the Source #1 folder, with the
// lengths the four main files had when the family began. The journal is made durable
// before the data write it protects. At the family boundary the data files are synced,
// the run state is saved and the next family's header is written over the journal,
// which clears it; a journal left behind by a program that died is put back when
// Source #1 is next opened.
//
// File layout (integers little-endian):
//   "KLJRNL01", body length (4), body, CRC-32 of the body (4)
//   body: for MARR2, INDIV2, NOTES2, NAME2: length (8), record count (2), the two
//         header fields (bytes 0-20 of record 0, the only bytes a header write
//         changes); CRC-32 of the title and submitter records (4); restart file
//         length (8, -1 = none) and CRC-32 (4); family number (4); restart path
//         length (2) and bytes
//   then entries: kind (1: old image, 2: commit mark, not needed by this version),
//         file number (1), offset (8), length (4), bytes, CRC-32 of all of these
//         seeded with the CRC-32 of the header body (4)
// Cleared, the file starts with 8 zero bytes (a journal of an earlier version), or
// with the header of a family that has changed nothing yet: the entries after it are
// the finished family's, and fail their checksum. The next family writes over it.
// The family is committed once the restart file is no longer the one the header
// names: a journal found then is complete and is dropped, otherwise it is put back
// (a journal that names the files as they are and holds no entry is dropped too).
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "paf/paf_state.h"
#include "paf/records.h"

namespace kl {

struct Run;

constexpr const char* kJournalName = "KINLOOM.JNL";
// The Source #1 file numbers in journal order.
constexpr std::array<int16_t, 4> kJournalFiles = {kMarr1, kIndiv1, kNotes1, kNames1};

uint32_t Crc32(const uint8_t* data, size_t len, uint32_t crc = 0);

struct JournalHeader {
  std::array<int64_t, 4> size{};  // by kJournalFiles order
  std::array<int16_t, 4> count{};
  std::array<std::array<uint8_t, kHeaderFieldsLen>, 4> head{};  // bytes 0-20 of record 0
  uint32_t identity = 0;                                        // title and submitter records
  int64_t restartSize = -1;                                     // the restart state the family started from
  uint32_t restartCrc = 0;
  uint32_t sequence = 0;  // the family's number in the run
  std::string restartPath;
};

struct JournalImage {
  int16_t fileNo = 0;
  int64_t offset = 0;
  std::vector<uint8_t> bytes;
};

struct JournalContents {
  JournalHeader header;
  std::vector<JournalImage> images;
  bool committed = false;  // the commit mark was reached
  bool tornTail = false;   // an incomplete last entry was dropped
};

std::vector<uint8_t> EncodeJournalHeader(const JournalHeader& h);
// Kind 1 (old image) or 2 (commit, no bytes).
// Seed: the CRC-32 of the header body of the family, so that entries left from an
// earlier family in the reused file do not pass as this one's.
std::vector<uint8_t> EncodeJournalEntry(uint8_t kind, int16_t fileNo, int64_t offset, const uint8_t* bytes, size_t len,
                                        uint32_t seed = 0);

enum class JournalParse {
  Ok,
  TornHeader,  // cleared, or the header is incomplete: no data file was touched yet
  Damaged,     // not a journal of this program
};
// Reads a whole journal. Entries end at the first one that is incomplete or fails its
// checksum (tornTail): a write cut short by the end of the program, or what is left
// from an earlier family.
JournalParse ParseJournal(const std::vector<uint8_t>& bytes, JournalContents& out, std::string& why);

// Length and CRC-32 of a file's contents; length -1 when it cannot be read.
void FileIdentity(const std::string& path, int64_t& size, uint32_t& crc);

enum class Recovery {
  None,        // no journal, an empty one, or one torn before anything was written
  RolledBack,  // the family's old records were put back
  Committed,   // the family had been completed and its state saved: journal dropped
  Refused,     // the journal does not fit these files; nothing was written
  Failed,      // putting back failed; the journal is kept for the next try
};
// Puts back the journal in Dir (a folder prefix ending in its separator) before its
// files are opened. Why: what was refused or failed.
Recovery RecoverJournal(const std::string& dir, std::string& why);

// ---- The journal of a Merge run ---------------------------------------------

// Every later write into the Source #1 files of Dir is journalled. RestartPath is the
// run's restart file: its contents tell at a recovery whether the family's state was saved.
void StartJournal(Run& run, const std::string& dir, const std::string& restartPath);
// Closes the journal; a family begun and not committed is rolled back first (the
// program is ending in the middle of it).
void StopJournal(Run& run);
bool JournalActive(const Run& run);

// Called by the one writer before a Source #1 write of Bytes at Offset: the old
// image and the journal sync. A host failure ends the run (the family is rolled back).
void JournalBeforeWrite(Run& run, int16_t fileNo, int64_t offset, std::span<const uint8_t> bytes);
// A failed Source #1 data write: the family is rolled back and the run ends, naming the file.
[[noreturn]] void JournalWriteFailed(Run& run, const std::string& what);

// Damage met in the data of either source (a chain that loops or links past the end, a
// broken free chain) while a family is worked on: the family is not kept.
void NoteDamage(Run& run);
bool DamageMet(const Run& run);
// Puts back what the current family wrote and forgets it; the run goes on. A rollback
// that fails ends the run as a host failure does (the journal is kept for the opening).
void UndoFamily(Run& run);

// The family boundary: data synced, SaveState (the run state as the restart file),
// the next family's header over the journal. A failure before the state is saved
// rolls the family back; any failure ends the run with a message.
void CommitFamily(Run& run, const std::function<bool(std::string& why)>& saveState);

}  // namespace kl
