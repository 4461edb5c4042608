#pragma once
// Run-wide state: the log channel (file, printer or nothing) and the debug trace.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace kl {

// Where printer output goes. The log collects a whole printer job and hands it over
// when it is closed, so that a spooler gets one job per run.
class LogPrinter {
 public:
  virtual ~LogPrinter() = default;
  // Can a job be printed at all? When not, Why says what is missing.
  virtual bool ready(std::string& why) = 0;
  // Print one job of raw PC bytes (control codes included).
  virtual bool print(std::string_view job, std::string& why) = 0;
};

enum class LogKind { Closed, Null, File, Printer };

struct LogState {
  LogState() = default;
  LogState(const LogState&) = delete;
  LogState& operator=(const LogState&) = delete;
  // A printer job still waiting is handed over, so that what was logged gets printed.
  ~LogState();

  LogKind kind = LogKind::Closed;
  std::string name;    // the LOG FILE value it was opened with
  std::string path;    // a disk log: the file opened
  std::ofstream file;  // a disk log
  // A disk log: UTF-8 text not yet handed to the file. Whole lines go out together
  // (before a key wait, at the close, and every so many lines or milliseconds); an
  // open line waits in it until it is ended.
  std::string pending;
  size_t pendingWhole = 0;                               // bytes of Pending up to the end of its last whole line
  int pendingCount = 0;                                  // whole lines in Pending
  std::chrono::steady_clock::time_point pendingSince{};  // when its first whole line was ended
  std::string printerJob;                                // a printer log: the bytes so far
  bool printerMissing = false;                           // a printer log without a printer: output is dropped
  // nullptr: the system's print spooler (installed when a printer log is opened).
  std::shared_ptr<LogPrinter> printer;

  bool lineOpen = false;  // an item was written and its line is not ended yet
  bool lastLineFormFeed = false;
  bool failed = false;  // a write failed; nothing more goes to the file
  // The last problem the caller should show the user (no printer, a failed print job).
  std::string notice;
};

}  // namespace kl
