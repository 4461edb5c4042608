#include "report/log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

#include "core/program_end.h"
#include "core/run.h"
#include "platform/cp437.h"
#include "platform/fs.h"
#include "platform/printer.h"
#include "platform/process.h"
#include "platform/text.h"
#include "report/log_state.h"

namespace kl {

namespace {

constexpr int kExitLogFailure = 1;

const char kErrorLine[] = "ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR";
const char kWarningLine[] = "WARNING WARNING WARNING WARNING WARNING WARNING WARNING WARNING";

// The system's print spooler: the whole job goes to it in one piece.
class SpoolerSink : public LogPrinter {
 public:
  bool ready(std::string& why) override {
    if (!FindProgram("lpr").empty() || !FindProgram("lp").empty()) return true;
    why = "no printer spooler";
    return false;
  }
  bool print(std::string_view job, std::string& why) override {
    PrinterSink sink;
    IoResult r = sink.open();
    if (r.status == IoStatus::Ok) r = sink.write(job);
    IoResult c = sink.close();
    if (r.status == IoStatus::Ok) r = c;
    if (r.status != IoStatus::Ok) why = r.message;
    return r.status == IoStatus::Ok;
  }
};

// A device name as DOS takes it: blanks around it and a trailing ":" do not count.
std::string DeviceName(std::string_view name) {
  std::string s = UpperAscii(Trim(name));
  if (!s.empty() && s.back() == ':') s.pop_back();
  return s;
}

// A write to the disk log failed: nothing more goes to it, and the program ends.
void WriteFailed(Run& run, int errnum) {
  LogState& st = run.log;
  st.failed = true;
  st.file.close();
  std::string reason = "Cannot write the log file \"" + st.path + "\": " + std::strerror(errnum);
  st.notice = reason;
  // Never a second exception while one is on its way out.
  if (std::uncaught_exceptions() > 0) return;
  if (run.hooks.commonErrorTrap) run.hooks.commonErrorTrap(errnum == ENOSPC ? err::DiskFull : err::DeviceIO);
  throw ProgramEnd{kExitLogFailure, reason};
}

// Whole lines wait at most this many, or this long, before they go to the disk, so
// that an abrupt end loses little of the log.
constexpr int kFlushLines = 100;
constexpr auto kFlushAfter = std::chrono::milliseconds(100);

// Whether every byte is printable ASCII (0x20..0x7E), the same in code page 437. The
// loop has no early exit so that the compiler can test many bytes at once: nearly
// every line of the log is plain.
bool AllPrintable(std::string_view bytes) {
  // Shifted down by 0x20, the printable bytes are exactly those below 0x5F.
  unsigned char top = 0;
  for (const char ch : bytes) top = std::max(top, static_cast<unsigned char>(static_cast<unsigned char>(ch) - 0x20));
  return top < 0x5F;
}

// The PC bytes as UTF-8, added to Out.
void AppendUtf8(std::string& out, std::string_view bytes) {
  if (AllPrintable(bytes)) {
    out.append(bytes);
    return;
  }
  size_t plain = 0;  // the start of the run not yet added
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c >= 0x7F) {
      out.append(bytes.substr(plain, i - plain));
      out += cp437ToUtf8(c);
      plain = i + 1;
    }
  }
  out.append(bytes.substr(plain));
}

// Hands the whole lines waiting to the disk log; an open line stays for its end.
void WritePending(Run& run) {
  LogState& st = run.log;
  if (st.failed || st.pendingWhole == 0) return;
  errno = 0;
  st.file.write(st.pending.data(), static_cast<std::streamsize>(st.pendingWhole));
  st.file.flush();
  st.pending.erase(0, st.pendingWhole);
  st.pendingWhole = 0;
  st.pendingCount = 0;
  if (!st.file) WriteFailed(run, errno ? errno : EIO);
}

// held: the line only joins those waiting, so that writing it cannot fail here (a
// destructor's line); the next line or the close takes it to the disk.
void Emit(Run& run, std::string_view bytes, bool endLine, bool held = false) {
  LogState& st = run.log;
  switch (st.kind) {
    case LogKind::Closed:
    case LogKind::Null: return;
    case LogKind::Printer:
      if (st.printerMissing) return;
      st.printerJob.append(bytes);
      if (endLine) st.printerJob += "\r\n";
      return;
    case LogKind::File: {
      if (st.failed) return;
      AppendUtf8(st.pending, bytes);
      if (!endLine) return;
      st.pending += "\r\n";
      st.pendingWhole = st.pending.size();
      // The clock is looked at on every eighth line.
      const int count = ++st.pendingCount;
      if (count == 1) {
        st.pendingSince = std::chrono::steady_clock::now();
      } else if (held) {
        return;
      } else if (count >= kFlushLines ||
                 (count % 8 == 0 && std::chrono::steady_clock::now() - st.pendingSince >= kFlushAfter)) {
        WritePending(run);
      }
      return;
    }
  }
}

void OpenLogFile(Run& run, std::string_view name, bool append) {
  LogState& st = run.log;
  // LOG FILE is upper-cased when it is read: the folders on the way are matched
  // without regard to case, as every path the program opens.
  st.path = ResolvePath(LogFilePath(name));
  errno = 0;
  st.file.clear();
  st.file.open(st.path, std::ios::binary | std::ios::out | (append ? std::ios::app : std::ios::trunc));
  if (!st.file.is_open()) {
    int err = errno ? errno : ENOENT;
    st.kind = LogKind::Closed;
    throw ProgramEnd{kExitLogFailure, "Cannot open the log file \"" + std::string(name) + "\": " + std::strerror(err)};
  }
  st.kind = LogKind::File;
}

}  // namespace

LogState::~LogState() {
  // What was logged and not yet written goes out as the file closes; nothing can be
  // reported any more.
  if (kind == LogKind::File && !failed && !pending.empty())
    file.write(pending.data(), static_cast<std::streamsize>(pending.size()));
  if (kind != LogKind::Printer || printerMissing || printerJob.empty() || !printer) return;
  try {
    std::string why;
    printer->print(printerJob, why);
  } catch (...) {
    // Nothing can be reported while the run is being taken down.
  }
}

bool IsPrinterName(std::string_view name) {
  std::string d = DeviceName(name);
  return d == "PRN" || d == "LPT1";
}

bool IsNullName(std::string_view name) { return DeviceName(name) == "NUL"; }

std::string LogFilePath(std::string_view name) {
  std::string p(name);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

void OpenLog(Run& run, bool append) {
  LogState& st = run.log;
  if (st.kind != LogKind::Closed) CloseLog(run);
  st.name = run.settings.LogFile;
  st.path.clear();
  st.printerJob.clear();
  st.printerMissing = false;
  st.lineOpen = false;
  st.lastLineFormFeed = false;
  st.failed = false;
  st.pending.clear();
  st.pendingWhole = 0;
  st.pendingCount = 0;

  const std::string& name = run.settings.LogFile;
  if (IsNullName(name)) {
    st.kind = LogKind::Null;
  } else if (IsPrinterName(name)) {
    st.kind = LogKind::Printer;
    if (!st.printer) st.printer = std::make_shared<SpoolerSink>();
    std::string why;
    if (!st.printer->ready(why)) {
      st.printerMissing = true;
      st.notice = why + "; the log is not printed.";
    }
  } else {
    OpenLogFile(run, name, append);
  }
}

void CloseLog(Run& run) {
  LogState& st = run.log;
  if (st.kind == LogKind::Closed) return;
  if (st.lineOpen) LogLine(run);
  if (st.kind == LogKind::Printer && !st.lastLineFormFeed) LogLine(run, "\f");

  LogKind kind = st.kind;
  st.kind = LogKind::Closed;
  if (kind == LogKind::File && !st.failed) {
    WritePending(run);
    errno = 0;
    st.file.close();
    if (st.file.fail()) WriteFailed(run, errno ? errno : EIO);
  } else if (kind == LogKind::Printer && !st.printerMissing && !st.printerJob.empty()) {
    std::string why;
    if (!st.printer->print(st.printerJob, why)) st.notice = why + "; the log was not printed.";
    st.printerJob.clear();
  }
  st.file.close();
}

bool LogHasUnwritten(const Run& run) {
  return run.log.kind == LogKind::File && !run.log.failed && run.log.pendingWhole > 0;
}

void FlushLog(Run& run) {
  if (run.log.kind == LogKind::File) WritePending(run);
}

bool LogIsOpen(const Run& run) { return run.log.kind != LogKind::Closed; }

bool LogIsPrinter(const Run& run) { return run.log.kind == LogKind::Printer; }

std::string TakeLogNotice(Run& run) {
  std::string n;
  n.swap(run.log.notice);
  return n;
}

void SetPrinterSink(Run& run, std::shared_ptr<LogPrinter> sink) { run.log.printer = std::move(sink); }

void LogText(Run& run, std::string_view text) {
  if (run.log.kind == LogKind::Closed) return;
  Emit(run, text, false);
  run.log.lineOpen = true;
  run.log.lastLineFormFeed = false;
}

namespace {

void EndLine(Run& run, std::string_view text, bool held) {
  LogState& st = run.log;
  if (st.kind == LogKind::Closed) return;
  bool formFeed = !st.lineOpen && text == "\f";
  st.lineOpen = false;
  st.lastLineFormFeed = formFeed;
  Emit(run, text, true, held);
}

}  // namespace

void LogLine(Run& run, std::string_view text) { EndLine(run, text, false); }

void LogPrinterCodes(Run& run, std::string_view bytes) {
  LogState& st = run.log;
  if (st.kind != LogKind::Printer) return;
  Emit(run, bytes, false);
  st.lineOpen = true;
  st.lastLineFormFeed = false;
}

void LogDebug(Run& run, std::string_view text) {
  if (run.settings.DebugFlag != 1) return;
  std::string line = "DeBug:  ";
  line += text;
  LogLine(run, line);
}

void LogErrorLines(Run& run, const std::vector<std::string>& message) {
  for (const std::string& m : message) LogLine(run, m);
  LogLine(run, kErrorLine);
  LogLine(run, "");
}

void LogWarningLines(Run& run, const std::vector<std::string>& message) {
  for (const std::string& m : message) LogLine(run, m);
  LogLine(run, kWarningLine);
}

// The count of exceptions on their way out is only needed for the exit line of the
// debug trace; without the trace it is not taken.
void Trace::Enter() {
  exceptions_ = std::uncaught_exceptions();
  std::string line = "DeBug:  ";
  line += run_.CurrentRoutine;
  line += " > ";
  line += routine_;
  LogLine(run_, line);
}

void Trace::Leave() {
  // While the program is ending at once the routine never returned: no exit line. (The
  // trace turned on inside the routine: any exception on its way out counts.)
  if (std::uncaught_exceptions() > std::max(exceptions_, 0)) return;
  std::string line = "DeBug:  ";
  line += run_.CurrentRoutine;
  line += " < ";
  line += routine_;
  EndLine(run_, line, true);
}

}  // namespace kl
