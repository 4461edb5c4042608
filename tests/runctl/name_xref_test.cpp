// The name cross-reference over small NAME2.DAT files written byte by byte: what it
// finds, what it adds, and the links it writes on disk.
#include "runctl/name_xref.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/check.h"
#include "paf/names.h"
#include "support/paf_files.h"
#include "support/scripted_terminal.h"

namespace kl {
namespace {

using test::NameFile;
using test::ReadNameFile;
using test::rowText;
using test::ScriptedTerminal;
using test::TempDir;
using test::Text17;

std::string Blocks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\u2588";
  return s;
}

NameRec N(const std::string& text, int16_t less = 0, int16_t greater = 0) { return NameRec{less, text, greater}; }

// MILLER at the root, BROWN below it on the less side, TAYLOR on the greater side.
const std::vector<NameRec> kThree = {N("Miller", 2, 3), N("Brown"), N("Taylor")};

class NameXref : public ::testing::Test {
 protected:
  NameXref() : run(&term) { run.settings.MaxNameSize = 40; }

  void open(const std::vector<NameRec>& names1, const std::vector<std::string>& names2) {
    test::WriteNameFile(path1, names1);
    std::vector<NameRec> n2;
    for (const std::string& t : names2) n2.push_back(N(t));
    test::WriteNameFile(path2, n2);
    before1 = test::ReadBytes(path1);
    before2 = test::ReadBytes(path2);
    CreateNameTables(run);
    test::OpenAs(run, kNames1, path1, static_cast<int16_t>(names1.size()));
    test::OpenAs(run, kNames2, path2, static_cast<int16_t>(names2.size()));
  }
  int16_t cross(int i) const { return run.paf.NameCross[static_cast<size_t>(i)]; }
  bool shown(const std::string& text) const { return anyPageShows(term, text); }

  ScriptedTerminal term;
  kl::Run run;
  TempDir dir;
  std::string path1 = dir.file("NAME2.DAT"), path2 = dir.file("name2b.dat");
  std::vector<uint8_t> before1, before2;
};

TEST_F(NameXref, NamesDifferingOnlyInCaseAreFoundAndSource1TextKept) {
  open(kThree, {"MILLER", "brown", "TayLor"});
  CrossRefNames(run, 0);
  EXPECT_EQ(cross(1), 1);
  EXPECT_EQ(cross(2), 2);
  EXPECT_EQ(cross(3), 3);
  EXPECT_EQ(run.counters.NameAddedCtr, 0);
  EXPECT_EQ(test::ReadBytes(path1), before1);
  EXPECT_EQ(UpToNul(run.paf.NameTable[1]), "Miller");
  EXPECT_EQ(test::ReadBytes(path2), before2);
  EXPECT_FALSE(run.paf.files[kNames1].isOpen());
  EXPECT_FALSE(run.paf.files[kNames2].isOpen());
}

TEST_F(NameXref, MissingNameBecomesALeafLinkedFromTheRightParentOnDisk) {
  struct Case {
    const char* name;
    std::vector<NameRec> tree;
    int parent;
    bool less;
  };
  const Case cases[] = {
      {"Adams", kThree, 2, true},                             // below every name: leftmost node
      {"Young", kThree, 3, false},                            // above every name: rightmost node
      {"Jones", kThree, 2, false},                            // between: the greater side of a leaf
      {"Taylor", {N("Miller", 2, 0), N("Brown")}, 1, false},  // missing directly below the root
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal t;
    kl::Run r(&t);
    r.settings.MaxNameSize = 40;
    TempDir d;
    test::WriteNameFile(d.file("n1"), c.tree);
    test::WriteNameFile(d.file("n2"), {N("MILLER"), N(c.name)});
    CreateNameTables(r);
    const auto count = static_cast<int16_t>(c.tree.size());
    test::OpenAs(r, kNames1, d.file("n1"), count);
    test::OpenAs(r, kNames2, d.file("n2"), 2);
    CrossRefNames(r, 0);

    // MILLER is found, the case's name added.
    const NameFile f = ReadNameFile(d.file("n1"));
    const int added = count + 1;
    ASSERT_EQ(f.count, added);
    ASSERT_EQ(f.names.size(), static_cast<size_t>(added));
    const NameRec& leaf = f.names[added - 1];
    EXPECT_EQ(leaf.NameText, Text17(c.name));
    EXPECT_EQ(leaf.LessLink, 0);
    EXPECT_EQ(leaf.GreaterLink, 0);
    const NameRec& parent = f.names[c.parent - 1];
    const NameRec& was = c.tree[c.parent - 1];
    EXPECT_EQ(parent.NameText, Text17(was.NameText));
    EXPECT_EQ(parent.LessLink, c.less ? added : was.LessLink);
    EXPECT_EQ(parent.GreaterLink, c.less ? was.GreaterLink : added);
    EXPECT_EQ(r.paf.NameCross[2], added);
    EXPECT_EQ(r.paf.NumNames1, added);
    EXPECT_EQ(UpToNul(r.paf.NameTable[added]), c.name);
  }
}

TEST_F(NameXref, SameMissingTextTwiceIsAddedOnce) {
  open(kThree, {"Adams", "Miller", "ADAMS", "Adams"});
  CrossRefNames(run, 0);
  EXPECT_EQ(run.counters.NameAddedCtr, 1);
  EXPECT_EQ(cross(1), 4);
  EXPECT_EQ(cross(3), 4);
  EXPECT_EQ(cross(4), 4);
  EXPECT_EQ(ReadNameFile(path1).count, 4);
  // The bars end full, the counts under them read count / total.
  const Page& p = run.console.page(0);
  EXPECT_EQ(rowText(p, 16, 2, 37), Blocks(36));
  EXPECT_EQ(rowText(p, 16, 41, 76), Blocks(36));
  EXPECT_EQ(rowText(p, 17, 44, 55), "    4      4");
}

TEST_F(NameXref, SeventeenCharacterNameIsAddedEachTime) {
  const std::string seventeen = "ABCDEFGHIJKLMNOPQ";
  open(kThree, {seventeen, seventeen});
  CrossRefNames(run, 0);
  EXPECT_EQ(run.counters.NameAddedCtr, 2);
  EXPECT_EQ(cross(1), 4);
  EXPECT_EQ(cross(2), 5);
  const NameFile f = ReadNameFile(path1);
  ASSERT_EQ(f.count, 5);
  EXPECT_EQ(f.names[3].NameText, seventeen);
  EXPECT_EQ(f.names[4].NameText, seventeen);
  EXPECT_EQ(f.names[1].LessLink, 4);     // below BROWN
  EXPECT_EQ(f.names[3].GreaterLink, 5);  // its 16-byte table text sorts before the 17 characters
  EXPECT_EQ(run.paf.NameTable[4], seventeen.substr(0, 16));
}

TEST_F(NameXref, EmptySource1FileGetsItsRootWithoutAParentLink) {
  open({}, {"Miller", "Brown", "Taylor", "BROWN"});
  CrossRefNames(run, 0);
  const NameFile f = ReadNameFile(path1);
  ASSERT_EQ(f.count, 3);
  ASSERT_EQ(f.names.size(), 3u);
  EXPECT_EQ(f.names[0].NameText, Text17("Miller"));
  EXPECT_EQ(f.names[0].LessLink, 2);
  EXPECT_EQ(f.names[0].GreaterLink, 3);
  EXPECT_EQ(f.names[1].LessLink, 0);
  EXPECT_EQ(f.names[1].GreaterLink, 0);
  EXPECT_EQ(cross(1), 1);
  EXPECT_EQ(cross(4), 2);
  EXPECT_EQ(run.counters.NameAddedCtr, 3);
}

TEST_F(NameXref, FullNameTableStopsNamingTheCountNeeded) {
  run.settings.MaxNameSize = 3;
  open(kThree, {"Miller", "Adams", "Brown"});
  term.key('r');  // Return from the counted error: the program ends all the same
  EXPECT_THROW(CrossRefNames(run, 0), ProgramEnd);
  EXPECT_TRUE(shown(" Change so MAX NAME SIZE in 'VARK.DEF' is larger than  4"));
  EXPECT_EQ(rowText(run.console.page(0), 24, 1, 14), "Can't Continue");
  EXPECT_EQ(run.counters.XError, 1);
  EXPECT_EQ(cross(1), 1);
  EXPECT_EQ(test::ReadBytes(path1), before1);
}

TEST_F(NameXref, DamagedTreeIsReportedAndLeftAsItIs) {
  const std::vector<std::vector<NameRec>> trees = {
      {N("Miller", 2, 0), N("Brown", 0, 1)},  // a link back up: a loop
      {N("Miller", 2, 9), N("Brown")},        // a link past the count
      {N("Miller", 2, 2), N("Brown")},        // two links to one node
  };
  for (const auto& tree : trees) {
    ScriptedTerminal t;
    kl::Run r(&t);
    r.settings.MaxNameSize = 40;
    TempDir d;
    test::WriteNameFile(d.file("n1"), tree);
    test::WriteNameFile(d.file("n2"), {N("Adams"), N("Young")});
    const auto bytes = test::ReadBytes(d.file("n1"));
    CreateNameTables(r);
    test::OpenAs(r, kNames1, d.file("n1"), 2);
    test::OpenAs(r, kNames2, d.file("n2"), 2);
    t.key('r');
    EXPECT_THROW(CrossRefNames(r, 0), ProgramEnd);
    EXPECT_EQ(r.counters.XError, 1);
    bool named = false;
    for (const Page& p : t.presented())
      if (rowText(p, 3).find("Damaged NAME2.DAT of Source #1, a bad link at name #") != std::string::npos) named = true;
    EXPECT_TRUE(named);
    EXPECT_EQ(test::ReadBytes(d.file("n1")), bytes);
  }
}

// The name findings of the link checker over a NAME2.DAT alone.
std::vector<std::string> NameFindings(const std::string& path) {
  FileSetImage img;
  img.names = test::ReadBytes(path);
  img.hasNames = true;
  std::vector<std::string> out;
  for (const LinkProblem& p : CheckFileSetLinks(img))
    if (p.area == LinkProblem::Area::Name) out.push_back(LinkProblemText(p));
  return out;
}

TEST_F(NameXref, TreeOutOfOrderFindsEveryNameItHoldsAndAddsNoneTwice) {
  // TAYLOR on the less side of MILLER and BROWN on its greater side: a walk from the
  // root finds neither.
  open({N("Miller", 2, 3), N("Taylor"), N("Brown")}, {"taylor", "Brown", "Adams", "Zorn", "ADAMS", "Miller"});
  const std::vector<std::string> foundBefore = NameFindings(path1);
  ASSERT_EQ(foundBefore.size(), 2u);
  CrossRefNames(run, 0);

  EXPECT_EQ(cross(1), 2);
  EXPECT_EQ(cross(2), 3);
  EXPECT_EQ(cross(5), cross(3));
  EXPECT_EQ(cross(6), 1);
  EXPECT_EQ(run.counters.NameAddedCtr, 2);
  const NameFile f = ReadNameFile(path1);
  ASSERT_EQ(f.count, 5);
  ASSERT_EQ(f.names.size(), 5u);
  std::set<std::string> texts;
  for (const NameRec& n : f.names) EXPECT_TRUE(texts.insert(NameKey(n.NameText)).second) << n.NameText;
  // Every name is still reached from the root, and the new leaves add no finding.
  EXPECT_EQ(NameFindings(path1), foundBefore);
  EXPECT_EQ(UpToNul(f.names[3].NameText), "Adams");
  EXPECT_EQ(UpToNul(f.names[4].NameText), "Zorn");
  ASSERT_EQ(run.ctl.GuardLog.size(), 1u);
  EXPECT_NE(run.ctl.GuardLog[0].find("out of order: 2 names of Source #2 were found by their text"), std::string::npos)
      << run.ctl.GuardLog[0];
}

TEST_F(NameXref, RestartLoadsTheTableOnly) {
  open(kThree, {"Adams", "Young", "Zed"});
  run.paf.NameCross[1] = 2;  // as the restart file left it
  CrossRefNames(run, 1);
  EXPECT_EQ(cross(1), 2);
  EXPECT_EQ(cross(2), 0);
  EXPECT_EQ(UpToNul(run.paf.NameTable[3]), "Taylor");
  EXPECT_EQ(test::ReadBytes(path1), before1);
  EXPECT_EQ(rowText(run.console.page(0), 17, 44, 55), "    3      3");
  EXPECT_FALSE(run.paf.files[kNames1].isOpen());
}

TEST_F(NameXref, StopKeysWaitUntilTheLastNameIsLookedUp) {
  int16_t lastCrossWhenPressed = -1;
  run.console.installTrap(Trap::F3, [&] { lastCrossWhenPressed = run.paf.NameCross[3]; });
  run.console.enableTrap(Trap::F3);
  open({}, {"Miller", "Brown", "Taylor"});
  term.keyDuringWork(key::F3);  // taken at the first name
  CrossRefNames(run, 0);
  EXPECT_EQ(lastCrossWhenPressed, -1);
  EXPECT_TRUE(run.console.trapEnabled(Trap::F3));
  run.console.checkTraps();  // the next step point of the run acts on the kept press
  EXPECT_EQ(lastCrossWhenPressed, 3);
  EXPECT_EQ(rowText(run.console.page(0), 25, 13, 31), " F3 = STOP PROGRAM ");
}

TEST_F(NameXref, ManyNamesGiveTheFileTheStepsWouldWrite) {
  // Enough names for the bars to be drawn between step points and for the names to
  // spread over several cache blocks; the file afterwards must be, byte for byte, the
  // one the steps written out plainly give: each missing text added as a leaf and
  // linked from its parent, in Source #2 order. Also with a Source #1 tree whose
  // texts are out of key order (as another program's letter case rules could leave
  // them): a text the walk misses is still found when the tree holds it.
  for (const bool inOrder : {true, false}) {
    SCOPED_TRACE(inOrder ? "in order" : "out of order");
    std::mt19937 rng(5);
    auto randomName = [&] {
      std::string t(2 + rng() % 16, ' ');
      for (char& c : t) c = "AaBbLlMmSsZz"[rng() % 12];
      return t;
    };
    auto key = [](const std::string& text) { return NameKey(std::string_view(text).substr(0, 16)); };
    // The plain steps over records held in memory (names[0] is record 1).
    std::vector<NameRec> names;
    auto lookUp = [&](const std::string& text, bool add) -> int {
      if (names.empty()) {
        if (add) names.push_back(N(Text17(text)));
        return add ? 1 : 0;
      }
      const std::string k = NameKey(text);
      for (size_t node = 1;;) {
        const int c = k.compare(key(names[node - 1].NameText));
        if (c == 0) return static_cast<int>(node);
        const int16_t link = c < 0 ? names[node - 1].LessLink : names[node - 1].GreaterLink;
        if (link == 0) {
          for (size_t held = 0; !inOrder && held < names.size(); ++held)
            if (key(names[held].NameText) == k) return static_cast<int>(held + 1);
          if (!add) return 0;
          names.push_back(N(Text17(text)));
          const auto n = static_cast<int16_t>(names.size());
          (c < 0 ? names[node - 1].LessLink : names[node - 1].GreaterLink) = n;
          return n;
        }
        node = static_cast<size_t>(link);
      }
    };
    for (int i = 0; i < 900; ++i) lookUp(randomName(), true);
    if (!inOrder) std::swap(names[2].NameText, names[200].NameText);
    const std::vector<NameRec> start = names;
    std::vector<std::string> second;
    for (int i = 0; i < 2500; ++i) {
      std::string t = i % 2 ? UpToNul(start[rng() % start.size()].NameText) : randomName();
      if (i % 3 == 0) t = NameKey(t);
      if (i % 50 == 0) t = "ABCDEFGHIJKLMNOPQ";  // 17 characters: added every time
      second.push_back(t);
    }
    std::vector<int> wantCross{0};
    for (const std::string& t : second) wantCross.push_back(lookUp(Text17(t), true));

    ScriptedTerminal t;
    kl::Run r(&t);
    r.settings.MaxNameSize = 32000;
    TempDir d;
    std::vector<NameRec> n2;
    for (const std::string& text : second) n2.push_back(N(text));
    test::WriteNameFile(d.file("n1"), start);
    test::WriteNameFile(d.file("n2"), n2);
    const auto bytes2 = test::ReadBytes(d.file("n2"));
    CreateNameTables(r);
    test::OpenAs(r, kNames1, d.file("n1"), static_cast<int16_t>(start.size()));
    test::OpenAs(r, kNames2, d.file("n2"), static_cast<int16_t>(second.size()));
    CrossRefNames(r, 0);
    test::WriteNameFile(d.file("expected"), names);
    EXPECT_EQ(test::ReadBytes(d.file("n1")), test::ReadBytes(d.file("expected")));
    EXPECT_EQ(test::ReadBytes(d.file("n2")), bytes2);
    EXPECT_EQ(r.paf.NumNames1, static_cast<int16_t>(names.size()));
    EXPECT_EQ(r.counters.NameAddedCtr, static_cast<int16_t>(names.size() - start.size()));
    for (size_t i = 1; i < wantCross.size(); ++i) ASSERT_EQ(r.paf.NameCross[i], wantCross[i]) << i;
    const Page& p = r.console.page(0);
    const auto n1 = std::to_string(start.size());
    EXPECT_EQ(rowText(p, 17, 5, 16), std::string(5 - n1.size(), ' ') + n1 + std::string(7 - n1.size(), ' ') + n1);
    EXPECT_EQ(rowText(p, 17, 44, 55), " 2500   2500");
    EXPECT_EQ(rowText(p, 16, 41, 76), Blocks(36));
  }
}

}  // namespace
}  // namespace kl
