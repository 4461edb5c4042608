// Change blocks in the notes of Source #1: a new block or today's block extended,
// the editor, the rewrite of the chain and the guards of a full table and of a note
// read only in part.
#include "merge/change_notes.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "compare_fixture.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/notes.h"
#include "report/log.h"

namespace kl::test {
namespace {

const char kPerson[] =
    "0 @I1@ INDI\n1 NAME Leonard /Ashgrove/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Gertrude /Holmes/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n";

std::vector<std::string> Block(const std::string& date, const std::string& title,
                               const std::vector<std::string>& inner) {
  std::vector<std::string> b = {"", "Changes made by VARK: on " + date + " at 09:05", "Title - " + title,
                                "Submitter - Ruth Ashgrove", "******* Start *******"};
  b.insert(b.end(), inner.begin(), inner.end());
  b.push_back("******** End ********");
  return b;
}
std::vector<std::string> Today(const std::vector<std::string>& inner) {
  return Block("03-14-2026", "Second research", inner);
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ChangeNotesTest : public CompareTest {
 protected:
  // Source #1 individual 1 gets Note (GEDCOM NOTE lines) when given.
  void Make(const std::vector<std::string>& note = {}) {
    std::string body = kPerson;
    for (size_t i = 0; i < note.size(); ++i)
      body.insert(body.find("1 FAMS"), (i == 0 ? "1 NOTE " : "2 CONT ") + note[i] + "\n");
    Build(Ged("First research", "Ruth Ashgrove", body), Ged("Second research", "Ruth Ashgrove", kPerson));
  }

  // A fresh pair of file sets for the next case of a table.
  void Remake() {
    CloseLog(run);
    CloseDataFiles(run);
    run.paf.Title2.clear();
    Make();
  }

  // The note as the callers read it, but never marked as read in part: AppendNotes
  // checks where the chain ends all the same.
  PresentNote ReadNote(const IndivRec& r) {
    PresentNote note = ReadPresentNote(run, r.NotePtr, 50);
    note.inPart = false;
    return note;
  }
  // AppendNotes on individual 1 as its note lies on disk, then the record written.
  IndivRec Append(const std::vector<std::string>& doc, const std::vector<std::string>& add = {}) {
    IndivRec r = Indiv1(1);
    PresentNote note = ReadNote(r);
    AppendNotes(run, r, note, {add, doc});
    WriteIndiv(run, kIndiv1, r.Rin, r);
    return r;
  }
};

TEST_F(ChangeNotesTest, FirstNoteIsSavedWithoutTheEditorWithOrWithoutDocumentation) {
  for (int16_t docInNotes : {int16_t{1}, int16_t{0}}) {
    SCOPED_TRACE(docInNotes);
    run.settings.DocInNotes = docInNotes;
    Remake();
    Append({"BirthDay Changed from \"1897\" to \"1898\""});  // no key: no editor
    EXPECT_EQ(Notes1(1), docInNotes == 1 ? Today({"BirthDay Changed from \"1897\" to \"1898\""}) : Today({}));
  }
}

// A second change extends today's block from the same title and submitter; another
// day or another title starts a block of its own.
TEST_F(ChangeNotesTest, TodaysBlockIsExtendedAndAnyOtherGetsANewBlock) {
  struct Case {
    const char* what;
    std::function<void(kl::Run&)> between;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"same day", [](kl::Run&) {}, Today({"First", "Second"})},
      {"next day", [](kl::Run& r) { r.clock.fixed->day = 15; },
       Today({"First"}) + Block("03-15-2026", "Second research", {"Second"})},
      {"other title", [](kl::Run& r) { r.paf.Title2 = "Third research"; },
       Today({"First"}) + Block("03-14-2026", "Third research", {"Second"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run.clock.fixed->day = 14;
    Remake();
    Append({"First"});
    c.between(run);
    term.keys({key::F2});  // the note is no longer empty: the editor comes
    Append({"Second"});
    EXPECT_EQ(Notes1(1), c.expected);
    EXPECT_TRUE(LinkProblems(dir1).empty());
  }
}

TEST_F(ChangeNotesTest, F4InTheEditorWritesNothing) {
  Make({"Kept the family bible."});
  const IndivRec before = Indiv1(1);
  const Bytes notes = ReadBytes(dir1 + "NOTES2.DAT");
  term.keys({key::F4});
  const IndivRec after = Append({"First"});
  EXPECT_TRUE(anyPageShows(term, "Edit New Notes for - ASHGROVE, Leonard"));
  EXPECT_TRUE(anyPageShows(term, " F2 - SAVE "));
  EXPECT_EQ(after.NotePtr, before.NotePtr);
  EXPECT_EQ(ReadBytes(dir1 + "NOTES2.DAT"), notes);
  EXPECT_EQ(run.counters.NoteAddedCtr, 0);
}

TEST_F(ChangeNotesTest, NoteGrowingFromTwoRecordsToThreeCountsOneAddedRecord) {
  const std::string line(120, 'a');
  Make({line, line, line});  // three lines of 122 packed bytes: two records
  ASSERT_EQ(ReadNote(Indiv1(1)).recs, 2);
  const int16_t oldFirst = Indiv1(1).NotePtr;
  term.keys({key::F2});
  const IndivRec after = Append({"First"}, {line, line});
  EXPECT_EQ(ReadNote(after).recs, 3);
  EXPECT_EQ(run.counters.NoteAddedCtr, 1);
  // The old chain heads the free chain, so the new note starts in its first record.
  EXPECT_EQ(after.NotePtr, oldFirst);
  EXPECT_TRUE(LinkProblems(dir1).empty());
}

TEST_F(ChangeNotesTest, FullLineTableKeepsWhatFitsAndClosesTheBlock) {
  run.settings.NoteLines = 4;  // a table of 12 lines
  Make({"one", "two", "three"});
  const std::vector<std::string> before = Notes1(1);  // "", "one", "two", "three"
  term.keys({'c', key::F2});
  Append({"Doc"}, {"a", "b", "c", "d"});
  EXPECT_EQ(run.counters.Warning, 1);
  run.settings.NoteLines = 50;  // read all that was written
  EXPECT_EQ(Notes1(1), before + Today({"Doc", "a"}));
  EXPECT_EQ(LogLinesWith("kept in this file only"),
            std::vector<std::string>{"* Documentation for ASHGROVE, Leonard    kept in this file only: b; c; d"});
}

// The room of the table may come with the note or as empty lines padding it: the
// same note and log either way, and a larger room keeps more of the new lines.
TEST_F(ChangeNotesTest, RoomGivenWithTheNoteOrAsPaddingWritesTheSame) {
  run.settings.NoteLines = 8;  // NoteLineRoom 16
  const std::vector<std::string> add = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"};
  std::vector<std::string> inner = {"Doc", "More"};
  inner.insert(inner.end(), add.begin(), add.end());
  for (size_t room : {size_t{0}, size_t{18}, size_t{30}}) {
    SCOPED_TRACE(room);
    const size_t fits = std::max<size_t>(room, 16) - 5 - 1;  // less the block's heading and End line
    std::vector<Bytes> notes;
    std::vector<std::vector<std::string>> kept;
    for (bool padded : {false, true}) {
      Remake();
      run.merge.Aut0 = 1;  // saved at once
      Append({"Doc"});     // a first block, so that the note is not empty
      IndivRec r = Indiv1(1);
      PresentNote note = ReadNote(r);
      if (padded) note.lines.resize(std::max(room, note.lines.size()));
      else note.room = room;
      if (fits < inner.size()) term.keys({'c'});  // the warning about the lines kept in the log only
      AppendNotes(run, r, note, {add, std::vector<std::string>{"More"}});
      WriteIndiv(run, kIndiv1, r.Rin, r);
      notes.push_back(ReadBytes(dir1 + "NOTES2.DAT"));
      kept.push_back(LogLinesWith("kept in this file only"));
    }
    EXPECT_EQ(notes[0], notes[1]);
    EXPECT_EQ(kept[0], kept[1]);
    run.settings.NoteLines = 50;  // read all that was written
    const auto shown = static_cast<std::ptrdiff_t>(std::min(fits, inner.size()));
    EXPECT_EQ(Notes1(1), Today(std::vector<std::string>(inner.begin(), inner.begin() + shown)));
    EXPECT_EQ(kept[0].empty(), fits >= inner.size());
    run.settings.NoteLines = 8;
  }
}

TEST_F(ChangeNotesTest, ChainThatGoesOnBeyondTheLastRecordReadIsNotRewritten) {
  const std::string line(200, 'a');
  Make({line, line, line});
  // The caller read only the first record and did not say so: the chain's end is
  // checked all the same.
  IndivRec r = Indiv1(1);
  run.settings.NoteRecsPerIndiv = 1;
  term.keys({'c', 'c'});
  PresentNote note = ReadNote(r);
  const Bytes notes = ReadBytes(dir1 + "NOTES2.DAT");
  // The note lines of Source #2 that were to be added go to the log as well.
  const std::vector<std::string> cousins = {"From the cousin", "", "Her letter"};
  const std::vector<std::string> doc = {"Doc"};
  EXPECT_EQ(AppendNotes(run, r, note, {cousins, doc}), NoteChange::LoggedOnly);
  EXPECT_EQ(r.NotePtr, Indiv1(1).NotePtr);
  EXPECT_EQ(ReadBytes(dir1 + "NOTES2.DAT"), notes);
  const std::string log = std::regex_replace(Log(), std::regex(" *\r?\n  "), " ");
  EXPECT_NE(log.find("* Documentation for ASHGROVE, Leonard    kept in this file only: Doc; From the cousin; Her "
                     "letter"),
            std::string::npos)
      << log;
}

// The dated line as the clock's own texts give it, for usual moments and for values
// beyond their width.
TEST_F(ChangeNotesTest, ChangeBlockDateLineReadsAsTheClockTexts) {
  const std::vector<ClockTime> moments = {
      {2026, 3, 14, 9, 5, 0, 0},  {1999, 12, 31, 23, 59, 59, 0}, {2000, 1, 1, 0, 0, 0, 0},  {12345, 3, 4, 5, 6, 7, 0},
      {2026, 123, 4, 5, 6, 7, 0}, {2026, 3, 4, 100, 6, 7, 0},    {2026, 3, 4, 5, -1, 7, 0}, {-5, 3, 4, 5, 6, 75, 0},
  };
  for (const ClockTime& t : moments) {
    run.clock.fixed = t;
    EXPECT_EQ(ChangeBlockDateLine(run), "Changes made by VARK: on " + DateText(t) + " at " + TimeText(t).substr(0, 5))
        << t.year << ' ' << t.month << ' ' << t.hour << ' ' << t.minute;
  }
}

// A note is read in part when its text holds more lines than NoteLines, not when it
// holds just as many; a note of no record is read whole.
TEST_F(ChangeNotesTest, ReadPresentNoteTellsANoteCutAtTheLineLimit) {
  Make({"one", "two", "three"});  // "", "one", "two", "three"
  const IndivRec r = Indiv1(1);
  for (const auto& [noteLines, inPart] : std::vector<std::pair<int16_t, bool>>{{3, true}, {4, false}, {50, false}}) {
    SCOPED_TRACE(noteLines);
    run.settings.NoteLines = noteLines;
    if (inPart) term.keys({'c'});  // the reader's warning
    const PresentNote note = ReadPresentNote(run, r.NotePtr, 50);
    EXPECT_EQ(note.inPart, inPart);
    EXPECT_EQ(note.count, std::min<int16_t>(noteLines, 4));
  }
  EXPECT_FALSE(ReadPresentNote(run, 0, 50).inPart);
}

TEST_F(ChangeNotesTest, NoteOfWhichNoRecordWasReadIsNotRewritten) {
  Make({"Kept the family bible."});
  IndivRec r = Indiv1(1);
  const Bytes notes = ReadBytes(dir1 + "NOTES2.DAT");
  PresentNote unread;
  const std::vector<std::string> doc = {"Doc"};
  term.keys({'c'});
  EXPECT_EQ(AppendNotes(run, r, unread, {{}, doc}), NoteChange::LoggedOnly);
  EXPECT_EQ(r.NotePtr, Indiv1(1).NotePtr);
  EXPECT_EQ(ReadBytes(dir1 + "NOTES2.DAT"), notes);
  EXPECT_EQ(run.counters.XError, 0);  // not the undefined-last-note error
}

TEST_F(ChangeNotesTest, DocInsertIndivDocumentsTheLinkInTheFileAndInTheNotes) {
  Make();
  IndivRec r = Indiv1(1);
  const std::string couple = MarriageNames(run, 3, 1, 2);
  const std::string name = DocInsertIndiv(run, "Father", r, Marr1(1));
  WriteIndiv(run, kIndiv1, r.Rin, r);
  EXPECT_EQ(name, "ASHGROVE, Leonard   ");
  // The line as written before it was folded to the width of the file.
  const std::string log = std::regex_replace(Log(), std::regex(" *\n  "), " ");
  EXPECT_NE(
      log.find("* Inserted Father:  Source #1, RIN # 1: ASHGROVE, Leonard    into Source #1, MRIN # 1: " + couple),
      std::string::npos)
      << log;
  EXPECT_EQ(Notes1(1), Today({"Inserted as a Father in Marriage # 1;", "  " + couple}));
}

}  // namespace
}  // namespace kl::test
