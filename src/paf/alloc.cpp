#include "paf/alloc.h"

#include "core/program_end.h"
#include "core/run.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/notes.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"

#include <string>

namespace kl {

namespace {

constexpr int kExitFailure = 1;

std::vector<bool>& handedOutOf(Run& run, int16_t fileNo) { return run.paf.handedOut[fileNo]; }

bool wasHandedOut(Run& run, int16_t fileNo, int16_t n) {
  const std::vector<bool>& h = handedOutOf(run, fileNo);
  return n >= 0 && static_cast<size_t>(n) < h.size() && h[n];
}

void markHandedOut(Run& run, int16_t fileNo, int16_t n) {
  if (n <= 0) return;
  std::vector<bool>& h = handedOutOf(run, fileNo);
  if (h.size() <= static_cast<size_t>(n)) h.resize(static_cast<size_t>(n) + 1, false);
  h[n] = true;
}

// A reusable record must lie inside the file and must not have been handed out
// already in this run (a chain that loops back).
bool reusable(Run& run, int16_t fileNo, int16_t n, int16_t low, int16_t count) {
  return n >= low && n <= count && !wasHandedOut(run, fileNo, n);
}

// Record numbers are signed 16-bit: one more than 32,767 would wrap to -32,768 and
// land on records in use. The counted error comes before anything is written, and
// the run ends there (the family it was in is left to the journal of the run).
constexpr int16_t kMostRecords = 32767;

// The files are closed before the program ends, so nothing half-allocated is written.
[[noreturn]] void endBeforeWriting(Run& run, std::string why) {
  if (run.hooks.closeAllFiles) run.hooks.closeAllFiles();
  else CloseDataFiles(run);
  throw ProgramEnd{kExitFailure, std::move(why)};
}

[[noreturn]] void FileFull(Run& run, const char* file, const char* what) {
  DisplayErrorG(run, 15,
                std::string(" ") + file + " holds" + NumText(kMostRecords) +
                    " records, the most a PAF file can hold: no " + what + " can be added. ");
  endBeforeWriting(run, std::string(file) + " is full (32767 records); the run ended before writing past it.");
}

// Reusing a record that is not a deleted one would overwrite a record in use: the
// chain is let go and new records go at the end of the file.
void dropDamagedChain(Run& run, int16_t fileNo, const std::string& file, const std::string& recNo, int16_t head,
                      const std::string& what) {
  DisplayErrorG(run, 15,
                "Deleted record chain of " + file + " is damaged at " + recNo + " #" + NumText(head) + "; new " + what +
                    " are added at the end");
  run.paf.FirstDeleted[fileNo] = 0;
}

}  // namespace

int16_t IndivRecNumber(Run& run) {
  Trace t(run, "IndivRecNumber%");
  PafState& p = run.paf;
  int16_t n = 0;
  if (p.FirstDeleted[kIndiv1] > 0) {
    const int16_t head = p.FirstDeleted[kIndiv1];
    IndivRec rec;
    if (reusable(run, kIndiv1, head, 1, p.NumIndiv1)) ReadIndiv(run, kIndiv1, head, rec);
    if (reusable(run, kIndiv1, head, 1, p.NumIndiv1) && rec.Sex == 'D') {
      n = head;
      p.FirstDeleted[kIndiv1] = rec.NameNo[0];
      WriteFile(run, kIndiv1, p.NumIndiv1, p.FirstDeleted[kIndiv1]);
    } else {
      dropDamagedChain(run, kIndiv1, "INDIV2.DAT", "RIN", head, "individuals");
    }
  }
  if (n == 0) {
    if (p.NumIndiv1 >= kMostRecords) FileFull(run, "INDIV2.DAT", "individual");
    if (run.settings.MaxIndivSize > 0 && p.NumIndiv1 >= run.settings.MaxIndivSize) {
      // A larger RIN would not fit the tables indexed by Source #1 RIN.
      DisplayErrorG(run, 15,
                    " Number of Individuals is larger than 'MAX INDIVIDUAL SIZE =" +
                        NumText(run.settings.MaxIndivSize) + "' in VARK.DEF file; Can't Continue ");
      endBeforeWriting(run, "More individuals than MAX INDIVIDUAL SIZE.");
    }
    ++p.NumIndiv1;
    if (p.NumIndiv1 == run.settings.MaxIndivSize - 1)
      DisplayErrorG(
          run, 15,
          " Number of Individuals to small Change 'ISize =" + NumText(run.settings.MaxIndivSize) + " in VARK.DEF file");
    n = p.NumIndiv1;
    p.FirstDeleted[kIndiv1] = 0;
    WriteFile(run, kIndiv1, p.NumIndiv1, 0);
  }
  markHandedOut(run, kIndiv1, n);
  if (run.settings.DebugFlag == 1) LogDebug(run, "Allocating New Individual Record #" + LogNum(n));
  return n;
}

int16_t MarrRecNumber(Run& run) {
  Trace t(run, "MarrRecNumber%");
  PafState& p = run.paf;
  int16_t n = 0;
  if (p.FirstDeleted[kMarr1] > 0) {
    const int16_t head = p.FirstDeleted[kMarr1];
    if (reusable(run, kMarr1, head, 1, p.NumMarr1)) {
      MarrRec rec;
      ReadMarrg(run, kMarr1, head, rec);
      n = head;
      p.FirstDeleted[kMarr1] = rec.Husband;
    } else {
      dropDamagedChain(run, kMarr1, "MARR2.DAT", "MRIN", head, "marriages");
    }
  }
  if (n == 0) {
    if (p.NumMarr1 >= kMostRecords) FileFull(run, "MARR2.DAT", "marriage");
    ++p.NumMarr1;
    n = p.NumMarr1;
    p.FirstDeleted[kMarr1] = 0;
  }
  WriteFile(run, kMarr1, p.NumMarr1, p.FirstDeleted[kMarr1]);
  markHandedOut(run, kMarr1, n);
  if (run.settings.DebugFlag == 1) LogDebug(run, "Allocating New Marriage Record #" + LogNum(n));
  return n;
}

int16_t NoteRecNumber(Run& run, int16_t& next) {
  Trace t(run, "NoteRecNumber%");
  PafState& p = run.paf;
  // Its own writes of the free-chain head do not count as a caller relinking the chain.
  struct Allocating {
    bool& flag;
    explicit Allocating(bool& f) : flag(f) { flag = true; }
    ~Allocating() { flag = false; }
  } allocating(p.allocatingNote);
  if (p.NumNote1 < 1) {
    // An empty or new NOTES2.DAT: record 1 must be the free-chain head before any
    // note is written, or the first note would land in it.
    p.NumNote1 = 1;
    WriteNotes(run, kNotes1, 1, MakeNote(1, 0, ""));
    WriteFile(run, kNotes1, p.NumNote1, 0);
  }
  NoteRec head;
  ReadNotes(run, kNotes1, 1, head);
  const int16_t f = head.NoteLink;
  if (f > 0 && reusable(run, kNotes1, f, 2, p.NumNote1)) {
    NoteRec rec;
    ReadNotes(run, kNotes1, f, rec);
    next = rec.NoteLink;
    if (next != 0 && (!reusable(run, kNotes1, next, 2, p.NumNote1) || next == f)) {
      DisplayErrorG(
          run, 15,
          "Free note chain of NOTES2.DAT is damaged after Note #" + NumText(f) + "; new notes are added at the end");
      next = 0;
    }
    WriteNotes(run, kNotes1, 1, MakeNote(1, next, ""));
    if (next == 0) next = p.NumNote1 < kMostRecords ? static_cast<int16_t>(p.NumNote1 + 1) : int16_t{0};
    markHandedOut(run, kNotes1, f);
    return f;
  }
  if (f > 0) {
    DisplayErrorG(
        run, 15,
        "Free note chain of NOTES2.DAT is damaged at Note #" + NumText(f) + "; new notes are added at the end");
    WriteNotes(run, kNotes1, 1, MakeNote(1, 0, ""));
  }
  if (p.NumNote1 >= kMostRecords) FileFull(run, "NOTES2.DAT", "note record");
  ++p.NumNote1;
  const int16_t n = p.NumNote1;
  // The last number there is: the record after it will be refused, so none is named.
  next = p.NumNote1 < kMostRecords ? static_cast<int16_t>(p.NumNote1 + 1) : int16_t{0};
  WriteFile(run, kNotes1, p.NumNote1, 0);
  markHandedOut(run, kNotes1, n);
  return n;
}

int16_t NoteRecsAtEnd(Run& run, size_t k) {
  PafState& p = run.paf;
  if (k == 0 || p.NumNote1 < 1 || static_cast<size_t>(kMostRecords - p.NumNote1) < k) return 0;
  NoteRec head;
  ReadNotes(run, kNotes1, 1, head);
  if (head.NoteLink != 0) return 0;
  const int16_t first = static_cast<int16_t>(p.NumNote1 + 1);
  p.NumNote1 = static_cast<int16_t>(p.NumNote1 + static_cast<int16_t>(k));
  // Counted in int: the last of them may be record 32767 itself.
  for (int n = first; n <= p.NumNote1; ++n) markHandedOut(run, 5, static_cast<int16_t>(n));
  return first;
}

}  // namespace kl
