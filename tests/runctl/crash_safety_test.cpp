// A Merge run of the demo databases, answered from the screen, crashed at every one
// of its writes in turn (the writes after the point never reach the disk, as when
// the program is killed) and then continued as a user would: the next opening puts
// the family back, menu R goes on from the last family boundary. Every continued run
// must end with the same Source #1 as the run that was never interrupted, and the
// link check must find nothing at any point. The same with a full disk at every
// write: the run stops with a message naming the file, and nothing is damaged.
// Both ways round, along descendants and ancestors, with and without the debug flag.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "match/match_tables.h"
#include "paf/check.h"
#include "paf/files.h"
#include "paf/journal.h"
#include "paf/names.h"
#include "platform/process.h"
#include "runctl/open_files.h"
#include "runctl/run_end.h"
#include "runctl/traversal.h"
#include "runctl/work_copies.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_settings.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;

constexpr int kCrashed = 99;

// Answers each question from the screen shown last, always the same way: values
// replaced, changes saved, records added, persons offered taken.
class AnsweringTerminal : public Terminal {
 public:
  void present(const Page& page, int) override {
    text_.clear();
    for (const Cell& cell : page.cells) text_ += static_cast<char>(cell.ch);
  }
  int16_t readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;  // a step point: no key typed meanwhile
    if (++answers > 20000) throw ProgramEnd{98, "the run keeps asking: " + text_.substr(0, 160)};
    if (onAnswer) onAnswer(answers);
    return answer();
  }
  bool mousePresent() override { return false; }
  MouseState mouse() override { return {}; }
  void moveMouse(int, int) override {}
  void showMouse(bool) override {}
  void beep() override {}

  bool shows(const std::string& s) const { return text_.find(s) != std::string::npos; }
  int answers = 0;
  std::function<void(int answer)> onAnswer;
  std::vector<std::string> boxes;  // screens with " Error: " boxes

 private:
  int16_t answer() {
    if (shows(" Error: ")) boxes.push_back(text_);
    if (shows("Do you Want the check data Files?")) return 'n';
    if (shows("Press d/r/n/2/<ESC>") || shows("d/r/[n]/<ESC>")) return 'r';
    if (shows("Do you want to save these changes?")) return 'y';
    if (shows("Press 'S' to skip viewing")) return 's';
    if (shows("(ESC) to end")) return key::Esc;
    if (shows("F2 - SAVE")) return key::F2;
    if (shows("Are these two individuals the same?")) return 'y';
    if (shows("Do you want to see the list of Individuals again?")) return 'n';
    if (shows("Do you want to truncate this family line?")) return 'n';
    if (shows("Press S/Q/[R]")) return 'r';
    if (shows("Press s/q/c")) return 'c';
    if (shows("Quit?  ...  y/[n]")) return 'n';
    if (shows("Do you want to quit ... Y/[N]")) return 'n';
    if (shows(" y/n ")) return 'y';
    return key::Enter;
  }
  std::string text_;
};

struct Outcome {
  int code = 0;  // ProgramEnd's exit code
  std::string reason;
  std::vector<std::string> boxes;
  std::string notice;  // what the opening put back
};

class CrashSafety : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    tmp_ = std::make_unique<test::TempDir>("kl_crash_safety");
    root_ = tmp_->path();
    for (const char* n : {"demo1", "demo2"}) {
      fs::create_directories(root_ / "pristine" / n);
      int status = -1;
      const IoResult r =
          RunProgram({KINLOOM_BINARY_DIR "/pafmake", "--quiet",
                      std::string(KINLOOM_SOURCE_DIR) + "/share/demo/" + n + ".ged", (root_ / "pristine" / n).string()},
                     status);
      ASSERT_TRUE(r.ok() && status == 0) << "pafmake failed on " << n;
    }
  }
  static void TearDownTestSuite() { tmp_.reset(); }
  void TearDown() override { TestWriteFaults() = WriteFaults{}; }

  static fs::path work() { return root_ / "work"; }
  static fs::path one() { return work() / (scenario_.swapped ? "demo2" : "demo1"); }
  static fs::path two() { return work() / (scenario_.swapped ? "demo1" : "demo2"); }
  static fs::path restartFile() { return work() / "RESTART.VRK"; }

  // Source #1 and Source #2 as pafmake made them; no restart file, log or journal.
  static void Reset() {
    fs::remove_all(work());
    fs::create_directories(work());
    fs::copy(root_ / "pristine", work(), fs::copy_options::recursive);
  }

  // One run from the start (or, with Restart, from the restart file, as menu R
  // does), to its end or to the simulated crash.
  // With Compare, a Compare run on working copies, as the start-up makes them; Opened
  // sees the copies' folder once the files are open.
  static Outcome Run1(bool restart, std::function<void(int)> onAnswer = {}, bool compare = false,
                      std::function<void(const fs::path&)> opened = {}) {
    AnsweringTerminal term;
    term.onAnswer = std::move(onAnswer);
    auto run = std::make_unique<kl::Run>(&term);
    Settings& s = run->settings;
    test::UseWholeRunTables(s);
    s.CompareMode = compare ? 1 : 0;
    s.DocInNotes = scenario_.docInNotes;
    s.CompareNotes = 1;
    s.PATH1 = one().string() + "/";
    s.PATH2 = two().string() + "/";
    s.DebugFlag = scenario_.debug;
    s.LogFile = (work() / "COMPARE.LOG").string();
    // The walks count the writes into the database and its restart file; the decisions
    // file only warns when it cannot be written, which its own tests cover.
    s.DecisionsFile = "NUL";
    s.RestartFile = restartFile().string();
    s.StartRin1 = scenario_.startRin;
    s.StartRin2 = scenario_.startRin;
    s.Dirct = scenario_.dirct;
    run->clock.fixed = ClockTime{2026, 12, 24, 10, 30, 0, 0};
    run->ctl.StartDir = work();
    run->ctl.ShareDirs = {fs::path(KINLOOM_SOURCE_DIR) / "share"};
    run->hooks.closeAllFiles = [r = run.get()] { CloseAllFiles(*r); };
    Outcome out;
    try {
      if (restart) {
        // Menu R: the settings block is read (the same settings here), the rest is the state.
        auto in = std::make_unique<std::ifstream>(restartFile(), std::ios::binary);
        for (std::string l; std::getline(*in, l);)
          if (l.rfind("END DEF FILE", 0) == 0) break;
        run->ctl.RestartRequested = 1;
        run->ctl.RestartHandle = std::move(in);
      }
      if (compare) MakeTempCopies(*run);
      OpenDataFiles(*run);
      out.notice = run->paf.journal.notice;
      if (opened) opened(run->settings.PATH1);
      CreateNameTables(*run);
      AllocateMatchTables(*run);
      Traverse(*run);
      RunEnd(*run);
    } catch (const ProgramEnd& e) {
      out.code = e.exitCode;
      out.reason = e.reason;
    }
    if (compare) RemoveUnneededCopies(*run);
    out.boxes = term.boxes;
    return out;
  }

  // After a crash or a failure: the opening puts the family back, then the run goes
  // on from the last boundary (a fresh run when it never reached one).
  static Outcome Continue() { return Run1(fs::exists(restartFile())); }

  static std::vector<std::string> Source1() {
    std::vector<std::string> files;
    for (const char* n : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "NOTES2.DAT"}) files.push_back(ReadText(one() / n));
    return files;
  }
  static std::string Problems() {
    FileSetImage image;
    std::string error, all;
    if (!LoadFileSetImage(one().string() + "/", image, error)) return error;
    for (const LinkProblem& p : CheckFileSetLinks(image)) all += LinkProblemText(p) + "\n";
    return all;
  }

  // The uninterrupted run: its files, and how many writes it makes.
  static void Uninterrupted(std::vector<std::string>& files, int64_t& writes) {
    Reset();
    WriteFaults& f = TestWriteFaults();
    f = WriteFaults{};
    f.armed = true;
    const Outcome o = Run1(false);
    writes = f.writes;
    f = WriteFaults{};
    ASSERT_EQ(o.code, 0) << o.reason;
    files = Source1();
  }

  struct Scenario {
    const char* name;
    bool swapped;  // demo1 merged into demo2
    int16_t debug;
    const char* dirct;
    int16_t docInNotes;
    int16_t startRin;  // in both sources
  };
  static constexpr Scenario kScenarios[] = {
      {"demo2 into demo1, descendants", false, 0, "DESCENDANTS", 1, 1},
      {"demo1 into demo2, descendants, debug flag on", true, 1, "DESCENDANTS", 1, 1},
      {"demo2 into demo1, ancestors, debug flag on, choices not documented in notes", false, 1, "ANCESTORS", 0, 1},
  };
  static std::unique_ptr<test::TempDir> tmp_;
  static fs::path root_;
  static Scenario scenario_;
};

std::unique_ptr<test::TempDir> CrashSafety::tmp_;
fs::path CrashSafety::root_;
CrashSafety::Scenario CrashSafety::scenario_ = CrashSafety::kScenarios[0];

// Demo2 merged into demo1 at every crash point: counts the points and the
// openings that undid a family.
void CrashAtEveryWrite(int64_t& tried, int64_t& rolledBack) {
  std::vector<std::string> expected;
  int64_t writes = 0;
  CrashSafety::Uninterrupted(expected, writes);
  ASSERT_EQ(CrashSafety::Problems(), "");
  ASSERT_GT(writes, 20);
  CrashSafety::Reset();
  ASSERT_NE(expected, CrashSafety::Source1()) << "the merge changes nothing";
  for (int64_t point = 1; point <= writes; ++point) {
    SCOPED_TRACE("crash at write " + std::to_string(point) + " of " + std::to_string(writes));
    CrashSafety::Reset();
    WriteFaults& f = TestWriteFaults();
    f = WriteFaults{};
    f.armed = true;
    f.crashAfter = point - 1;
    f.onCrash = [] { throw ProgramEnd{kCrashed, "killed"}; };
    const Outcome crashed = CrashSafety::Run1(false);
    f = WriteFaults{};
    ASSERT_EQ(crashed.code, kCrashed) << crashed.reason;
    ++tried;

    const Outcome resumed = CrashSafety::Continue();
    ASSERT_EQ(resumed.code, 0) << resumed.reason;
    if (!resumed.notice.empty()) {
      ++rolledBack;
      ASSERT_NE(ReadText(CrashSafety::work() / "COMPARE.LOG").find(resumed.notice), std::string::npos)
          << "the log does not say what the opening undid";
    }
    ASSERT_FALSE(fs::exists(CrashSafety::one() / kJournalName)) << "the journal is left after a completed run";
    ASSERT_EQ(CrashSafety::Problems(), "");
    ASSERT_TRUE(CrashSafety::Source1() == expected) << "the continued run differs from the uninterrupted one";
  }
}

// The same with the N-th write failing as on a full disk.
void FailEveryWrite(int64_t& tried) {
  std::vector<std::string> expected;
  int64_t writes = 0;
  CrashSafety::Uninterrupted(expected, writes);
  for (int64_t point = 1; point <= writes; ++point) {
    SCOPED_TRACE("disk full at write " + std::to_string(point) + " of " + std::to_string(writes));
    CrashSafety::Reset();
    WriteFaults& f = TestWriteFaults();
    f = WriteFaults{};
    f.armed = true;
    f.failAt = point;
    const Outcome failed = CrashSafety::Run1(false);
    f = WriteFaults{};
    ++tried;
    ASSERT_EQ(failed.code, 1) << failed.reason;
    // The message names the file and the cause; the family is undone at once.
    EXPECT_NE(failed.reason.find("No space left on device"), std::string::npos) << failed.reason;
    EXPECT_NE(failed.reason.find(CrashSafety::one().string()), std::string::npos) << failed.reason;
    ASSERT_EQ(CrashSafety::Problems(), "");

    const Outcome resumed = CrashSafety::Continue();
    ASSERT_EQ(resumed.code, 0) << resumed.reason;
    ASSERT_TRUE(CrashSafety::Source1() == expected) << "the continued run differs from the uninterrupted one";
  }
}

TEST_F(CrashSafety, EveryCrashPointRecoversAndContinuesToTheUninterruptedResult) {
  int64_t tried = 0, rolledBack = 0;
  for (const Scenario& sc : kScenarios) {
    SCOPED_TRACE(sc.name);
    scenario_ = sc;
    CrashAtEveryWrite(tried, rolledBack);
  }
  std::cout << "[ crash points tried: " << tried << ", families undone at the opening: " << rolledBack << " ]\n";
  EXPECT_GT(rolledBack, 0);
}

TEST_F(CrashSafety, AFullDiskAtEveryWriteStopsCleanlyAndTheRunContinues) {
  int64_t tried = 0;
  for (const Scenario& sc : kScenarios) {
    SCOPED_TRACE(sc.name);
    scenario_ = sc;
    FailEveryWrite(tried);
  }
  std::cout << "[ disk-full points tried: " << tried << " ]\n";
}

TEST_F(CrashSafety, SigtermInAFamilyStopsAtTheNextBoundaryAndTheRunContinues) {
  scenario_ = kScenarios[0];
  std::vector<std::string> expected;
  int64_t writes = 0;
  Uninterrupted(expected, writes);
  Reset();
  // The second a kept SIGTERM has must not end the test when the machine is slow.
  auto oldAlarm = std::signal(SIGALRM, SIG_IGN);
  int deferred = -1;
  const Outcome stopped = Run1(false, [&deferred](int answer) {
    // Some answers into the run: among a family's questions.
    if (answer == 12) deferred = DeferStopSignal(SIGTERM) ? 1 : 0;
  });
  std::signal(SIGALRM, oldAlarm);
  ASSERT_EQ(deferred, 1);
  EXPECT_EQ(stopped.code, kExitStopped) << stopped.reason;
  EXPECT_NE(stopped.reason.find("at the end of a family"), std::string::npos) << stopped.reason;
  EXPECT_EQ(StopRequested(), 0);
  EXPECT_FALSE(fs::exists(one() / kJournalName));
  ASSERT_EQ(Problems(), "");
  ASSERT_TRUE(fs::exists(restartFile()));

  const Outcome resumed = Continue();
  ASSERT_EQ(resumed.code, 0) << resumed.reason;
  EXPECT_TRUE(resumed.notice.empty()) << "a safe stop leaves nothing to undo";
  EXPECT_TRUE(Source1() == expected);
}

TEST_F(CrashSafety, AReadOnlyFolderStopsTheRunBeforeAnythingIsWritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  scenario_ = kScenarios[0];
  Reset();
  const std::vector<std::string> before = Source1();
  fs::permissions(one(), fs::perms::owner_write, fs::perm_options::remove);
  const Outcome o = Run1(false);
  fs::permissions(one(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.reason.find("The journal cannot be made: " + (one() / kJournalName).string() + ": Permission denied"),
            std::string::npos)
      << o.reason;
  EXPECT_NE(o.reason.find("Nothing of this family was written"), std::string::npos) << o.reason;
  EXPECT_TRUE(Source1() == before);
}

TEST_F(CrashSafety, AJournalFromOtherFilesIsRefusedAtTheOpeningAndNothingIsWritten) {
  // A journal left by a crash of the run into demo2, then put beside demo1's files.
  scenario_ = kScenarios[1];
  Reset();
  WriteFaults& f = TestWriteFaults();
  f = WriteFaults{};
  f.armed = true;
  f.crashAfter = 20;
  f.onCrash = [] { throw ProgramEnd{kCrashed, "killed"}; };
  ASSERT_EQ(Run1(false).code, kCrashed);
  f = WriteFaults{};
  const std::string journal = ReadText(one() / kJournalName);
  ASSERT_FALSE(journal.empty());

  scenario_ = kScenarios[0];
  Reset();
  std::ofstream(one() / kJournalName, std::ios::binary) << journal;
  const std::vector<std::string> before = Source1();
  const Outcome refused = Run1(false);
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.reason.find("refused, nothing was written"), std::string::npos) << refused.reason;
  EXPECT_NE(refused.reason.find("belongs to another database"), std::string::npos) << refused.reason;
  EXPECT_TRUE(Source1() == before);
  EXPECT_EQ(ReadText(one() / kJournalName), journal);
}

TEST_F(CrashSafety, CompareAfterACrashWorksOnCopiesPutBackAndLeavesSource1AsItIs) {
  scenario_ = kScenarios[0];
  // A crash in the middle of a family: the first point from the 30th write on where a
  // Merge opening would undo something, worked out on a copy of Source #1 aside.
  std::vector<std::string> crashed, recovered;
  for (int64_t point = 30; point < 200 && recovered.empty(); ++point) {
    Reset();
    WriteFaults& f = TestWriteFaults();
    f = WriteFaults{};
    f.armed = true;
    f.crashAfter = point;
    f.onCrash = [] { throw ProgramEnd{kCrashed, "killed"}; };
    ASSERT_EQ(Run1(false).code, kCrashed);
    f = WriteFaults{};
    const fs::path aside = work() / "aside";
    fs::copy(one(), aside);
    std::string why;
    const bool undone = RecoverJournal(aside.string() + "/", why) == Recovery::RolledBack;
    std::vector<std::string> back;
    for (const char* n : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "NOTES2.DAT"}) back.push_back(ReadText(aside / n));
    fs::remove_all(aside);
    crashed = Source1();
    if (undone && back != crashed) recovered = back;
  }
  ASSERT_FALSE(recovered.empty());
  const std::string journal = ReadText(one() / kJournalName);

  std::vector<std::string> copies;
  const Outcome compared = Run1(false, {}, true, [&](const fs::path& dir) {
    for (const char* n : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "NOTES2.DAT"}) copies.push_back(ReadText(dir / n));
  });
  ASSERT_EQ(compared.code, 0) << compared.reason;
  EXPECT_TRUE(copies == recovered) << "the Compare run did not start from the family boundary";
  EXPECT_NE(compared.notice.find("this Compare run works on copies with the family's changes undone"),
            std::string::npos)
      << compared.notice;
  EXPECT_NE(ReadText(work() / "COMPARE.LOG").find(compared.notice), std::string::npos);
  // Source #1 and its journal are as the crash left them; the copies are gone.
  EXPECT_TRUE(Source1() == crashed);
  EXPECT_EQ(ReadText(one() / kJournalName), journal);
  EXPECT_FALSE(fs::exists(one() / "TEMPVARK"));

  // The next Merge run puts Source #1 back itself and goes on to the uninterrupted result.
  std::vector<std::string> expected;
  int64_t writes = 0;
  fs::rename(work(), root_ / "crashed");
  Uninterrupted(expected, writes);
  fs::remove_all(work());
  fs::rename(root_ / "crashed", work());
  const Outcome resumed = Continue();
  ASSERT_EQ(resumed.code, 0) << resumed.reason;
  EXPECT_NE(resumed.notice.find("the family's changes were undone"), std::string::npos) << resumed.notice;
  EXPECT_TRUE(Source1() == expected);
}

// The records of one family of Source #1: its marriage, husband, wife and children.
std::vector<std::string> FamilyRecords(const fs::path& dir, int16_t mrin, const std::vector<int16_t>& rins) {
  const std::string marr = ReadText(dir / "MARR2.DAT"), indiv = ReadText(dir / "INDIV2.DAT");
  std::vector<std::string> out = {marr.substr(static_cast<size_t>(mrin) * kMarrRecLen, kMarrRecLen)};
  for (int16_t rin : rins) out.push_back(indiv.substr(static_cast<size_t>(rin) * kIndivRecLen, kIndivRecLen));
  return out;
}

TEST_F(CrashSafety, AFamilyThatMeetsDamageIsUndoneAndTheRunGoesOnWithTheNext) {
  // From William down: his family, then his children's (Thomas and Isabella's among
  // them), his parents' last. Source #2 MRIN 2 adds Percy to Source #1 MRIN 2 (RINs 4
  // and 5, children 2, 33, 34, 35); MRIN 4 later gains its wife Margaret.
  scenario_ = {"demo2 into demo1 from William, descendants", false, 0, "DESCENDANTS", 1, 6};
  const std::vector<int16_t> thomas1 = {4, 5, 2, 33, 34, 35};
  Reset();
  const std::vector<std::string> pristineFamily = FamilyRecords(one(), 2, thomas1);
  const std::vector<std::string> pristineLater = FamilyRecords(one(), 4, {8});
  ASSERT_EQ(Run1(false).code, 0);
  ASSERT_NE(FamilyRecords(one(), 2, thomas1), pristineFamily) << "the family is merged without changes";
  ASSERT_NE(FamilyRecords(one(), 4, {8}), pristineLater);

  // In Source #2 the oldest child of MRIN 2, Arthur, links back to the youngest: the
  // child chain loops.
  Reset();
  {
    std::fstream f(two() / "INDIV2.DAT", std::ios::binary | std::ios::in | std::ios::out);
    IndivImage image{};
    f.seekg(2 * kIndivRecLen);
    f.read(reinterpret_cast<char*>(image.data()), kIndivRecLen);
    IndivRec arthur = DecodeIndiv(2, image);
    ASSERT_EQ(arthur.NextOlder, 0);
    arthur.NextOlder = 50;
    image = EncodeIndiv(arthur);
    f.seekp(2 * kIndivRecLen);
    f.write(reinterpret_cast<const char*>(image.data()), kIndivRecLen);
  }
  const Outcome o = Run1(false);
  ASSERT_EQ(o.code, 0) << o.reason;
  const std::string log = ReadText(work() / "COMPARE.LOG");
  EXPECT_NE(log.find("Child chain of MRIN #"), std::string::npos) << log;
  EXPECT_NE(log.find("the family's changes were undone, the run goes on with the next family"), std::string::npos)
      << log;
  EXPECT_EQ(FamilyRecords(one(), 2, thomas1), pristineFamily) << "the damaged family was kept";
  EXPECT_NE(FamilyRecords(one(), 4, {8}), pristineLater) << "the family after it was not merged";
  EXPECT_EQ(Problems(), "");
  EXPECT_FALSE(fs::exists(one() / kJournalName));
}

}  // namespace
}  // namespace kl::test
