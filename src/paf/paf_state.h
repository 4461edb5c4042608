#pragma once
// Run-wide state: the two open file sets, their counts, first-deleted numbers, titles and the name tables.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "paf/indiv_index.h"
#include "platform/fs.h"

namespace kl {

// The file numbers: odd for Source #1, even for Source #2. Call sites name them
// instead of writing the digits.
enum FileNo : int16_t {
  kMarr1 = 1,
  kMarr2 = 2,
  kIndiv1 = 3,
  kIndiv2 = 4,
  kNotes1 = 5,
  kNotes2 = 6,
  kNames1 = 7,
  kNames2 = 8,
};

// Blocks of a data file read lately: records are mostly read in file order or near
// each other, and record 0 is read at every header write, so a few blocks serve many
// reads. Every write of paf goes through the cache and on to the file at once.
struct CacheBlock {
  std::vector<uint8_t> bytes;  // zeros beyond the end of the file
  int64_t start = -1;          // file offset of bytes[0]; -1 = empty
  uint64_t used = 0;           // when it last served a read, to replace the oldest
};
struct ReadCache {
  std::vector<CacheBlock> blocks;
  size_t last = 0;  // the block of the last read, tried first
  uint64_t clock = 0;
  // Whether the other database's file of this kind is this same file on disk, as
  // found for the two paths held here; -1 = could not be told.
  std::string samePathA, samePathB;
  int8_t sameFile = -1;
};

// The rollback journal of a Merge run (paf/journal.h).
struct JournalState {
  bool active = false;
  bool sync = true;         // fdatasync of the journal and the data files; benchmarks turn it off
  std::string dir;          // the Source #1 folder, ending in its separator
  std::string path;         // the journal file
  std::string restartPath;  // the run's restart file
  RecordFile file;
  bool begun = false;  // the current family has written its header
  // The next family's header is on the disk already: written at the last boundary over
  // the finished family's journal, instead of clearing it. It holds until the restart
  // file changes.
  bool ahead = false;
  int64_t aheadEnd = 0;
  uint32_t aheadSeed = 0;
  bool unsynced = false;               // entries added since the last sync
  bool failing = false;                // ending after a failure: no second rollback
  int64_t end = 0;                     // bytes in the journal
  std::array<int64_t, 9> startSize{};  // by file number, when the family began
  // Each file's length and header count as the run's writes left them (every
  // Source #1 write passes the journal), so a family begins without asking the disk.
  std::array<int64_t, 9> size{};
  std::array<int16_t, 9> count{};
  std::array<std::array<uint8_t, 21>, 9> head{};  // bytes 0-20 of record 0 (the header fields)
  std::array<bool, 9> sizeKnown{};
  uint32_t identity = 0;
  uint32_t sequence = 0;                   // families begun in this run
  uint32_t seed = 0;                       // the current family's header checksum
  std::vector<uint8_t> pending;            // the family's header, written with its first entry
  std::array<std::set<int64_t>, 9> saved;  // offsets whose old image is journalled
  std::array<bool, 9> written{};
  int64_t restartSize = -1;  // the restart state the current family started from
  uint32_t restartCrc = 0;
  bool restartKnown = false;
  // The current family met damage in the data (a broken chain, a link past the end):
  // it is undone at its end instead of kept.
  bool damaged = false;
  // Said in a box at the opening, and in the log once it is open.
  std::string notice;
};

struct PafState {
  // Index 1..8 by file number; index 0 is not used.
  std::array<RecordFile, 9> files;
  std::array<ReadCache, 9> cache;

  int16_t NumMarr1 = 0, NumMarr2 = 0;
  int16_t NumIndiv1 = 0, NumIndiv2 = 0;
  int16_t NumNote1 = 0, NumNote2 = 0;
  int16_t NumNames1 = 0, NumNames2 = 0;
  std::array<int16_t, 9> FirstDeleted{};  // by file number; index 0 is not used

  std::string Title1, Submitter1, Title2, Submitter2;

  // Source #1 name texts (the first 16 bytes of each NameText; entry 0 is zeros)
  // and the Source #2 -> Source #1 name numbers; both sized MaxNameSize + 1.
  std::vector<std::string> NameTable;
  std::vector<int16_t> NameCross;

  // Record numbers handed out by the allocation in this run, by file number (1, 3, 5):
  // a damaged deleted or free chain that leads back to one of them is refused
  // instead of giving the same record twice.
  std::array<std::vector<bool>, 6> handedOut;
  bool allocatingNote = false;

  JournalState journal;

  // Header counts that did not fit their files at opening (see CheckHeaderCounts).
  std::vector<std::string> HeaderMisfits;

  // Source #1 individuals by sex, surname and first given name (the exact-counterpart
  // search); kept current by every write of an individual.
  Indiv1Index Indiv1ByName;
};

}  // namespace kl
