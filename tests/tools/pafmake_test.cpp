// pafmake from GEDCOM to a data-file set, read back through the data-file layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run.h"
#include "paf/paf.h"
#include "platform/cp437.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace kl::test {
namespace {

using Bytes = std::vector<uint8_t>;

const std::string kFixture = std::string(KINLOOM_SOURCE_DIR) + "/tests/tools/family.ged";

template <size_t N>
Bytes B(const std::array<char, N>& a) {
  return Bytes(a.begin(), a.end());
}
Bytes B(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

// A file set made by pafmake and opened as Source #2 (read-only) through the paf layer.
class MadeFileSet : public ::testing::Test {
 protected:
  void make(const std::string& ged) {
    const test::ToolRun r = RunTool("pafmake", {ged, out_.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    stderr_ = r.err;
    dir_ = out_.path().string() + "/";
    run.settings.NoteLines = 100;
    run.settings.NoteRecsPerIndiv = 20;
    OpenMarrFile(run, kMarr2, dir_);
    OpenIndivFile(run, kIndiv2, dir_);
    OpenNameFile(run, kNames2, dir_);
    OpenNotesFile(run, kNotes2, dir_);
  }
  ~MadeFileSet() override { CloseDataFiles(run); }

  IndivRec indiv(int16_t rin) {
    IndivRec r;
    ReadIndiv(run, kIndiv2, rin, r);
    return r;
  }
  MarrRec marr(int16_t mrin) {
    MarrRec r;
    ReadMarrg(run, kMarr2, mrin, r);
    return r;
  }
  std::vector<std::string> noteLines(int16_t first) {
    std::vector<NoteRec> recs;
    int16_t n = 0, count = 0;
    NoteChain(run, kNotes2, first, n, recs, 20);
    std::vector<std::string> lines;
    NotesToString(run, std::span<const NoteRec>(recs.data(), static_cast<size_t>(n)), count, lines);
    lines.resize(static_cast<size_t>(count));
    return lines;
  }
  std::string nameText(int16_t no, int16_t* less = nullptr, int16_t* greater = nullptr) {
    int16_t l = 0, g = 0;
    std::string t;
    RdName(run, kNames2, no, l, t, g);
    if (less) *less = l;
    if (greater) *greater = g;
    return UpToNul(t);
  }

  TempDir out_;
  std::string dir_, stderr_;
  test::ScriptedTerminal term;  // no keys: any dialog fails the test
  kl::Run run{&term};
};

TEST_F(MadeFileSet, IndividualRecordHoldsEveryFieldAtItsOffset) {
  make(kFixture);
  const Bytes expected = {1,    0,    2,    0,    3, 0, 0, 0, 0, 0,        // surname Smith, John, William
                          'M',                                             //
                          0x73, 0xA1, 0x96, 0x00, 4, 0, 5, 0, 6, 0, 7, 0,  // born 5 Mar 1850, four place levels
                          0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  // no christening
                          0x78, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,  // died about 1920
                          0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  // no burial
                          0x75, 0x83, 0x32, 8,    0,                       // baptised 12 Jun 1880, temple SLAKE
                          0x00, 0x07, 0x00, 0,    0,                       // endowment submitted
                          0x00, 0x0B, 0x80, 0,    0,                       // sealed to parents: BIC
                          0,    0,    1,    0,    0, 0,                    // next older, own MRIN 1, parents
                          'A',  '-',  '1',  '7',  0, 0, 0, 0, 0, 0,        // ID #
                          2,    0};                                        // notes from record 2
  ASSERT_EQ(expected.size(), 92u);
  const Bytes file = test::ReadBytes(dir_ + "INDIV2.DAT");
  ASSERT_GE(file.size(), 2u * 92);
  EXPECT_EQ(Bytes(file.begin() + 92, file.begin() + 184), expected);
  // Header: seven records, the deleted chain starts at RIN 6.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 21), " 7" + std::string(9, ' ') + " 6" + std::string(8, ' '));
  EXPECT_EQ(file.size(), 8u * 92);
}

TEST_F(MadeFileSet, DatesNamesAndFamilyLinksReadBack) {
  make(kFixture);
  EXPECT_EQ(run.paf.NumIndiv2, 7);
  EXPECT_EQ(run.paf.NumMarr2, 3);
  EXPECT_EQ(run.paf.NumNames2, 15);
  EXPECT_EQ(run.paf.NumNote2, 5);

  const IndivRec mary = indiv(2), anna = indiv(3), peter = indiv(4), eve = indiv(5);
  EXPECT_EQ(B(mary.ChrDate), B({0x73, 0xB0, 0x00, 0x00}));      // before 1851
  EXPECT_EQ(B(anna.BirthDate), B({0x6A, 0x40, 0x02, 0x01}));    // 1700/01
  EXPECT_EQ(B(peter.BurialDate), B({0x76, 0xD2, 0x0F, 0x00}));  // after 3 Apr 1901
  // "smith" finds the name Smith; TITL is the fifth name part.
  EXPECT_EQ(peter.NameNo, (std::array<int16_t, 5>{1, 12, 0, 0, 13}));
  EXPECT_EQ(nameText(13), "Dr.");
  EXPECT_EQ(peter.Sex, 'M');
  EXPECT_EQ(mary.Sex, 'F');

  // Children oldest first in CHIL order: the last one is LastChild, each names the one before.
  const MarrRec f1 = marr(1), f2 = marr(2);
  EXPECT_EQ(f1.LastChild, 4);
  EXPECT_EQ(peter.NextOlder, 3);
  EXPECT_EQ(anna.NextOlder, 0);
  EXPECT_EQ(peter.ParentMrin, 1);
  EXPECT_EQ(anna.ParentMrin, 1);
  // John's chain in FAMS order: F1 then F2.
  EXPECT_EQ(indiv(1).OwnMrin, 1);
  EXPECT_EQ(f1.HusbNextMrin, 2);
  EXPECT_EQ(f2.HusbNextMrin, 0);
  EXPECT_EQ(mary.OwnMrin, 1);
  EXPECT_EQ(f1.WifeNextMrin, 0);
  EXPECT_EQ(eve.OwnMrin, 2);
  EXPECT_EQ(f2.Husband, 1);
  EXPECT_EQ(f2.Wife, 5);

  const Bytes marrImage = {1, 0, 2, 0, 4,    0,    0x75, 0x30, 0x86, 0x00, 4, 0, 0, 0,
                           6, 0, 0, 0, 0x00, 0x07, 0x80, 0,    0,    2,    0, 0, 0, 'N'};
  const Bytes mfile = test::ReadBytes(dir_ + "MARR2.DAT");
  EXPECT_EQ(Bytes(mfile.begin() + 28, mfile.begin() + 56), marrImage);
}

TEST_F(MadeFileSet, DeletedAndFreeChainsFollowTheFileOrder) {
  make(kFixture);
  EXPECT_EQ(run.paf.FirstDeleted[kIndiv2], 6);
  EXPECT_EQ(indiv(6).Sex, 'D');
  EXPECT_EQ(indiv(6).NameNo[0], 7);
  EXPECT_EQ(indiv(7).Sex, 'D');
  EXPECT_EQ(indiv(7).NameNo[0], 0);
  EXPECT_EQ(run.paf.FirstDeleted[kMarr2], 3);
  EXPECT_EQ(marr(3).Husband, 0);

  NoteRec head, a, b;
  ReadNotes(run, kNotes2, 1, head);
  ReadNotes(run, kNotes2, 4, a);
  ReadNotes(run, kNotes2, 5, b);
  EXPECT_EQ(head.NoteLink, 4);
  EXPECT_EQ(a.NoteLink, 5);
  EXPECT_EQ(b.NoteLink, 0);
  EXPECT_EQ(run.paf.FirstDeleted[kNotes2], 0);
}

TEST_F(MadeFileSet, NotesComeBackAsTheirLines) {
  make(kFixture);
  EXPECT_EQ(noteLines(indiv(1).NotePtr), (std::vector<std::string>{"", "First line", "second", "", "Third"}));
  EXPECT_EQ(indiv(2).NotePtr, 3);
  EXPECT_EQ(noteLines(3), (std::vector<std::string>{"", "A note kept as its own record"}));
  EXPECT_EQ(indiv(3).NotePtr, 0);
}

TEST_F(MadeFileSet, NameTreeIsBuiltAsTheProgramInsertsNames) {
  make(kFixture);
  // Names in the order met: Smith 1, John 2, William 3, Springfield 4, Sangamon 5,
  // Illinois 6, USA 7, SLAKE 8, Jones 9, Mary 10 ...
  int16_t less = 0, greater = 0;
  EXPECT_EQ(nameText(1, &less, &greater), "Smith");
  EXPECT_EQ(less, 2);
  EXPECT_EQ(greater, 3);
  EXPECT_EQ(nameText(2, &less, &greater), "John");
  EXPECT_EQ(less, 6);
  EXPECT_EQ(greater, 5);
  EXPECT_EQ(nameText(5, &less, &greater), "Sangamon");
  EXPECT_EQ(less, 9);
  EXPECT_EQ(greater, 8);
  EXPECT_EQ(nameText(9, &less, &greater), "Jones");
  EXPECT_EQ(greater, 10);
  // The text ends with a zero byte and zero fill.
  const Bytes names = test::ReadBytes(dir_ + "NAME2.DAT");
  EXPECT_EQ(Bytes(names.begin() + 21, names.begin() + 42),
            B({2, 0, 'S', 'm', 'i', 't', 'h', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}));
}

TEST_F(MadeFileSet, TitleSubmitterAndBaseNumbers) {
  make(kFixture);
  int16_t extra = -1, baseRin = 0, baseMrin = 0;
  EXPECT_EQ(ReadReportTitle(run, dir_, extra, baseRin, baseMrin), "Fixture family");
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(baseRin, 1);
  EXPECT_EQ(baseMrin, 1);
  std::string l1, l2, l3, l4, l5;
  EXPECT_EQ(ReadSubmitter(run, dir_, l1, l2, l3, l4, l5), "Ann Archivist");
  EXPECT_EQ(l1, "1 Main Street");
  EXPECT_EQ(l2, "Springfield");
}

TEST_F(MadeFileSet, UnknownTagIsSkippedWithAWarningNamingItsLine) {
  make(kFixture);
  const int line = LineOf(ReadText(kFixture), "1 _XYZ not one of ours");
  ASSERT_GT(line, 0);
  EXPECT_NE(stderr_.find("family.ged:" + std::to_string(line) + ": warning: tag _XYZ"), std::string::npos) << stderr_;
}

TEST_F(MadeFileSet, AskedRecordNumbersLeaveDeletedHoles) {
  TempDir src;
  WriteText(src / "order.ged",
            "0 @A@ INDI\n1 NAME A /X/\n1 _RIN 5\n"
            "0 @B@ INDI\n1 NAME B /X/\n"
            "0 @C@ INDI\n1 _DEL\n"
            "0 @H@ INDI\n1 SEX M\n1 FAMS @F2@\n1 FAMS @F1@\n"
            "0 @W@ INDI\n1 SEX F\n1 FAMS @F1@\n"
            "0 @F1@ FAM\n1 HUSB @H@\n1 WIFE @W@\n"
            "0 @F2@ FAM\n1 HUSB @H@\n1 _MRIN 4\n"
            "0 TRLR\n");
  make(src / "order.ged");
  // B takes 1, C 2, H 3, W 4, A asked for 5: deleted chain C, then nothing left over.
  EXPECT_EQ(run.paf.NumIndiv2, 5);
  EXPECT_EQ(nameText(indiv(5).NameNo[1]), "A");
  EXPECT_EQ(nameText(indiv(1).NameNo[1]), "B");
  EXPECT_EQ(run.paf.FirstDeleted[kIndiv2], 2);
  EXPECT_EQ(indiv(2).NameNo[0], 0);
  // F1 takes MRIN 1, F2 asked for 4: 2 and 3 are deleted, chained in number order.
  EXPECT_EQ(run.paf.NumMarr2, 4);
  EXPECT_EQ(run.paf.FirstDeleted[kMarr2], 2);
  EXPECT_EQ(marr(2).Husband, 3);
  EXPECT_EQ(marr(3).Husband, 0);
  // The husband's chain follows his FAMS lines (F2 first), not the file order of the families.
  EXPECT_EQ(indiv(3).OwnMrin, 4);
  EXPECT_EQ(marr(4).HusbNextMrin, 1);
  EXPECT_EQ(marr(1).HusbNextMrin, 0);
  EXPECT_EQ(indiv(4).OwnMrin, 1);
  const test::ToolRun check = RunTool("pafdump", {"--check", out_.path().string()});
  EXPECT_EQ(check.status, 0) << check.out;
}

// Date texts go into the packed fields as their parts say.
TEST(PafmakeDates, EveryFormOfTheSubsetIsStored) {
  struct Case {
    const char* text;
    Date4 want;
  } cases[] = {
      {"5 MAR 1850", MakeDate4(1850, 3, 5)},
      {"  5  mar  1850 ", MakeDate4(1850, 3, 5)},
      {"MAR 1850", MakeDate4(1850, 3, 0)},
      {"1850", MakeDate4(1850, 0, 0)},
      {"12 JAN", MakeDate4(0, 1, 12)},
      {"ABT 1850", MakeDate4(1850, 0, 0, qual::About)},
      {"BEF 5 MAR 1850", MakeDate4(1850, 3, 5, qual::Before)},
      {"AFT DEC 1850", MakeDate4(1850, 12, 0, qual::After)},
      {"EST 1850", MakeDate4(1850, 0, 0, qual::About)},
      {"1700/01", MakeDate4(1700, 0, 0, qual::None, 1)},
      {"1699/00", MakeDate4(1699, 0, 0, qual::None, 1)},
      {"11 FEB 1815/1816", MakeDate4(1815, 2, 11, qual::None, 1)},
      {"29 FEB 1700", MakeDate4(1700, 2, 29)},
      {"INT 5 MAR 1850 (from a letter)", MakeDate4(1850, 3, 5)},
      {"@#DJULIAN@ 1 JAN 1700", MakeDate4(1700, 1, 1)},
      {"BET 1850 AND 1860", Date4{}},  // a range has no form in the files: skipped
      {"(about the time of the flood)", Date4{}},
  };
  std::string ged;
  for (size_t i = 0; i < std::size(cases); ++i)
    ged += "0 @I" + std::to_string(i + 1) + "@ INDI\n1 BIRT\n2 DATE " + cases[i].text + "\n";
  ged += "0 TRLR\n";
  TempDir src, out;
  WriteText(src / "dates.ged", ged);
  const test::ToolRun r = RunTool("pafmake", {src / "dates.ged", out.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes file = test::ReadBytes(out / "INDIV2.DAT");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const size_t off = (i + 1) * 92 + 11;
    ASSERT_LE(off + 4, file.size());
    EXPECT_EQ(Bytes(file.begin() + static_cast<long>(off), file.begin() + static_cast<long>(off + 4)), B(cases[i].want))
        << cases[i].text;
  }
  EXPECT_NE(r.err.find("date ranges and periods are not supported"), std::string::npos) << r.err;
}

TEST(PafmakeDates, OrdinanceStatusWordsTakeTheirCodes) {
  struct Case {
    const char* lines;
    Date3 want;
  } cases[] = {
      {"2 STAT SUBMITTED", MakeOrdinanceStatus(ord::Submitted)},
      {"2 STAT CLEARED", MakeOrdinanceStatus(ord::Cleared)},
      {"2 STAT UNCLEARED", MakeOrdinanceStatus(ord::Uncleared)},
      {"2 STAT COMPLETED", MakeOrdinanceStatus(ord::Completed)},
      {"2 DATE 4 MAY 1973\n2 STAT COMPLETED", MakeDate3(1973, 5, 4)},  // a completed one keeps its date
      {"2 STAT CANCELED", MakeOrdinanceStatus(ord::Cancelled)},
      {"2 STAT STILLBORN", MakeOrdinanceStatus(ord::Stillborn)},
      {"2 STAT INFANT", MakeOrdinanceStatus(ord::Infant)},
      {"2 STAT DNS/CAN", MakeOrdinanceStatus(ord::DnsCan)},
      {"2 STAT DNS", MakeOrdinanceStatus(ord::DoNotSeal)},
      {"2 STAT BIC", MakeOrdinanceStatus(ord::Bic)},
      {"2 DATE CHILD", MakeOrdinanceStatus(ord::Child)},
      {"2 DATE ABT 1890", MakeDate3(1890, 0, 0, qual::About)},
  };
  std::string ged;
  for (size_t i = 0; i < std::size(cases); ++i)
    ged += "0 @I" + std::to_string(i + 1) + "@ INDI\n1 ENDL\n" + cases[i].lines + "\n";
  ged += "0 TRLR\n";
  TempDir src, out;
  WriteText(src / "ords.ged", ged);
  const test::ToolRun r = RunTool("pafmake", {src / "ords.ged", out.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes file = test::ReadBytes(out / "INDIV2.DAT");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const size_t off = (i + 1) * 92 + 64;
    EXPECT_EQ(Bytes(file.begin() + static_cast<long>(off), file.begin() + static_cast<long>(off + 3)), B(cases[i].want))
        << cases[i].lines;
  }
}

// Malformed input: an error naming the line, exit status 1, and nothing written.
TEST(PafmakeErrors, MalformedInputIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* what;
    const char* ged;
    int line;
  } cases[] = {
      {"no level number", "0 HEAD\nHEAD again\n0 TRLR\n", 2},
      {"level jump", "0 HEAD\n1 SOUR x\n3 VERS 1\n0 TRLR\n", 3},
      {"record without xref", "0 INDI\n1 NAME A /B/\n0 TRLR\n", 1},
      {"xref twice", "0 @I1@ INDI\n0 @I1@ INDI\n0 TRLR\n", 2},
      {"link to nothing", "0 @I1@ INDI\n1 FAMS @F9@\n0 TRLR\n", 2},
      {"no such day", "0 @I1@ INDI\n1 BIRT\n2 DATE 31 APR 1850\n0 TRLR\n", 3},
      {"not a date", "0 @I1@ INDI\n1 DEAT\n2 DATE soon\n0 TRLR\n", 3},
      {"status as an event date", "0 @I1@ INDI\n1 BIRT\n2 DATE CHILD\n0 TRLR\n", 3},
      {"unknown status", "0 @I1@ INDI\n1 BAPL\n2 STAT MAYBE\n0 TRLR\n", 3},
      {"year out of range", "0 @I1@ INDI\n1 BIRT\n2 DATE 5000\n0 TRLR\n", 3},
      {"FAMS against HUSB/WIFE", "0 @I1@ INDI\n1 FAMS @F1@\n0 @I2@ INDI\n0 @F1@ FAM\n1 HUSB @I2@\n0 TRLR\n", 2},
      {"record number asked twice", "0 @I1@ INDI\n1 _RIN 3\n0 @I2@ INDI\n1 _RIN 3\n0 TRLR\n", 3},
      {"link to a deleted record", "0 @I1@ INDI\n1 _DEL\n0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n", 4},
      {"child of its own family", "0 @I1@ INDI\n1 FAMS @F1@\n1 FAMC @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n", 3},
  };
  for (const Case& c : cases) {
    TempDir src, out;
    WriteText(src / "bad.ged", c.ged);
    WriteText(out / "INDIV2.DAT", "keep me");
    const test::ToolRun r = RunTool("pafmake", {src / "bad.ged", out.path().string()});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("bad.ged:" + std::to_string(c.line) + ": error"), std::string::npos) << c.what << "\n"
                                                                                              << r.err;
    EXPECT_EQ(ReadText(out / "INDIV2.DAT"), "keep me") << c.what;
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out.path())) ++files;
    EXPECT_EQ(files, 1u) << c.what;
  }
}

TEST(PafmakeFiles, ReplacesAFileOfTheSameNameInOtherCase) {
  TempDir out;
  WriteText(out / "indiv2.dat", "old");
  const test::ToolRun r = RunTool("pafmake", {kFixture, out.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(out.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MARR2.DAT", "NAMADD2.DAT", "NAME2.DAT", "NOTES2.DAT", "REPTITL2.DAT",
                                             "indiv2.dat"}));
  EXPECT_EQ(test::ReadBytes(out / "indiv2.dat").size(), 8u * 92);
}

TEST(PafmakeFiles, HelpAndWrongArguments) {
  const test::ToolRun help = RunTool("pafmake", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: pafmake"), std::string::npos);
  EXPECT_EQ(RunTool("pafmake", {kFixture}).status, 2);
  const test::ToolRun missing = RunTool("pafmake", {"/nonexistent/x.ged", "/tmp"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "pafmake: /nonexistent/x.ged: no such file\n");
}

TEST(PafmakeFiles, MakesTheLastFolderOnlyAndOnlyWhenTheInputIsSound) {
  TempDir scratch;
  // A mistyped path: nothing is made along it.
  const std::string deep = scratch / "typo/deep/dir";
  const test::ToolRun typo = RunTool("pafmake", {"--quiet", kFixture, deep});
  EXPECT_EQ(typo.status, 2);
  EXPECT_EQ(typo.err, "pafmake: " + scratch / "typo/deep" + ": no such folder; " + deep +
                          " is not made (make the folder above it first)\n");
  EXPECT_FALSE(std::filesystem::exists(scratch / "typo"));
  // Input with an error: the new folder is not left behind empty.
  WriteText(scratch / "bad.ged", "0 HEAD\n0 @I1@ INDI\n1 BIRT\n2 DATE 32 JAN 1900\n0 TRLR\n");
  EXPECT_EQ(RunTool("pafmake", {scratch / "bad.ged", scratch / "new"}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(scratch / "new"));
  // A new folder inside an existing one is made, with and without a trailing slash.
  for (const std::string& out : {scratch / "new", scratch / "other/"}) {
    const test::ToolRun r = RunTool("pafmake", {"--quiet", kFixture, out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(out) / "INDIV2.DAT")) << out;
  }
  test::WriteText(scratch / "plain", "");
  EXPECT_EQ(RunTool("pafmake", {"--quiet", kFixture, scratch / "plain"}).err,
            "pafmake: " + scratch / "plain" + ": not a folder\n");
}

// Warnings found late (by the linking of families, or a title made at the end of a
// record) are printed among the others by their line.
TEST(PafmakeWarnings, ComeInTheOrderOfTheirLines) {
  TempDir scratch;
  WriteText(scratch / "order.ged",
            "0 HEAD\n"
            "0 @F1@ FAM\n"
            "1 CHIL @I1@\n"  // 3: a child without FAMC, found when linking
            "0 @I1@ INDI\n"  // 4: a title longer than 16, found at the record's end
            "1 NAME Ann /Bell/\n"
            "1 TITL Countess of Somewhere Far\n"
            "1 _XYZ x\n"  // 7: an unknown tag, found while reading
            "0 TRLR\n");
  const test::ToolRun r = RunTool("pafmake", {scratch / "order.ged", scratch / "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<int> lines;
  for (size_t at = r.err.find("order.ged:"); at != std::string::npos; at = r.err.find("order.ged:", at + 1))
    if (std::isdigit(static_cast<unsigned char>(r.err[at + 10]))) lines.push_back(std::stoi(r.err.substr(at + 10)));
  EXPECT_EQ(lines, (std::vector<int>{3, 4, 7})) << r.err;
}

// Texts in letters that code page 437 lacks: the nearest letters it has, and every
// person concerned named. Letters it has stay as they are, without a word.
TEST_F(MadeFileSet, LettersTheDataFilesLackAreWrittenAsTheNearestOnesAndNamed) {
  struct Case {
    const char* name;     // NAME as written (UTF-8)
    const char* surname;  // as stored, shown as UTF-8
    const char* given;
    bool changed;
  } cases[] = {
      {"Søren /Rønne/", "Rønne", "Søren", false},  // placeholder, set below
      {"Łukasz /Wałęsa/", "Walesa", "Lukasz", true},
      {"José /Müller/", "Müller", "José", false},
      {"Дмитрий /ЖУКОВ/", "ZHUKOV", "Dmitriy", true},
      {"Юлия /Щербакова/", "Shcherbakova", "Yuliya", true},
      {"Γεώργιος /Παπαδόπουλος/", "Papadopoulos", "Georgios", true},
      {"Ștefan /Ionescu/", "Ionescu", "Stefan", true},
      {"Rene\u0301 /Dupont/", "Dupont", "René", false},  // an accent as a mark of its own: the letter the code page has
      {"Zo\u0306e /Dupont/", "Dupont", "Zoe", true},     // ... or the bare letter
      {"محمد /علي/", "???", "????", true},               // no Latin form here: still named
  };
  cases[0] = {"Søren /Rønne/", "Ronne", "Soren", true};
  TempDir in;
  std::string ged = "0 HEAD\n1 CHAR UTF-8\n";
  for (size_t k = 0; k < std::size(cases); ++k)
    ged += "0 @I" + std::to_string(k + 1) + "@ INDI\n1 NAME " + cases[k].name + "\n";
  WriteText(in / "names.ged", ged + "0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n");  // the paf layer wants one marriage
  make(in / "names.ged");
  size_t changed = 0;
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const IndivRec r = indiv(static_cast<int16_t>(k + 1));
    EXPECT_EQ(cp437ToUtf8(nameText(r.NameNo[0])), c.surname) << c.name;
    EXPECT_EQ(cp437ToUtf8(nameText(r.NameNo[1])), c.given) << c.name;
    const std::string warning = "names.ged:" + std::to_string(2 * k + 4) + ": warning: NAME \"" + c.name + "\"";
    EXPECT_EQ(stderr_.find(warning) != std::string::npos, c.changed) << c.name << "\n" << stderr_;
    if (c.changed) {
      EXPECT_NE(stderr_.find("@I" + std::to_string(k + 1) + "@ " + c.name), std::string::npos) << c.name;
      ++changed;
    }
  }
  EXPECT_NE(stderr_.find(std::to_string(changed) + " people have texts with letters written as the nearest ones"),
            std::string::npos)
      << stderr_;
}

// The older character sets of GEDCOM files go the same way: ANSEL writes its accents
// before their letters, Windows-1252 is the usual meaning of ANSI.
TEST_F(MadeFileSet, AnselAndAnsiTextsKeepTheirLettersOrTheNearestOnes) {
  struct Case {
    const char* charset;
    const char* surname;  // as written, in the file's own bytes
    const char* stored;   // as stored, shown as UTF-8
  } cases[] = {
      {"ANSEL", "M\xE8uller", "Müller"},
      {"ANSEL",
       "Jos\xE2"
       "e",
       "José"},
      {"ANSEL",
       "Wa\xB1\xF1"
       "esa",
       "Walesa"},
      {"ANSEL", "R\xB2nne", "Ronne"},
      {"ANSI", "M\xFCller", "Müller"},
      {"ANSI", "R\xF8nne", "Ronne"},
      {"ANSI", "\x8Akoda", "Skoda"},
  };
  for (const Case& c : cases) {
    TempDir in;
    WriteText(in / "old.ged", std::string("0 HEAD\n1 CHAR ") + c.charset + "\n0 @I1@ INDI\n1 NAME Ann /" + c.surname +
                                  "/\n0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n");
    make(in / "old.ged");
    EXPECT_EQ(cp437ToUtf8(nameText(indiv(1).NameNo[0])), c.stored) << c.charset << " " << c.stored;
    EXPECT_EQ(stderr_.find("1 person has texts with letters written as the nearest ones") != std::string::npos,
              std::string_view(c.stored) != "Müller" && std::string_view(c.stored) != "José")
        << stderr_;
    CloseDataFiles(run);
  }
}

TEST_F(MadeFileSet, ASuffixOrPrefixWrittenTwiceIsOneTitle) {
  TempDir in;
  WriteText(in / "titles.ged",
            "0 HEAD\n"
            "0 @I1@ INDI\n1 NAME John /Smith/ Sr.\n2 NSFX Sr.\n"
            "0 @I2@ INDI\n1 NAME Dr. Ann /Lee/\n2 NPFX Dr.\n"
            "0 @I3@ INDI\n1 NAME Dr. Carl /Kane/ Jr.\n2 NPFX dr.\n2 NSFX Jr.\n1 TITL Sir\n"
            "0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n");
  make(in / "titles.ged");
  struct {
    int16_t rin;
    const char* given;
    const char* title;
  } want[] = {{1, "John", "Sr."}, {2, "Ann", "Dr."}, {3, "Carl", "dr. Jr. Sir"}};
  for (const auto& w : want) {
    const IndivRec r = indiv(w.rin);
    EXPECT_EQ(nameText(r.NameNo[1]), w.given) << w.rin;
    EXPECT_EQ(r.NameNo[2], 0) << w.rin;
    EXPECT_EQ(nameText(r.NameNo[4]), w.title) << w.rin;
  }
}

}  // namespace
}  // namespace kl::test
