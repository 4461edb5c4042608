#pragma once
// The log channel (also the documentation file) and the debug trace.
// Lines are PC bytes inside; a disk log is written as UTF-8 with CR LF, a printer
// gets the raw bytes. Until the log is opened, everything written to it is dropped.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/run.h"

namespace kl {

class LogPrinter;

// Open the log named by Settings::LogFile: replace it for a fresh run, append for a
// restarted one. "NUL" keeps nothing; "PRN" / "LPT1" go to the printer spooler.
// A file that cannot be opened ends the program (ProgramEnd) naming the failure.
// A printer log without a printer keeps nothing and leaves a notice (TakeLogNotice).
// A disk file that later cannot be written (full disk) takes the fatal path when its
// lines are written (see FlushLog): the common error trap if one is registered, then
// ProgramEnd.
void OpenLog(Run& run, bool append);
// Close it (a printer log gets a form feed as its last line first).
void CloseLog(Run& run);
// A disk log keeps its lines a short while before writing them; this writes the whole
// lines kept so far now. The key reads of the toolkit call it before they wait, so
// that the log is on disk while a question is open.
void FlushLog(Run& run);
// Whether whole lines are kept that FlushLog would write.
bool LogHasUnwritten(const Run& run);
bool LogIsOpen(const Run& run);
bool LogIsPrinter(const Run& run);
// The last problem of the log that the user should be told of (no printer, a print
// job that failed), emptied by the call; empty when there is none.
std::string TakeLogNotice(Run& run);
// Where printer output goes; without one the system's print spooler is used.
void SetPrinterSink(Run& run, std::shared_ptr<LogPrinter> sink);

// "PRN" / "LPT1" (any letter case, an optional ":"): the printer names of LOG FILE.
bool IsPrinterName(std::string_view name);
// "NUL": the name that keeps nothing.
bool IsNullName(std::string_view name);
// The host path of a LOG FILE value ("\" read as "/").
std::string LogFilePath(std::string_view name);

// One item of a line; the line stays open for the next item.
void LogText(Run& run, std::string_view text);
// An item followed by the line end.
void LogLine(Run& run, std::string_view text = {});
// Raw bytes for a printer log (control codes); nothing for a disk log.
void LogPrinterCodes(Run& run, std::string_view bytes);
// "DeBug:  " + text as a line, only when the debug flag is on.
void LogDebug(Run& run, std::string_view text);

// The counted-error and counted-warning line forms.
void LogErrorLines(Run& run, const std::vector<std::string>& message);
void LogWarningLines(Run& run, const std::vector<std::string>& message);

// Entry/exit trace of a traced routine: saves the caller's CurrentRoutine, sets its
// own, writes "DeBug:  caller > routine" and, on leaving, "DeBug:  caller < routine"
// (no exit line while the program is ending at once), and restores the caller's name.
// A run enters hundreds of thousands of traced routines with the trace off, so that
// part is inline: two stores and a test of the flag.
class Trace {
 public:
  Trace(Run& run, const char* routine) : run_(run), routine_(routine), caller_(run.CurrentRoutine) {
    // The entry line first: if it ends the program, the caller's name is still in place.
    if (run.settings.DebugFlag == 1) Enter();
    run.CurrentRoutine = routine_;
  }
  // The exit line waits with the others: a full disk shows at the next line written.
  ~Trace() {
    run_.CurrentRoutine = caller_;
    if (run_.settings.DebugFlag == 1) Leave();
  }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

 private:
  void Enter();
  void Leave();

  Run& run_;
  std::string_view routine_;
  std::string_view caller_;
  // The count of exceptions on their way out when the entry line was written; -1
  // without the trace then.
  int exceptions_ = -1;
};

}  // namespace kl
