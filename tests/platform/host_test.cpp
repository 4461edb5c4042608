// Clock, child programs and the printer spooler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/clock.h"
#include "platform/printer.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace kl {
namespace {

namespace stdfs = std::filesystem;

// Sets PATH for one test and puts the old value back.
struct PathFor {
  // The old value is copied into a string before setenv runs, because setenv may invalidate the
  // pointer that getenv returned. An unset PATH is remembered as an empty text, so it comes back
  // set but empty.
  explicit PathFor(const std::string& p) : old(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", p.c_str(), 1);
  }
  ~PathFor() { setenv("PATH", old.c_str(), 1); }
  std::string old;
};

TEST(Clock, FixedMomentGivesPcDateAndTimeTexts) {
  Clock c;
  // The last value is a fraction of a second. It shows up in timer(), 32400 + 420 + 3 + 0.5 =
  // 32823.5, but not in the text of time().
  c.fixed = ClockTime{2024, 3, 5, 9, 7, 3, 0.5};
  EXPECT_EQ(c.date(), "03-05-2024");
  EXPECT_EQ(c.time(), "09:07:03");
  EXPECT_DOUBLE_EQ(c.timer(), 9 * 3600 + 7 * 60 + 3.5);
  c.fixed = ClockTime{1999, 12, 31, 23, 59, 59, 0};
  EXPECT_EQ(c.date(), "12-31-1999");
  EXPECT_DOUBLE_EQ(c.timer(), 86399);
  // Years before 1000 keep their zeros; a value wider than its field is not cut.
  c.fixed = ClockTime{5, 1, 9, 0, 0, 0, 0};
  EXPECT_EQ(c.date(), "01-09-0005");
  EXPECT_EQ(c.time(), "00:00:00");
  // Out-of-range parts are printed as they stand, without wrapping or an error: hour 100 takes
  // three places, and -1 already fills its two.
  c.fixed = ClockTime{12345, 1, 2, 100, 5, -1, 0};
  EXPECT_EQ(c.date(), "01-02-12345");
  EXPECT_EQ(c.time(), "100:05:-1");
}

TEST(Clock, RealClockReadsTheTimeOfDay) {
  Clock c;
  double t = c.timer();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 86400);
  EXPECT_TRUE(std::regex_match(c.date(), std::regex(R"(\d\d-\d\d-\d{4})"))) << c.date();
  EXPECT_TRUE(std::regex_match(c.time(), std::regex(R"(\d\d:\d\d:\d\d)"))) << c.time();
}

class TempDir : public testing::Test {
 protected:
  // The unnamed stream closes the file at the end of its statement. The script must be closed
  // before it is run, as Linux refuses to execute a file that is still open for writing.
  std::string script(const std::string& name, const std::string& body) {
    std::string p = (dir_ / name).string();
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    stdfs::permissions(p, stdfs::perms::owner_all);
    return p;
  }
  kl::test::TempDir tmp_{"kl_host"};
  // Members are initialised in the order of declaration, so this must stay below tmp_, whose path
  // it reads.
  const stdfs::path dir_ = tmp_.path();
};

TEST_F(TempDir, RunProgramPassesArgumentsWithoutAShellAndGivesTheExitStatus) {
  std::string out = (dir_ / "args.txt").string();
  // The shell's printf repeats its format for each argument, so every argument ends in a bar. An
  // extra shell in between would expand $HOME and split the command at the semicolon.
  std::string prog = script("show", "printf '%s|' \"$@\" > " + out + "; exit 3");
  int status = 0;
  ASSERT_TRUE(RunProgram({prog, "C:\\PAF\\", "two words", "$HOME;*"}, status));
  EXPECT_EQ(status, 3);
  std::ifstream f(out);
  std::string got((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(got, "C:\\PAF\\|two words|$HOME;*|");

  // $$ is the shell's own process number, so the child dies by signal 9 and the status becomes 128
  // + 9 = 137.
  ASSERT_TRUE(RunProgram({"sh", "-c", "kill -9 $$"}, status));
  EXPECT_EQ(status, 128 + 9);

  IoResult missing = RunProgram({"kinloom-no-such-program"}, status);
  EXPECT_EQ(missing.status, IoStatus::NotFound);
  EXPECT_EQ(status, -1);
  // A file made by a plain stream has no execute permission, so starting it must fail although it
  // exists.
  std::string noExec = (dir_ / "plain").string();
  std::ofstream(noExec) << "not a program";
  EXPECT_FALSE(RunProgram({noExec}, status).ok());
}

TEST(FindProgram, LooksOnPathThenBesideTheRunningProgram) {
  EXPECT_FALSE(FindProgram("sh").empty());
  std::string self = ExecutableDirectory();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.back(), '/');
  // With no usable PATH left, only the directory of the running program can give a match. The
  // first check therefore needs the test binary to be called test_platform.
  PathFor path("/nonexistent");
  EXPECT_EQ(FindProgram("test_platform"), self + "test_platform");
  EXPECT_EQ(FindProgram("sh"), "");
}

TEST_F(TempDir, PrinterPipesRawBytesToTheSpooler) {
  std::string out = (dir_ / "printed").string();
  std::string spooler = script("fakelpr", "cat > " + out);
  {
    PrinterSink p;
    ASSERT_TRUE(p.open(spooler));
    ASSERT_TRUE(p.write("Kinloom log\r\n\x0c\xc9\xcd"));
    // The output is read after close() has returned; before that, cat could still be writing it.
    ASSERT_TRUE(p.close());
  }
  std::ifstream f(out, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), {}), "Kinloom log\r\n\x0c\xc9\xcd");
}

TEST_F(TempDir, PrinterFailuresAreStatusesNotCrashes) {
  {
    PrinterSink p;
    ASSERT_TRUE(p.open(script("dead", "exit 2")));
    // The spooler is gone: writes fail (no SIGPIPE) and closing reports its status.
    IoResult w;
    // The script may still be starting, and a pipe accepts some data that nobody reads, so early
    // writes can succeed. The loop offers up to 200 * 4096 = 819200 bytes and stops at the first
    // failure.
    for (int i = 0; i < 200 && w.ok(); ++i) w = p.write(std::string(4096, 'x'));
    IoResult c = p.close();
    EXPECT_FALSE(w.ok() && c.ok());
    EXPECT_NE(c.message.find("status 2"), std::string::npos) << c.message;
  }
  // The directory holds just the script named dead, so a search for a spooler on PATH finds
  // nothing.
  PathFor path(dir_.string());
  PrinterSink none;
  IoResult r = none.open();
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.message, "no printer spooler");
  EXPECT_FALSE(none.write("x").ok());
}

}  // namespace
}  // namespace kl
