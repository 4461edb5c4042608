// Comparing a paired individual field by field and merging the differences: what
// the user is asked, what lands in the file, in the notes and in the log.
#include "merge/compare_indiv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "compare_fixture.h"
#include "match/match_state.h"
#include "paf/names.h"
#include "support/param_names.h"

// Fixture people are written with designated initializers that name only what differs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kl::test {
namespace {

// One person of a fixture; empty fields are left out of the GEDCOM text.
struct Who {
  // These defaults are shared by both sides of most tests, so a test that overrides one field
  // creates exactly one difference.
  std::string name = "Leonard /Ashgrove/";
  std::string sex = "M";
  std::string birth = "10 JUL 1897";
  std::string birthPlace = "Hebden Bridge, Halifax, Yorkshire, England";
  std::string death;
  std::vector<std::string> note;
};

// Writes the person as I1 together with the family F1. Name and sex are written even when empty;
// birth, death and note lines appear only when they have content.
std::string Indi(const Who& w) {
  std::string g = "0 @I1@ INDI\n1 NAME " + w.name + "\n1 SEX " + w.sex + "\n";
  // The BIRT line must come before its DATE and PLAC, so either of the two is enough to open it.
  if (!w.birth.empty() || !w.birthPlace.empty()) {
    g += "1 BIRT\n";
    if (!w.birth.empty()) g += "2 DATE " + w.birth + "\n";
    if (!w.birthPlace.empty()) g += "2 PLAC " + w.birthPlace + "\n";
  }
  if (!w.death.empty()) g += "1 DEAT\n2 DATE " + w.death + "\n";
  // The first note line opens the NOTE and the others continue it: {"a", "b"} becomes "1 NOTE a"
  // and "2 CONT b", which keeps them one note. An empty string gives an empty continuation line.
  for (size_t i = 0; i < w.note.size(); ++i) g += (i == 0 ? "1 NOTE " : "2 CONT ") + w.note[i] + "\n";
  // A file set needs a marriage.
  return g + "1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n";
}

// Block repeats both texts in its header lines, so a change here has to be made there too.
const char kTitle2[] = "Second research";
const char kSubmitter2[] = "Ruth Ashgrove";

// Builds the complete note block expected after a save, with inner between the start and end
// marks. The fixed date and time rely on the fixture's stopped clock, and the leading empty string
// is the blank line that separates the block from what precedes it.
std::vector<std::string> Block(const std::vector<std::string>& inner) {
  std::vector<std::string> b = {"", "Changes made by VARK: on 03-14-2026 at 09:05", "Title - Second research",
                                "Submitter - Ruth Ashgrove", "******* Start *******"};
  b.insert(b.end(), inner.begin(), inner.end());
  b.push_back("******** End ********");
  return b;
}

// Runs one comparison of a single pair. Make comes first, since it builds the files, pairs the two
// people and takes the byte copies that FilesUnchanged relies on.
class CompMergeIndivTest : public CompareTest {
 protected:
  void Make(const Who& one, const Who& two) {
    Build(Ged("First research", "Ruth Ashgrove", Indi(one)), Ged(kTitle2, kSubmitter2, Indi(two)));
    Pair(1, 1);
    // The copies are taken after the build and before any comparison, so a later difference can
    // only come from the code under test.
    indivBefore = ReadBytes(dir1 + "INDIV2.DAT");
    notesBefore = ReadBytes(dir1 + "NOTES2.DAT");
  }
  // Compares Source #1 RIN 1 with Source #2 RIN 1; returns the merged record.
  IndivRec Compare() {
    // i1 is the working copy that the merge alters, while i2 stays constant. Tests hold the
    // returned copy against a fresh Indiv1(1) to see that memory and disk agree.
    IndivRec i1 = Indiv1(1);
    const IndivRec i2 = Indiv2(1);
    CompMergeIndiv(run, i1, i2, IndivName(run, i2, 1));
    return i1;
  }
  bool FilesUnchanged() {
    // Whole files are compared, so a stray write to another record or to the notes is noticed as
    // well.
    return ReadBytes(dir1 + "INDIV2.DAT") == indivBefore && ReadBytes(dir1 + "NOTES2.DAT") == notesBefore;
  }
  Bytes indivBefore, notesBefore;
};

TEST_F(CompMergeIndivTest, IdenticalRecordsAreLoggedAndMarkedWithoutScreenOrQuestion) {
  Make(Who{}, Who{});
  Compare();
  EXPECT_FALSE(anyPageShows(term, "INDIVIDUAL INFORMATION"));
  EXPECT_EQ(Log(), "  RIN #    1 <Comp>     1: ASHGROVE, Leonard   \n");
  // Make left -1 here; the finished comparison turns it into the positive Source #1 RIN.
  EXPECT_EQ(run.match.IndivCmpd[1], 1);
  EXPECT_EQ(run.counters.NumIndivCompared1, 1);
  EXPECT_EQ(run.counters.NumIndivCompared2, 1);
  EXPECT_EQ(run.counters.RINChangeCtr, 0);
  EXPECT_TRUE(FilesUnchanged());
}

TEST_F(CompMergeIndivTest, OnlyAPairMadeAndNotComparedIsCompared) {
  Make(Who{}, Who{.sex = "F"});
  // Each of these states replaces the -1 set by Make. The sexes differ on purpose: if the state
  // were ignored, the comparison would find something to ask about.
  for (int16_t state : {int16_t{0}, int16_t{1}, kDeclined}) {
    run.match.IndivCmpd.Set(1, state);
    Compare();  // a menu would wait for a key the script lacks
    EXPECT_EQ(run.match.IndivCmpd[1], state);
  }
  EXPECT_TRUE(LogLinesWith("<Comp>").empty());
  EXPECT_EQ(run.counters.NumIndivCompared1, 0);
  EXPECT_EQ(Presented(), 0u);
}

// One difference that the user answers with Document, which leaves the Source #1 value as it is
// and records the conflict.
struct DocumentOnly {
  const char* what;
  Who two;
  std::vector<int16_t> keys;  // up to the save question
  std::string line;           // the documentation line, also the logged change
};
// GoogleTest finds this overload by the parameter's type and uses it to print a failing case by
// its label.
void PrintTo(const DocumentOnly& c, std::ostream* os) { *os << c.what; }

class DocumentOnlyChoice : public CompMergeIndivTest, public ::testing::WithParamInterface<DocumentOnly> {};

// Nothing is replaced, yet the documented conflict must reach the notes and the log.
TEST_P(DocumentOnlyChoice, IsSavedInTheNotesAndLoggedAsAChange) {
  const DocumentOnly& c = GetParam();
  Make(Who{}, c.two);
  // Read before the comparison, because the test needs both the old field values and the old note
  // pointer.
  const IndivRec before = Indiv1(1);
  for (int16_t k : c.keys) term.key(k);
  term.key('y');
  Compare();
  EXPECT_TRUE(anyPageShows(term, "Do you want to save these changes?"));
  // The same line is expected twice, inside the note block and, with a trailing comma, in the log.
  EXPECT_EQ(Notes1(1), Block({c.line}));
  EXPECT_EQ(LogLinesWith("* Changes"), std::vector<std::string>{"* Changes: " + c.line + ","});
  EXPECT_EQ(run.counters.RINChangeCtr, 1);
  IndivRec after = Indiv1(1);
  EXPECT_NE(after.NotePtr, 0);
  // The pointer has to differ, since a note was added. Putting the old one back lets a single
  // equality check cover all the other fields.
  after.NotePtr = before.NotePtr;
  EXPECT_EQ(after, before);  // only the note changed
  EXPECT_TRUE(LinkProblems(dir1).empty());
  EXPECT_TRUE(term.exhausted());
}

// The first two cases press D in the menu that appears first. The name case presses 2 beforehand
// to reach the menu where the single name part is handled, so its line quotes "Leonard" and "Len"
// without the surname.
INSTANTIATE_TEST_SUITE_P(
    CompMergeIndiv, DocumentOnlyChoice,
    ::testing::Values(DocumentOnly{"sex", Who{.sex = "F"}, {'D'}, "Conflicting Sex; \"M\" vs. \"F\""},
                      DocumentOnly{"birth date",
                                   Who{.birth = "12 JUL 1897"},
                                   {'D'},
                                   "Conflicting BirthDay; \"10 Jul 1897\" vs. \"12 Jul 1897\""},
                      DocumentOnly{"given name in the second menu",
                                   Who{.name = "Len /Ashgrove/"},
                                   {'2', 'D'},
                                   "Conflicting Name #1; \"Leonard\" vs. \"Len\""}),
    NameByWhat());

TEST_F(CompMergeIndivTest, ReplacedDateIsWrittenAndDocumentedInANewNoteBlock) {
  Make(Who{}, Who{.birth = "12 JUL 1897"});
  // R takes the Source #2 date and y accepts the save.
  term.keys({'R', 'y'});
  const IndivRec merged = Compare();
  EXPECT_EQ(Indiv1(1), merged);
  // Checked against the Source #2 record as well, because the first check would also hold if
  // nothing had been replaced.
  EXPECT_EQ(merged.BirthDate, Indiv2(1).BirthDate);
  EXPECT_EQ(Notes1(1), Block({"BirthDay Changed from \"10 Jul 1897\" to \"12 Jul 1897\""}));
  EXPECT_EQ(LogLinesWith("* Changes"),
            std::vector<std::string>{"* Changes: BirthDay Changed from \"10 Jul 1897\" to \"12 Jul 1897\","});
  EXPECT_EQ(run.counters.RINChangeCtr, 1);
  EXPECT_EQ(run.match.IndivCmpd[1], 1);
  EXPECT_TRUE(LinkProblems(dir1).empty());
}

// A Source #2 birth place that differs from the default, with the keys that replace it and save.
struct PlaceCase {
  const char* what;
  const char* place2;  // the Source #2 birth place
  std::vector<int16_t> keys;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what << ": " << c.place2; }

class PlaceMerge : public CompMergeIndivTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceMerge, MakesTwoDocumentationLinesAndOneChange) {
  const auto& [what, place2, keys] = GetParam();
  Make(Who{}, Who{.birthPlace = place2});
  for (int16_t k : keys) term.key(k);
  const IndivRec merged = Compare();
  EXPECT_EQ(Indiv1(1).BirthPlace, Indiv2(1).BirthPlace);
  // Indiv2 returns Source #1 name numbers, so the two can be compared directly. The names are
  // equal in these cases, and replacing the place must leave them so.
  EXPECT_EQ(merged.NameNo, Indiv2(1).NameNo);
  const std::string old = "\"Hebden Bridge, Halifax, Yorkshire, England\"";
  const std::string now = std::string("\"") + place2 + "\"";
  // The old and new place take a line each, and the second line starts with a blank because it
  // continues the first.
  EXPECT_EQ(Notes1(1), Block({"Birth Place changed from; " + old, " to " + now}));
  const std::string log = Log();
  EXPECT_NE(log.find("* Changes: Birth Place changed from;"), std::string::npos);
  // Places contain commas themselves, so commas cannot be used to count the items. The semicolon
  // after "from" occurs once for each place change.
  EXPECT_EQ(std::count(log.begin(), log.end(), ';'), 1);  // one change item
  EXPECT_TRUE(LinkProblems(dir1).empty());
}

// The first case replaces the place as a whole. In the second only Halifax and Wakefield differ,
// so 2 opens the menu for single levels and R replaces just that level; the full place must still
// come out equal.
INSTANTIATE_TEST_SUITE_P(
    CompMergeIndiv, PlaceMerge,
    ::testing::Values(
        PlaceCase{"whole place", "Heptonstall, Halifax, Yorkshire, England", {'R', 'y'}},
        PlaceCase{"level two by the second menu", "Hebden Bridge, Wakefield, Yorkshire, England", {'2', 'R', 'y'}}),
    NameByWhat());

TEST_F(CompMergeIndivTest, EscUndoesThePassAndStartsAgainFromTheFirstField) {
  Make(Who{}, Who{.birth = "12 JUL 1897", .birthPlace = "Heptonstall, Halifax, Yorkshire, England"});
  // Kept to prove that the date replaced before Esc is taken back in the returned record too.
  const IndivRec original = Indiv1(1);
  // Pass 1: replace the date, then Esc at the place. Pass 2: leave both.
  term.keys({'R', key::Esc, 'N', 'N'});
  const IndivRec merged = Compare();
  EXPECT_EQ(merged, original);
  EXPECT_TRUE(FilesUnchanged());
  // Both passes meet the same two differences, yet they must be logged once and not once per pass.
  EXPECT_EQ(LogLinesWith("Differences"), std::vector<std::string>{"  Differences: BirthDay, Birth Place,"});
  EXPECT_TRUE(LogLinesWith("* Changes").empty());
  EXPECT_EQ(run.console.shownPage(), 0);  // one screen, taken away once
  EXPECT_TRUE(term.exhausted());
}

TEST_F(CompMergeIndivTest, DeclinedSaveRepeatsThePass) {
  Make(Who{}, Who{.birth = "12 JUL 1897"});
  // The first R and n make a change and refuse to save it; the second R and y repeat the change
  // and keep it.
  term.keys({'R', 'n', 'R', 'y'});
  const IndivRec merged = Compare();
  EXPECT_EQ(Indiv1(1).BirthDate, Indiv2(1).BirthDate);
  EXPECT_EQ(merged.BirthDate, Indiv2(1).BirthDate);
  // Only the accepted pass is documented.
  EXPECT_EQ(Notes1(1), Block({"BirthDay Changed from \"10 Jul 1897\" to \"12 Jul 1897\""}));
  // Repeating the pass must not log the comparison a second time.
  EXPECT_EQ(LogLinesWith("<Comp>").size(), 1u);
  EXPECT_TRUE(term.exhausted());
}

TEST_F(CompMergeIndivTest, CompareModeListsEveryDifferenceAndWritesNothing) {
  run.settings.CompareMode = 1;
  Make(Who{.note = {"Kept the family bible."}},
       Who{.sex = "F", .birth = "12 JUL 1897", .death = "2 MAR 1975", .note = {"Apprenticed at fourteen."}});
  Compare();  // no key in the script: no menu, no question
  EXPECT_TRUE(FilesUnchanged());
  const std::string log = Log();
  // The list follows the order in which the fields are compared, with the notes last.
  EXPECT_NE(log.find("  Differences: Sex, BirthDay, Death Date, Notes,"), std::string::npos) << log;
  EXPECT_EQ(run.match.IndivCmpd[1], 1);
  // Found differences do not count as changes: the pair is marked as compared while the change
  // counter stays at zero.
  EXPECT_EQ(run.counters.RINChangeCtr, 0);
}

TEST_F(CompMergeIndivTest, NotesOnlyInSourceOneAreListedWithoutAMenu) {
  // Source #2 has nothing to add here, so the script holds no keys and the difference is only
  // logged.
  Make(Who{.note = {"Kept the family bible."}}, Who{});
  Compare();
  EXPECT_EQ(LogLinesWith("Differences"), std::vector<std::string>{"  Differences: Notes,"});
  EXPECT_TRUE(FilesUnchanged());
}

TEST_F(CompMergeIndivTest, DocumentedNotesAppendTheSourceTwoNoteInTodaysBlock) {
  Make(Who{.note = {"Kept the family bible."}}, Who{.note = {"Apprenticed at fourteen."}});
  // The existing lines are kept because the merge has to add after them, not replace them.
  const std::vector<std::string> before = Notes1(1);
  // View the notes (any key but S), leave the notes screen, Document, save, keep the
  // editor's text with F2.
  term.keys({key::Enter, key::Esc, 'D', 'y', key::F2});
  Compare();
  EXPECT_TRUE(anyPageShows(term, "Notes #2 for ASHGROVE, Leonard"));
  std::vector<std::string> expected = before;
  // The expected text is the old note followed by one block, which holds the conflict line, a
  // blank line and the Source #2 note.
  for (const std::string& l :
       Block({"Conflicting Notes; \"or Appended\" vs. \"Notes from Source #2\"", "", "Apprenticed at fourteen."}))
    expected.push_back(l);
  EXPECT_EQ(Notes1(1), expected);
  EXPECT_EQ(run.counters.NumNoteCompared1, 1);
  EXPECT_EQ(run.counters.NumNoteCompared2, 1);
  EXPECT_TRUE(LinkProblems(dir1).empty());
}

TEST_F(CompMergeIndivTest, EqualNotesAreNotCopiedWhenAnotherFieldChanges) {
  Make(Who{.note = {"Kept the family bible."}}, Who{.birth = "12 JUL 1897", .note = {"Kept the family bible."}});
  // F2 keeps the text offered by the editor, so the count below is taken on what the merge itself
  // put together.
  term.keys({'R', 'y', key::F2});
  Compare();
  const std::vector<std::string> notes = Notes1(1);
  // A second occurrence would mean that the Source #2 note was appended although it equals the one
  // already there.
  EXPECT_EQ(std::count(notes.begin(), notes.end(), "Kept the family bible."), 1);
}

// A note read only in part must not be rewritten: its unread tail would be lost.
struct InPart {
  int16_t recsPerIndiv, noteLines;
  std::vector<int16_t> keys;  // the reader's warning comes first for a long chain
};
void PrintTo(const InPart& p, std::ostream* os) {
  *os << "records per individual " << p.recsPerIndiv << ", note lines " << p.noteLines;
}

class NoteInPart : public CompMergeIndivTest, public ::testing::WithParamInterface<InPart> {};

TEST_P(NoteInPart, IsKeptAndTheChangeIsDocumentedInTheLogOnly) {
  run.settings.NoteRecsPerIndiv = GetParam().recsPerIndiv;
  run.settings.NoteLines = GetParam().noteLines;
  // The long lines make the note take more than one record, while its line count goes beyond
  // three. One text can therefore exceed either limit.
  const std::string longLine(200, 'x');
  Make(Who{.note = {longLine, "", "b" + longLine, "", "c", "", "d"}}, Who{.birth = "12 JUL 1897"});
  for (int16_t k : GetParam().keys) term.key(k);
  const IndivRec merged = Compare();
  EXPECT_EQ(Indiv1(1).BirthDate, Indiv2(1).BirthDate);  // the record's own change is saved
  // The note file must stay byte for byte the same, although the record beside it was rewritten
  // with the new date.
  EXPECT_EQ(ReadBytes(dir1 + "NOTES2.DAT"), notesBefore);
  EXPECT_EQ(merged.NotePtr, Indiv1(1).NotePtr);
  EXPECT_EQ(merged.NotePtr, Indiv1(1).NotePtr);
  const std::string log = Log();
  // The log has to name the person whose note was left alone and still carry the change line,
  // since the note cannot hold it.
  EXPECT_NE(log.find("The notes of ASHGROVE, Leonard"), std::string::npos) << log;
  EXPECT_NE(log.find("BirthDay Changed from \"10 Jul 1897\" to \"12 Jul 1897\""), std::string::npos);
  EXPECT_EQ(run.counters.NoteAddedCtr, 0);
  EXPECT_TRUE(term.exhausted());
}

// With one record per individual the reader warns at once, so c comes before R and y, and another
// c follows the save. With three lines there is no warning before the menu, and both c keys come
// after the save.
INSTANTIATE_TEST_SUITE_P(CompMergeIndiv, NoteInPart,
                         ::testing::Values(InPart{1, 60, {'c', 'R', 'y', 'c'}}, InPart{10, 3, {'R', 'y', 'c', 'c'}}));

}  // namespace
}  // namespace kl::test
