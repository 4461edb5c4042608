/*
 * Checks how a note is packed into 256-byte records, chained through the file and unpacked into
 * lines again. Most tests build the file byte by byte, call one step of that path and compare the
 * resulting records, lines or logged messages. Reading runs from NoteChain, which collects
 * records, to NotesToString, which joins their text and splits it. The limits on records and lines
 * come from the run's settings, so tests change those before a call.
 */
#include <gtest/gtest.h>

#include "paf/paf.h"
#include "paf_fixture.h"

namespace kl {
namespace {

using test::Bytes;
using test::HeaderBytes;

// The image is a two-byte link followed by 254 bytes of text. The note number passed to MakeNote
// is not part of it, so 0 serves for a record at any position.
Bytes noteRecord(int link, const std::string& text) {
  const NoteImage img = EncodeNote(MakeNote(0, static_cast<int16_t>(link), text));
  return Bytes(img.begin(), img.end());
}

class NotesTest : public test::PafTest {
 protected:
  // NOTES2.DAT of Source #1 with an empty free chain and the given records from 2 on.
  void notes1(std::initializer_list<Bytes> records) {
    // The count includes the empty record 1 placed before the given ones: three records give a
    // count of 4 and take the numbers 2 to 4.
    const int16_t count = static_cast<int16_t>(1 + records.size());
    Bytes all = test::Concat({HeaderBytes(" " + std::to_string(count) + "          0", 256), noteRecord(0, "")});
    for (const Bytes& r : records) all.insert(all.end(), r.begin(), r.end());
    put(dir1() + "notes2.dat", all);
    OpenNotesFile(run, kNotes1, dir1());
  }
  // Reads the file afresh, so it shows what was really written. Record n must exist in full, as
  // the range is not checked.
  Bytes record(int n) {
    const Bytes b = get(dir1() + "notes2.dat");
    return Bytes(b.begin() + 256 * n, b.begin() + 256 * (n + 1));
  }
  std::vector<std::string> readBack(int16_t first) {
    std::vector<NoteRec> recs;
    int16_t count = 0;
    NoteChain(run, kNotes1, first, count, recs, 50);
    std::vector<std::string> lines;
    NotesToString(run, recs, count, lines);
    return lines;
  }
};

TEST_F(NotesTest, TheEmptyNoteReadsBackAsAnEmptyLineAndEmptyNote) {
  // The file holds nothing but its header, so the text for note 0 cannot come from a record.
  put(dir2() + "notes2.dat", HeaderBytes(" 1", 256));
  OpenNotesFile(run, kNotes2, dir2());
  NoteRec rec;
  ReadNotes(run, kNotes2, 0, rec);
  std::vector<std::string> lines;
  int16_t count = 0;
  NotesToString(run, {&rec, 1}, count, lines);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"", "Empty Note"}));
}

TEST_F(NotesTest, NoteChainFollowsLinksAndStopsAtItsLimits) {
  // The first text fills its record exactly: 1 + 250 + 1 + 1 + 1 = 254 bytes. Its last line begins
  // with y and goes on with z in record 3. The leading 0x01 reads back as an empty line before the
  // x line, while a leading zero adds none.
  notes1({noteRecord(3, '\x01' + std::string(250, 'x') + '\0' + '\0' + 'y'), noteRecord(0, std::string("z\0", 2))});
  std::vector<NoteRec> recs;
  int16_t count = 0;
  NoteChain(run, kNotes1, 2, count, recs, 50);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(recs[0].NoteNo, 2);
  EXPECT_EQ(recs[1].NoteNo, 3);
  // A line may span two records.
  EXPECT_EQ(readBack(2), (std::vector<std::string>{"", std::string(250, 'x'), "yz"}));

  // The setting and the limit passed by the caller each cut the chain to one record in turn, and
  // each cut gives one warning, not an error.
  run.settings.NoteRecsPerIndiv = 1;
  NoteChain(run, kNotes1, 2, count, recs, 50);
  EXPECT_EQ(count, 1);
  run.settings.NoteRecsPerIndiv = 20;
  NoteChain(run, kNotes1, 2, count, recs, 1);  // the caller's table is the smaller limit
  EXPECT_EQ(count, 1);
  EXPECT_EQ(shown("Warning"),
            std::vector<std::string>(
                2, test::Norm(" The Number of notes for this individual is larger than 'NUMBER OF NOTE RECORDS "
                              "PER INDIVIDUAL' in the 'VARK.DEF' file ")));
  EXPECT_TRUE(shown("ErrorG").empty());
}

TEST_F(NotesTest, DamagedNoteChainsAreReportedNotFollowed) {
  notes1({noteRecord(3, "x"), noteRecord(2, "y"), noteRecord(9, "z")});
  // Both limits are far above the chain lengths, so only the damage can end the reading.
  run.settings.NoteRecsPerIndiv = 1000;
  std::vector<NoteRec> recs;
  int16_t count = 0;
  NoteChain(run, kNotes1, 2, count, recs, 1000);
  EXPECT_EQ(count, 2);
  NoteChain(run, kNotes1, 4, count, recs, 1000);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(shown("ErrorG"),
            (std::vector<std::string>{"Note chain loops back to Note # 2; the note is read only so far",
                                      "Note # 9 beyond the end of NOTES2.DAT; the note is read only so far"}));
}

// A loop is found wherever it closes, in a short chain or in a long one.
TEST_F(NotesTest, LoopsOfShortAndLongChainsAreFound) {
  // For length 3 the links are 2 to 3, 3 to 4 and 4 back to 3. Each record is counted once, so the
  // count equals the length although the loop does not close on the first record.
  for (int length : {3, 64, 65, 100}) {
    SCOPED_TRACE(length);
    // Records 2 .. length+1 chained in order, the last linking back to record 3.
    std::vector<Bytes> recs;
    for (int k = 0; k < length; ++k) recs.push_back(noteRecord(k + 1 < length ? k + 3 : 3, "x"));
    Bytes all = test::Concat({HeaderBytes(" " + std::to_string(length + 1) + "          0", 256), noteRecord(0, "")});
    for (const Bytes& r : recs) all.insert(all.end(), r.begin(), r.end());
    put(dir1() + "notes2.dat", all);
    OpenNotesFile(run, kNotes1, dir1());
    run.settings.NoteRecsPerIndiv = 1000;
    std::vector<NoteRec> chain;
    int16_t count = 0;
    NoteChain(run, kNotes1, 2, count, chain, 1000);
    EXPECT_EQ(count, length);
    EXPECT_EQ(shown("ErrorG").back(), "Note chain loops back to Note # 3; the note is read only so far");
    // The next pass rewrites and reopens the same file, so it must be closed first.
    CloseDataFiles(run);
  }
}

TEST_F(NotesTest, NotesToStringReportsTooManyLinesAndOverlongLines) {
  run.settings.NoteLines = 2;
  // The literal is split after 0x01 because the letter a would otherwise be read as another hex
  // digit. The text unpacks to an empty line, a and b, one more than the two lines allowed, so b
  // is dropped.
  NoteRec r = MakeNote(2, 0,
                       std::string("\x01"
                                   "a\0\0b\0",
                                   6));
  std::vector<std::string> lines;
  int16_t count = 0;
  NotesToString(run, {&r, 1}, count, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(shown("Warning"),
            (std::vector<std::string>{test::Norm(" The Number of note lines for this individual is larger than "
                                                 "'NUMBER OF NOTE LINES' in the 'VARK.DEF' file.  If you continue the "
                                                 "notes for this individual will be truncated. ")}));
  run.settings.NoteLines = 50;
  // No zero byte ends the line within the first record, so it runs on into the second and gets too
  // long. The count comes back as 0 rather than as a partial result.
  NoteRec two[2] = {MakeNote(2, 3, std::string(254, 'x')), MakeNote(3, 0, std::string(1, 'y'))};
  NotesToString(run, two, count, lines);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(shown("ErrorG"), (std::vector<std::string>{"TextLth =  256  Out of range in NotesToString"}));
}

// Each line is packed as a lead byte, its text and a zero byte. The first line has lead byte 1, a
// line directly after another has 0.
TEST_F(NotesTest, SaveNotesWritesPiecesOf254BytesChainedInOrder) {
  notes1({});
  int16_t first = 0, written = 0;
  // 1 + 252 + 1 = 254 packed bytes: one record.
  const std::vector<std::string> one = {std::string(252, 'a')};
  SaveNotes(run, kNotes1, 1, one, first, written);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(record(2), test::Concat({Bytes{0, 0, 1}, Bytes(252, 'a'), Bytes{0}}));

  // 1 + 100 + 1 + 0 + 151 + 1 = 255 packed bytes: two records, the first linked to the second.
  const std::vector<std::string> two = {std::string(100, 'b'), std::string(151, 'c')};
  // The 255th byte, the closing zero of the c line, is all that goes into record 4, so that record
  // looks empty but is still linked from record 3.
  SaveNotes(run, kNotes1, 2, two, first, written);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(record(3), test::Concat({Bytes{4, 0, 1}, Bytes(100, 'b'), Bytes{0, 0}, Bytes(151, 'c')}));
  EXPECT_EQ(record(4), test::Concat({Bytes{0, 0, 0}, Bytes(253, 0)}));
  EXPECT_EQ(readBack(3), (std::vector<std::string>{"", std::string(100, 'b'), std::string(151, 'c')}));

  // No lines: one record of zero bytes, which reads back as no lines.
  SaveNotes(run, kNotes1, 0, {}, first, written);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(record(5), Bytes(256, 0));
  EXPECT_TRUE(readBack(5).empty());
  EXPECT_EQ(run.paf.NumNote1, 5);
  const Bytes b = get(dir1() + "notes2.dat");
  // The header on disk already carries the new count of 5 while the file is still open.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 21), " 5          0        ");
}

TEST_F(NotesTest, WriteNotesDebugLineAndNothingForRecordZero) {
  notes1({noteRecord(0, "x")});
  const Bytes before = get(dir1() + "notes2.dat");
  startLog(true);
  // Record 0 is the header. The call is traced on entry and exit but writes nothing and reports no
  // error.
  WriteNotes(run, kNotes1, 0, MakeNote(0, 0, "zzz"));
  EXPECT_EQ(get(dir1() + "notes2.dat"), before);
  WriteNotes(run, kNotes1, 2, MakeNote(2, 0, "new"));
  EXPECT_EQ(record(2), noteRecord(0, "new"));
  EXPECT_EQ(logLines(), (std::vector<std::string>{"DeBug:  VRK Main > WriteNotes", "DeBug:  VRK Main < WriteNotes",
                                                  "DeBug:  VRK Main > WriteNotes", "DeBug:  Write Note # 2 ",
                                                  "DeBug:  VRK Main < WriteNotes"}));
  EXPECT_TRUE(shown("ErrorG").empty());
}

TEST_F(NotesTest, TextToNoteFormatDebugLines) {
  startLog(true);
  const std::vector<std::string> lines = {"abc", "", "de", "f"};
  std::string packed;
  // The count of 3 leaves f unpacked, though its length 1 still appears in the trace as that of
  // the next line. The empty line takes no bytes of its own but gives de the lead byte 1. Packing
  // abc uses 1 + 3 + 1 = 5 bytes, so the space drops from 65535 to 65530.
  TextToNoteFormat(run, 3, lines, packed);
  EXPECT_EQ(packed, std::string("\x01"
                                "abc\0\x01"
                                "de\0",
                                9));
  const std::string space = "DeBug:  TextToNoteFormat, String space =";
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "DeBug:  VRK Main > TextToNoteFormat",
                            space + " 65535 ",
                            "DeBug:  TextToNoteFormat, Length of A(i,i+1) = 3 " + std::string(7, ' ') + " 0 ",
                            space + " 65530 ",
                            space + " 65530 ",
                            "DeBug:  TextToNoteFormat, Length of A(i,i+1) = 2 " + std::string(7, ' ') + " 1 ",
                            "DeBug:  VRK Main < TextToNoteFormat",
                        }));
}

}  // namespace
}  // namespace kl
