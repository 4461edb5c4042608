/*
 * Checks that a print spooler is found on PATH and receives a job byte for byte. Each test runs
 * with PATH cut down to a fresh directory, into which Install puts a shell script under a
 * spooler's name. FindSpooler gives its path, SpoolJob runs it, and Printed reads back what the
 * script copied.
 */
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kl {
namespace {

namespace fs = std::filesystem;

// A search path holding only a stand-in spooler that copies its job file to OUT.
class FakeSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kinloom-spool-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The directory name is the same on every run of a test, so remains of an interrupted run are
    // cleared first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const char* old = std::getenv("PATH");
    oldPath_ = old ? old : "";
    setenv("PATH", dir_.c_str(), 1);
    setenv("KINLOOM_SPOOL_OUT", (dir_ / "printed").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("KINLOOM_SPOOL_OUT");
    fs::remove_all(dir_);
  }
  void Install(const std::string& name, const std::string& body) {
    fs::path p = dir_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string Printed() {
    std::ifstream in(dir_ / "printed", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
  std::string oldPath_;
};

TEST_F(FakeSpooler, NoSpoolerOnThePathSaysSo) {
  std::string why;
  EXPECT_EQ(FindSpooler(why), "");
  EXPECT_NE(why.find("lpr"), std::string::npos);
}

TEST_F(FakeSpooler, LprGetsTheJobAsRawBytes) {
  // cat needs its full path because PATH holds only the test directory. Exit 9 makes the job fail
  // if the first argument is not -l.
  Install("lpr", "[ \"$1\" = -l ] || exit 9\n/bin/cat \"$2\" > \"$KINLOOM_SPOOL_OUT\"");
  std::string why;
  std::string spooler = FindSpooler(why);
  EXPECT_EQ(spooler, (dir_ / "lpr").string());
  // The length 13 counts the bytes up to the dash. The zero byte is appended separately and shows
  // that the job is not cut there like a C string.
  std::string job("\x1B" "N" "\x04" "\xC9 line\r\n\x1B-", 13);
  job += '\0';
  job += "\r\n\f\r\n";
  ASSERT_TRUE(SpoolJob(spooler, job, why)) << why;
  EXPECT_EQ(Printed(), job);
}

TEST_F(FakeSpooler, LpIsUsedWhenThereIsNoLprAndARefusalIsReported) {
  Install("lp", "exit 3");
  std::string why;
  std::string spooler = FindSpooler(why);
  EXPECT_EQ(spooler, (dir_ / "lp").string());
  EXPECT_FALSE(SpoolJob(spooler, "x", why));
  EXPECT_NE(why.find("status 3"), std::string::npos) << why;
}

}  // namespace
}  // namespace kl
