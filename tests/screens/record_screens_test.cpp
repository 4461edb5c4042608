// The family, individual and marriage screens, compared row by row with the page
// they must give.
#include "ui/screens/record_screens.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/run.h"
#include "paf/dates.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "report/format.h"
#include "report/log.h"
#include "screens/paf_fixture.h"
#include "support/scripted_terminal.h"

namespace kl {
namespace {

using test::OpenAs;
using test::rowText;
using test::ScriptedTerminal;
using test::TempDir;

// Name numbers of the Source #1 name table.
enum : int16_t {
  kSmith = 1, kJohn, kMary, kJones, kBoston, kSuffolk, kMass, kUsa, kWilliam, kSarah, kLogan, kHenry,
  kLastName
};

IndivRec Person(int16_t rin, int16_t surname, int16_t given, char sex) {
  IndivRec r = EmptyIndiv(rin);
  r.Sex = sex;
  r.NameNo[0] = surname;
  r.NameNo[1] = given;
  return r;
}

class RecordScreens : public ::testing::Test {
 protected:
  RecordScreens() : run(&term) {
    run.settings.MaxNameSize = 40;
    CreateNameTables(run);
    const char* texts[] = {"",       "Smith",   "John",          "Mary", "Jones",   "Boston", "Suffolk",
                           "Massachusetts", "USA", "William", "Sarah", "LOGAN", "Henry"};
    for (int16_t n = 1; n < kLastName; ++n) StoreNameText(run, n, texts[n]);
    run.paf.NumNames1 = kLastName - 1;
    run.console.color(run.settings.ColText, run.settings.ColBackground);
    run.console.cls();
  }

  // Source #1: John Smith married to Mary Jones, son of William Smith and Sarah.
  void WriteSource1() {
    IndivRec john = Person(1, kSmith, kJohn, 'M');
    john.BirthDate = MakeDate4(1850, 3, 5);
    john.BirthPlace = {kBoston, kSuffolk, kMass, kUsa};
    john.ChrDate = MakeDate4(1850, 4, 1, qual::About);
    john.ChrPlace = {kBoston, 0, 0, kUsa};
    john.DeathDate = MakeDate4(1901, 12, 24, qual::Before);
    john.IdNumber = {'A', '-', '1', '7', 0, 'x', 'x', 0, 0, 0};
    john.OwnMrin = 1;
    john.ParentMrin = 2;
    IndivRec mary = Person(2, kJones, kMary, 'F');
    mary.OwnMrin = 1;
    IndivRec william = Person(3, kSmith, kWilliam, 'M');
    william.OwnMrin = 2;
    IndivRec sarah = Person(4, 0, kSarah, 'F');
    sarah.OwnMrin = 2;
    IndivRec henry = Person(5, kSmith, kHenry, 'M');
    henry.ParentMrin = 1;
    test::WriteIndivFile(dir.file("i1.dat"), {john, mary, william, sarah, henry});

    MarrRec m1 = EmptyMarr(1);
    m1.Husband = 1;
    m1.Wife = 2;
    m1.LastChild = 5;
    m1.MarrDate = MakeDate4(1875, 6, 12);
    m1.MarrPlace = {kBoston, kSuffolk, kMass, kUsa};
    m1.SealDate = MakeDate3(1880, 1, 2);
    m1.SealTemple = kLogan;
    m1.WifeNextMrin = 3;
    m1.Divorced = 'N';
    MarrRec m2 = EmptyMarr(2);
    m2.Husband = 3;
    m2.Wife = 4;
    m2.LastChild = 1;
    m2.HusbNextMrin = 3;
    MarrRec m3 = EmptyMarr(3);
    m3.Husband = 3;
    m3.Wife = 2;
    test::WriteMarrFile(dir.file("m1.dat"), {m1, m2, m3});
    OpenAs(run, fileno::Indiv1, dir.file("i1.dat"), 5);
    OpenAs(run, fileno::Marr1, dir.file("m1.dat"), 3);
  }

  // Source #2 in its own name numbers: 1 Smith, 2 William, 3 Sarah.
  void WriteSource2() {
    run.paf.NumNames2 = 3;
    run.paf.NameCross[1] = kSmith;
    run.paf.NameCross[2] = kWilliam;
    run.paf.NameCross[3] = kSarah;
    IndivRec william = Person(7, 1, 2, 'M');
    william.OwnMrin = 1;
    IndivRec sarah = Person(8, 1, 3, 'F');
    sarah.OwnMrin = 1;
    std::vector<IndivRec> people(8, EmptyIndiv(0));
    for (int i = 0; i < 8; ++i) people[i].Sex = 'D';
    people[6] = william;
    people[7] = sarah;
    test::WriteIndivFile(dir.file("i2.dat"), people);
    MarrRec m = EmptyMarr(1);
    m.Husband = 7;
    m.Wife = 8;
    m.Divorced = 'Y';
    test::WriteMarrFile(dir.file("m2.dat"), {m});
    OpenAs(run, fileno::Indiv2, dir.file("i2.dat"), 8);
    OpenAs(run, fileno::Marr2, dir.file("m2.dat"), 1);
  }

  std::string row(int r, int from = 1, int to = kCols) { return rowText(run.console.page(0), r, from, to); }

  ScriptedTerminal term;
  kl::Run run;
  TempDir dir;
};

// The record number is the format field " _######": five places, "%" when it does not fit.
TEST_F(RecordScreens, RecordNumbersShowAsTheirFormatField) {
  WriteSource1();
  for (int16_t n : {int16_t{1}, int16_t{12345}, int16_t{32767}, int16_t{-1}, int16_t{-9999}, int16_t{-10000},
                    int16_t{-32768}}) {
    IndivRec rec;
    rec.Rin = n;
    rec.Sex = 'M';
    DisplayIndiv1(run, 4, fileno::Indiv1, rec, 0);
    const std::string shown = FormatUsing(" _######", {static_cast<double>(n)});
    EXPECT_EQ(row(4, 1, 9), shown + std::string(9 - shown.size(), ' ')) << n;
  }
}

TEST_F(RecordScreens, IndividualScreenShowsEveryRowInBothHalves) {
  WriteSource1();
  WriteSource2();
  IndivRec john, william;
  ReadIndiv(run, fileno::Indiv1, 1, john);
  ReadIndiv(run, fileno::Indiv2, 7, william);
  NameCrossIndiv(run, william);
  DisplayIndiv1(run, 4, fileno::Indiv1, john, 0);
  DisplayIndiv2(run, 4, fileno::Indiv2, william);

  const std::vector<std::string> expected = {
      " #    1                               RIN                             #    7    ",
      "SMITH, John                          NAME SMITH, William                        ",
      "A-17                                 ID #                                       ",
      " 5 Mar 1850                       BIRTH DATE                                    ",
      "Boston, Suffolk, Massachusetts, USA  PLACE , , ,                                ",
      " About  1 Apr 1850             CHRISTENING DATE                                 ",
      "Boston, , , USA                      PLACE , , ,                                ",
      "Before  24 Dec 1901               DEATH DATE                                    ",
      ", , ,                                PLACE , , ,                                ",
      "                                  BURIAL DATE                                   ",
      ", , ,                                PLACE , , ,                                ",
      "JONES, Mary                         SPOUSE SMITH, Sarah                         ",
      ", Sarah                             MOTHER Not Available                        ",
      "SMITH, William                      FATHER Not Available                        ",
  };
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) EXPECT_EQ(row(4 + i), expected[i]) << "row " << 4 + i;
  // The divider goes on below the labelled rows, in the titles colour.
  EXPECT_EQ(row(18, 39, 39), "*");
  EXPECT_EQ(row(23, 39, 39), "*");
  EXPECT_EQ(test::rowFg(run.console.page(0), 5, 38, 41), std::string(4, "0123456789ABCDEF"[run.settings.ColTitles]));
}

TEST_F(RecordScreens, IndividualScreenMarksDeletedMissingAndUnknownSex) {
  WriteSource1();
  WriteSource2();
  IndivRec deleted = Person(3, kSmith, kJohn, 'D');
  DisplayIndiv1(run, 4, fileno::Indiv1, deleted, 0);
  DisplayIndiv2(run, 4, fileno::Indiv2, EmptyIndiv(0));
  EXPECT_EQ(row(5), "Not Available, D                                 Not Available, 0               ");
  EXPECT_EQ(row(4), std::string(kCols, ' '));  // no labels, no divider
  EXPECT_EQ(row(6), std::string(kCols, ' '));

  run.console.cls();
  IndivRec unknown = Person(1, kSmith, kJohn, 'U');
  unknown.OwnMrin = 1;  // married all the same: with no sex there is no spouse to show
  DisplayIndiv1(run, 4, fileno::Indiv1, unknown, 0);
  EXPECT_EQ(row(15, 1, 44), "Not Available                       SPOUSE  ");
}

TEST_F(RecordScreens, MarriageScreenShowsEveryRowInBothHalves) {
  WriteSource1();
  WriteSource2();
  MarrRec m1, m2;
  ReadMarrg(run, fileno::Marr1, 1, m1);
  ReadMarrg(run, fileno::Marr2, 1, m2);
  NameCrossMarriag(run, m2);
  DisplayMarr1(run, 4, fileno::Marr1, fileno::Indiv1, m1, 0);
  DisplayMarr2(run, 4, fileno::Marr2, fileno::Indiv2, m2);

  const std::vector<std::string> expected = {
      " #    1                              MRIN                             #    1    ",
      "SMITH, John                         HUSBANDSMITH, William                       ",
      "JONES, Mary                          WIFE  SMITH, Sarah                         ",
      " 12 Jun 1875                     MARRIAGE DATE                                  ",
      "Boston, Suffolk, Massachusetts, US   PLACE, , ,                                 ",
      " 2 Jan 1880                      SEALING DATE                                   ",
      "LOGAN                               TEMPLE                                      ",
      "N                                  DIVORCED   Y                                 ",
      "Not Available               HUSBAND'S OTHER SPOUSESNot Available                ",
      "                                      *                                         ",
      "                                      *                                         ",
      "SMITH, William               WIFE'S OTHER SPOUSES Not Available                 ",
      "                                      *                                         ",
      "                                      *                                         ",
      "SMITH, Henry                      LAST CHILD Not Available                      ",
  };
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) EXPECT_EQ(row(4 + i), expected[i]) << "row " << 4 + i;
}

// After a change the compare steps show Source #1 again on its own. The label frames
// reach into some value fields (HUSBAND, PLACE, MARRIAGE DATE and HUSBAND'S OTHER
// SPOUSES of Source #2, BURIAL DATE of Source #2, WIFE'S OTHER SPOUSES of Source #1):
// no half may lose a letter to the labels of the other.
class HalfDrawnAgain : public RecordScreens {
 protected:
  HalfDrawnAgain() {
    // Names long enough to fill every field.
    StoreNameText(run, kSmith, "Smithington-Hale");
    StoreNameText(run, kWilliam, "William Frederic");
    WriteSource1();
    WriteSource2();
  }
  std::vector<std::string> rows(int from, int to) {
    std::vector<std::string> r;
    for (int i = from; i <= to; ++i) r.push_back(row(i));
    return r;
  }
};

TEST_F(HalfDrawnAgain, MarriageScreenKeepsBothHalvesWhole) {
  MarrRec m1, m2;
  ReadMarrg(run, fileno::Marr1, 1, m1);
  ReadMarrg(run, fileno::Marr2, 1, m2);
  NameCrossMarriag(run, m2);
  m2.MarrDate = MakeDate4(1876, 1, 1, qual::Before);  // a date text without a leading blank
  m2.MarrPlace = {kBoston, 0, 0, 0};
  DisplayMarr1(run, 4, fileno::Marr1, fileno::Indiv1, m1, 0);
  DisplayMarr2(run, 4, fileno::Marr2, fileno::Indiv2, m2);
  EXPECT_EQ(row(15, 1, 29), "SMITHINGTON-HALE, William Fre");  // all 29 characters
  EXPECT_EQ(row(5, 44, 76), "SMITHINGTON-HALE, William Frederi");
  EXPECT_EQ(row(7, 47, 52), "Before");
  EXPECT_EQ(row(8, 43, 48), "Boston");
  EXPECT_EQ(row(12, 52, 64), "Not Available");
  const std::vector<std::string> whole = rows(4, 18);
  DisplayMarr1(run, 4, fileno::Marr1, fileno::Indiv1, m1, 0);
  EXPECT_EQ(rows(4, 18), whole);
}

TEST_F(HalfDrawnAgain, IndividualScreenKeepsBothHalvesWhole) {
  IndivRec john, william;
  ReadIndiv(run, fileno::Indiv1, 1, john);
  ReadIndiv(run, fileno::Indiv2, 7, william);
  NameCrossIndiv(run, william);
  william.BurialDate = MakeDate4(1890, 2, 3, qual::Before);
  DisplayIndiv1(run, 4, fileno::Indiv1, john, 0);
  DisplayIndiv2(run, 4, fileno::Indiv2, william);
  EXPECT_EQ(row(13, 46, 51), "Before");
  const std::vector<std::string> whole = rows(4, 17);
  DisplayIndiv1(run, 4, fileno::Indiv1, john, 0);
  EXPECT_EQ(rows(4, 17), whole);
}

// Children are handed over youngest first; the screen lists them oldest first.
std::vector<IndivRec> Children(int n) {
  std::vector<IndivRec> kids;
  for (int k = n; k >= 1; --k) kids.push_back(Person(static_cast<int16_t>(100 + k), kSmith, kJohn, 'M'));
  return kids;
}

class FamilyScreen : public RecordScreens {
 protected:
  FamilyScreen() {
    // One given name per child number, so that each row names its child.
    for (int16_t k = 1; k <= 20; ++k) StoreNameText(run, static_cast<int16_t>(kLastName + k - 1),
                                                  "Child" + std::to_string(k) + "-abcdefgh");
    run.paf.NumNames1 = static_cast<int16_t>(kLastName + 19);
  }
  // Child k (1 = oldest) named "SMITH, Child<k>-abcdefgh".
  std::vector<IndivRec> Kids(int n) {
    std::vector<IndivRec> kids = Children(n);
    for (int i = 0; i < n; ++i) kids[i].NameNo[1] = static_cast<int16_t>(kLastName + ((n - 1 - i) % 20));
    return kids;
  }
  static std::string Name(int k) { return "SMITH, Child" + std::to_string((k - 1) % 20 + 1) + "-abcdefgh"; }
  static std::string Fit(const std::string& s, size_t w) {
    std::string f = s.substr(0, std::min(s.size(), w));
    f.resize(w, ' ');
    return f;
  }
};

TEST_F(FamilyScreen, SixteenChildrenFillOneColumn) {
  DisplayFamily(run, 4, 1, 9, Person(1, kSmith, kJohn, 'M'), Person(2, kJones, kMary, 'F'), 16, Kids(16));
  EXPECT_EQ(row(5, 1, 36), Fit("SMITH, John   ", 36));
  EXPECT_EQ(row(6, 1, 36), Fit("JONES, Mary   ", 36));
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(row(7 + k, 1, 38), " " + Fit(Name(k), 36) + " ") << "child " << k;
  EXPECT_EQ(row(24), std::string(kCols, ' '));
}

TEST_F(FamilyScreen, SeventeenChildrenGoToTwoColumnsWithMarks) {
  DisplayFamily(run, 4, 40, 9, Person(1, kSmith, kJohn, 'M'), Person(2, kJones, kMary, 'F'), 17, Kids(17));
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(row(7 + k, 40, 58), " " + Fit(Name(k), 17) + " ") << "child " << k;
  EXPECT_EQ(row(8, 59, 78), "* " + Fit(Name(17), 17) + " ");
  EXPECT_EQ(test::rowFg(run.console.page(0), 8, 59, 59), std::string(1, "0123456789ABCDEF"[run.settings.ColTitles]));
  EXPECT_EQ(row(9, 59, 80), std::string(22, ' '));
}

TEST_F(FamilyScreen, MoreChildrenThanTwoColumnsHoldAreReportedAndCut) {
  term.key('r');  // Return from the counted error
  DisplayFamily(run, 4, 1, 9, Person(1, kSmith, kJohn, 'M'), Person(2, kJones, kMary, 'F'), 33, Kids(33));
  EXPECT_EQ(run.counters.XError, 1);
  EXPECT_EQ(row(23, 20, 39), "* " + Fit(Name(32), 17) + " ");
  EXPECT_EQ(row(24), std::string(kCols, ' '));
  EXPECT_TRUE(term.exhausted());
}

TEST_F(FamilyScreen, LineOutOfRangeIsReportedAndDrawsNothing) {
  term.key('r');
  DisplayFamily(run, 20, 1, 9, Person(1, kSmith, kJohn, 'M'), Person(2, kJones, kMary, 'F'), 0, {});
  EXPECT_EQ(run.counters.XError, 1);
  EXPECT_EQ(row(21), std::string(kCols, ' '));
  bool shown = false;
  for (const Page& p : term.presented())
    for (int r = 1; r <= kRows; ++r)
      if (rowText(p, r).find(" Line Number = 20, out of range in DisplayFamily ") != std::string::npos) shown = true;
  EXPECT_TRUE(shown);
}

TEST_F(FamilyScreen, PrintFamilyToDocLogsTheCouple) {
  const std::string log = dir.file("fam.log");
  run.settings.LogFile = log;
  OpenLog(run, false);
  run.settings.PrintFamily = 1;
  DisplayFamily(run, 4, 40, 12, Person(7, kSmith, kJohn, 'M'), Person(8, kJones, kMary, 'F'), 0, {});
  run.settings.PrintFamily = 0;
  DisplayFamily(run, 4, 1, 13, Person(1, kSmith, kJohn, 'M'), Person(2, kJones, kMary, 'F'), 0, {});
  CloseLog(run);
  std::ifstream in(log, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "  Source #2  -  12 \r\n    SMITH, John    -  7\r\n    JONES, Mary    -  8\r\n");
}

}  // namespace
}  // namespace kl
