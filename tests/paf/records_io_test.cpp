// Individuals and marriages through the files.
#include <gtest/gtest.h>

#include "core/program_end.h"
#include "paf/paf.h"
#include "paf_fixture.h"

namespace kl {
namespace {

using test::Bytes;
using test::HeaderBytes;

class RecordsIoTest : public test::PafTest {
 protected:
  // Lookups need the tables created and the count set to 4. The tests' records refer to these
  // numbers: 1, 2 is John Smith and 3, 4 is Jane Doe.
  void SetUp() override {
    CreateNameTables(run);
    run.paf.NumNames1 = 4;
    StoreNameText(run, 1, std::string("Smith\0", 6));
    StoreNameText(run, 2, std::string("John\0", 5));
    StoreNameText(run, 3, std::string("Doe\0", 4));
    StoreNameText(run, 4, std::string("Jane\0", 5));
  }
  // Sets only the low bytes of the two name numbers, at offsets 0 and 2, which is enough for
  // values up to 255. The byte at 91 reads back as NotePtr 0x5A00, because the low byte comes
  // first.
  Bytes indivRecord(int nameNo1, int nameNo2, char sex) {
    Bytes r(92, 0);
    r[0] = static_cast<uint8_t>(nameNo1);
    r[2] = static_cast<uint8_t>(nameNo2);
    r[10] = static_cast<uint8_t>(sex);
    r[91] = 0x5A;  // NotePtr high byte: catches an offset slip at the end
    return r;
  }
};

TEST_F(RecordsIoTest, ReadIndivTakesRecordKAtKTimes92AndZerosBeyondTheEnd) {
  put(dir1() + "indiv2.dat", test::Concat({HeaderBytes(" 2", 92), indivRecord(1, 2, 'm'), indivRecord(3, 4, 'F')}));
  OpenIndivFile(run, kIndiv1, dir1());
  IndivRec a, b, c;
  ReadIndiv(run, kIndiv1, 1, a);
  ReadIndiv(run, kIndiv1, 2, b);
  // The file ends at 3 * 92 = 276, just where record 3 would start. The fields read as zeros, but
  // Rin still carries the number asked for, as it is not part of the image.
  ReadIndiv(run, kIndiv1, 3, c);
  EXPECT_EQ(a.Rin, 1);
  EXPECT_EQ(a.Sex, 'M');
  EXPECT_EQ(a.NameNo[1], 2);
  EXPECT_EQ(a.NotePtr, 0x5A00);
  EXPECT_EQ(b.NameNo[0], 3);
  EXPECT_EQ(b.Sex, 'F');
  EXPECT_EQ(EncodeIndiv(c), IndivImage{});
  EXPECT_EQ(c.Rin, 3);
}

TEST_F(RecordsIoTest, RinOfZeroOrLessIsTheEmptyIndividual) {
  put(dir2() + "indiv2.dat", test::Concat({HeaderBytes(" 1", 92), indivRecord(1, 2, 'M')}));
  OpenIndivFile(run, kIndiv2, dir2());
  // These numbers must not reach the file, where 0 would decode the header as a person. The result
  // differs from reading past the end: its Sex is Z, not a zero byte.
  for (int16_t rin : {0, -3}) {
    IndivRec r;
    ReadIndiv(run, kIndiv2, rin, r);
    EXPECT_EQ(r, EmptyIndiv(rin));
    EXPECT_EQ(r.Sex, 'Z');
  }
  EXPECT_EQ(ReadIndivName(run, kIndiv2, 0), "Not Available");
}

// Record 2 already has an upper-case sex letter and must come back byte for byte, while record 1
// changes in one byte, at 92 + 10 = 102.
TEST_F(RecordsIoTest, WriteIndivRoundTripAndDebugLine) {
  const Bytes original = test::Concat({HeaderBytes(" 2", 92), indivRecord(1, 2, 'm'), indivRecord(3, 4, 'F')});
  put(dir1() + "indiv2.dat", original);
  OpenIndivFile(run, kIndiv1, dir1());
  startLog(true);
  IndivRec r;
  ReadIndiv(run, kIndiv1, 2, r);
  WriteIndiv(run, kIndiv1, 2, r);
  ReadIndiv(run, kIndiv1, 1, r);
  WriteIndiv(run, kIndiv1, 1, r);
  Bytes expected = original;
  expected[92 + 10] = 'M';  // the lower-case sex letter comes back upper-cased
  EXPECT_EQ(get(dir1() + "indiv2.dat"), expected);
  const auto log = logLines();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "DeBug:  VRK Main > ReadIndiv",
                     "DeBug:  VRK Main < ReadIndiv",
                     "DeBug:  VRK Main > WriteIndiv",
                     "DeBug:  Write Ind # 2 DOE, Jane   ",
                     "DeBug:  VRK Main < WriteIndiv",
                     "DeBug:  VRK Main > ReadIndiv",
                     "DeBug:  VRK Main < ReadIndiv",
                     "DeBug:  VRK Main > WriteIndiv",
                     "DeBug:  Write Ind # 1 SMITH, John   ",
                     "DeBug:  VRK Main < WriteIndiv",
                 }));
}

// A write to record 0 or below must not touch the header, so the program ends by throwing
// ProgramEnd after it has reported the error and run the closing hook.
TEST_F(RecordsIoTest, WritingRecordZeroEndsTheProgramAndLeavesTheHeader) {
  const Bytes original = test::Concat({HeaderBytes(" 1", 92), indivRecord(1, 2, 'M')});
  put(dir1() + "indiv2.dat", original);
  put(dir1() + "marr2.dat", HeaderBytes(" 1", 56));
  OpenIndivFile(run, kIndiv1, dir1());
  OpenMarrFile(run, kMarr1, dir1());
  int closed = 0;
  // Counts the calls, to show that each ending runs the hook once, and really closes the files so
  // that the open state can be checked.
  run.hooks.closeAllFiles = [&] {
    ++closed;
    CloseDataFiles(run);
  };
  EXPECT_THROW(WriteIndiv(run, kIndiv1, 0, EmptyIndiv(0)), ProgramEnd);
  EXPECT_EQ(shown("ErrorG"), (std::vector<std::string>{"Trying to over write Record 0 with a Individual. "}));
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(run.paf.files[3].isOpen());
  EXPECT_EQ(get(dir1() + "indiv2.dat"), original);

  // The hook closed this file as well, so it has to be opened again before the second case.
  OpenMarrFile(run, kMarr1, dir1());
  EXPECT_THROW(WriteMarrg(run, kMarr1, -1, EmptyMarr(-1)), ProgramEnd);
  EXPECT_EQ(shown("ErrorG").back(), "Trying to over write Record 0 with a Marriage. ");
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(get(dir1() + "marr2.dat"), HeaderBytes(" 1", 56));
}

TEST_F(RecordsIoTest, MarriagesAtKTimes28AndTheWriteDebugLineNamesTheCouple) {
  Bytes m(28, 0);
  m[0] = 1;  // husband RIN 1
  m[2] = 2;  // wife RIN 2
  m[27] = 'D';
  put(dir1() + "marr2.dat", test::Concat({HeaderBytes(" 1", 28), m}));
  put(dir1() + "indiv2.dat", test::Concat({HeaderBytes(" 2", 92), indivRecord(1, 2, 'M'), indivRecord(3, 4, 'F')}));
  OpenMarrFile(run, kMarr1, dir1());
  OpenIndivFile(run, kIndiv1, dir1());
  MarrRec r;
  ReadMarrg(run, kMarr1, 1, r);
  EXPECT_EQ(r.Mrin, 1);
  EXPECT_EQ(r.Husband, 1);
  EXPECT_EQ(r.Wife, 2);
  EXPECT_EQ(r.Divorced, 'D');
  MarrRec empty;
  ReadMarrg(run, kMarr1, 0, empty);
  EXPECT_EQ(empty, EmptyMarr(0));

  startLog(true);
  // The number is not part of the image, so record 2 must equal record 1 byte for byte. The file
  // grows from 56 to 84 bytes, while the header keeps its count of 1.
  r.Mrin = 2;
  WriteMarrg(run, kMarr1, 2, r);
  EXPECT_EQ(get(dir1() + "marr2.dat"), test::Concat({HeaderBytes(" 1", 28), m, m}));
  const auto log = logLines();
  ASSERT_FALSE(log.empty());
  // Only the last two lines are checked, whatever was traced before them. The couple's names are
  // found through RIN 1 and 2, which is why the individuals file must be open too.
  EXPECT_EQ(log[log.size() - 2], "DeBug:  Write Mrg # 2 :SMITH, John    & DOE, Jane   ");
  EXPECT_EQ(log.back(), "DeBug:  VRK Main < WriteMarrg");
}

TEST_F(RecordsIoTest, ChainWalksStopAtLoopsAndLinksOutOfRange) {
  // Children 3 -> 2 -> 3 (a loop) and a marriage chain leading beyond the file.
  Bytes kid2(92, 0), kid3(92, 0), dad(92, 0);
  // Offset 74 holds the link to the next child in the chain.
  kid2[74] = 3;
  kid3[74] = 2;
  dad[76] = 1;  // OwnMrin 1
  put(dir1() + "indiv2.dat", test::Concat({HeaderBytes(" 3", 92), dad, kid2, kid3}));
  Bytes m(28, 0);
  // Makes RIN 1 the husband, so his chain goes on through the husband's link at offset 23 after
  // marriage 1.
  m[0] = 1;
  m[4] = 3;   // LastChild 3
  m[23] = 9;  // HusbNextMrin 9: no such marriage
  put(dir1() + "marr2.dat", test::Concat({HeaderBytes(" 1", 28), m}));
  OpenIndivFile(run, kIndiv1, dir1());
  OpenMarrFile(run, kMarr1, dir1());
  MarrRec marr;
  ReadMarrg(run, kMarr1, 1, marr);
  // The walk starts at LastChild 3, goes to 2 and is led back to 3. The records met so far are
  // kept, each once, and the error names the one that was met again.
  EXPECT_EQ(ChildChain(run, kIndiv1, marr), (std::vector<int16_t>{3, 2}));
  EXPECT_EQ(shown("ErrorG").back(), "Child chain of MRIN # 1 loops back to record # 3");
  IndivRec husband;
  ReadIndiv(run, kIndiv1, 1, husband);
  // The file holds one marriage, so link 9 ends the walk without being added to the result.
  EXPECT_EQ(MarriageChain(run, kMarr1, husband), (std::vector<int16_t>{1}));
  EXPECT_EQ(shown("ErrorG").back(), "Marriage chain of RIN # 1 names record # 9 beyond the end of the file");
}

}  // namespace
}  // namespace kl
