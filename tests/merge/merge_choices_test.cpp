// The merge choices for one differing value: the menus and their hot keys, the
// texts of Differences, Changes and the documentation lines, the second menus.
#include "merge/merge_choices.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/run.h"
#include "paf/dates.h"
#include "paf/names.h"
#include "support/param_names.h"
#include "support/scripted_terminal.h"
#include "support/test_settings.h"

namespace kl::test {
namespace {

using Lines = std::vector<std::string>;

// Runs the merge questions against a scripted terminal: a test queues its keys, calls the merge
// function, then checks the outcome and the pages presented. The keys must be queued before the
// call that asks for them, in the order of the questions.
class MergeChoicesTest : public ::testing::Test {
 protected:
  MergeChoicesTest() {
    Settings& s = run.settings;
    s.MaxNameSize = 60;
    test::UseTestColours(s);
    CreateNameTables(run);
  }
  // Gives a text its number in the name table, storing it under the next free number when it is
  // new. Equal texts therefore share one number: "Yorkshire" in two places is the same level in
  // both. Numbers start at 1, as 0 stands for an empty part.
  int16_t Name(const std::string& text) {
    for (int16_t n = 1; n <= run.paf.NumNames1; ++n)
      if (NameText(run, n) == text) return n;
    StoreNameText(run, ++run.paf.NumNames1, text);
    return run.paf.NumNames1;
  }
  Place PlaceOf(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    return {Name(a), Name(b), Name(c), Name(d)};
  }
  bool Showed(const std::string& text) const { return anyPageShows(term, text); }

  ScriptedTerminal term;
  // Members are built in the order they are declared: the terminal has to exist before the run
  // that is given its address, and the outcome before the references into it.
  kl::Run run{&term};
  MergeOutcome out{kIndivDocRoom};
  DocList& doc = out.doc;
  std::string &differences = out.differences, &changes = out.changes;
  int16_t& changed = out.changed;
};

TEST_F(MergeChoicesTest, MergeChoiceMenuMakesTheLinesOfEachChoice) {
  struct Case {
    int16_t key;
    int16_t result;
    Lines doc;
    std::string changes;
  };
  const std::vector<Case> cases = {
      {'d', 0, {"Conflicting Sex; \"M\" vs. \"F\""}, "Conflicting Sex; \"M\" vs. \"F\", "},
      {'R', 1, {"Sex Changed from \"M\" to \"F\""}, "Sex Changed from \"M\" to \"F\", "},
      {'n', 0, {}, ""},
      {key::Esc, -1, {}, ""},
  };
  // The outcome gathers lines over successive calls, so it is emptied for each case. The values
  // are made anew because MergeChoice puts quotation marks into v1 itself, and result starts at 7,
  // which no choice returns, to show that it is set each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    doc.clear();
    differences.clear();
    changes.clear();
    std::string v1 = "M", v2 = "F";
    int16_t result = 7;
    term.key(c.key);
    MergeChoice(run, 8, "Sex", v1, v2, result, out);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(doc.lines, c.doc);
    EXPECT_EQ(changes, c.changes);
    // The label is listed whatever the answer, even after Esc.
    EXPECT_EQ(differences, "Sex, ");
    EXPECT_EQ(v1, "\"M\"");
    EXPECT_EQ(run.console.shownPage(), 0);
  }
  EXPECT_TRUE(Showed(" Merge Sex Information "));
  EXPECT_TRUE(Showed("Document \"M\" is different from \"F\" "));
  EXPECT_TRUE(Showed("Replace \"M\" with \"F\" "));
  EXPECT_TRUE(Showed("No change or Documentation "));
  EXPECT_TRUE(Showed("  d/r/[n]/<ESC>  "));
}

TEST_F(MergeChoicesTest, NoMenuWithoutASourceTwoValueOrInCompareMode) {
  // The first pass allows menus but has nothing in Source #2; the second has a real value, "B7",
  // but is in compare mode. Either condition alone has to suppress the window.
  for (int16_t compareMode : {int16_t{0}, int16_t{1}}) {
    run.settings.CompareMode = compareMode;
    // The explicit lengths keep the bytes after the embedded 0 in the strings. What follows the 0
    // must be ignored and the blanks around the rest dropped: the 11 bytes of v1 come back as
    // "A12" in quotes, and the 6 of the other value count as empty despite the "B7" at their end.
    std::string v1 = std::string("  A12 \0junk", 11), v2 = compareMode ? "B7" : std::string("   \0B7", 6);
    int16_t result = 5;
    MergeChoice(run, 8, "ID", v1, v2, result, out);  // no key: no window
    EXPECT_EQ(result, 0);
    EXPECT_EQ(v1, "\"A12\"");
  }
  EXPECT_EQ(differences, "ID, ID, ");
  EXPECT_TRUE(doc.lines.empty());
  EXPECT_TRUE(term.presented().empty());
}

TEST_F(MergeChoicesTest, DateReplaceCopiesTheRawBytesAndEscAborts) {
  const Date4 d2 = MakeDate4(1897, 7, 12, qual::About, 1);
  Date4 d1 = MakeDate4(1897, 7, 10);
  // Two keys serve three questions: R answers the birth date and Esc the baptism, while the
  // endowment has no Source #2 date and must not ask.
  term.keys({'R', key::Esc});
  MergeDates4(run, 8, d1, d2, "BirthDay", out);
  // The qualifier and the double year come across with the day, since the whole date is copied and
  // not just the part that differs.
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(doc.lines, Lines{"BirthDay Changed from \"10 Jul 1897\" to \"About  12 Jul 1897/ 1898\""});

  Date3 s1 = MakeOrdinanceStatus(ord::Submitted), s2 = MakeOrdinanceStatus(ord::Completed);
  const Date3 keep = s1;
  MergeDates3(run, 15, s1, s2, "Baptism Date", out);
  // Esc replaces the 1 left by the birth date, so an abort is not hidden by an earlier change.
  EXPECT_EQ(changed, -1);
  EXPECT_EQ(s1, keep);
  // Nothing in Source #2: listed, no menu.
  MergeDates3(run, 15, s1, Date3{}, "Endowment Date", out);
  EXPECT_EQ(differences, "BirthDay, Baptism Date, Endowment Date, ");
}

TEST_F(MergeChoicesTest, TempleReplaceTakesTheSourceTwoNameNumber) {
  int16_t t1 = Name("LOGAN"), t2 = Name("MANTI");
  term.key('r');
  MergeNames(run, 15, t1, t2, "Baptism Temple", out);
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(doc.lines, Lines{"Baptism Temple Changed from \"LOGAN\" to \"MANTI\""});
}

// One run of the place question: the keys pressed, the outcome before and after, the lines logged
// and which levels end up with the Source #2 name. With neither flag set the place must stay as it
// was.
struct PlaceCase {
  const char* what;
  std::vector<int16_t> keys;
  int16_t changedBefore, changedAfter;
  Lines doc;
  bool levelTwoReplaced, allReplaced;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class PlaceChoice : public MergeChoicesTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceChoice, MakesItsLinesAndChangesOnlyWhatWasChosen) {
  const PlaceCase& c = GetParam();
  // The places differ in their first two levels and share the last two, so the second menu has two
  // levels to ask about. In {'2', 'N', 'R'} the 2 opens it, N keeps "Hebden Bridge" and R takes
  // "Wakefield".
  IndivRec i1, i2;
  i1.BirthPlace = PlaceOf("Hebden Bridge", "Halifax", "Yorkshire", "England");
  i2.BirthPlace = PlaceOf("Heptonstall", "Wakefield", "Yorkshire", "England");
  const Place original = i1.BirthPlace;
  // Starting from 1 in some cases shows that documenting keeps an earlier change, while Esc turns
  // it into -1.
  changed = c.changedBefore;
  for (int16_t k : c.keys) term.key(k);
  MergeBirthPlace(run, 9, i1, i2, out);
  EXPECT_EQ(changed, c.changedAfter);
  EXPECT_EQ(doc.lines, c.doc);
  EXPECT_EQ(differences, "Birth Place, ");
  // A whole-place choice logs its two lines as one change, a part documented alone its one line.
  std::string joined;
  for (const std::string& l : c.doc) joined += l;
  EXPECT_EQ(changes, joined.empty() ? "" : joined + ", ");
  Place expected = original;
  if (c.allReplaced) expected = i2.BirthPlace;
  if (c.levelTwoReplaced) expected[1] = i2.BirthPlace[1];
  EXPECT_EQ(i1.BirthPlace, expected);
  EXPECT_EQ(run.console.shownPage(), 0);
  // A key left over would mean that an expected question was never asked.
  EXPECT_TRUE(term.exhausted());
}

const std::string kOld = "\"Hebden Bridge, Halifax, Yorkshire, England\"";
const std::string kNew = "\"Heptonstall, Wakefield, Yorkshire, England\"";

INSTANTIATE_TEST_SUITE_P(
    MergeBirthPlace, PlaceChoice,
    ::testing::Values(
        PlaceCase{"document", {'D'}, 0, 0, {"Conflicting Birth Place: " + kOld, " vs. " + kNew}, false, false},
        PlaceCase{"replace", {'R'}, 0, 1, {"Birth Place changed from; " + kOld, " to " + kNew}, false, true},
        PlaceCase{"level two by the second menu",
                  {'2', 'N', 'R'},
                  0,
                  1,
                  {"Birth Place changed from; " + kOld, " to \"Hebden Bridge, Wakefield, Yorkshire, England\""},
                  true,
                  false},
        // Document inside the second menu keeps its line; an earlier outcome stays.
        PlaceCase{"second menu, one level documented",
                  {'2', 'N', 'D'},
                  1,
                  1,
                  {"Conflicting Birth Place #2; \"Halifax\" vs. \"Wakefield\""},
                  false,
                  false},
        PlaceCase{"second menu, nothing chosen", {'2', 'N', 'N'}, 0, 0, {}, false, false},
        PlaceCase{"esc in the second menu", {'2', key::Esc}, 0, -1, {}, false, false},
        PlaceCase{"esc", {key::Esc}, 1, -1, {}, false, false}, PlaceCase{"no change", {'n'}, 0, 0, {}, false, false}),
    NameByWhat());

// The windows' texts are made again at every question in the room the last one left:
// a question after one with longer values shows only its own.
TEST_F(MergeChoicesTest, AQuestionAfterALongerOneShowsOnlyItsOwnValues) {
  // Keeps the last page that matches, because the place title appears for both the long and the
  // short question and the later one is wanted.
  auto pageWith = [&](const std::string& title) -> const Page* {
    const Page* found = nullptr;
    for (const Page& p : term.presented())
      if (pageHas(p, title)) found = &p;
    return found;
  };
  for (const char* label : {"Long", "Short"}) {
    const bool isLong = std::string(label) == "Long";
    std::string v1 = isLong ? "Alderman of Hebden Bridge" : "A", v2 = isLong ? "Wool merchant of Halifax" : "B";
    int16_t result = 0;
    term.key('n');
    MergeChoice(run, 8, label, v1, v2, result, out);
  }
  const Page* shortMenu = pageWith(" Merge Short Information ");
  ASSERT_NE(shortMenu, nullptr);
  EXPECT_TRUE(pageHas(*shortMenu, "Document \"A\" is different from \"B\" "));
  EXPECT_FALSE(pageHas(*shortMenu, "Hebden"));
  EXPECT_FALSE(pageHas(*shortMenu, "Halifax"));

  IndivRec i1, i2, j1, j2;
  i1.BirthPlace = PlaceOf("Hebden Bridge", "Halifax", "Yorkshire", "England");
  i2.BirthPlace = PlaceOf("Heptonstall", "Wakefield", "Yorkshire", "England");
  // Only the first level is filled, so any "Yorkshire" on the second window could come only from
  // the question before it.
  j1.BirthPlace = {Name("Leeds"), 0, 0, 0};
  j2.BirthPlace = {Name("York"), 0, 0, 0};
  term.keys({'n', 'n'});
  MergeBirthPlace(run, 9, i1, i2, out);
  MergeBirthPlace(run, 9, j1, j2, out);
  const Page* shortPlace = pageWith(" Birth Place ");
  ASSERT_NE(shortPlace, nullptr);
  EXPECT_TRUE(pageHas(*shortPlace, " Source #1: " + Quoted65(PlaceText(run, j1.BirthPlace))));
  EXPECT_TRUE(pageHas(*shortPlace, " Source #2: " + Quoted65(PlaceText(run, j2.BirthPlace))));
  EXPECT_FALSE(pageHas(*shortPlace, "Yorkshire"));
}

TEST_F(MergeChoicesTest, LongNameIsCutTo65CharactersAndItsWindowStillFits) {
  IndivRec i1, i2;
  i1.NameNo = {Name("ASHGROVEASHGROVE"), Name("Leonardleonardle"), Name("Williamwilliamwi"), Name("Arthurarthurarth"),
               Name("Sr")};
  i2.NameNo = i1.NameNo;
  i2.NameNo[4] = Name("Jr");
  const std::string name1 = IndivName(run, i1, 1);
  // Makes sure the name really is longer than the cut, or the checks below would pass without
  // testing it.
  ASSERT_GT(name1.size(), 70u);
  term.key('D');
  MergeName2(run, 8, i1, i2, out);
  EXPECT_EQ(doc.lines, (Lines{"Conflicting Name: \"" + name1.substr(0, 65) + "\"",
                              " vs. \"" + IndivName(run, i2, 1).substr(0, 65) + "\""}));
  EXPECT_EQ(differences, "Individual's Name, ");
  EXPECT_TRUE(Showed(" Individual's Name "));
  EXPECT_TRUE(Showed("Document;  Source #1 is different from Source #2"));
}

TEST_F(MergeChoicesTest, NameSecondMenuWalksTheFivePartsWithTheirLabels) {
  IndivRec i1, i2;
  i1.NameNo = {Name("ASHGROVE"), Name("Leonard"), 0, 0, 0};
  i2.NameNo = {Name("ASHGROVE"), Name("Len"), 0, 0, Name("Jr")};
  // After 2 opens the second menu, only the parts that differ are asked about: R takes "Len" for
  // "Leonard" and N declines the title "Jr". The equal surname and the two parts empty in both
  // records use no key.
  term.keys({'2', 'R', 'N'});
  MergeName2(run, 8, i1, i2, out);
  EXPECT_TRUE(Showed(" Merge Name #1 Information "));
  EXPECT_TRUE(Showed(" Merge Title Information "));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(i1.NameNo[1], i2.NameNo[1]);
  EXPECT_EQ(i1.NameNo[4], 0);
  // The log gives the whole name before and after, although a single part was replaced.
  EXPECT_EQ(doc.lines, (Lines{"Name changed from; \"ASHGROVE, Leonard   \"", " to \"ASHGROVE, Len   \""}));
}

TEST_F(MergeChoicesTest, FullDocumentationListRefusesLinesWithOneCountedWarning) {
  DocList small(2);
  term.key('c');  // the warning's "Continue"
  // With room for two lines, "three" and "four" are both refused and counted, but the single
  // queued key can answer only one warning.
  for (const char* l : {"one", "two", "three", "four"}) AddDocLine(run, small, l);
  EXPECT_EQ(small.lines, (Lines{"one", "two"}));
  EXPECT_EQ(small.refused, 2);
  EXPECT_EQ(run.counters.Warning, 1);
  EXPECT_TRUE(term.exhausted());
}

}  // namespace
}  // namespace kl::test
