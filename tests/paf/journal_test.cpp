// The rollback journal: its bytes, how a journal cut short or damaged is read, and
// putting one back into a file set, or refusing one that does not fit it.
#include "paf/journal.h"

#include <gtest/gtest.h>

#include "paf/records.h"
#include "paf_fixture.h"
#include "platform/fs.h"

namespace kl::test {
namespace {

TEST(Crc32, StandardCheckValueAndChaining) {
  const std::string text = "123456789";
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(Crc32(p, text.size()), 0xCBF43926u);
  // The result for the first four bytes goes in as the start value for the other five. The routine
  // has to undo its final inversion on entry for this to equal one run over all nine.
  EXPECT_EQ(Crc32(p + 4, 5, Crc32(p, 4)), 0xCBF43926u);
}

TEST(Crc32, LongAndUnevenRunsMatchTheBitByBitDefinition) {
  // The reflected CRC-32, one bit at a time. It inverts the start value on entry and the result on
  // return, so a finished checksum can be passed in as the next start, and a length of 0 gives the
  // start value back.
  auto bitwise = [](const uint8_t* d, size_t n, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
      crc ^= d[i];
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
  };
  Bytes data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + (i >> 3));
  for (size_t start : {0, 1, 3, 7}) {
    // Lengths next to 8 and 16 and starts off alignment try the ends of a run, where a routine
    // that takes several bytes at a time has to change step. The longest, 7 + 993, ends exactly at
    // the 1000th byte.
    for (size_t len : {0, 1, 7, 8, 9, 15, 16, 17, 146, 993}) {
      SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(len));
      EXPECT_EQ(Crc32(data.data() + start, len, 0x1234u), bitwise(data.data() + start, len, 0x1234u));
    }
  }
}

TEST(JournalEntry, CommitMarkIsKindTwoWithItsChecksum) {
  // One byte of kind, one of file number, eight of offset, four of length, no image bytes and four
  // of checksum: 18 in all. A two-byte image makes it 20, as below.
  const Bytes expected = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x6a, 0xbd, 0xd5, 0x30};
  EXPECT_EQ(EncodeJournalEntry(2, 0, 0, nullptr, 0), expected);
  const Bytes rec = {0xAA, 0xBB};
  const Bytes image = EncodeJournalEntry(1, kIndiv1, 92, rec.data(), rec.size());
  // Kind, file, offset 92, length 2, the bytes, then the checksum.
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 16), (Bytes{1, 3, 92, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB}));
  EXPECT_EQ(image.size(), 20u);
}

struct Pieces {
  Bytes header, first, second, commit;
};
Pieces SampleJournal() {
  JournalHeader h;
  h.size = {28 * 3, 92 * 2, 0, 0};
  h.count = {2, 1, 0, 0};
  h.restartPath = "/tmp/RESTART.VRK";
  const Bytes marr(28, 0x11), indiv(92, 0x22);
  const Bytes head = EncodeJournalHeader(h);
  // Entry checksums start from a checksum of the header, less its first 12 and last 4 bytes. This
  // ties entries to their own header: one left in the file by an earlier family fails even when
  // its bytes are whole.
  const uint32_t seed = Crc32(head.data() + 12, head.size() - 16);
  return {head, EncodeJournalEntry(1, kMarr1, 28, marr.data(), marr.size(), seed),
          EncodeJournalEntry(1, kIndiv1, 92, indiv.data(), indiv.size(), seed),
          EncodeJournalEntry(2, 0, 0, nullptr, 0, seed)};
}

TEST(ParseJournal, CutShortOrDamagedJournals) {
  const Pieces j = SampleJournal();
  const Bytes whole = Concat({j.header, j.first, j.second, j.commit});
  Bytes cutInSecond = Concat({j.header, j.first, j.second});
  cutInSecond.resize(cutInSecond.size() - 7);
  Bytes lastFlipped = Concat({j.header, j.first, j.second});
  // This flip and the next land in image bytes, not in a length or file number: the tenth byte
  // from the end lies before the four checksum bytes, and byte 20 of the first entry lies past its
  // 14 leading bytes.
  lastFlipped[lastFlipped.size() - 10] ^= 0x40;
  Bytes middleFlipped = Concat({j.header, j.first, j.second});
  middleFlipped[j.header.size() + 20] ^= 0x40;
  Bytes headerCut = j.header;
  headerCut.resize(30);
  Bytes otherMagic = whole;
  otherMagic[0] = 'X';
  const Bytes rec(92, 0x33);
  const Bytes stale = EncodeJournalEntry(1, kIndiv1, 184, rec.data(), rec.size(), 12345);
  Bytes cleared = whole;
  std::fill_n(cleared.begin(), 8, uint8_t{0});
  Bytes source2 = Concat({j.header, j.first});
  source2[j.header.size() + 1] = 2;  // the file number, its checksum made again
  source2.resize(source2.size() - 4);
  // The new checksum starts from the same header seed and is stored low byte first. With a wrong
  // one the entry would count as a torn tail, and the file number would not be what decides the
  // result.
  const uint32_t crc = Crc32(source2.data() + j.header.size(), source2.size() - j.header.size(),
                             Crc32(j.header.data() + 12, j.header.size() - 16));
  for (int i = 0; i < 4; ++i) source2.push_back(static_cast<uint8_t>(crc >> (8 * i)));

  struct Case {
    const char* name;
    Bytes bytes;
    JournalParse result;
    size_t images;
    bool committed, torn;
  };
  const Case cases[] = {
      {"whole", whole, JournalParse::Ok, 2, true, false},
      {"last entry cut short", cutInSecond, JournalParse::Ok, 1, false, true},
      {"last entry failing its checksum", lastFlipped, JournalParse::Ok, 1, false, true},
      // What follows a failing entry is taken as left from an earlier family.
      {"entry failing its checksum before another", middleFlipped, JournalParse::Ok, 0, false, true},
      {"entries of an earlier family after the last one", Concat({j.header, j.first, stale}), JournalParse::Ok, 1,
       false, true},
      {"cleared", cleared, JournalParse::TornHeader, 0, false, false},
      {"header cut short", headerCut, JournalParse::TornHeader, 0, false, false},
      {"another file's magic", otherMagic, JournalParse::Damaged, 0, false, false},
      {"an image of a Source #2 file", source2, JournalParse::Damaged, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JournalContents got;
    std::string why;
    const JournalParse r = ParseJournal(c.bytes, got, why);
    EXPECT_EQ(r, c.result) << why;
    if (r != JournalParse::Ok) continue;
    EXPECT_EQ(got.images.size(), c.images);
    EXPECT_EQ(got.committed, c.committed);
    EXPECT_EQ(got.tornTail, c.torn);
  }
  JournalContents got;
  std::string why;
  ASSERT_EQ(ParseJournal(whole, got, why), JournalParse::Ok);
  EXPECT_EQ(got.header.size[1], 184);
  EXPECT_EQ(got.header.count[0], 2);
  EXPECT_EQ(got.header.restartPath, "/tmp/RESTART.VRK");
  EXPECT_EQ(got.images[1].fileNo, 3);
  EXPECT_EQ(got.images[1].offset, 92);
  EXPECT_EQ(got.images[1].bytes, Bytes(92, 0x22));
}

// MARR2.DAT of two marriages, then what a family made of it: marriage 1 changed, a
// third one added and counted in the header.
class JournalRecovery : public PafTest {
 protected:
  Bytes original() const { return Concat({HeaderBytes(" 2         0", 28), Bytes(28, 0x11), Bytes(28, 0x12)}); }
  Bytes changed() const {
    return Concat({HeaderBytes(" 3         0", 28), Bytes(28, 0x55), Bytes(28, 0x12), Bytes(28, 0x13)});
  }
  // The journal the family left: the old header fields, the old header record and
  // the old marriage 1.
  Bytes journal(int16_t count, uint32_t identity) const {
    // Count and identity are parameters so that a test can make a journal that fits its files or
    // one that does not. The size is the old 28 * 3 = 84 bytes, while the changed file has 112. No
    // commit entry is added, so the family reads as unfinished.
    JournalHeader h;
    h.size = {28 * 3, 0, 0, 0};
    h.count = {count, 0, 0, 0};
    h.identity = identity;
    h.restartPath = dir1() + "RESTART.VRK";
    const Bytes o = original();
    std::copy_n(o.begin(), kHeaderFieldsLen, h.head[0].begin());
    const Bytes head = EncodeJournalHeader(h);
    const uint32_t seed = Crc32(head.data() + 12, head.size() - 16);
    return Concat({head, EncodeJournalEntry(1, kMarr1, 0, o.data(), 28, seed),
                   EncodeJournalEntry(1, kMarr1, 28, o.data() + 28, 28, seed)});
  }
  // Title and submitter records absent: both read as zeros.
  static uint32_t noTitles() {
    const Bytes zeros(kTitleRecLen + kSubmitterRecLen, 0);
    return Crc32(zeros.data(), zeros.size());
  }
  std::string marr() const { return dir1() + "marr2.dat"; }
  std::string jnl() const { return dir1() + kJournalName; }
};

TEST_F(JournalRecovery, OldRecordsComeBackAndTheGrownFileIsCut) {
  put(marr(), changed());
  put(jnl(), journal(2, noTitles()));
  std::string why;
  EXPECT_EQ(RecoverJournal(dir1(), why), Recovery::RolledBack) << why;
  // Marriage 2 has no image in the journal because the family left it as it was. The header and
  // marriage 1 come back from images, and the added record goes when 112 bytes are cut to 84.
  EXPECT_EQ(get(marr()), original());
  EXPECT_FALSE(exists(jnl()));
}

TEST_F(JournalRecovery, ATornLastEntryIsDroppedAndTheRestPutBack) {
  // Marriage 1 was not yet overwritten: its image never became whole in the journal.
  Bytes now = changed();
  std::copy_n(original().begin() + 28, 28, now.begin() + 28);
  put(marr(), now);
  Bytes j = journal(2, noTitles());
  // The last entry is 14 + 28 + 4 = 46 bytes and loses 9, so only the header record's image is
  // left whole.
  j.resize(j.size() - 9);
  put(jnl(), j);
  std::string why;
  EXPECT_EQ(RecoverJournal(dir1(), why), Recovery::RolledBack) << why;
  EXPECT_EQ(get(marr()), original());
}

TEST_F(JournalRecovery, AJournalThatDoesNotFitIsRefusedAndNothingWritten) {
  struct Case {
    const char* name;
    Bytes journal, file;
  };
  Bytes shorter = original();
  shorter.resize(28 * 2);
  const Case cases[] = {
      {"other record count", journal(7, noTitles()), changed()},
      {"another database's titles", journal(2, noTitles() ^ 1), changed()},
      {"a file shorter than the journal says", journal(2, noTitles()), shorter},
      {"not a journal", Bytes(200, 0x41), changed()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(marr(), c.file);
    put(jnl(), c.journal);
    std::string why;
    EXPECT_EQ(RecoverJournal(dir1(), why), Recovery::Refused);
    EXPECT_NE(why.find(kJournalName), std::string::npos) << why;
    // A refused journal stays on disk with its bytes unchanged, unlike one that is rolled back or
    // dropped.
    EXPECT_EQ(get(marr()), c.file);
    EXPECT_EQ(get(jnl()), c.journal);
  }
}

TEST_F(JournalRecovery, AHeaderWrittenAtABoundaryWithNothingDoneAfterItIsDroppedWithoutWriting) {
  // The next family's header, written over the finished family's journal: the files as
  // it says, and after it the finished family's entries, which fail against it.
  put(marr(), changed());
  JournalHeader h;
  h.size = {28 * 4, 0, 0, 0};
  h.count = {3, 0, 0, 0};
  h.identity = noTitles();
  h.restartPath = dir1() + "RESTART.VRK";
  std::copy_n(changed().begin(), kHeaderFieldsLen, h.head[0].begin());
  const Bytes finished = journal(2, noTitles());
  Bytes ahead = EncodeJournalHeader(h);
  // Both headers carry the same restart path and so have the same length: the new one replaces the
  // old one's bytes exactly, and the old entries follow at their own place.
  ahead.insert(ahead.end(), finished.begin() + static_cast<std::ptrdiff_t>(ahead.size()), finished.end());
  put(jnl(), ahead);
  std::string why;
  EXPECT_EQ(RecoverJournal(dir1(), why), Recovery::None) << why;
  EXPECT_EQ(get(marr()), changed());
  EXPECT_FALSE(exists(jnl()));

  // Once the family has grown a file, the same header puts it back.
  Bytes grown = changed();
  grown.insert(grown.end(), 28, 0x14);
  put(marr(), grown);
  put(jnl(), EncodeJournalHeader(h));
  EXPECT_EQ(RecoverJournal(dir1(), why), Recovery::RolledBack) << why;
  EXPECT_EQ(get(marr()), changed());
}

TEST_F(JournalRecovery, EmptyClearedOrHeaderlessJournalsAreDroppedWithoutWriting) {
  put(marr(), changed());
  Bytes cleared = journal(2, noTitles());
  std::fill_n(cleared.begin(), 8, uint8_t{0});
  // Three bytes are too few for a header. The cleared journal still has its images whole, so
  // zeroing the first eight bytes is enough to keep them from being put back.
  for (const Bytes& j : {Bytes{}, Bytes{'K', 'L', 'J'}, cleared}) {
    put(jnl(), j);
    std::string why;
    EXPECT_EQ(RecoverJournal(dir1(), why), Recovery::None);
    EXPECT_EQ(get(marr()), changed());
    EXPECT_FALSE(exists(jnl()));
  }
}

}  // namespace
}  // namespace kl::test
