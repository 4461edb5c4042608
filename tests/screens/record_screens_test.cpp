// The family, individual and marriage screens, compared row by row with the page
// they must give.
#include "screens/record_screens.h"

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
#include "support/paf_files.h"
#include "support/scripted_terminal.h"
#include "ui/toolkit.h"

namespace kl {
namespace {

using test::OpenAs;
using test::rowText;
using test::ScriptedTerminal;
using test::TempDir;

// Name numbers of the Source #1 name table.
enum : int16_t {
  // Numbers run from 1 in the order of the texts array in the RecordScreens constructor, so a name
  // added here needs its text at the same place there. Zero is left free to mean no name.
  kSmith = 1,
  kJohn,
  kMary,
  kJones,
  kBoston,
  kSuffolk,
  kMass,
  kUsa,
  kWilliam,
  kSarah,
  kLogan,
  kHenry,
  // One past the last name: the bound of the loop that stores the texts, and the first number
  // FamilyScreen can use for its children.
  kLastName
};

// Names are given as numbers of the name table. A surname of 0 leaves that part empty, which the
// screens show as ", Sarah". The links and dates stay as EmptyIndiv sets them until a test fills
// them in.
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
    // The empty text at index 0 is never stored; it keeps each index equal to its name number,
    // from kSmith = 1 to kHenry = 12.
    const char* texts[] = {"",    "Smith",   "John",  "Mary",  "Jones", "Boston", "Suffolk", "Massachusetts",
                           "USA", "William", "Sarah", "LOGAN", "Henry"};
    for (int16_t n = 1; n < kLastName; ++n) StoreNameText(run, n, texts[n]);
    run.paf.NumNames1 = kLastName - 1;
    run.console.color(run.settings.ColText, run.settings.ColBackground);
    run.console.cls();
  }

  // Both sources written, and the pair of the individual screen read as a run reads it:
  // John (Source #1) and William (Source #2, his names crossed to Source #1's).
  void ReadPair(IndivRec& john, IndivRec& william) {
    WriteSource1();
    WriteSource2();
    ReadIndiv(run, kIndiv1, 1, john);
    ReadIndiv(run, kIndiv2, 7, william);
    // Has to follow the read: the record in the file carries Source #2's numbers, where 2 is
    // William, while in Source #1's table 2 is John.
    NameCrossIndiv(run, william);
  }

  // Source #1: John Smith married to Mary Jones, son of William Smith and Sarah.
  void WriteSource1() {
    // John has the fullest record: a plain date, two with qualifiers, a place with its middle
    // parts missing and no burial, so that one screen shows each form.
    IndivRec john = Person(1, kSmith, kJohn, 'M');
    john.BirthDate = MakeDate4(1850, 3, 5);
    john.BirthPlace = {kBoston, kSuffolk, kMass, kUsa};
    john.ChrDate = MakeDate4(1850, 4, 1, qual::About);
    john.ChrPlace = {kBoston, 0, 0, kUsa};
    john.DeathDate = MakeDate4(1901, 12, 24, qual::Before);
    // The text ends at the first zero: "A-17" is shown and the x's after it must not appear.
    john.IdNumber = {'A', '-', '1', '7', 0, 'x', 'x', 0, 0, 0};
    // Marriage 1 leads to his spouse, marriage 2 to his parents. The screens find both through the
    // marriage file, so these numbers must agree with the records written below.
    john.OwnMrin = 1;
    john.ParentMrin = 2;
    IndivRec mary = Person(2, kJones, kMary, 'F');
    mary.OwnMrin = 1;
    IndivRec william = Person(3, kSmith, kWilliam, 'M');
    william.OwnMrin = 2;
    // No surname, to show that the comma is still printed before the given name.
    IndivRec sarah = Person(4, 0, kSarah, 'F');
    sarah.OwnMrin = 2;
    IndivRec henry = Person(5, kSmith, kHenry, 'M');
    henry.ParentMrin = 1;
    // Records lie in the order of their numbers, so that record n is the n-th in the file.
    test::WriteIndivFile(dir.file("i1.dat"), {john, mary, william, sarah, henry});

    MarrRec m1 = EmptyMarr(1);
    m1.Husband = 1;
    m1.Wife = 2;
    m1.LastChild = 5;
    m1.MarrDate = MakeDate4(1875, 6, 12);
    m1.MarrPlace = {kBoston, kSuffolk, kMass, kUsa};
    m1.SealDate = MakeDate3(1880, 1, 2);
    // The temple is a name number as well, shown through the name table like a place.
    m1.SealTemple = kLogan;
    // Leads on to marriage 3, where Mary is the wife of William; he is what appears under the
    // wife's other spouses.
    m1.WifeNextMrin = 3;
    m1.Divorced = 'N';
    MarrRec m2 = EmptyMarr(2);
    m2.Husband = 3;
    m2.Wife = 4;
    m2.LastChild = 1;
    m2.HusbNextMrin = 3;
    // Joins William and Mary. Both chains can end up here: Mary's from marriage 1 and William's
    // from marriage 2.
    MarrRec m3 = EmptyMarr(3);
    m3.Husband = 3;
    m3.Wife = 2;
    test::WriteMarrFile(dir.file("m1.dat"), {m1, m2, m3});
    // Opened after they are written, with the number of records in each: five people, three
    // marriages.
    OpenAs(run, kIndiv1, dir.file("i1.dat"), 5);
    OpenAs(run, kMarr1, dir.file("m1.dat"), 3);
  }

  // Source #2 in its own name numbers: 1 Smith, 2 William, 3 Sarah.
  void WriteSource2() {
    run.paf.NumNames2 = 3;
    // Maps Source #2's name numbers to Source #1's: 2 becomes kWilliam, which is 9. The map covers
    // just these three names, so a test that wants places for this source sets them in Source #1's
    // numbers after crossing.
    run.paf.NameCross[1] = kSmith;
    run.paf.NameCross[2] = kWilliam;
    run.paf.NameCross[3] = kSarah;
    IndivRec william = Person(7, 1, 2, 'M');
    william.OwnMrin = 1;
    IndivRec sarah = Person(8, 1, 3, 'F');
    sarah.OwnMrin = 1;
    // People 7 and 8 must be the seventh and eighth records. The six before them are filler,
    // marked 'D' as deleted; the loop marks the last two as well, but they are then replaced.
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
    OpenAs(run, kIndiv2, dir.file("i2.dat"), 8);
    OpenAs(run, kMarr2, dir.file("m2.dat"), 1);
  }

  std::string row(int r, int from = 1, int to = kCols) { return rowText(run.console.page(0), r, from, to); }

  ScriptedTerminal term;
  kl::Run run;
  TempDir dir;
};

// The record number is the format field " _######": five places, "%" when it does not fit.
TEST_F(RecordScreens, RecordNumbersShowAsTheirFormatField) {
  WriteSource1();
  // The values lie on both sides of the five places: 32767 and -9999 just fit, -10000 needs six.
  for (int16_t n :
       {int16_t{1}, int16_t{12345}, int16_t{32767}, int16_t{-1}, int16_t{-9999}, int16_t{-10000}, int16_t{-32768}}) {
    IndivRec rec;
    rec.Rin = n;
    rec.Sex = 'M';
    DisplayIndiv1(run, 4, kIndiv1, rec);
    const std::string shown = FormatUsing(" _######", {static_cast<double>(n)});
    // Nine columns hold the longest result, the two leading characters, the percent sign and six
    // of number. Shorter ones are padded, so anything left over after the number would show up as
    // a difference.
    EXPECT_EQ(row(4, 1, 9), shown + std::string(9 - shown.size(), ' ')) << n;
  }
}

TEST_F(RecordScreens, IndividualScreenShowsEveryRowInBothHalves) {
  IndivRec john, william;
  ReadPair(john, william);
  DisplayIndiv1(run, 4, kIndiv1, john);
  DisplayIndiv2(run, 4, kIndiv2, william);

  // Fourteen rows, from 4 to 17. John's spouse, mother and father come by way of marriages 1 and
  // 2. William has a spouse but no parents' marriage, hence "Not Available" twice. A place with no
  // names still prints its three commas.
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
  // rowFg gives one hex digit for each cell. Columns 38 to 41 of row 5 are the four letters of
  // NAME.
  EXPECT_EQ(test::rowFg(run.console.page(0), 5, 38, 41), std::string(4, "0123456789ABCDEF"[run.settings.ColTitles]));
}

// Each label is put as CenterTitle puts it, in the titles colour over the divider, and
// the halves leave the text colours and the cursor after their last value.
TEST_F(RecordScreens, LabelsAreThoseOfCenterTitle) {
  IndivRec john, william;
  ReadPair(john, william);
  // Three colours that differ from each other and from the 7 on 0 used to clear the page, so a
  // cell drawn in the wrong colour cannot pass by chance.
  run.settings.ColTitles = 14;
  run.settings.ColText = 11;
  run.settings.ColBackground = 1;
  const char* labels[] = {"RIN",        "NAME",  "ID #",        "BIRTH DATE", "PLACE",  "CHRISTENING DATE", "PLACE",
                          "DEATH DATE", "PLACE", "BURIAL DATE", "PLACE",      "SPOUSE", "MOTHER",           "FATHER"};
  for (int half : {1, 2}) {
    SCOPED_TRACE(half);
    // Set back for each half: otherwise the second one could leave the right colours merely
    // because the first had set them.
    run.console.color(7, 0);
    run.console.cls();
    if (half == 1) DisplayIndiv1(run, 4, kIndiv1, john);
    else DisplayIndiv2(run, 4, kIndiv2, william);
    EXPECT_EQ(run.console.fg(), 11);
    EXPECT_EQ(run.console.bg(), 1);
    // Row 17 is the last of the fourteen rows that start at 4. The cursor stands just after the
    // value field: column 36 on the left, where the field is 35 wide, and 79 on the right.
    EXPECT_EQ(run.console.row(), 17);
    EXPECT_EQ(run.console.col(), half == 1 ? 36 : 79);
    // A copy, because the CenterTitle calls that follow write on the same page. If the labels were
    // already right, writing them again changes nothing, and the two pages agree in characters and
    // attributes.
    const Page drawn = run.console.page(0);
    for (int k = 0; k < 14; ++k) CenterTitle(run, static_cast<int16_t>(4 + k), labels[k]);
    const Page& titled = run.console.page(0);
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) {
        // ASSERT stops at the first cell that differs instead of reporting the rest of the page.
        ASSERT_EQ(drawn.at(r, c).ch, titled.at(r, c).ch) << r << " " << c;
        ASSERT_EQ(drawn.at(r, c).attr, titled.at(r, c).attr) << r << " " << c;
      }
  }
}

TEST_F(RecordScreens, IndividualScreenMarksDeletedMissingAndUnknownSex) {
  WriteSource1();
  WriteSource2();
  // The names are filled in, yet the mark 'D' alone makes the record unavailable: the name must
  // not be shown, just the mark after "Not Available".
  IndivRec deleted = Person(3, kSmith, kJohn, 'D');
  DisplayIndiv1(run, 4, kIndiv1, deleted);
  DisplayIndiv2(run, 4, kIndiv2, EmptyIndiv(0));
  EXPECT_EQ(row(5), "Not Available, D                                 Not Available, 0               ");
  EXPECT_EQ(row(4), std::string(kCols, ' '));  // no labels, no divider
  EXPECT_EQ(row(6), std::string(kCols, ' '));

  // Needed because the last two calls left text on row 5, and an unavailable record draws no
  // labels that would cover what was there.
  run.console.cls();
  IndivRec unknown = Person(1, kSmith, kJohn, 'U');
  unknown.OwnMrin = 1;  // married all the same: with no sex there is no spouse to show
  DisplayIndiv1(run, 4, kIndiv1, unknown);
  // Row 15 is the spouse row, 4 + 11. Marriage 1 does exist in the file, so it is the sex 'U' that
  // leads to "Not Available".
  EXPECT_EQ(row(15, 1, 44), "Not Available                       SPOUSE  ");
}

TEST_F(RecordScreens, MarriageScreenShowsEveryRowInBothHalves) {
  WriteSource1();
  WriteSource2();
  MarrRec m1, m2;
  ReadMarrg(run, kMarr1, 1, m1);
  ReadMarrg(run, kMarr2, 1, m2);
  // Like NameCrossIndiv, has to come between reading the Source #2 record and showing it.
  NameCrossMarriag(run, m2);
  DisplayMarr1(run, 4, kMarr1, kIndiv1, m1);
  DisplayMarr2(run, 4, kMarr2, kIndiv2, m2);

  // Fifteen rows, from 4 to 18. The left place has 34 columns here, one fewer than on the
  // individual screen, so "USA" loses its last letter. Each list of other spouses takes three
  // rows, and those without a name show just the divider.
  const std::vector<std::string> expected = {
      " #    1                              MRIN                             #    1    ",
      "SMITH, John                         HUSBAND SMITH, William                      ",
      "JONES, Mary                          WIFE  SMITH, Sarah                         ",
      " 12 Jun 1875                     MARRIAGE DATE                                  ",
      "Boston, Suffolk, Massachusetts, US   PLACE , , ,                                ",
      " 2 Jan 1880                      SEALING DATE                                   ",
      "LOGAN                               TEMPLE                                      ",
      "N                                  DIVORCED   Y                                 ",
      "Not Available               HUSBAND'S OTHER SPOUSES Not Available               ",
      "                                      *                                         ",
      "                                      *                                         ",
      "SMITH, William               WIFE'S OTHER SPOUSES Not Available                 ",
      "                                      *                                         ",
      "                                      *                                         ",
      "SMITH, Henry                      LAST CHILD Not Available                      ",
  };
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) EXPECT_EQ(row(4 + i), expected[i]) << "row " << 4 + i;
}

// Every field filled to its width, both halves: each label must read apart from both
// values, and each half must look the same whether it is drawn beside the other,
// alone, or again after the other (as the compare steps redraw Source #1 after a
// change).
class FullScreens : public RecordScreens {
 protected:
  // Runs after the base constructor, so the longer texts replace the short ones under the same
  // name numbers and the records need no change. Both sources are written here, which is why the
  // tests below read them without ReadPair.
  FullScreens() {
    StoreNameText(run, kSmith, "Smithington-Hale");
    StoreNameText(run, kWilliam, "William Frederic");
    // Twenty letters, four more than the individual screen shows of a given name: it ends there at
    // "Sarah Elizabeth-".
    StoreNameText(run, kSarah, "Sarah Elizabeth-Anne");
    StoreNameText(run, kBoston, "Heptonstall");
    WriteSource1();
    WriteSource2();
  }
  std::vector<std::string> rows(int from, int to) {
    std::vector<std::string> r;
    for (int i = from; i <= to; ++i) r.push_back(row(i));
    return r;
  }
  // Draws with Draw1 / Draw2 in each way and checks them against the screen drawn whole.
  template <class Draw1, class Draw2>
  void ExpectHalvesApart(const std::vector<std::string>& whole, Draw1 draw1, Draw2 draw2) {
    // The first row of whole is screen row 4, so 14 rows end at 17 and 15 rows at 18.
    const int last = 3 + static_cast<int>(whole.size());
    // Clears the page, runs the steps from left to right and returns the rows. Without the
    // clearing, text left by an earlier order could hide a cell that this one failed to draw.
    auto drawn = [&](auto... steps) {
      run.console.cls();
      (steps(), ...);
      return rows(4, last);
    };
    EXPECT_EQ(drawn(draw1, draw2), whole);
    // The reverse order shows whether the padding of one half's values runs over the label or the
    // other half, which would go unnoticed if the other half were always drawn last.
    EXPECT_EQ(drawn(draw2, draw1), whole);
    EXPECT_EQ(drawn(draw1, draw2, draw1), whole);
    EXPECT_EQ(drawn(draw1, draw2, draw2), whole);
    // Each half alone holds exactly its part of the whole: where both halves write a
    // cell (the labels, the divider) they agree, and together they make the whole.
    const std::vector<std::string> left = drawn(draw1), right = drawn(draw2);
    for (size_t r = 0; r < whole.size(); ++r) {
      const std::string &w = whole[r], &a = left[r], &b = right[r];  // these screens are plain ASCII
      for (size_t col = 0; col < w.size(); ++col) {
        // A blank cell may have been written or left alone, and the two cannot be told apart here.
        // So the halves are compared just where both show a character, such as the divider in
        // column 39.
        if (a[col] != ' ' && b[col] != ' ') {
          EXPECT_EQ(a[col], b[col]) << "row " << r + 4 << " col " << col + 1;
        }
        // The left character is taken if there is one, else the right one. A blank in both must be
        // a blank in the whole.
        EXPECT_EQ(w[col], a[col] != ' ' ? a[col] : b[col]) << "row " << r + 4 << " col " << col + 1;
      }
    }
  }
  // Row by row (an empty label: none), the label stands centred over the divider
  // between blanks.
  static void ExpectLabelsFramed(const std::vector<std::string>& whole, const std::vector<std::string>& labels) {
    // ASSERT leaves the helper when the lists differ in length, before labels is used to index
    // whole.
    ASSERT_EQ(whole.size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
      const std::string& label = labels[i];
      if (label.empty()) continue;
      // Integer division puts an odd label's middle letter on column 40 less one half-width: RIN
      // starts at 39 - 1 = 38. For the 16 letters of CHRISTENING DATE it is 39 - 8 = 31, and the
      // piece compared runs from index 30, so that it takes in the blank on each side.
      const size_t at = 39 - label.size() / 2;  // index of its first letter
      EXPECT_EQ(whole[i].substr(at - 1, label.size() + 2), " " + label + " ") << whole[i];
    }
  }
};

TEST_F(FullScreens, IndividualScreenReadsInBothHalvesDrawnTogetherOrApart) {
  IndivRec john, william;
  ReadIndiv(run, kIndiv1, 1, john);
  ReadIndiv(run, kIndiv2, 7, william);
  NameCrossIndiv(run, william);
  // Changed in memory just before drawing; the files keep the shorter records, which still serve
  // for the spouse and the parents.
  john.BurialDate = MakeDate4(1902, 1, 3, qual::After);
  john.BurialPlace = john.BirthPlace;
  // Set after NameCrossIndiv and therefore in Source #1's numbers. Set before it, they would be
  // looked up in the cross table, where kBoston = 5 lies beyond the three names of Source #2.
  william.BirthPlace = william.BurialPlace = william.DeathPlace = william.ChrPlace = {kBoston, kSuffolk, kMass, kUsa};
  william.BirthDate = william.ChrDate = william.DeathDate = william.BurialDate = MakeDate4(1890, 2, 3, qual::Before);
  // Fills the ten places with no zero to end it, so the reader has to stop at the field's size.
  // John's number covers the case that ends early.
  william.IdNumber = {'B', '-', '2', '2', '2', '2', '2', '2', '2', '9'};
  auto draw1 = [&] { DisplayIndiv1(run, 4, kIndiv1, john); };
  auto draw2 = [&] { DisplayIndiv2(run, 4, kIndiv2, william); };
  // "Heptonstall, Suffolk, Massachusetts" is exactly 35 letters, the full left field, so ", USA"
  // is cut off and one blank remains before the divider columns.
  const std::vector<std::string> whole = {
      " #    1                               RIN                             #    7    ",
      "SMITHINGTON-HALE, John               NAME SMITHINGTON-HALE, William Frederic    ",
      "A-17                                 ID #  B-22222229                           ",
      " 5 Mar 1850                       BIRTH DATE Before  3 Feb 1890                 ",
      "Heptonstall, Suffolk, Massachusetts  PLACE Heptonstall, Suffolk, Massachusetts  ",
      " About  1 Apr 1850             CHRISTENING DATE  Before  3 Feb 1890             ",
      "Heptonstall, , , USA                 PLACE Heptonstall, Suffolk, Massachusetts  ",
      "Before  24 Dec 1901               DEATH DATE Before  3 Feb 1890                 ",
      ", , ,                                PLACE Heptonstall, Suffolk, Massachusetts  ",
      " After  3 Jan 1902                BURIAL DATE Before  3 Feb 1890                ",
      "Heptonstall, Suffolk, Massachusetts  PLACE Heptonstall, Suffolk, Massachusetts  ",
      "JONES, Mary                         SPOUSE SMITHINGTON-HALE, Sarah Elizabeth-   ",
      ", Sarah Elizabeth-                  MOTHER Not Available                        ",
      "SMITHINGTON-HALE, William Frederic  FATHER Not Available                        ",
  };
  ExpectHalvesApart(whole, draw1, draw2);
  ExpectLabelsFramed(whole, {"RIN", "NAME", "ID #", "BIRTH DATE", "PLACE", "CHRISTENING DATE", "PLACE", "DEATH DATE",
                             "PLACE", "BURIAL DATE", "PLACE", "SPOUSE", "MOTHER", "FATHER"});
}

TEST_F(FullScreens, MarriageScreenReadsInBothHalvesDrawnTogetherOrApart) {
  MarrRec m1, m2;
  ReadMarrg(run, kMarr1, 1, m1);
  ReadMarrg(run, kMarr2, 1, m2);
  NameCrossMarriag(run, m2);
  // Marriage 3 names Mary as the wife, and the wife is what this list shows, so "JONES, Mary"
  // appears although John is the husband here. That record has no next marriage, which ends the
  // list after one name.
  m1.HusbNextMrin = 3;                                // Smithington-Hale again, with Mary
  m2.MarrDate = MakeDate4(1876, 1, 1, qual::Before);  // a date text without a leading blank
  // As with the individuals, places go in after the crossing and use Source #1's numbers.
  m2.MarrPlace = {kBoston, kSuffolk, kMass, kUsa};
  m2.SealDate = MakeDate3(1881, 5, 6);
  // Person 8 of Source #2 is Sarah, looked up in that source's own people file; her long name
  // fills the last row on the right.
  m2.LastChild = 8;
  auto draw1 = [&] { DisplayMarr1(run, 4, kMarr1, kIndiv1, m1); };
  auto draw2 = [&] { DisplayMarr2(run, 4, kMarr2, kIndiv2, m2); };
  // The width of a left value depends on its label. WIFE'S OTHER SPOUSES has 20 letters and starts
  // at index 29, so the name is cut to 28 characters, "SMITHINGTON-HALE, William Fr", with one
  // blank between.
  const std::vector<std::string> whole = {
      " #    1                              MRIN                             #    1    ",
      "SMITHINGTON-HALE, John              HUSBAND SMITHINGTON-HALE, William Frederi   ",
      "JONES, Mary                          WIFE  SMITHINGTON-HALE, Sarah Elizabeth-   ",
      " 12 Jun 1875                     MARRIAGE DATE Before  1 Jan 1876               ",
      "Heptonstall, Suffolk, Massachusett   PLACE Heptonstall, Suffolk, Massachusett   ",
      " 2 Jan 1880                      SEALING DATE  6 May 1881                       ",
      "LOGAN                               TEMPLE                                      ",
      "N                                  DIVORCED   Y                                 ",
      "JONES, Mary                 HUSBAND'S OTHER SPOUSES Not Available               ",
      "                                      *                                         ",
      "                                      *                                         ",
      "SMITHINGTON-HALE, William Fr WIFE'S OTHER SPOUSES Not Available                 ",
      "                                      *                                         ",
      "                                      *                                         ",
      "SMITHINGTON-HALE, Henry           LAST CHILD SMITHINGTON-HALE, Sarah Elizabeth  ",
  };
  ExpectHalvesApart(whole, draw1, draw2);
  // The empty entries stand for the second and third row of each list of other spouses, which have
  // no label to check.
  ExpectLabelsFramed(whole, {"MRIN", "HUSBAND", "WIFE", "MARRIAGE DATE", "PLACE", "SEALING DATE", "TEMPLE", "DIVORCED",
                             "HUSBAND'S OTHER SPOUSES", "", "", "WIFE'S OTHER SPOUSES", "", "", "LAST CHILD"});
}

// Children are handed over youngest first; the screen lists them oldest first.
std::vector<IndivRec> Children(int n) {
  std::vector<IndivRec> kids;
  // Counts down, so element 0 is the youngest: for n = 3 the record numbers are 103, 102, 101.
  for (int k = n; k >= 1; --k) kids.push_back(Person(static_cast<int16_t>(100 + k), kSmith, kJohn, 'M'));
  return kids;
}

class FamilyScreen : public RecordScreens {
 protected:
  // Twenty names go in from kLastName = 13 to 32, which makes 32 the new number of names. The tail
  // "-abcdefgh" brings a full name to at least 22 characters, so that it fits one wide column but
  // is cut in a narrow one.
  FamilyScreen() {
    // One given name per child number, so that each row names its child.
    for (int16_t k = 1; k <= 20; ++k)
      StoreNameText(run, static_cast<int16_t>(kLastName + k - 1), "Child" + std::to_string(k) + "-abcdefgh");
    run.paf.NumNames1 = static_cast<int16_t>(kLastName + 19);
  }
  // Child k (1 = oldest) named "SMITH, Child<k>-abcdefgh".
  std::vector<IndivRec> Kids(int n) {
    std::vector<IndivRec> kids = Children(n);
    // Element i is child n - i. With 17 children, element 0 gets the name of child 17 and element
    // 16 that of child 1. After 20 the names start again, so child 33 is called Child13, as Name
    // also works it out.
    for (int i = 0; i < n; ++i) kids[i].NameNo[1] = static_cast<int16_t>(kLastName + ((n - 1 - i) % 20));
    return kids;
  }
  static std::string Name(int k) { return "SMITH, Child" + std::to_string((k - 1) % 20 + 1) + "-abcdefgh"; }
  // Cuts as well as pads, to give a name exactly as a column of width w shows it: at 17, child 1
  // is "SMITH, Child1-abc".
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
  // Sixteen children reach row 23, the last one used for them. The names are uncut, with a blank
  // on each side of the 36 columns.
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(row(7 + k, 1, 38), " " + Fit(Name(k), 36) + " ") << "child " << k;
  EXPECT_EQ(row(24), std::string(kCols, ' '));
}

TEST_F(FamilyScreen, SeventeenChildrenGoToTwoColumnsWithMarks) {
  // One child too many for a single column, so the names are cut to 17. It is also drawn from
  // column 40, to check that the positions move with the column.
  DisplayFamily(run, 4, 40, 9, Person(1, kSmith, kJohn, 'M'), Person(2, kJones, kMary, 'F'), 17, Kids(17));
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(row(7 + k, 40, 58), " " + Fit(Name(k), 17) + " ") << "child " << k;
  // The second column starts 19 to the right of the first, at 59, and back on the first row of
  // children. The next row there must stay blank, as child 17 is the last.
  EXPECT_EQ(row(8, 59, 78), "* " + Fit(Name(17), 17) + " ");
  EXPECT_EQ(test::rowFg(run.console.page(0), 8, 59, 59), std::string(1, "0123456789ABCDEF"[run.settings.ColTitles]));
  EXPECT_EQ(row(9, 59, 80), std::string(22, ' '));
}

TEST_F(FamilyScreen, MoreChildrenThanTwoColumnsHoldAreReportedAndCut) {
  // The key must be queued before the call, which waits for it after reporting the error.
  term.key('r');  // Return from the counted error
  DisplayFamily(run, 4, 1, 9, Person(1, kSmith, kJohn, 'M'), Person(2, kJones, kMary, 'F'), 33, Kids(33));
  EXPECT_EQ(run.counters.XError, 1);
  // From column 1 the second column starts at 20, and its row 23 holds child 32. Child 33, the
  // youngest and thus the first in the vector, is the one left out.
  EXPECT_EQ(row(23, 20, 39), "* " + Fit(Name(32), 17) + " ");
  EXPECT_EQ(row(24), std::string(kCols, ' '));
  EXPECT_TRUE(term.exhausted());
}

TEST_F(FamilyScreen, LineOutOfRangeIsReportedAndDrawsNothing) {
  // This error waits for a key as well. No children are passed, so it is the line number 20 alone
  // that is refused.
  term.key('r');
  DisplayFamily(run, 20, 1, 9, Person(1, kSmith, kJohn, 'M'), Person(2, kJones, kMary, 'F'), 0, {});
  EXPECT_EQ(run.counters.XError, 1);
  EXPECT_EQ(row(21), std::string(kCols, ' '));
  // The message is searched for in the presented frames, on each row, so the test depends neither
  // on where it is put nor on its staying on the page.
  bool shown = false;
  for (const Page& p : term.presented())
    for (int r = 1; r <= kRows; ++r)
      if (rowText(p, r).find(" Line Number = 20, out of range in DisplayFamily ") != std::string::npos) shown = true;
  EXPECT_TRUE(shown);
}

TEST_F(FamilyScreen, PrintFamilyToDocLogsTheCouple) {
  const std::string log = dir.file("fam.log");
  // The name has to be set before OpenLog, which is not given it as an argument.
  run.settings.LogFile = log;
  OpenLog(run, false);
  run.settings.PrintFamily = 1;
  DisplayFamily(run, 4, 40, 12, Person(7, kSmith, kJohn, 'M'), Person(8, kJones, kMary, 'F'), 0, {});
  // The second family is drawn with the setting off and must add nothing to the log, which the
  // comparison of the whole text below confirms.
  run.settings.PrintFamily = 0;
  DisplayFamily(run, 4, 1, 13, Person(1, kSmith, kJohn, 'M'), Person(2, kJones, kMary, 'F'), 0, {});
  // Closed before the file is read, so that text still held in a buffer is written out first.
  CloseLog(run);
  // Binary mode keeps the "\r\n" line ends as they are in the file; in text mode some platforms
  // would turn them into "\n".
  std::ifstream in(log, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The family drawn from column 40 is logged as Source #2, with its number 12 and the record
  // numbers 7 and 8 of the couple.
  EXPECT_EQ(text, "  Source #2  -  12 \r\n    SMITH, John    -  7\r\n    JONES, Mary    -  8\r\n");
}

}  // namespace
}  // namespace kl
