/*
 * Checks how name texts are kept in 21-byte file records and in a table, shown in display forms,
 * renumbered between two sources and searched in a binary tree. The file and table tests fill the
 * state of a Run and read results back from it, from the file's bytes or from logged errors. The
 * tree tests need no Run: they walk parallel vectors of texts and links, and then hold the
 * key-based NameTree to the same answers, which makes the text search the reference for the other.
 */
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "paf/paf.h"
#include "paf_fixture.h"

namespace kl {
namespace {

using test::Bytes;
using test::HeaderBytes;

// A record is a two-byte less link, 17 bytes of text and a two-byte greater link, 21 bytes in all.
Bytes nameRecord(int less, const std::string& text, int greater) {
  const NameImage img = EncodeName(static_cast<int16_t>(less), text, static_cast<int16_t>(greater));
  return Bytes(img.begin(), img.end());
}

class NamesTest : public test::PafTest {
 protected:
  void SetUp() override { CreateNameTables(run); }
  // Numbers the texts from 1 in list order, since number 0 stands for no name. NumNames1 becomes
  // the upper limit for lookups, so a test gets an out-of-range number by going past the length of
  // its list. The appended zero bytes end a short text.
  void table(std::initializer_list<std::string> texts) {
    int16_t n = 0;
    for (const std::string& t : texts) StoreNameText(run, ++n, t + std::string(17, '\0'));
    run.paf.NumNames1 = n;
  }
};

// The header takes the place of record 0, so record k starts at byte k * 21: record 1 at 21,
// record 3 at 63.
TEST_F(NamesTest, NameRecordsAt21ByteOffsets) {
  put(dir1() + "name2.dat", test::Concat({HeaderBytes(" 2", 21), nameRecord(0, std::string("SMITH\0", 6), 2),
                                          nameRecord(0, "ABCDEFGHIJKLMNOPQ", 0)}));
  OpenNameFile(run, kNames1, dir1());
  EXPECT_EQ(run.paf.NumNames1, 2);
  int16_t less = -1, greater = -1;
  std::string text;
  RdName(run, kNames1, 1, less, text, greater);
  EXPECT_EQ(less, 0);
  EXPECT_EQ(greater, 2);
  EXPECT_EQ(text, std::string("SMITH\0", 6) + std::string(11, ' '));
  EXPECT_EQ(run.CurrentRoutine, "VRK Main");

  // The file ends after record 2, so writing record 3 makes it grow to 4 * 21 = 84 bytes.
  WriteName(run, kNames1, 3, 1, "Jones", -1);
  WriteName(run, kNames1, 1, 3, text, 2);
  const Bytes b = get(dir1() + "name2.dat");
  ASSERT_EQ(b.size(), 84u);
  EXPECT_EQ(Bytes(b.begin() + 63, b.end()), nameRecord(1, "Jones", -1));
  EXPECT_EQ(Bytes(b.begin() + 21, b.begin() + 23), (Bytes{3, 0}));

  // Record 0 would overwrite the header, and kNames2 has no open file here. Each call adds one
  // counted error and leaves the bytes as they were.
  WriteName(run, kNames1, 0, 0, "X", 0);
  WriteName(run, kNames2, 1, 0, "X", 0);
  EXPECT_EQ(shown("ErrorG").size(), 2u);
  EXPECT_EQ(get(dir1() + "name2.dat"), b);
}

// A file record holds 17 characters but the table keeps 16, so the Q is dropped.
TEST_F(NamesTest, NameTableKeepsSixteenBytes) {
  table({"ABCDEFGHIJKLMNOPQ"});
  EXPECT_EQ(NameText(run, 1), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(NameText(run, 0), "");
}

TEST_F(NamesTest, DisplayFormsOfNamesAndPlaces) {
  table({"Smith", "John", "Paul", "Provo", "Utah"});
  IndivRec r = EmptyIndiv(5);
  r.NameNo = {1, 2, 3, 0, 2};
  // The first entry is followed by a comma and a blank, the other four are joined by single
  // blanks. The empty fourth entry still brings its separator, hence two blanks between Paul and
  // John. Passing 1 upper-cases the first entry only; 0 leaves it as stored.
  EXPECT_EQ(IndivName(run, r, 1), "SMITH, John Paul  John");
  EXPECT_EQ(IndivName(run, r, 0), "Smith, John Paul  John");
  r.NameNo = {1, 0, 0, 0, 0};
  EXPECT_EQ(IndivName(run, r, 1), "SMITH,    ");
  r.NameNo = {1, 2, 0, 0, 0};
  EXPECT_EQ(IndivName(run, r, 1), "SMITH, John   ");
  EXPECT_EQ(BirthPlace(run, r), ", , , ");
  r.DeathPlace = {4, 0, 5, 0};
  EXPECT_EQ(DeathPlace(run, r), "Provo, , Utah, ");
  MarrRec m = EmptyMarr(1);
  m.MarrPlace = {0, 0, 0, 5};
  EXPECT_EQ(MarrPlace(run, m), ", , , Utah");
  EXPECT_TRUE(shown("ErrorG").empty());
}

// Five or four entries of the full sixteen letters: nothing of them is cut.
TEST_F(NamesTest, LongestNamesAndPlacesAreWhole) {
  const std::string a(16, 'a'), b(16, 'B'), c(16, 'c'), d(16, 'D'), e(16, 'e');
  table({a, b, c, d, e});
  IndivRec r = EmptyIndiv(5);
  r.NameNo = {1, 2, 3, 4, 5};
  r.BirthPlace = {1, 2, 3, 4};
  EXPECT_EQ(IndivName(run, r, 1), std::string(16, 'A') + ", " + b + " " + c + " " + d + " " + e);
  EXPECT_EQ(BirthPlace(run, r), a + ", " + b + ", " + c + ", " + d);
}

TEST_F(NamesTest, NameNumbersOutOfRangeAreReportedAndReadAsEmpty) {
  table({"Smith"});
  IndivRec r = EmptyIndiv(1);
  // With one name in the table, 2 lies just above the range and -7 below it. The zeros are not
  // reported.
  r.NameNo = {1, 2, -7, 0, 0};
  EXPECT_EQ(IndivName(run, r, 1), "SMITH,    ");
  EXPECT_EQ(shown("ErrorG"),
            (std::vector<std::string>{"Name # 2 out of range in NameTable", "Name #-7 out of range in NameTable"}));
  EXPECT_EQ(run.counters.XError, 2);
}

// Entry i of the cross table holds 100 + i, so a converted field is told from an untouched one by
// its size. The record numbers and the note pointer also lie within 1 to 6: they would be valid
// indexes, so converting them by mistake would show.
TEST_F(NamesTest, NameCrossConvertsOnlyNameFields) {
  run.paf.NumNames2 = 6;
  for (int16_t i = 1; i <= 6; ++i) run.paf.NameCross[i] = static_cast<int16_t>(100 + i);
  IndivRec r = EmptyIndiv(9);
  r.NameNo = {1, 0, 2, 0, 3};
  r.BirthPlace = {4, 0, 0, 0};
  r.ChrPlace = {0, 5, 0, 0};
  r.DeathPlace = {0, 0, 6, 0};
  r.BurialPlace = {0, 0, 0, 1};
  r.BaptTemple = 2;
  r.EndowTemple = 3;
  r.SealParTemple = 4;
  r.NextOlder = 5;
  r.OwnMrin = 6;
  r.ParentMrin = 1;
  r.NotePtr = 2;
  IndivRec x = r;
  NameCrossIndiv(run, x);
  EXPECT_EQ(x.NameNo, (std::array<int16_t, 5>{101, 0, 102, 0, 103}));
  EXPECT_EQ(x.BirthPlace, (Place{104, 0, 0, 0}));
  EXPECT_EQ(x.ChrPlace, (Place{0, 105, 0, 0}));
  EXPECT_EQ(x.DeathPlace, (Place{0, 0, 106, 0}));
  EXPECT_EQ(x.BurialPlace, (Place{0, 0, 0, 101}));
  EXPECT_EQ(x.BaptTemple, 102);
  EXPECT_EQ(x.EndowTemple, 103);
  EXPECT_EQ(x.SealParTemple, 104);
  EXPECT_EQ(x.NextOlder, 5);
  EXPECT_EQ(x.OwnMrin, 6);
  EXPECT_EQ(x.ParentMrin, 1);
  EXPECT_EQ(x.NotePtr, 2);

  MarrRec m = EmptyMarr(1);
  m.Husband = 3;
  m.MarrPlace = {1, 2, 0, 6};
  m.SealTemple = 5;
  NameCrossMarriag(run, m);
  EXPECT_EQ(m.MarrPlace, (Place{101, 102, 0, 106}));
  EXPECT_EQ(m.SealTemple, 105);
  EXPECT_EQ(m.Husband, 3);

  // r still holds its unconverted numbers, as the first call worked on the copy x. The bad number
  // becomes 0, so it cannot point at an unrelated name afterwards.
  r.NameNo[1] = 7;  // beyond NumNames2
  NameCrossIndiv(run, r);
  EXPECT_EQ(r.NameNo[1], 0);
  EXPECT_EQ(shown("ErrorG"), (std::vector<std::string>{"Source #2 Name # 7 out of range in NameCross"}));
}

// The three vectors share one index. Index 0 is a filler, because a link of 0 means there is no
// child.
class NameTreeTest : public ::testing::Test {
 protected:
  // SMITH at the root, ADAMS on its less side, JONES greater than ADAMS, YOUNG greater than SMITH.
  std::vector<std::string> texts = {"", "SMITH", "ADAMS", "JONES", "Young"};
  std::vector<int16_t> less = {0, 2, 0, 0, 0};
  std::vector<int16_t> greater = {0, 4, 3, 0, 0};
  NameSearch find(std::string_view t, int16_t count = 4) { return SearchNameTree(texts, less, greater, count, t); }
};

TEST_F(NameTreeTest, FindsWithoutRegardToCaseAndTellsWhereANewTextBelongs) {
  EXPECT_EQ(find(std::string("Smith\0zz", 8)).found, 1);
  EXPECT_EQ(find("young").found, 4);
  EXPECT_EQ(find("jones").found, 3);

  // SMIT is less than SMITH, then greater than ADAMS and JONES, so it belongs on the greater side
  // of 3. SMITHSON is greater than SMITH, since the shorter text comes first, and less than YOUNG:
  // the less side of 4.
  struct Case {
    const char* text;
    int16_t parent;
    bool onLess;
  } cases[] = {{"AARON", 2, true}, {"BROWN", 3, true},    {"KING", 3, false}, {"TAYLOR", 4, true},
               {"ZED", 4, false},  {"SMITHSON", 4, true}, {"SMIT", 3, false}};
  for (const auto& c : cases) {
    const NameSearch s = find(c.text);
    EXPECT_EQ(s.found, 0) << c.text;
    EXPECT_EQ(s.parent, c.parent) << c.text;
    EXPECT_EQ(s.onLess, c.onLess) << c.text;
    EXPECT_FALSE(s.damaged);
  }
  // Only the root: a new text is linked from it.
  EXPECT_EQ(find("ADAMS", 1).parent, 1);
  EXPECT_TRUE(find("ADAMS", 1).onLess);
  // An empty tree has no node to link from, which parent 0 tells the caller.
  EXPECT_EQ(find("ADAMS", 0).parent, 0);
}

// The searched text counts with all its 17 characters, so it differs from the 16 kept even where
// those agree. Adding such a text twice therefore gives two nodes.
TEST_F(NameTreeTest, SeventeenCharacterTextsNeverMatchTheSixteenKept) {
  texts[2] = "ABCDEFGHIJKLMNOPQ";  // only the first 16 take part
  EXPECT_EQ(find("ABCDEFGHIJKLMNOPQ").found, 0);
  EXPECT_EQ(find("ABCDEFGHIJKLMNOP").found, 2);
}

TEST_F(NameTreeTest, DamagedTreesEndTheSearch) {
  greater[3] = 2;  // JONES leads back to ADAMS: a loop
  const NameSearch s = find("KING");
  EXPECT_TRUE(s.damaged);
  less[3] = 9;  // beyond the count
  EXPECT_TRUE(find("BROWN").damaged);
  // The bad node is the one that holds the link, 3, not the target 9.
  EXPECT_EQ(find("BROWN").badNode, 3);
}

TEST(TableKeyTest, OrdersAndMatchesAsTheUpperCasedTexts) {
  // Bytes about the letters, the high half of CP437, a 0x01 before a zero byte, text
  // after a zero byte, and 16 / 17 bytes.
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "A",
                                          "z",
                                          "Z",
                                          "`",
                                          "{",
                                          "@",
                                          "[",
                                          "\x01",
                                          "\x7f",
                                          "\x80",
                                          "\xc1",
                                          "\xe1",
                                          "\xff",
                                          "smith",
                                          "SMITH",
                                          "Smithson",
                                          "smit",
                                          "Smi\x01",
                                          std::string("Smi\x01\0x", 6),
                                          std::string("SMITH\0ZZ", 8),
                                          std::string("AB\0CDEFGHIJKLMN", 15),
                                          "ab",
                                          "ABCDEFGHIJKLMNOP",
                                          "abcdefghijklmnopq",
                                          "ABCDEFGHIJKLMNOQ",
                                          "ABCDEFGH",
                                          "abcdefgh\x01",
                                          "\xff\xff\xff\xff\xff\xff\xff\xff\xff"};
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      // Both texts are cut to 16 characters first, since a table key covers no more. Trying every
      // ordered pair also exposes a comparison that is not symmetric.
      const int want = NameKey(std::string_view(a).substr(0, 16)).compare(NameKey(std::string_view(b).substr(0, 16)));
      const auto got = MakeTableKey(a) <=> MakeTableKey(b);
      // compare() may return any negative or positive number, so only signs are compared.
      EXPECT_EQ(got < 0, want < 0) << a << " / " << b;
      EXPECT_EQ(got == 0, want == 0) << a << " / " << b;
    }
  }
}

TEST(TableKeyTest, NodeSearchGivesTheSameAnswersAsTheTextSearch) {
  // Random names added as the cross-reference adds them, to the text tree and to a
  // NameTree alike, then searched for (names in the tree, in other letter case,
  // missing, 17 characters, prefixes) one by one and side by side: with the tree
  // indexed, while leaves are added to an indexed tree, out of key order and damaged.
  std::mt19937 rng(11);
  // The fixed seed gives the same names on each run. Lengths go from 1 to 17, and an alphabet of
  // twelve characters makes shared prefixes and repeated names likely.
  auto randomName = [&] {
    std::string s(1 + rng() % 17, ' ');
    for (char& c : s) c = "AaBbMmSsZz\x01\xe1"[rng() % 12];
    return s;
  };
  std::vector<std::string> texts{""};
  std::vector<int16_t> less{0}, greater{0};
  NameTree nodes(1001);
  // Searches with the full text but stores its first 16 characters. Both trees get the parent and
  // side found by the text search, which keeps them identical in shape. The first name has parent
  // 0 and becomes the root without a link.
  auto add = [&](const std::string& t) {
    const auto count = static_cast<int16_t>(texts.size() - 1);
    const NameSearch s = SearchNameTree(texts, less, greater, count, t);
    if (s.found) return;
    const auto n = static_cast<int16_t>(count + 1);
    texts.push_back(t.substr(0, 16));
    less.push_back(0);
    greater.push_back(0);
    if (s.parent) (s.onLess ? less : greater)[static_cast<size_t>(s.parent)] = n;
    nodes.addLeaf(n, MakeTableKey(texts.back()), s.parent, s.onLess);
  };
  // Two 17-character texts and their 16: one key held by two names.
  for (const char* t : {"MMMMMMMMMMMMMMMMB", "MMMMMMMMMMMMMMMMB", "mmmmmmmmmmmmmmmm"}) add(t);
  for (int i = 0; i < 600; ++i) add(randomName());
  std::vector<std::string> queries{"MMMMMMMMMMMMMMMM", "MMMMMMMMMMMMMMMMB"};
  for (int q = 0; q < 3000; ++q) {
    // Every third query is a stored name, skipping the filler at 0, and every fifth goes through
    // NameKey; for q = 0, 15, 30 both apply.
    std::string t = q % 3 == 0 ? texts[1 + rng() % (texts.size() - 1)] : randomName();
    if (q % 5 == 0) t = NameKey(t);
    queries.push_back(t);
  }
  auto same = [](const NameSearch& a, const NameSearch& b) {
    return std::tie(a.found, a.parent, a.onLess, a.damaged, a.badNode) ==
           std::tie(b.found, b.parent, b.onLess, b.damaged, b.badNode);
  };
  // Returns how many queries met damage, or -1 at the first disagreement, which fails the callers
  // too because they expect 0 or a positive number.
  auto check = [&](bool indexed) {
    const auto count = static_cast<int16_t>(texts.size() - 1);
    EXPECT_EQ(nodes.indexed(), indexed);
    std::vector<std::string_view> views(queries.begin(), queries.end());
    std::vector<NameSearch> together(views.size());
    SearchNameTree(nodes, count, views, together);
    int damaged = 0;
    for (size_t q = 0; q < queries.size(); ++q) {
      const NameSearch a = SearchNameTree(texts, less, greater, count, queries[q]);
      if (!same(a, SearchNameTree(nodes, count, queries[q])) || !same(a, together[q])) {
        ADD_FAILURE() << "another answer for " << queries[q];
        return -1;
      }
      damaged += a.damaged;
    }
    return damaged;
  };
  // Rewrites one node in both trees. The key is made from texts[n], so a changed text must be in
  // place before the call.
  auto relink = [&](size_t n, int16_t l, int16_t g) {
    less[n] = l;
    greater[n] = g;
    nodes.set(n, MakeTableKey(texts[n]), l, g);
  };
  EXPECT_EQ(check(false), 0);
  EXPECT_TRUE(nodes.index(static_cast<int16_t>(texts.size() - 1)));
  EXPECT_EQ(check(true), 0);
  // Answers found before leaves were added, brought up to date after.
  std::vector<NameSearch> before(queries.size());
  for (size_t q = 0; q < queries.size(); ++q)
    before[q] = SearchNameTree(nodes, static_cast<int16_t>(texts.size() - 1), queries[q]);
  // These leaves go into an indexed tree, and the index must still hold afterwards.
  for (int i = 0; i < 300; ++i) add(randomName());
  EXPECT_EQ(check(true), 0);
  const auto count = static_cast<int16_t>(texts.size() - 1);
  int moved = 0;
  for (size_t q = 0; q < queries.size(); ++q) {
    const NameSearch now = SearchNameTree(texts, less, greater, count, queries[q]);
    // Continuing from an older answer must end where a fresh search ends, whether or not a leaf
    // was added on that path.
    ASSERT_TRUE(same(now, ContinueNameSearch(nodes, count, queries[q], before[q]))) << queries[q];
    moved += !same(now, before[q]);
  }
  // Without at least one changed answer, the loop above would prove nothing about continuing.
  EXPECT_GT(moved, 0);

  // Out of key order: name 5 takes the text of name 6.
  texts[5] = texts[6];
  // The links stay the same and only the key is new. index() refuses this tree and leaves it
  // unindexed, yet both searches must still agree and report no damage.
  relink(5, less[5], greater[5]);
  EXPECT_FALSE(nodes.index(static_cast<int16_t>(texts.size() - 1)));
  EXPECT_EQ(check(false), 0);
  // A link back to the root (a loop), then one past the count.
  relink(5, 1, 1);
  EXPECT_FALSE(nodes.index(static_cast<int16_t>(texts.size() - 1)));
  EXPECT_GT(check(false), 0);
  // texts.size() is one more than the highest node number, so this is the smallest link out of
  // range.
  relink(5, static_cast<int16_t>(texts.size()), static_cast<int16_t>(texts.size()));
  EXPECT_FALSE(nodes.index(static_cast<int16_t>(texts.size() - 1)));
  EXPECT_GT(check(false), 0);
}

}  // namespace
}  // namespace kl
