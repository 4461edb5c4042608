#include <gtest/gtest.h>

#include "core/program_end.h"
#include "paf/paf.h"
#include "paf_fixture.h"

namespace kl {
namespace {

using test::Bytes;
using test::HeaderBytes;

class AllocTest : public test::PafTest {
 protected:
  // INDIV2.DAT with Count records; Deleted maps RIN -> next deleted RIN.
  void indiv1(int count, int firstDeleted, std::map<int, int> deleted) {
    Bytes all = HeaderBytes(" " + std::to_string(count) + std::string(10 - std::to_string(count).size(), ' ') + " " +
                                std::to_string(firstDeleted),
                            92);
    for (int rin = 1; rin <= count; ++rin) {
      Bytes r(92, 0);
      r[10] = 'M';
      if (deleted.count(rin)) {
        r[10] = 'D';
        r[0] = static_cast<uint8_t>(deleted[rin]);
      }
      all.insert(all.end(), r.begin(), r.end());
    }
    put(dir1() + "indiv2.dat", all);
    OpenIndivFile(run, kIndiv1, dir1());
  }
  std::string header(const std::string& file) {
    const Bytes b = get(dir1() + file);
    return std::string(b.begin(), b.begin() + 21);
  }
  void notes1(int count, std::map<int, int> links) {
    Bytes all = HeaderBytes(" " + std::to_string(count), 256);
    for (int n = 1; n <= count; ++n) {
      Bytes r(256, 0);
      r[0] = static_cast<uint8_t>(links.count(n) ? links[n] : 0);
      r[2] = 'k';
      all.insert(all.end(), r.begin(), r.end());
    }
    put(dir1() + "notes2.dat", all);
    OpenNotesFile(run, kNotes1, dir1());
  }
  Bytes noteRecord(int n) {
    const Bytes b = get(dir1() + "notes2.dat");
    return Bytes(b.begin() + 256 * n, b.begin() + 256 * (n + 1));
  }
};

TEST_F(AllocTest, DeletedIndividualsAreReusedInChainOrder) {
  indiv1(30, 17, {{17, 23}, {23, 0}});
  startLog(true);
  EXPECT_EQ(IndivRecNumber(run), 17);
  EXPECT_EQ(header("indiv2.dat"),
            " 30        "
            " 23       ");
  EXPECT_EQ(IndivRecNumber(run), 23);
  EXPECT_EQ(header("indiv2.dat"),
            " 30        "
            " 0        ");
  EXPECT_EQ(IndivRecNumber(run), 31);
  EXPECT_EQ(header("indiv2.dat"),
            " 31        "
            " 0        ");
  EXPECT_EQ(run.paf.NumIndiv1, 31);
  const auto log = logLines();
  EXPECT_EQ(log[0], "DeBug:  VRK Main > IndivRecNumber%");
  EXPECT_NE(std::find(log.begin(), log.end(), "DeBug:  Allocating New Individual Record # 17 "), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "DeBug:  Write Header #OrigIndiv  30  23 "), log.end());
  EXPECT_TRUE(shown("ErrorG").empty());
}

TEST_F(AllocTest, WarnsOnceTheCountReachesOneBelowMaxIndivSize) {
  const std::string warning = " Number of Individuals to small Change 'ISize = 101 in VARK.DEF file";
  indiv1(99, 0, {});
  run.settings.MaxIndivSize = 101;
  EXPECT_EQ(IndivRecNumber(run), 100);
  EXPECT_EQ(shown("ErrorG"), (std::vector<std::string>{warning}));
  EXPECT_EQ(IndivRecNumber(run), 101);
  EXPECT_EQ(shown("ErrorG").size(), 1u);

  // Beyond MaxIndivSize a RIN would not fit the run tables: the program ends.
  EXPECT_THROW(IndivRecNumber(run), ProgramEnd);
  EXPECT_EQ(run.paf.NumIndiv1, 101);

  const size_t shownBefore = shown("ErrorG").size();
  indiv1(99, 0, {});
  run.settings.MaxIndivSize = 200;
  EXPECT_EQ(IndivRecNumber(run), 100);
  EXPECT_EQ(shown("ErrorG").size(), shownBefore);
}

TEST_F(AllocTest, DamagedDeletedChainIsNeverReusedOverALivePerson) {
  indiv1(10, 4, {{6, 0}});  // record 4 is not deleted
  const Bytes before = get(dir1() + "indiv2.dat");
  EXPECT_EQ(IndivRecNumber(run), 11);
  EXPECT_EQ(shown("ErrorG").size(), 1u);
  const Bytes after = get(dir1() + "indiv2.dat");
  EXPECT_EQ(Bytes(after.begin() + 92 * 4, after.begin() + 92 * 5),
            Bytes(before.begin() + 92 * 4, before.begin() + 92 * 5));
  indiv1(10, 40, {});  // beyond the count
  EXPECT_EQ(IndivRecNumber(run), 11);
  EXPECT_EQ(shown("ErrorG").size(), 2u);
}

// Record numbers are 16-bit: at 32,767 records a file is full, and the next number
// would wrap to -32,768 and overwrite what is there.
TEST_F(AllocTest, AFullFileRefusesTheNextRecordBeforeWritingAnything) {
  struct Case {
    const char* file;
    int len;
    int16_t (*allocate)(kl::Run&);
    void (*open)(kl::Run&, int16_t, const std::string&);
    int16_t fileNo;
  };
  const Case cases[] = {
      {"indiv2.dat", 92, [](kl::Run& r) { return IndivRecNumber(r); }, OpenIndivFile, 3},
      {"marr2.dat", 28, [](kl::Run& r) { return MarrRecNumber(r); }, OpenMarrFile, 1},
      {"notes2.dat", 256,
       [](kl::Run& r) {
         int16_t next = 0;
         return NoteRecNumber(r, next);
       },
       OpenNotesFile, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::ScriptedTerminal t;
    kl::Run r(&t);
    for (int i = 0; i < 20; ++i) t.key('r');  // "Return to program" in every dialog
    // Only the header is needed: the allocation trusts the count the opening checked.
    const Bytes before =
        test::Concat({HeaderBytes(" 32767      0", static_cast<size_t>(c.len)), Bytes(static_cast<size_t>(c.len), 0)});
    put(dir1() + c.file, before);
    c.open(r, c.fileNo, dir1());
    EXPECT_THROW(c.allocate(r), ProgramEnd);
    EXPECT_EQ(r.counters.XError, 1);
    EXPECT_EQ(get(dir1() + c.file), before);
    EXPECT_EQ(CountOf(r.paf, c.fileNo), 32767);
  }
}

TEST_F(AllocTest, TheLastNoteNumberNamesNoFollowingRecord) {
  notes1(32766, {});
  int16_t next = 99;
  EXPECT_EQ(NoteRecNumber(run, next), 32767);
  EXPECT_EQ(next, 0) << "a following record would be refused; 32768 does not exist";
}

TEST_F(AllocTest, MarriagesReuseTheDeletedChainThenGrow) {
  Bytes m3(28, 0);
  m3[0] = 5;  // next deleted: 5
  Bytes all = test::Concat({HeaderBytes(" 5          3", 28), Bytes(56, 0), m3, Bytes(56, 0)});
  put(dir1() + "marr2.dat", all);
  OpenMarrFile(run, kMarr1, dir1());
  EXPECT_EQ(MarrRecNumber(run), 3);
  EXPECT_EQ(header("marr2.dat"),
            " 5         "
            " 5        ");
  EXPECT_EQ(MarrRecNumber(run), 5);
  EXPECT_EQ(header("marr2.dat"),
            " 5         "
            " 0        ");
  EXPECT_EQ(MarrRecNumber(run), 6);
  EXPECT_EQ(header("marr2.dat"),
            " 6         "
            " 0        ");
}

TEST_F(AllocTest, MarriageChainLeadingBackToAHandedOutRecordIsRefused) {
  Bytes m2(28, 0);
  m2[0] = 2;  // deleted marriage 2 names itself as the next one
  put(dir1() + "marr2.dat", test::Concat({HeaderBytes(" 3          2", 28), Bytes(28, 0), m2, Bytes(28, 0)}));
  OpenMarrFile(run, kMarr1, dir1());
  EXPECT_EQ(MarrRecNumber(run), 2);
  EXPECT_EQ(MarrRecNumber(run), 4);
  EXPECT_EQ(shown("ErrorG").size(), 1u);
}

TEST_F(AllocTest, FreeNoteRecordsComeFirstAndEachNextIsTheFollowingNumber) {
  notes1(45, {{1, 40}, {40, 0}});
  int16_t next = 0;
  EXPECT_EQ(NoteRecNumber(run, next), 40);
  EXPECT_EQ(next, 46);
  EXPECT_EQ(noteRecord(1), Bytes(256, 0));
  EXPECT_EQ(NoteRecNumber(run, next), 46);
  EXPECT_EQ(next, 47);
  EXPECT_EQ(header("notes2.dat"),
            " 46        "
            " 0        ");

  notes1(45, {{1, 40}, {40, 42}, {42, 0}});
  EXPECT_EQ(NoteRecNumber(run, next), 40);
  EXPECT_EQ(next, 42);
  EXPECT_EQ(noteRecord(1), test::Concat({Bytes{42, 0}, Bytes(254, 0)}));
  EXPECT_EQ(NoteRecNumber(run, next), 42);
  EXPECT_EQ(next, 46);
  EXPECT_TRUE(shown("ErrorG").empty());
}

TEST_F(AllocTest, EmptyNotesFileGetsItsFreeChainHeadBeforeTheFirstNote) {
  OpenNotesFile(run, kNotes1, dir1());  // absent: created empty, count 0
  int16_t next = 0;
  EXPECT_EQ(NoteRecNumber(run, next), 2);
  EXPECT_EQ(next, 3);
  const Bytes b = get(dir1() + "notes2.dat");
  ASSERT_GE(b.size(), 512u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 21),
            " 2         "
            " 0        ");
  EXPECT_EQ(noteRecord(1), Bytes(256, 0));

  int16_t first = 0, written = 0;
  const std::vector<std::string> lines = {"hello"};
  SaveNotes(run, kNotes1, 1, lines, first, written);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(noteRecord(1), Bytes(256, 0));
}

// A note of two records: from the free chain first, then past the end; with the chain
// empty both go past the end side by side. Either way the chain and the header agree.
TEST_F(AllocTest, ASavedNoteTakesFreeRecordsBeforeGrowingTheFile) {
  const std::vector<std::string> twoRecords = {std::string(100, 'b'), std::string(151, 'c')};
  struct Case {
    std::map<int, int> links;  // the free chain: 1 -> 3 -> 0, or none
    int16_t first, second, count;
  };
  for (const Case& c : {Case{{{1, 3}}, 3, 7, 7}, Case{{}, 7, 8, 8}}) {
    notes1(6, c.links);
    int16_t first = 0, written = 0;
    SaveNotes(run, kNotes1, 2, twoRecords, first, written);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(noteRecord(c.first)[0], c.second);
    EXPECT_EQ(noteRecord(c.second)[0], 0);
    EXPECT_EQ(noteRecord(c.first)[3], 'b');
    EXPECT_EQ(noteRecord(1)[0], 0);  // the free chain is used up
    EXPECT_EQ(run.paf.NumNote1, c.count);
    EXPECT_EQ(header("notes2.dat").substr(0, 3), " " + std::to_string(c.count) + " ");
    EXPECT_EQ(get(dir1() + "notes2.dat").size(), 256u * (c.count + 1u));
  }
  EXPECT_TRUE(shown("ErrorG").empty());
}

// The last two records a file can hold are taken side by side; the next note finds the
// file full and the run ends before anything is written past record 32767.
TEST_F(AllocTest, ANoteMayEndOnTheLastRecordAndNoFurther) {
  put(dir1() + "notes2.dat", test::Concat({HeaderBytes(" 32765", 256), Bytes(256, 0)}));
  OpenNotesFile(run, kNotes1, dir1());
  const std::vector<std::string> twoRecords = {std::string(100, 'b'), std::string(151, 'c')};
  int16_t first = 0, written = 0;
  SaveNotes(run, kNotes1, 2, twoRecords, first, written);
  EXPECT_EQ(first, 32766);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(run.paf.NumNote1, 32767);
  EXPECT_EQ(header("notes2.dat").substr(0, 7), " 32767 ");
  const size_t size = get(dir1() + "notes2.dat").size();
  EXPECT_EQ(size, 256u * 32768u);
  EXPECT_THROW(SaveNotes(run, kNotes1, 2, twoRecords, first, written), ProgramEnd);
  EXPECT_EQ(get(dir1() + "notes2.dat").size(), size);
}

TEST_F(AllocTest, LoopingFreeNoteChainIsReportedAndNotFollowed) {
  notes1(45, {{1, 40}, {40, 41}, {41, 40}});
  int16_t next = 0;
  EXPECT_EQ(NoteRecNumber(run, next), 40);
  EXPECT_EQ(next, 41);
  EXPECT_EQ(NoteRecNumber(run, next), 41);
  EXPECT_EQ(next, 46);  // 41 leads back to 40, which is in use now
  EXPECT_EQ(shown("ErrorG").size(), 1u);
  EXPECT_EQ(NoteRecNumber(run, next), 46);

  // Records given back by a caller that relinks the free chain are reusable again.
  WriteNotes(run, kNotes1, 1, MakeNote(1, 40, ""));
  EXPECT_EQ(NoteRecNumber(run, next), 40);
  EXPECT_EQ(shown("ErrorG").size(), 1u);

  notes1(45, {{1, 1}});  // the head naming itself
  EXPECT_EQ(NoteRecNumber(run, next), 46);
  EXPECT_EQ(shown("ErrorG").size(), 2u);
}

}  // namespace
}  // namespace kl
