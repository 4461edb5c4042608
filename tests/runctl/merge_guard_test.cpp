// The checks before a Merge run writes: one database named twice is refused, and a
// damaged Source #1 or Source #2 is named (count and first findings) with the choice of
// quitting, Compare mode, or merging anyway after a second question.
#include "runctl/merge_guard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "core/program_end.h"
#include "core/run.h"
#include "runctl/startup.h"
#include "startup_fixture.h"

namespace kl {
namespace {

namespace fs = std::filesystem;

class MergeGuard : public test::StartUpTest {
 protected:
  // Bytes written over the file at Offset (the file grows when it is shorter).
  void patch(const std::string& db, const std::string& file, long offset, const std::string& bytes) {
    std::fstream f(root_ / db / file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(offset);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string i16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
  static std::string countField(const std::string& text) {
    std::string f = text;
    f.resize(11, ' ');
    return f;
  }
  // The texts of names 1 and 2 (the root and the first name linked below it) swapped.
  void swapFirstNames(const std::string& db) {
    std::fstream f(root_ / db / "NAME2.DAT", std::ios::binary | std::ios::in | std::ios::out);
    std::string a(17, '\0'), b(17, '\0');
    f.seekg(21 + 2);
    f.read(a.data(), 17);
    f.seekg(42 + 2);
    f.read(b.data(), 17);
    f.seekp(21 + 2);
    f.write(b.data(), 17);
    f.seekp(42 + 2);
    f.write(a.data(), 17);
  }
  bool anyShown(const test::ScriptedTerminal& t, const std::string& text) const { return test::anyPageShows(t, text); }
};

TEST_F(MergeGuard, OneDatabaseNamedTwiceIsFoundThroughLinksAndLetterCase) {
  const std::string one = (root_ / "one").string(), two = (root_ / "two").string();
  fs::create_directory_symlink(root_ / "one", root_ / "link");
  fs::create_directories(root_ / "hard");
  for (const char* f : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "NOTES2.DAT"})
    fs::create_hard_link(root_ / "one" / f, root_ / "hard" / f);
  std::string upper = one;
  for (size_t i = one.size() - 3; i < one.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  EXPECT_TRUE(SameDatabase(one + "/", one));
  EXPECT_TRUE(SameDatabase(one + "/", (root_ / "link").string() + "/"));
  EXPECT_TRUE(SameDatabase(one + "/", upper + "/")) << upper;
  EXPECT_TRUE(SameDatabase(one + "/", (root_ / "hard").string() + "/"));
  EXPECT_FALSE(SameDatabase(one + "/", two + "/"));

  // Through the start-up: refused, and the menu comes again.
  writeConfig({"PATH2$ = " + (root_ / "link").string() + "/"});
  term.keys({'n', 'C', 'y', key::Enter, 'Q', 'y'});
  EXPECT_THROW(StartUp(run, configPath()), ProgramEnd);
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(shown("Source #1 and Source #2 are the same files: a Merge needs two databases."));
  EXPECT_FALSE(fs::exists(root_ / "one" / "KLBACKUP"));
}

// Each kind of damage stops the Merge before anything is written: quitting there leaves
// Source #1 as it was, so nothing is made worse.
TEST_F(MergeGuard, DamagedFileSetsAreNamedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* title;    // of the window naming the findings
    const char* finding;  // one of the findings shown
    int boxes = 0;        // error boxes of the opening before the question
  };
  const char* misfit = "Header counts do not fit the files";
  const char* damaged1 = "Source #1 is damaged";
  const char* damaged2 = "Source #2 is damaged";
  const std::vector<Case> cases = {
      {"note count past the end", [&] { patch("one", "NOTES2.DAT", 0, countField(" 50")); }, misfit,
       "header counts 50, the file holds", 1},
      {"negative marriage count", [&] { patch("one", "MARR2.DAT", 0, countField("-1")); }, misfit,
       "header counts-1, the file holds 1 records", 1},
      {"junk name count", [&] { patch("one", "NAME2.DAT", 0, std::string(11, '\xFF')); }, misfit,
       "header count is no number", 1},
      {"truncated marriages", [&] { fs::resize_file(root_ / "one" / "MARR2.DAT", 28 + 10); }, misfit,
       "header counts 1, the file holds 0 records", 1},
      {"marriage chain pointing to itself", [&] { patch("one", "MARR2.DAT", 28 + 23, i16(1)); }, damaged1,
       "the marriage chain loops back to MRIN 1"},
      {"negative marriage link", [&] { patch("one", "INDIV2.DAT", 92 + 76, i16(-5)); }, damaged1,
       "the marriage chain leads to MRIN -5"},
      {"parents out of range", [&] { patch("one", "INDIV2.DAT", 3 * 92 + 78, i16(99)); }, damaged1,
       "parents' MRIN 99 outside 0 to 1"},
      {"child chain loop", [&] { patch("one", "INDIV2.DAT", 3 * 92 + 74, i16(3)); }, damaged1,
       "the child chain loops back to RIN 3"},
      {"all-0xFF individual", [&] { patch("one", "INDIV2.DAT", 2 * 92, std::string(92, '\xFF')); }, damaged1, "RIN 2"},
      {"husband who is a woman", [&] { patch("one", "INDIV2.DAT", 92 + 10, "F"); }, damaged1,
       "husband RIN 1 is female"},
      {"missing INDIV2.DAT", [&] { fs::remove(root_ / "one" / "INDIV2.DAT"); }, damaged1, "INDIV2.DAT is empty", 1},
      {"name tree out of order", [&] { swapFirstNames("one"); }, damaged1,
       "Its names are matched by their text, so none is added a second time."},
      {"Source #2: name tree out of order", [&] { swapFirstNames("two"); }, damaged2,
       "The name tree is out of order at 3 names: 2, 3, 4"},
      {"Source #2: deleted child in a chain", [&] { patch("two", "INDIV2.DAT", 3 * 92 + 10, "D"); }, damaged2,
       "the child chain leads to RIN 3, a deleted individual"},
      {"Source #2: negative parent link", [&] { patch("two", "INDIV2.DAT", 4 * 92 + 78, i16(-2)); }, damaged2,
       "parents' MRIN -2 outside 0 to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeDb("one", test::kGedOne);
    makeDb("two", test::kGedTwo);
    c.damage();
    std::string before1, before2;
    const std::vector<std::string> found1 = LinkCheckLines((root_ / "one").string(), before1);
    const auto files1 = snapshot(root_ / "one");
    test::ScriptedTerminal t;
    kl::Run r(&t);
    r.ctl.ShareDirs = run.ctl.ShareDirs;
    // Any boxes of the opening, then the findings' window: Quit.
    t.keys({'n', 'C'});
    for (int i = 0; i < c.boxes; ++i) t.key(key::Enter);
    t.keys({'y', 'Q'});
    try {
      StartUp(r, configPath());
      ADD_FAILURE() << "the Merge went on";
    } catch (const ProgramEnd& e) {
      EXPECT_EQ(e.exitCode, 0);
      EXPECT_NE(e.reason.find("nothing was written"), std::string::npos) << e.reason;
    }
    EXPECT_TRUE(anyShown(t, c.title));
    EXPECT_TRUE(anyShown(t, c.finding));
    EXPECT_TRUE(anyShown(t, "Q - Quit"));
    r.paf.files = {};
    // Every file there was is as it was; no backup was made.
    for (const auto& [name, bytes] : files1) {
      std::ifstream in(root_ / "one" / name, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes) << name;
    }
    EXPECT_FALSE(fs::exists(root_ / "one" / "KLBACKUP"));
    std::string after;
    EXPECT_LE(LinkCheckLines((root_ / "one").string(), after).size(), found1.size());
  }
}

TEST_F(MergeGuard, TheUserMayRunCompareInsteadOrMergeAfterASecondQuestion) {
  patch("one", "MARR2.DAT", 28 + 23, i16(1));  // the husband's marriage chain loops
  const auto before = snapshot(root_ / "one");
  // Compare instead: the menu again, now in Compare mode; the run works on copies.
  term.keys({'n', 'C', 'y', 'C', 'C', 'y'});
  StartUp(run, configPath());
  EXPECT_TRUE(term.exhausted());
  EXPECT_EQ(run.settings.CompareMode, 1);
  EXPECT_NE(run.settings.PATH1.find("TEMPVARK"), std::string::npos) << run.settings.PATH1;
  run.paf.files = {};
  EXPECT_EQ(snapshot(root_ / "one"), before);

  // Merge anyway: a second question; no goes back to the choice, yes goes on.
  test::ScriptedTerminal t;
  kl::Run r(&t);
  r.ctl.ShareDirs = run.ctl.ShareDirs;
  writeConfig();
  t.keys({'n', 'C', 'y', 'M', 'n', 'M', 'y'});
  StartUp(r, configPath());
  EXPECT_TRUE(t.exhausted());
  EXPECT_TRUE(anyShown(t, "Merge into these damaged files anyway?"));
  EXPECT_EQ(r.settings.CompareMode, 0);
  const std::vector<std::string>& log = r.ctl.GuardLog;
  ASSERT_GE(log.size(), 2u);
  EXPECT_NE(log[0].find("The link check found 1 problems in Source #1"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("loops back to MRIN 1"), std::string::npos) << log[1];
  EXPECT_NE(std::find(log.begin(), log.end(), "The user chose to merge with the damaged Source #1."), log.end());
  r.paf.files = {};

  // Merging with a damaged Source #2: what it would hand over damaged is kept back.
  makeDb("one", test::kGedOne);
  patch("two", "INDIV2.DAT", 4 * 92 + 78, i16(-2));  // Ruth's parents' MRIN
  test::ScriptedTerminal t2;
  kl::Run r2(&t2);
  r2.ctl.ShareDirs = run.ctl.ShareDirs;
  t2.keys({'n', 'C', 'y', 'M', 'y'});
  StartUp(r2, configPath());
  EXPECT_EQ(r2.merge.DamagedIndiv2, (std::set<int16_t>{4}));
  // Her family's child chain holds a child who names other parents: kept back too.
  EXPECT_EQ(r2.merge.DamagedMarr2, (std::set<int16_t>{1}));
  r2.paf.files = {};
}

}  // namespace
}  // namespace kl
