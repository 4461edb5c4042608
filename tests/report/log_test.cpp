/*
 * Drives the run log through its calls and compares what lands on disk, or in a captured printer
 * job, byte for byte. A test sets settings.LogFile, opens the log on a Run, writes and closes; the
 * state lives in the Run, so a new Run starts with no log open. The name alone picks the target: a
 * disk file, a printer or nothing. Text comes in as code page 437, turns into UTF-8 on disk and
 * stays raw for a printer. Failures surface as ProgramEnd, and the last tests check the debug
 * lines of a scoped Trace.
 */
#include "report/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/program_end.h"
#include "core/run.h"
#include "platform/cp437.h"
#include "report/log_state.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// Captures printer jobs instead of spooling them.
struct CapturePrinter : LogPrinter {
  bool isReady = true;
  std::vector<std::string> jobs;
  // Fills in a reason only when it refuses. That text comes back inside the log notice, which is
  // how a test can tell the refusal was passed on.
  bool ready(std::string& why) override {
    if (!isReady) why = "No printer here";
    return isReady;
  }
  bool print(std::string_view job, std::string& why) override {
    // The job arrives as a view, so its bytes are copied to outlast the call.
    jobs.emplace_back(job);
    return true;
  }
};

// The second argument of OpenLog decides what happens to an existing file: false empties it, true
// adds to its end. The old text must therefore be gone after the first half and the first half
// must survive the second.
TEST(Log, FreshRunReplacesAndRestartedRunAppends) {
  TempDir tmp;
  std::string file = tmp.file("COMPARE.LOG");
  // The unnamed stream closes at the end of the statement, so the old text is on disk before the
  // log opens the same file.
  std::ofstream(file, std::ios::binary) << "old run\r\n";

  kl::Run run;
  run.settings.LogFile = file;
  OpenLog(run, false);
  EXPECT_TRUE(LogIsOpen(run));
  EXPECT_FALSE(LogIsPrinter(run));
  LogLine(run, "first part");
  CloseLog(run);
  EXPECT_FALSE(LogIsOpen(run));
  EXPECT_EQ(test::ReadText(file), "first part\r\n");

  OpenLog(run, true);
  // LogText leaves the line open and the next LogLine completes it, so the two calls make one line
  // with a single CR LF.
  LogText(run, "                 Restarted ");
  LogLine(run, "01-02-2024 10:00:00");
  CloseLog(run);
  EXPECT_EQ(test::ReadText(file), "first part\r\n                 Restarted 01-02-2024 10:00:00\r\n");
}

// Text written while no log is open is thrown away, not held back for a later opening. Only the
// line between OpenLog and CloseLog may appear.
TEST(Log, LinesBeforeOpeningAndAfterClosingAreDropped) {
  TempDir tmp;
  kl::Run run;
  run.settings.LogFile = tmp.file("run.log");
  LogLine(run, "too early");
  LogText(run, "also early");
  OpenLog(run, false);
  LogLine(run, "kept");
  CloseLog(run);
  LogLine(run, "too late");
  EXPECT_EQ(test::ReadText(tmp.file("run.log")), "kept\r\n");
}

TEST(Log, DiskLogIsUtf8WithCrLfAndNoPrinterCodes) {
  TempDir tmp;
  kl::Run run;
  run.settings.LogFile = tmp.file("doc.log");
  OpenLog(run, false);
  LogText(run, "Caf\x82 ");
  // Printer codes go only to a printer, so these three bytes must leave no mark between "Café "
  // and the box characters that follow on the same line.
  LogPrinterCodes(run,
                  "\x1B"
                  "N"
                  "\x04");
  LogLine(run, "\xC9\xCD\xBB");
  LogText(run, "left open");
  CloseLog(run);  // ends the open line
  EXPECT_EQ(test::ReadText(tmp.file("doc.log")), "Café ╔═╗\r\nleft open\r\n");
}

TEST(Log, BackslashesInTheNameAreDirectorySeparators) {
  TempDir tmp;
  // The directory has to exist first, because opening a log does not create missing directories.
  fs::create_directories(tmp.file("sub"));
  kl::Run run;
  // Where a backslash is an ordinary file name character, an unconverted name would make one file
  // called "sub\VRKLOG" and the read through "sub/VRKLOG" would find nothing.
  run.settings.LogFile = tmp.file("sub\\VRKLOG");
  OpenLog(run, false);
  LogLine(run, "x");
  CloseLog(run);
  EXPECT_EQ(test::ReadText(tmp.file("sub/VRKLOG")), "x\r\n");
  // Only the separators change; the drive letter and the case of the name stay as given.
  EXPECT_EQ(LogFilePath("C:\\VRK\\LOG.TXT"), "C:/VRK/LOG.TXT");
}

TEST(Log, NulKeepsNothing) {
  TempDir tmp;
  fs::path before = fs::current_path();
  // The name is relative, so a log wrongly treated as a disk file would turn up in the working
  // directory. Moving into the empty temporary directory makes such a file visible.
  fs::current_path(tmp.file(""));
  kl::Run run;
  run.settings.LogFile = "nul";
  OpenLog(run, false);
  // A log that keeps nothing still counts as open, so callers need no special case for it.
  EXPECT_TRUE(LogIsOpen(run));
  LogLine(run, "gone");
  LogErrorLines(run, {"gone too"});
  CloseLog(run);
  bool anyFile = fs::directory_iterator(tmp.file("")) != fs::directory_iterator();
  // The working directory belongs to the whole process, so it is put back before the result is
  // checked and before the temporary directory goes away.
  fs::current_path(before);
  EXPECT_FALSE(anyFile);
}

// A device name must match as a whole once blanks, case and a closing colon are set aside.
// "PRN.LOG" is thus a disk file, and LPT2 is not taken for a printer.
TEST(Log, DeviceNamesIgnoreCaseBlanksAndColon) {
  for (const char* n : {"PRN", "lpt1", " Prn ", "LPT1:"}) EXPECT_TRUE(IsPrinterName(n)) << n;
  for (const char* n : {"PRN.LOG", "LPT2", "NUL", ""}) EXPECT_FALSE(IsPrinterName(n)) << n;
  EXPECT_TRUE(IsNullName("Nul:"));
  EXPECT_FALSE(IsNullName("NULL"));
}

TEST(Log, ALogThatCannotBeOpenedEndsTheProgramNamingIt) {
  TempDir tmp;
  kl::Run run;
  run.settings.LogFile = tmp.file("missing/dir/run.log");
  try {
    OpenLog(run, false);
    FAIL() << "no ProgramEnd";
  } catch (const ProgramEnd& e) {
    EXPECT_NE(e.exitCode, 0);
    // The reason must carry both the path and the system's own error text, so that the user can
    // tell which setting to correct.
    EXPECT_NE(e.reason.find("missing/dir/run.log"), std::string::npos) << e.reason;
    EXPECT_NE(e.reason.find("No such file"), std::string::npos) << e.reason;
  }
  EXPECT_FALSE(LogIsOpen(run));
}

// The lines are written in batches: the failure comes when they are, at the latest
// at the next flush or at the close.
TEST(Log, AFullDiskTakesTheFatalPath) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (bool atClose : {false, true}) {
    SCOPED_TRACE(atClose ? "at the close" : "at a flush");
    kl::Run run;
    int trapped = 0;
    // The hook merely notes the code and returns; the ProgramEnd has to follow all the same.
    run.hooks.commonErrorTrap = [&](int code) { trapped = code; };
    run.settings.LogFile = "/dev/full";
    OpenLog(run, false);
    // Stands outside the try block because one line only waits in memory. The write, and with it
    // the failure, comes at the flush or close below.
    LogLine(run, "does not fit");
    try {
      if (atClose) CloseLog(run);
      else FlushLog(run);
      FAIL() << "no ProgramEnd";
    } catch (const ProgramEnd& e) {
      EXPECT_NE(e.reason.find("/dev/full"), std::string::npos) << e.reason;
    }
    EXPECT_EQ(trapped, 61);
    LogLine(run, "dropped quietly");  // the broken file is not written again
    FlushLog(run);
    CloseLog(run);
  }
}

// A flush writes finished lines only. "half a " stays in memory until its line ends, so a reader
// of the file does not see half a line.
TEST(Log, LinesReachTheDiskWholeAtAFlushAndEveryHundredLines) {
  TempDir tmp;
  const std::string file = tmp.file("batch.log");
  kl::Run run;
  run.settings.LogFile = file;
  OpenLog(run, false);
  LogLine(run, "one");
  LogText(run, "half a ");
  FlushLog(run);
  EXPECT_EQ(test::ReadText(file), "one\r\n");  // the open line waits for its end
  LogLine(run, "line");
  FlushLog(run);
  EXPECT_EQ(test::ReadText(file), "one\r\nhalf a line\r\n");

  // Without a flush, a long stretch of lines still reaches the disk as it goes.
  std::string expected = test::ReadText(file);
  // The flush above left nothing waiting, so n0 to n99 are exactly the hundred lines that trigger
  // a write. The unfinished "open" after them must still be missing from the file until the close.
  for (int i = 0; i < 100; ++i) {
    LogLine(run, "n" + std::to_string(i));
    expected += "n" + std::to_string(i) + "\r\n";
  }
  LogText(run, "open");
  EXPECT_EQ(test::ReadText(file), expected);
  CloseLog(run);
  EXPECT_EQ(test::ReadText(file), expected + "open\r\n");
}

TEST(Log, EveryPcByteIsWrittenAsItsUtf8Form) {
  TempDir tmp;
  kl::Run run;
  run.settings.LogFile = tmp.file("bytes.log");
  OpenLog(run, false);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // The bytes are split over two calls to cover both halves of the code page, 0 to 127 and 128 to
  // 255. Control bytes such as CR and LF inside the text are converted like the others and do not
  // end the line.
  LogText(run, all.substr(0, 128));
  LogLine(run, all.substr(128));
  // Plain text with one byte of another form at each place of a run of them.
  std::string expected = cp437ToUtf8(all) + "\r\n";
  // These values sit at the edges of the plain range: 0x1F is just below the blank, 0x7F just
  // above the tilde, 0x80 and 0xFF bound the upper half. Moving one through 20 places catches a
  // conversion that copies plain stretches and loses a byte at a seam.
  for (char other : {'\x01', '\x1F', '\x7F', '\x80', '\xFF'}) {
    for (size_t at = 0; at < 20; ++at) {
      std::string line(20, 'a');
      line[at] = other;
      LogLine(run, line);
      expected += cp437ToUtf8(line) + "\r\n";
    }
  }
  // Blank and tilde are the first and last plain characters, here next to 0x1F, which lies just
  // outside.
  LogLine(run, std::string(" ~ \x1F"));
  expected += cp437ToUtf8(" ~ \x1F") + "\r\n";
  CloseLog(run);
  EXPECT_EQ(test::ReadText(tmp.file("bytes.log")), expected);
}

// The end of the Run writes what is waiting but does not finish the open line: "and this" gets no
// CR LF, whereas CloseLog would have added one.
TEST(Log, LinesNotYetWrittenAreKeptWhenTheRunEndsWithoutAClose) {
  TempDir tmp;
  {
    kl::Run run;
    run.settings.LogFile = tmp.file("end.log");
    OpenLog(run, false);
    LogLine(run, "kept");
    LogText(run, "and this");
  }
  EXPECT_EQ(test::ReadText(tmp.file("end.log")), "kept\r\nand this");
}

// The message lines come first and the banner last. An error block ends with an empty line after
// its banner; a warning block does not.
TEST(Log, ErrorAndWarningBlocks) {
  TempDir tmp;
  kl::Run run;
  run.settings.LogFile = tmp.file("e.log");
  OpenLog(run, false);
  LogErrorLines(run, {"Bad marriage"});
  LogWarningLines(run, {"line one", "line two"});
  CloseLog(run);
  EXPECT_EQ(test::ReadText(tmp.file("e.log")),
            "Bad marriage\r\n"
            "ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR ERROR\r\n"
            "\r\n"
            "line one\r\nline two\r\n"
            "WARNING WARNING WARNING WARNING WARNING WARNING WARNING WARNING\r\n");
}

TEST(Log, PrinterGetsRawBytesAndAFormFeedAsTheLastLine) {
  kl::Run run;
  auto printer = std::make_shared<CapturePrinter>();
  SetPrinterSink(run, printer);
  run.settings.LogFile = "LPT1";
  OpenLog(run, false);
  EXPECT_TRUE(LogIsPrinter(run));
  LogPrinterCodes(run,
                  "\x1B"
                  "N"
                  "\x04");
  LogLine(run, "\xC9\xCD");
  EXPECT_TRUE(printer->jobs.empty());  // one job, handed over at the close
  CloseLog(run);
  ASSERT_EQ(printer->jobs.size(), 1u);
  EXPECT_EQ(printer->jobs[0],
            "\x1B"
            "N"
            "\x04"
            "\xC9\xCD\r\n\f\r\n");
  EXPECT_TRUE(TakeLogNotice(run).empty());
}

// The close looks at the last line written and adds a form feed only if that line is not one
// already, which avoids an extra blank page.
TEST(Log, AFormFeedAlreadyWrittenLastIsNotRepeated) {
  kl::Run run;
  auto printer = std::make_shared<CapturePrinter>();
  SetPrinterSink(run, printer);
  run.settings.LogFile = "PRN";
  OpenLog(run, false);
  LogLine(run, "summary");
  LogLine(run, "\f");
  CloseLog(run);
  ASSERT_EQ(printer->jobs.size(), 1u);
  EXPECT_EQ(printer->jobs[0], "summary\r\n\f\r\n");
}

TEST(Log, WithoutAPrinterTheLogIsDroppedWithANotice) {
  kl::Run run;
  auto printer = std::make_shared<CapturePrinter>();
  printer->isReady = false;
  SetPrinterSink(run, printer);
  run.settings.LogFile = "PRN";
  OpenLog(run, false);
  // Taking the notice also clears it, so the second call at the end returns nothing, and the lines
  // dropped meanwhile raise no new one.
  std::string notice = TakeLogNotice(run);
  EXPECT_NE(notice.find("No printer here"), std::string::npos) << notice;
  LogLine(run, "lost");
  CloseLog(run);
  EXPECT_TRUE(printer->jobs.empty());
  EXPECT_TRUE(TakeLogNotice(run).empty());
}

// The printer is created outside the inner scope so it can be examined after the Run is gone. A
// job sent this way lacks the form feed that CloseLog adds.
TEST(Log, APrinterJobLeftOpenIsPrintedWhenTheRunEnds) {
  auto printer = std::make_shared<CapturePrinter>();
  {
    kl::Run run;
    SetPrinterSink(run, printer);
    run.settings.LogFile = "PRN";
    OpenLog(run, false);
    LogLine(run, "before the end");
  }
  ASSERT_EQ(printer->jobs.size(), 1u);
  EXPECT_EQ(printer->jobs[0], "before the end\r\n");
}

TEST(Log, WithoutASinkThePrinterLogGoesToTheSystemSpooler) {
  TempDir tmp;
  std::string bin = tmp.file("bin");
  fs::create_directories(bin);
  {
    std::ofstream script(bin + "/lpr");
    script << "#!/bin/sh\n/bin/cat > " << tmp.file("printed") << "\n";
  }
  fs::permissions(bin + "/lpr", fs::perms::owner_all);
  const char* old = std::getenv("PATH");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string oldPath = old ? old : "";
  setenv("PATH", bin.c_str(), 1);
  {
    kl::Run run;
    run.settings.LogFile = "PRN";
    OpenLog(run, false);
    LogLine(run, "\xC9 on paper");
    CloseLog(run);
    EXPECT_EQ(TakeLogNotice(run), "");
  }
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(test::ReadText(tmp.file("printed")), "\xC9 on paper\r\n\f\r\n");
}

// Opens a disk log before each test body, with debugging left for the test to switch on. The Run
// is declared after the directory and so is destroyed first, while its log file's directory still
// exists.
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run.settings.LogFile = tmp.file("trace.log");
    OpenLog(run, false);
  }
  // Closes the log before reading, since waiting lines would otherwise be missing. Call it last:
  // later lines would be dropped.
  std::string Log() {
    CloseLog(run);
    return test::ReadText(tmp.file("trace.log"));
  }
  TempDir tmp;
  kl::Run run;
};

// The Trace makes this the current routine for as long as it lives; its destructor writes the exit
// line and puts the caller's name back.
void ReadIndivStandIn(Run& run) {
  Trace t(run, "ReadIndiv");
  EXPECT_EQ(run.CurrentRoutine, "ReadIndiv");
}

TEST_F(TraceTest, EntryAndExitLinesNameCallerAndRoutine) {
  run.settings.DebugFlag = 1;
  run.CurrentRoutine = "CompMergFamily";
  ReadIndivStandIn(run);
  EXPECT_EQ(run.CurrentRoutine, "CompMergFamily");
  LogDebug(run, "Saving Common Arrays ");
  EXPECT_EQ(Log(),
            "DeBug:  CompMergFamily > ReadIndiv\r\n"
            "DeBug:  CompMergFamily < ReadIndiv\r\n"
            "DeBug:  Saving Common Arrays \r\n");
}

// Both destructors run while the exception passes, the inner one first. They restore the names
// from ReadIndiv back to "VRK Main" but write no "<" lines, so the log shows where the run
// stopped.
TEST_F(TraceTest, ProgramEndLeavesNoExitLinesAndRestoresTheCaller) {
  run.settings.DebugFlag = 1;
  run.CurrentRoutine = "VRK Main";
  try {
    Trace outer(run, "CompMergFamily");
    Trace inner(run, "ReadIndiv");
    throw ProgramEnd{3, "stop"};
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(run.CurrentRoutine, "VRK Main");
  EXPECT_EQ(Log(),
            "DeBug:  VRK Main > CompMergFamily\r\n"
            "DeBug:  CompMergFamily > ReadIndiv\r\n");
}

TEST_F(TraceTest, ARoutineTracedWhileUnwindingStillWritesItsOwnExit) {
  // A traced routine called from a destructor during unwinding returns normally.
  run.settings.DebugFlag = 1;
  run.CurrentRoutine = "A";
  // The destructor creates its Trace when an exception is already in flight. Asking only whether
  // one is in flight would suppress this exit line; what counts is whether one began after the
  // Trace was made.
  struct Cleanup {
    kl::Run& r;
    ~Cleanup() { Trace t(r, "SaveNotes"); }
  };
  try {
    Cleanup c{run};
    throw ProgramEnd{};
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(Log(), "DeBug:  A > SaveNotes\r\nDeBug:  A < SaveNotes\r\n");
}

// The exit line is the hundredth waiting line, the one that goes to a full disk: the
// routine still leaves normally and the failure ends the program at the next line.
TEST_F(TraceTest, AnExitLineOnAFullDiskEndsTheProgramAtTheNextLine) {
  run.settings.DebugFlag = 1;
  run.settings.LogFile = "/dev/full";
  OpenLog(run, false);
  // With the entry line these make 99 waiting lines, so the exit line is number 100 and sets off
  // the write.
  for (int i = 0; i < 98; ++i) LogLine(run, "waiting");
  EXPECT_NO_THROW(ReadIndivStandIn(run));
  // The destructor must not throw, so the failure is not yet acted on here; the next LogLine
  // raises it and marks the log as failed.
  EXPECT_FALSE(run.log.failed);
  EXPECT_THROW(LogLine(run, "next"), ProgramEnd);
  EXPECT_TRUE(run.log.failed);
}

// With debugging off, the Trace still sets and restores the current routine; only its lines and
// those of LogDebug are left out.
TEST_F(TraceTest, DebugOffWritesNoDebugLines) {
  run.settings.DebugFlag = 0;
  run.CurrentRoutine = "CompMergFamily";
  ReadIndivStandIn(run);
  LogDebug(run, "Push --> ");
  LogLine(run, "ordinary");
  EXPECT_EQ(run.CurrentRoutine, "CompMergFamily");
  EXPECT_EQ(Log(), "ordinary\r\n");
}

}  // namespace
}  // namespace kl
