/*
 * Checks the opening, reading and writing of the data files of two sources, with real files in the
 * fixture's two directories. Odd file numbers belong to Source #1, which may be written and whose
 * absent files are created; even numbers belong to Source #2, which is only read. Tests put bytes
 * in place, open them through a Run, act, and compare what is on disk with what they expect. The
 * ReadCacheTest cases add that reads agree with earlier writes, even when two numbers name one
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/program_end.h"
#include "paf/paf.h"
#include "paf_fixture.h"

namespace kl {
namespace {

using test::Bytes;
using test::HeaderBytes;

class FilesTest : public test::PafTest {};

TEST_F(FilesTest, WriteFileStoresPaddedDecimalFieldsAndKeepsTheRestOfRecord0) {
  // The fill bytes show how far the write reaches: fields of 11 and 10 bytes replace the first 21,
  // leaving 92 - 21 = 71 bytes of record 0 and the whole of record 1.
  Bytes rec0(92, 0xAB);
  Bytes rec1(92, 0x11);
  put(dir1() + "indiv2.dat", test::Concat({rec0, rec1}));
  OpenIndivFile(run, kIndiv1, dir1());
  WriteFile(run, kIndiv1, 345, 0);
  const Bytes after = get(dir1() + "indiv2.dat");
  ASSERT_EQ(after.size(), 184u);
  EXPECT_EQ(std::string(after.begin(), after.begin() + 21),
            " 345       "
            " 0        ");
  EXPECT_EQ(Bytes(after.begin() + 21, after.end()), test::Concat({Bytes(71, 0xAB), rec1}));

  int16_t count = 0;
  RdFileHeader(run, kIndiv1, count);
  EXPECT_EQ(count, 345);
  EXPECT_EQ(run.paf.NumIndiv1, 345);
  EXPECT_EQ(run.paf.FirstDeleted[3], 0);
}

TEST_F(FilesTest, WriteFileDebugLabelsAndSource2IsNeverWritten) {
  const char* names[] = {"",           "marr2.dat",  "marr2.dat", "indiv2.dat", "indiv2.dat",
                         "notes2.dat", "notes2.dat", "name2.dat", "name2.dat"};
  for (int16_t f = 1; f <= 8; ++f) {
    const std::string dir = f % 2 ? dir1() : dir2();
    put(dir + names[f], HeaderBytes(" 5          0", RecordLength(f)));
  }
  OpenMarrFile(run, kMarr1, dir1());
  OpenMarrFile(run, kMarr2, dir2());
  OpenIndivFile(run, kIndiv1, dir1());
  OpenIndivFile(run, kIndiv2, dir2());
  OpenNotesFile(run, kNotes1, dir1());
  OpenNotesFile(run, kNotes2, dir2());
  OpenNameFile(run, kNames1, dir1());
  OpenNameFile(run, kNames2, dir2());
  startLog(true);
  // Eight calls leave six log lines: the name files, 7 and 8, log nothing here. In the stored
  // fields a negative number has its sign where a positive one has a blank, as in -2 beside 7.
  for (int16_t f = 1; f <= 8; ++f) WriteFile(run, f, 7, -2);
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "DeBug:  Write Header #OrigMarrige  7 -2 ",
                            "ERROR - Write Header #MergMarrige  7 -2 ",
                            "DeBug:  Write Header #OrigIndiv  7 -2 ",
                            "ERROR - Write Header #MergIndiv  7 -2 ",
                            "DeBug:  Write Header #OrigNotes  7 -2 ",
                            "ERROR - Write Header #MergNotes  7 -2 ",
                        }));
  for (int16_t f = 1; f <= 8; ++f) {
    const std::string dir = f % 2 ? dir1() : dir2();
    const Bytes b = get(dir + names[f]);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 21),
              f % 2 ? " 7         -2        " : std::string(" 5          0") + std::string(8, '\0'))
        << f;
  }
  EXPECT_EQ(shown("ErrorG").size(), 4u);  // the refused writes to Source #2
}

TEST_F(FilesTest, ReadingHeaders) {
  put(dir1() + "marr2.dat", HeaderBytes(" 345        17", 28));
  // A zeroed header record holds no digits: its count reads as 0 and is reported on opening, while
  // the -3 further down also gives 0 but adds no report.
  put(dir1() + "indiv2.dat", Bytes(92, 0));
  OpenMarrFile(run, kMarr1, dir1());
  EXPECT_EQ(run.paf.NumMarr1, 345);
  EXPECT_EQ(run.paf.FirstDeleted[1], 17);
  EXPECT_TRUE(shown("ErrorG").empty());

  OpenIndivFile(run, kIndiv1, dir1());
  EXPECT_EQ(run.paf.NumIndiv1, 0);
  EXPECT_EQ(shown("ErrorG"), (std::vector<std::string>{"Missing data files or incorrect path statement"}));
  EXPECT_EQ(run.CurrentFile, dir1() + "INDIV2.DAT");

  put(dir1() + "notes2.dat", HeaderBytes("-3", 256));
  OpenNotesFile(run, kNotes1, dir1());
  EXPECT_EQ(run.paf.NumNote1, 0);
  EXPECT_EQ(shown("ErrorG").size(), 1u) << "a negative count is left to the header-count check";

  // The 99 shows that a refused file number leaves the caller's count alone.
  int16_t count = 99;
  RdFileHeader(run, 9, count);
  EXPECT_EQ(shown("ErrorG").back(), "NUM=  9 out of range in RdFileHeader");
  EXPECT_EQ(count, 99);
}

// A count that does not fit its file would place new records over old ones (or at
// negative numbers): reported with the numbers, and a Compare run goes on with the
// records the file holds.
TEST_F(FilesTest, HeaderCountsThatDoNotFitTheirFilesAreReported) {
  // A count fits when it is no greater than the number of whole records after the header. With
  // count 3 and 2 records plus 50 bytes, the file is 3 * 92 + 50 = 326 bytes: three whole records,
  // less one for the header, so 3 is one too many.
  struct Case {
    const char* name;
    Bytes field;  // the first 11 bytes of record 0
    int records;  // data records after the header
    int extraBytes;
    const char* misfit;  // part of the report, or null when the count fits
  };
  auto text = [](const std::string& t) {
    Bytes b(t.begin(), t.end());
    b.resize(11, ' ');
    return b;
  };
  const Case cases[] = {
      {"fits", text(" 3"), 3, 0, nullptr},
      {"fewer than held", text(" 2"), 3, 0, nullptr},
      {"part record at the end", text(" 2"), 2, 50, nullptr},
      {"empty new file", Bytes(11, 0), 0, 0, nullptr},
      {"past the end", text(" 5"), 3, 0, "header counts 5, the file holds 3 records"},
      {"past a part record", text(" 3"), 2, 50, "header counts 3, the file holds 2 records"},
      {"negative", text("-3"), 3, 0, "header counts-3, the file holds 3 records"},
      {"all 0xFF", Bytes(11, 0xFF), 3, 0, "header count is no number, the file holds 3 records"},
      {"junk after digits", text(" 3x"), 3, 0, "no number"},
  };
  for (int compare = 0; compare <= 1; ++compare) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (compare ? " (Compare)" : " (Merge)"));
      // A fresh Run for each case keeps the error count, the stored misfits and the open files of
      // one case out of the next. The terminal is declared first so that it outlives the Run that
      // points to it.
      test::ScriptedTerminal t;
      kl::Run r(&t);
      for (int i = 0; i < 20; ++i) t.key('r');  // "Return to program" in every dialog
      r.settings.CompareMode = static_cast<int16_t>(compare);
      Bytes file = c.field;
      file.resize(92, 0);
      file.resize(92 * (c.records + 1) + c.extraBytes, 'x');
      put(dir1() + "indiv2.dat", file);
      OpenIndivFile(r, kIndiv1, dir1());
      const std::vector<std::string> misfits = CheckHeaderCounts(r);
      if (!c.misfit) {
        EXPECT_TRUE(misfits.empty()) << (misfits.empty() ? "" : misfits[0]);
        continue;
      }
      ASSERT_EQ(misfits.size(), 1u);
      EXPECT_NE(misfits[0].find("Source #1 INDIV2.DAT: "), std::string::npos) << misfits[0];
      EXPECT_NE(misfits[0].find(c.misfit), std::string::npos) << misfits[0];
      EXPECT_EQ(r.paf.HeaderMisfits, misfits);
      EXPECT_EQ(r.counters.XError, 1) << "a counted error";
      // Never taken as 0 for the run: a Merge is refused, a Compare counts what is there.
      if (compare) {
        // In a Compare the count gives way to the number of records present: 5 becomes 3, and so
        // does -3.
        EXPECT_EQ(r.paf.NumIndiv1, c.records);
      }
      EXPECT_EQ(get(dir1() + "indiv2.dat"), file) << "nothing is written";
      CloseDataFiles(r);
    }
  }
}

TEST_F(FilesTest, FileNamesAreMatchedWithoutRegardToCase) {
  put(dir2() + "INDIV2.DAT", HeaderBytes(" 12", 92));
  OpenIndivFile(run, kIndiv2, dir2());
  EXPECT_EQ(run.paf.NumIndiv2, 12);
  EXPECT_FALSE(exists(dir2() + "indiv2.dat"));
}

TEST_F(FilesTest, AbsentFilesCreatedOnlyForSource1) {
  std::vector<int> trapped;
  // With a trap set, the error code goes to it and the open call returns. Here 53 comes from an
  // absent file and 76 from an absent directory, which is an error for Source #1 too.
  run.hooks.commonErrorTrap = [&](int code) { trapped.push_back(code); };
  OpenNotesFile(run, kNotes2, dir2());
  EXPECT_FALSE(exists(dir2() + "notes2.dat"));
  EXPECT_EQ(trapped, (std::vector<int>{53}));
  EXPECT_EQ(run.paf.NumNote2, 0);

  OpenNotesFile(run, kNotes1, dir1());
  EXPECT_TRUE(exists(dir1() + "notes2.dat"));
  EXPECT_EQ(get(dir1() + "notes2.dat").size(), 0u);
  EXPECT_EQ(trapped.size(), 1u);

  OpenMarrFile(run, kMarr1, dir1() + "missing/");
  EXPECT_EQ(trapped.back(), 76);
  EXPECT_EQ(run.CurrentFile, dir1() + "missing/MARR2.DAT");
}

TEST_F(FilesTest, OpenRefusesAFileNumberOfAnotherFile) {
  // File number 1 is in range but belongs to the marriage file, and 9 is out of range. Neither
  // call may fall back on another file: number 1 stays closed and neither name checked below is
  // created.
  OpenIndivFile(run, kMarr1, dir1());
  OpenNotesFile(run, 9, dir1());
  EXPECT_FALSE(run.paf.files[1].isOpen());
  EXPECT_FALSE(exists(dir1() + "marr2.dat"));
  EXPECT_FALSE(exists(dir1() + "indiv2.dat"));
  EXPECT_TRUE(screenShowed("File number 9 out of range in OpenNotesFile"));
}

TEST_F(FilesTest, OpenFailureWithoutTheTrapEndsTheProgram) {
  EXPECT_THROW(OpenIndivFile(run, kIndiv2, dir2()), ProgramEnd);
}

TEST_F(FilesTest, Source2IsOpenedReadOnly) {
  const Bytes before = test::Concat({HeaderBytes(" 1", 92), Bytes(92, 0x41)});
  put(dir2() + "indiv2.dat", before);
  // Without write permission, an open that asked for writing would fail for an ordinary user.
  std::filesystem::permissions(dir2() + "indiv2.dat", std::filesystem::perms::owner_read);
  OpenIndivFile(run, kIndiv2, dir2());
  EXPECT_EQ(run.paf.NumIndiv2, 1);
  IndivRec rec;
  ReadIndiv(run, kIndiv2, 1, rec);
  WriteIndiv(run, kIndiv2, 1, EmptyIndiv(1));
  EXPECT_EQ(get(dir2() + "indiv2.dat"), before);
  EXPECT_EQ(shown("ErrorG").size(), 1u);
}

TEST_F(FilesTest, ReportTitleAndSubmitter) {
  Bytes title(92 * 2, 0);
  // Record 1 starts at byte 92: 80 characters of title, then numbers at 80, 84 and 88, set here
  // through their low bytes. The trailing blank belongs to the title and must survive.
  for (int i = 0; i < 80; ++i) title[92 + i] = 'T';
  title[92 + 79] = ' ';
  title[92 + 80] = 7;
  title[92 + 84] = 1;
  title[92 + 88] = 2;
  put(dir1() + "REPTITL2.DAT", title);
  int16_t extra = 0, baseRin = 0, baseMrin = 0;
  const std::string t = ReadReportTitle(run, dir1(), extra, baseRin, baseMrin);
  EXPECT_EQ(t, std::string(79, 'T') + " ");
  EXPECT_EQ(extra, 7);
  EXPECT_EQ(baseRin, 1);
  EXPECT_EQ(baseMrin, 2);
  EXPECT_TRUE(screenShowed("Base MRIN not equal to 1"));
  // Has to be checked before the next call, whose absent file does bring this message up.
  EXPECT_FALSE(screenShowed("Base RIN not equal to 1"));
  EXPECT_EQ(run.CurrentFile, dir1() + "REPTITL2.DAT");

  EXPECT_EQ(ReadReportTitle(run, dir2(), extra, baseRin, baseMrin), "");
  EXPECT_TRUE(screenShowed("Base RIN not equal to 1"));
  EXPECT_FALSE(exists(dir2() + "reptitl2.dat"));

  Bytes sub(224 * 2, 0);
  const std::string texts[] = {"Ann Submitter", "Line one", "Line two", "Line three", "City", "Country"};
  // Offsets within record 1, which starts at byte 224. The zeros left after each text must not
  // show up in the strings read back.
  const int offs[] = {0, 41, 82, 123, 164, 190};
  for (int k = 0; k < 6; ++k)
    for (size_t i = 0; i < texts[k].size(); ++i) sub[224 + offs[k] + i] = static_cast<uint8_t>(texts[k][i]);
  put(dir1() + "namadd2.dat", sub);
  std::string l1, l2, l3, l4, l5;
  EXPECT_EQ(ReadSubmitter(run, dir1(), l1, l2, l3, l4, l5), "Ann Submitter");
  EXPECT_EQ((std::vector<std::string>{l1, l2, l3, l4, l5}),
            (std::vector<std::string>{"Line one", "Line two", "Line three", "City", "Country"}));
  EXPECT_EQ(ReadSubmitter(run, dir2(), l1, l2, l3, l4, l5), "");
  EXPECT_EQ(l1, "");
}

TEST_F(FilesTest, FailedWriteIsReportedNotIgnored) {
  // On Linux, writes to /dev/full fail for want of space while reads give zeros, so the open goes
  // through and the write of record 1 is what fails.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::filesystem::create_symlink("/dev/full", dir1() + "indiv2.dat");
  std::vector<int> trapped;
  run.hooks.commonErrorTrap = [&](int code) { trapped.push_back(code); };
  OpenIndivFile(run, kIndiv1, dir1());
  IndivRec rec = EmptyIndiv(1);
  rec.Sex = 'M';
  WriteIndiv(run, kIndiv1, 1, rec);
  EXPECT_EQ(trapped, (std::vector<int>{61}));
  run.hooks.commonErrorTrap = nullptr;
  EXPECT_THROW(WriteIndiv(run, kIndiv1, 1, rec), ProgramEnd);
}

TEST_F(FilesTest, Source2CountsAboveTheTableSizesAreReported) {
  run.settings.MaxIndivSize = 50;
  run.paf.NumIndiv2 = 50;
  EXPECT_TRUE(CheckSource2Sizes(run));
  run.paf.NumIndiv2 = 51;
  EXPECT_FALSE(CheckSource2Sizes(run));
  EXPECT_EQ(shown("ErrorG").size(), 1u);
}

}  // namespace
}  // namespace kl

namespace kl {
namespace {

class ReadCacheTest : public test::PafTest {};

TEST_F(ReadCacheTest, ReadsSeeEveryWriteEvenThroughTheOtherFileNumber) {
  // Source #2 named the same directory as Source #1: one file under two numbers.
  put(dir1() + "indiv2.dat", test::Concat({HeaderBytes(" 800", 92), Bytes(92 * 800, 0)}));
  OpenIndivFile(run, kIndiv1, dir1());
  OpenIndivFile(run, kIndiv2, dir1());
  IndivRec r;
  ReadIndiv(run, kIndiv2, 700, r);  // fills the block that holds 700..712
  // Reading under both numbers before the write means that a block kept for either one could turn
  // stale.
  ReadIndiv(run, kIndiv1, 700, r);
  r.Sex = 'F';
  r.NotePtr = 4321;
  WriteIndiv(run, kIndiv1, 700, r);
  r.NotePtr = 99;
  // Record 1200 lies past the 800 held. The header is record 0, so the file must end at (1200 + 1)
  // * 92 bytes.
  WriteIndiv(run, kIndiv1, 1200, r);  // beyond the end: the file grows
  IndivRec a, b, c;
  ReadIndiv(run, kIndiv2, 700, a);
  ReadIndiv(run, kIndiv1, 700, b);
  ReadIndiv(run, kIndiv1, 1200, c);
  EXPECT_EQ(a.NotePtr, 4321);
  EXPECT_EQ(b.NotePtr, 4321);
  EXPECT_EQ(c.NotePtr, 99);
  EXPECT_EQ(c.Sex, 'F');
  EXPECT_EQ(get(dir1() + "indiv2.dat").size(), 92u * 1201);
}

TEST_F(ReadCacheTest, ReadsAgreeWithTheFileAcrossManyBlocks) {
  // Reads and writes spread over more 64 KB blocks than the cache keeps, records lying
  // across two blocks, and record 0: every read must give what was last written,
  // through the other file number too when it names the same file, and never when it
  // names another file with the same offsets.
  constexpr int kRecords = 6000;  // 256-byte notes: some 23 blocks
  constexpr size_t kLen = kNoteRecLen;
  for (const bool sameFile : {true, false}) {
    SCOPED_TRACE(sameFile ? "one file under two numbers" : "two files");
    std::mt19937 rng(7);
    Bytes one(kLen * (kRecords + 1)), two(one.size());
    for (uint8_t& b : one) b = static_cast<uint8_t>(rng());
    for (uint8_t& b : two) b = static_cast<uint8_t>(rng());
    const std::string dir = sameFile ? dir1() : dir2();
    put(dir1() + "notes2.dat", one);
    if (!sameFile) put(dir2() + "notes2.dat", two);
    // With one file this refers to the same model, so a write under number 5 is expected at once
    // under number 6. With two files the second model must stay as it began.
    Bytes& model2 = sameFile ? one : two;
    OpenNotesFile(run, kNotes1, dir1());
    OpenNotesFile(run, kNotes2, dir);
    // Records up to 20 past the original end come up, so writes can grow the file and reads can
    // run past it. Operations 0 to 2 write, 3 to 5 read under number 5, and 6 to 9 read under
    // number 6.
    std::uniform_int_distribution<int> rec(0, kRecords + 20), op(0, 9);
    Bytes got(kLen), put5(kLen);
    for (int step = 0; step < 4000; ++step) {
      // Record 0 and the records about the block edges come up often.
      int r = rec(rng);
      if (step % 7 == 0) r = 0;
      // 256 records of 256 bytes fill 64 KB, so a multiple of 256 starts a block. This line wins
      // over the one above: at step 77, r is first 0 and then 256 * (1 + 0) = 256.
      if (step % 11 == 0) r = 256 * (1 + r % 20);
      const int o = op(rng);
      if (o < 3) {
        for (uint8_t& b : put5) b = static_cast<uint8_t>(rng());
        ASSERT_TRUE(WriteRecord(run, kNotes1, r, put5));
        const size_t end = kLen * static_cast<size_t>(r + 1);
        // The model grows first, with zeros in the gap, as the file is expected to do when a write
        // lands past its end.
        if (one.size() < end) one.resize(end, 0);
        std::copy(put5.begin(), put5.end(), one.begin() + static_cast<std::ptrdiff_t>(kLen * r));
      } else {
        const int16_t f = o < 6 ? 5 : 6;
        ASSERT_TRUE(ReadRecord(run, f, r, got));
        const Bytes& m = f == 5 ? one : model2;
        // Bytes beyond the end are expected as zeros: a read there succeeds and must clear what
        // the buffer held before.
        Bytes want(kLen, 0);
        for (size_t i = 0; i < kLen; ++i) {
          const size_t at = kLen * static_cast<size_t>(r) + i;
          if (at < m.size()) want[i] = m[at];
        }
        ASSERT_EQ(got, want) << "step " << step << ", file " << f << ", record " << r;
      }
    }
    // Closed before the bytes on disk are compared, and before the next pass puts new files in
    // place.
    CloseDataFile(run, kNotes1);
    CloseDataFile(run, kNotes2);
    EXPECT_EQ(get(dir1() + "notes2.dat"), one);
    if (!sameFile) {
      EXPECT_EQ(get(dir2() + "notes2.dat"), two);
    }
  }
}

}  // namespace
}  // namespace kl
