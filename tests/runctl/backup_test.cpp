// The backup made before a Merge run writes, and the rollback of a whole run from it:
// on the files themselves, through the start-up, the options menu and the command.
#include "runctl/backup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/program_end.h"
#include "core/run.h"
#include "platform/clock.h"
#include "report/log.h"
#include "runctl/startup.h"
#include "startup_fixture.h"
#include "support/scripted_terminal.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

ClockTime At(int hour, int minute, int second) {
  ClockTime t;
  t.year = 2026, t.month = 12, t.day = 25;
  t.hour = hour, t.minute = minute, t.second = second;
  return t;
}

class Backup : public test::StartUpTest {
 protected:
  fs::path one() const { return root_ / "one"; }
  std::string read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A run's changes: a record changed in place, a file grown, and a file made new.
  void changeSource1() {
    std::fstream f(one() / "INDIV2.DAT", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(92 + 10);
    f.write("F", 1);
    f.close();
    std::ofstream(one() / "NOTES2.DAT", std::ios::binary | std::ios::app) << std::string(256, 'n');
  }
};

TEST_F(Backup, ACopyOfEachFileIsVerifiedAndListedLast) {
  BackupInfo b;
  std::string why;
  ASSERT_TRUE(MakeBackup(one(), 3, At(1, 30, 5), nullptr, b, why)) << why;
  EXPECT_EQ(b.name, "20261225-013005");
  EXPECT_EQ(b.date, "12-25-2026");
  EXPECT_EQ(b.time, "01:30:05");
  EXPECT_EQ(b.dir, one() / "KLBACKUP" / "20261225-013005");
  for (const std::string& f : BackupFileNames()) EXPECT_EQ(read(b.dir / f), read(one() / f)) << f;
  const std::string list = read(b.dir / "KLBACKUP.SUM");
  EXPECT_NE(list.find("INDIV2.DAT " + std::to_string(fs::file_size(one() / "INDIV2.DAT")) + " "), std::string::npos)
      << list;
  EXPECT_EQ(list.substr(list.size() - 5), "END\r\n");
  ASSERT_EQ(ListBackups(one()).size(), 1u);

  // A folder without its list (a backup cut short) is not offered.
  fs::create_directories(one() / "KLBACKUP" / "20261226-000000");
  EXPECT_EQ(ListBackups(one()).front().name, "20261225-013005");
}

TEST_F(Backup, OnlyTheNewestAreKeptAndOnlyOnceANewOneIsVerified) {
  BackupInfo b;
  std::string why;
  for (int m = 0; m < 4; ++m) ASSERT_TRUE(MakeBackup(one(), 3, At(2, m, 0), nullptr, b, why)) << why;
  std::vector<std::string> names;
  for (const BackupInfo& i : ListBackups(one())) names.push_back(i.name);
  EXPECT_EQ(names, (std::vector<std::string>{"20261225-020300", "20261225-020200", "20261225-020100"}));

  // Too little room: refused with the numbers, the old backups stay, no partial folder.
  const std::uintmax_t need = [&] {
    std::uintmax_t n = 0;
    for (const std::string& f : BackupFileNames()) n += fs::file_size(one() / f);
    return n;
  }();
  EXPECT_FALSE(MakeBackup(
      one(), 3, At(3, 0, 0), [&](const fs::path&) { return need - 1; }, b, why));
  EXPECT_NE(why.find(std::to_string(need) + " bytes needed, " + std::to_string(need - 1) + " free"), std::string::npos)
      << why;
  EXPECT_EQ(ListBackups(one()).size(), 3u);
  EXPECT_FALSE(fs::exists(one() / "KLBACKUP" / "20261225-030000"));
  // Exactly enough room is enough.
  EXPECT_TRUE(MakeBackup(
      one(), 3, At(3, 0, 0), [&](const fs::path&) { return need; }, b, why))
      << why;
  // Two in the same second do not share a folder.
  EXPECT_TRUE(MakeBackup(one(), 3, At(3, 0, 0), nullptr, b, why)) << why;
  EXPECT_EQ(b.name, "20261225-030000-2");
}

TEST_F(Backup, RestoringGivesBackEveryFileByteForByte) {
  fs::remove(one() / "NAMADD2.DAT");  // absent before the run, made by it
  const auto before = snapshot(one());
  BackupInfo b;
  std::string why;
  ASSERT_TRUE(MakeBackup(one(), 3, At(4, 0, 0), nullptr, b, why)) << why;
  changeSource1();
  std::ofstream(one() / "NAMADD2.DAT", std::ios::binary) << std::string(224, 's');
  // A journal left by the run's last family must not be put back over the old files.
  std::ofstream(one() / "kinloom.jnl", std::ios::binary) << "KLJRNL01";
  std::vector<std::string> restored;
  ASSERT_TRUE(RestoreBackup(one(), b, restored, why)) << why;
  EXPECT_EQ(snapshot(one()), before);
  EXPECT_EQ(restored.size(), 7u);

  // A backup whose copy has changed since is refused, and nothing is touched.
  changeSource1();
  const auto changed = snapshot(one());
  std::ofstream(b.dir / "MARR2.DAT", std::ios::binary | std::ios::app) << "x";
  EXPECT_FALSE(RestoreBackup(one(), b, restored, why));
  EXPECT_NE(why.find("MARR2.DAT"), std::string::npos) << why;
  EXPECT_EQ(snapshot(one()), changed);
}

// A fresh Merge run: the backup is made before the run writes, named for the log; none
// with KEEP BACKUPS = 0 (after a warning), in Compare mode, or when continuing a run.
TEST_F(Backup, TheStartUpOfAFreshMergeRunMakesOne) {
  run.clock.fixed = At(5, 6, 7);
  term.keys({'n', 'C', 'y'});
  StartUp(run, configPath());
  ASSERT_EQ(ListBackups(one()).size(), 1u);
  EXPECT_EQ(run.ctl.BackupMade, (one() / "KLBACKUP" / "20261225-050607").string());
  ASSERT_FALSE(run.ctl.GuardLog.empty());
  EXPECT_NE(run.ctl.GuardLog.back().find("backed up to " + run.ctl.BackupMade), std::string::npos);
  EXPECT_TRUE(shown(" Making a backup of Source #1 "));

  writeConfig({"KEEP BACKUPS = 0"});
  test::ScriptedTerminal t;
  kl::Run r(&t);
  r.ctl.ShareDirs = run.ctl.ShareDirs;
  r.clock.fixed = At(6, 0, 0);
  t.keys({'n', 'C', 'y', key::Enter});
  StartUp(r, configPath());
  EXPECT_TRUE(t.exhausted());
  EXPECT_EQ(ListBackups(one()).size(), 1u);
  EXPECT_EQ(r.ctl.BackupMade, "");
  EXPECT_TRUE(test::anyPageShows(t, "KEEP BACKUPS = 0: no backup of Source #1 is made"));
}

TEST_F(Backup, AFailedBackupEndsTheRunBeforeAnythingIsWritten) {
  const auto before = snapshot(one());
  run.ctl.FreeSpace = [](const fs::path&) { return std::uintmax_t{10}; };
  term.keys({'n', 'C', 'y', key::Enter});
  try {
    StartUp(run, configPath());
    ADD_FAILURE() << "the run went on without a backup";
  } catch (const ProgramEnd& e) {
    EXPECT_NE(e.reason.find("nothing was written"), std::string::npos) << e.reason;
    EXPECT_NE(e.reason.find("bytes needed, 10 free"), std::string::npos) << e.reason;
  }
  EXPECT_TRUE(shown("No backup of Source #1: not enough disk space"));
  run.paf.files = {};
  EXPECT_EQ(snapshot(one()), before);
  EXPECT_TRUE(ListBackups(one()).empty());
}

TEST_F(Backup, TheOptionsMenuOffersTheRollbackOnlyWhenABackupExists) {
  run.settings.PATH1 = (one()).string() + "/";
  EXPECT_EQ(OptionsMenuLines(run).size(), 15u);
  const auto before = snapshot(one());
  BackupInfo b;
  std::string why;
  ASSERT_TRUE(MakeBackup(one(), 3, At(7, 8, 9), nullptr, b, why)) << why;
  changeSource1();
  const std::vector<std::string> lines = OptionsMenuLines(run);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[13].substr(0, 4), "B - ");
  EXPECT_EQ(lines[14].substr(0, 4), "A - ");

  run.settings.LogFile = (root_ / "run.log").string();
  std::ofstream(one() / "KINLOOM.JNL", std::ios::binary) << "KLJRNL01";  // a seventh name for the window
  // B, the confirmation naming the date, the window saying what was restored, C.
  term.keys({'B', 'y', key::Enter, 'C'});
  OptionsMenu(run);
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(shown("Roll Source #1 back to its backup of 12-25-2026 07:08:09?"));
  EXPECT_TRUE(shown("Source #1 is as it was on 12-25-2026 07:08:09."));
  EXPECT_TRUE(shown("INDIV2.DAT, MARR2.DAT"));
  EXPECT_TRUE(shown(" KINLOOM.JNL "));
  EXPECT_EQ(snapshot(one()), before);
  const std::string log = read(root_ / "run.log");
  EXPECT_NE(log.find("was rolled back to its backup of 12-25-2026 07:08:09"), std::string::npos) << log;
  // With sixteen lines the menu starts a row higher: it and its shadow leave the key
  // legend on row 25 alone.
  const Page& menu = lastPageWith("Options & Directories");
  EXPECT_NE(test::pageText(menu)[5].find("Options & Directories"), std::string::npos);
  EXPECT_NE(test::pageText(menu)[22].find("╝"), std::string::npos);
  EXPECT_EQ(test::pageText(menu)[24].find("░"), std::string::npos) << test::pageText(menu)[24];

  // Answered no: nothing changes.
  changeSource1();
  const auto changed = snapshot(one());
  term.keys({'B', 'n', 'C'});
  OptionsMenu(run);
  EXPECT_EQ(snapshot(one()), changed);
}

TEST_F(Backup, TheRollbackCommandAsksThenRestoresAndLogs) {
  writeConfig({"LOG FILE = " + (root_ / "run.log").string()});
  const auto before = snapshot(one());
  BackupInfo b;
  std::string why;
  ASSERT_TRUE(MakeBackup(one(), 3, At(9, 10, 11), nullptr, b, why)) << why;
  changeSource1();
  const auto changed = snapshot(one());

  kl::Run r;
  std::istringstream no("n\n");
  std::ostringstream out;
  EXPECT_EQ(RollbackCommand(r, configPath(), no, out), 1);
  EXPECT_NE(out.str().find("back to its backup of 12-25-2026 09:10:11"), std::string::npos) << out.str();
  EXPECT_EQ(snapshot(one()), changed);

  kl::Run r2;
  std::istringstream yes("y\n");
  std::ostringstream out2;
  EXPECT_EQ(RollbackCommand(r2, configPath(), yes, out2), 0);
  EXPECT_EQ(snapshot(one()), before);
  EXPECT_NE(out2.str().find("Source #1 is as it was on 12-25-2026 09:10:11. Restored:\n  INDIV2.DAT\n"),
            std::string::npos)
      << out2.str();
  // LOG FILE is upper-cased as it is read.
  EXPECT_NE(read(root_ / "RUN.LOG").find("restored INDIV2.DAT"), std::string::npos) << read(root_ / "RUN.LOG");

  // A path written the old way: its drive letter stands for the configuration's folder.
  writeConfig({"PATH1$ = C:\\ONE\\"});
  changeSource1();
  kl::Run r4;
  std::istringstream yes4("y\n");
  std::ostringstream out4;
  EXPECT_EQ(RollbackCommand(r4, configPath(), yes4, out4), 0) << out4.str();
  EXPECT_EQ(snapshot(one()), before);

  // No backup at all: said so, nothing asked.
  fs::remove_all(one() / "KLBACKUP");
  kl::Run r3;
  std::istringstream none("");
  std::ostringstream out3;
  EXPECT_EQ(RollbackCommand(r3, configPath(), none, out3), 1);
  EXPECT_NE(out3.str().find("There is no backup of Source #1"), std::string::npos) << out3.str();

  // No configuration: an error (status 2 would say a stopped run waits to be continued).
  kl::Run r5;
  std::istringstream none5("");
  std::ostringstream out5;
  EXPECT_EQ(RollbackCommand(r5, (root_ / "NONE.DEF").string(), none5, out5), kExitError);
}

}  // namespace
}  // namespace kl
