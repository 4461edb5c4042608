#pragma once
// The data-file set: file numbers 1-8, opening one main file, the record-0 headers,
// the report title and submitter files, and record-level reads and writes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paf/paf_state.h"
#include "paf/records.h"
#include "platform/fs.h"

namespace kl {

struct Run;

// The file numbers (FileNo: kMarr1 ... kNames2) are in paf/paf_state.h.
// Record length of a file number (0 for a number outside 1..8).
int RecordLength(int16_t fileNo);
// The count variable of a file number (NumMarr1 ... NumNames2); fileNo must be 1..8.
int16_t& CountOf(PafState& paf, int16_t fileNo);
inline bool IsDataFileNo(int16_t fileNo) { return fileNo >= 1 && fileNo <= 8; }
// Source #2 files (even numbers) are opened read-only and never written.
inline bool IsSource2(int16_t fileNo) { return fileNo % 2 == 0; }

// Open one main file of the database in Dir (a prefix ending in its separator)
// under FileNo and read its header. Source #2 files are opened read-only and never
// created; an absent Source #1 file is created empty. A failed open goes to the
// common error trap.
void OpenMarrFile(Run& run, int16_t fileNo, const std::string& dir);
void OpenIndivFile(Run& run, int16_t fileNo, const std::string& dir);
void OpenNameFile(Run& run, int16_t fileNo, const std::string& dir);
void OpenNotesFile(Run& run, int16_t fileNo, const std::string& dir);

void CloseDataFile(Run& run, int16_t fileNo);
void CloseDataFiles(Run& run);

void RdFileHeader(Run& run, int16_t fileNo, int16_t& count);
void WriteFile(Run& run, int16_t fileNo, int16_t count, int16_t firstDel);

std::string ReadReportTitle(Run& run, const std::string& dir, int16_t& extra, int16_t& baseRin, int16_t& baseMrin);
std::string ReadSubmitter(Run& run, const std::string& dir, std::string& line1, std::string& line2, std::string& line3,
                          std::string& line4, std::string& line5);

// Compares every open file's header count with the records the file holds (its size
// and record length): a count that is no number, negative, or larger than the file is
// reported with the numbers and kept in PafState::HeaderMisfits, for which a Merge run
// is refused; a Compare run (copies) takes the records held as the count instead.
// Called at opening, after the headers are read.
std::vector<std::string> CheckHeaderCounts(Run& run);

// Source #2 counts above the configured table sizes (names, individuals,
// marriages) are reported through the counted error dialog; returns false then.
bool CheckSource2Sizes(Run& run);

// Whole-record access at RecNo x record length. Beyond the end of the file reads as
// zeros. A host failure goes to the common error trap (or ends the program when no
// trap is installed); the functions return false when the step was skipped.
bool ReadRecord(Run& run, int16_t fileNo, int32_t recNo, std::span<uint8_t> out);
bool WriteRecord(Run& run, int16_t fileNo, int32_t recNo, std::span<const uint8_t> in);
// The bytes of a record as the read cache holds them, without going to the file:
// false (Out left as it is) when the cache does not hold all of them.
bool PeekRecord(Run& run, int16_t fileNo, int32_t recNo, std::span<uint8_t> out);

// Forgets what the read cache holds of a file (its bytes were changed behind it).
void DropReadCache(Run& run, int16_t fileNo);

// A failed host operation: the common error trap shows it and lets the caller skip
// the step; without a trap the program ends naming the failure.
void HostFailure(Run& run, const IoResult& result);

// Writing record 0 of a data file: close all files and end the program.
[[noreturn]] void EndAfterRecord0(Run& run);

// Sets CurrentRoutine for the routines that name themselves without trace lines.
class RoutineName {
 public:
  RoutineName(Run& run, const char* name);
  ~RoutineName();
  RoutineName(const RoutineName&) = delete;
  RoutineName& operator=(const RoutineName&) = delete;

 private:
  Run& run_;
  std::string_view caller_;
};

}  // namespace kl
