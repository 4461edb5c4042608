/*
 * Checks dates packed into three or four bytes: building them from year, month and day, taking
 * them apart, showing them as text and turning them into a number. Expected bytes are written out
 * by hand, and the first test ties the Make functions to them before later tests rely on those.
 * The DateRoutinesTest cases go through a Run, where the same conversions also report wrong
 * lengths and leave trace lines.
 */
#include "paf/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "paf_fixture.h"

namespace kl {
namespace {

// Takes ints so that values such as 0xA1 can stand in a braced list, and keeps zero bytes, at
// which a string made from a literal would end.
std::string S(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

template <size_t N>
std::string B(const std::array<char, N>& d) {
  return std::string(d.data(), N);
}

TEST(DateCodec, WorkedExampleFifthOfMarch1850) {
  const Date4 d = MakeDate4(1850, 3, 5, qual::None);
  // Twelve bits of year, five of month, five of day, two of qualifier: 1850 is 0x73A, month 3 is
  // 00011, day 5 is 00101 and None is 10, which gives 73 A1 96. The fourth byte holds the dual
  // year's offset.
  EXPECT_EQ(B(d), S({0x73, 0xA1, 0x96, 0x00}));
  const DateParts p = DecodeDate(B(d));
  EXPECT_EQ(p.year, 1850);
  EXPECT_EQ(p.month, 3);
  EXPECT_EQ(p.day, 5);
  EXPECT_EQ(p.qualifier, qual::None);
  EXPECT_EQ(p.dual, 0);
  // The words overlap by a byte. 224329878 is 13 * 2^24 + 95 * 2^16 + 150: the low seven bits of
  // |w0| = 0x5E8D, the low byte of |w1| = 0x695F, and w2 from bytes 96 00.
  EXPECT_EQ(Str2LngIntCore(B(d)), 224329878);
  EXPECT_EQ(B(MakeDate3(1850, 3, 5)), S({0x73, 0xA1, 0x96}));
  EXPECT_EQ(B(MakeOrdinanceStatus(ord::Submitted)), S({0x00, 0x07, 0x00}));
}

TEST(DateText, Date4Examples) {
  // The year comes back apart from the text: month 14 shows only a status but still hands back
  // 1900. The number after the slash is the year plus the fourth byte, 4095 + 255 = 4350.
  struct Case {
    std::string bytes;
    std::string text;
    int year;
  } cases[] = {
      {S({0x73, 0xA1, 0x96, 0x00}), " 5 Mar 1850", 1850},
      {S({0x73, 0xA1, 0x95, 0x00}), " About  5 Mar 1850", 1850},
      {S({0x73, 0xA1, 0x94, 0x00}), "Before  5 Mar 1850", 1850},
      {S({0x73, 0xA1, 0x97, 0x00}), " After  5 Mar 1850", 1850},
      {B(MakeDate4(1850, 0, 0)), "       1850", 1850},  // year alone
      {B(MakeDate4(1700, 2, 10, qual::None, 1)), " 10 Feb 1700/ 1701", 1700},
      {S({0, 0, 0, 0}), "        ", 0},                 // no date
      {S({0, 0, 0, 3}), "        / 3", 0},              // only b3
      {S({0, 0, 0x14, 0}), "Before  5      ", 0},       // day 5, qualifier 0
      {B(MakeDate4(1900, 25, 1)), " 1    1900", 1900},  // month 25: three blanks
      {B(MakeDate4(1900, 12, 31)), " 31 Dec 1900", 1900},
      {B(MakeDate4(1900, 14, 3, qual::About)), " Submitted ", 1900},
      {B(MakeDate4(4095, 12, 31, qual::Before, 255)), "Before  31 Dec 4095/ 4350", 4095},  // the longest
  };
  for (const auto& c : cases) {
    // No case expects -1, so those expecting 0 prove that the call sets the year.
    int16_t year = -1;
    EXPECT_EQ(Date4Text(c.bytes, year), c.text);
    EXPECT_EQ(year, c.year) << c.text;
  }
}

TEST(DateText, Date3Examples) {
  EXPECT_EQ(Date3Text(S({0, 0, 0})), "        ");
  EXPECT_EQ(Date3Text(S({0x73, 0xA1, 0x96})), " 5 Mar 1850");
  EXPECT_EQ(Date3Text(S({0x73, 0xA1, 0x95})), " About  5 Mar 1850");
  // A status ignores day, year and qualifier bits.
  EXPECT_EQ(Date3Text(S({0x00, 0x07, 0x00})), " Submitted ");
  EXPECT_EQ(Date3Text(B(MakeDate3(1999, 14, 17, qual::After))), " Submitted ");
  for (int code = 13; code <= 24; ++code) EXPECT_EQ(Date3Text(B(MakeOrdinanceStatus(code))), MonthOrd[code]) << code;
  EXPECT_EQ(MonthOrd[24], "  Child    ");
  EXPECT_EQ(MonthOrd[22], "Do not seal");
}

TEST(DateText, WrongLengthIsZeroFilledOrCut) {
  int16_t year = 0;
  EXPECT_EQ(Date4Text(S({0x73, 0xA1, 0x96}), year), " 5 Mar 1850");
  EXPECT_EQ(Date4Text(S({0x73, 0xA1, 0x96, 0x01, 0x55}), year), " 5 Mar 1850/ 1851");
  EXPECT_EQ(Date3Text(S({0x73, 0xA1, 0x96, 0x01})), " 5 Mar 1850");
  EXPECT_EQ(Date3Text(""), "        ");
}

TEST(Str2LngInt, ComparesDatesAsNumbers) {
  EXPECT_EQ(Str2LngIntCore(S({0, 0, 0, 0})), 0);
  EXPECT_EQ(Str2LngIntCore(S({0, 0, 0})), 0);
  // A 3-byte field is taken with a fourth zero byte.
  EXPECT_EQ(Str2LngIntCore(S({0x73, 0xA1, 0x96})), 224329878);
  // Absolute values of negative words: FF FF FF FF -> w = 1, 1, 1.
  EXPECT_EQ(Str2LngIntCore(S({0xFF, 0xFF, 0xFF, 0xFF})), (1 * 256 + 1) * 65536 + 1);
  // 00 80 00 80: w0 = -32768 -> 32768, w1 = 128, w2 = -32768 -> 32768.
  EXPECT_EQ(Str2LngIntCore(S({0x00, 0x80, 0x00, 0x80})), 128 * 65536 + 32768);
  EXPECT_EQ(Str2LngIntCore("ab"), 0);
}

class DateRoutinesTest : public test::PafTest {};

TEST_F(DateRoutinesTest, WrongFieldLengthsAreReportedThenDecoded) {
  int16_t year = 0;
  EXPECT_EQ(DATE4(run, S({0x73, 0xA1, 0x96}), year), " 5 Mar 1850");
  EXPECT_EQ(year, 1850);
  EXPECT_EQ(DATE3(run, S({0x73, 0xA1, 0x96, 0})), " 5 Mar 1850");
  EXPECT_EQ(Str2LngInt(run, "ab"), 0);
  EXPECT_EQ(shown("ErrorG"),
            (std::vector<std::string>{"LT=  3 out of range in DATE4", "Length=  4 out of range in DATE3",
                                      "LEN(X$)=  2 out of range in Str2LngInt"}));
}

TEST_F(DateRoutinesTest, EventDatePicksTheFieldAndStr2LngIntIsTraced) {
  IndivRec r = EmptyIndiv(1);
  r.BirthDate = MakeDate4(1850, 3, 5);
  r.BurialDate = MakeDate4(1900, 1, 1);
  startLog(true);
  EXPECT_EQ(EventDate(run, 1, r), 224329878);
  EXPECT_EQ(EventDate(run, 2, r), 0);
  EXPECT_EQ(EventDate(run, 4, r), Str2LngIntCore(B(r.BurialDate)));
  EXPECT_EQ(EventDate(run, 5, r), 0);
  const auto log = logLines();
  // A conversion logs a line on entry and one on return, so six lines for four calls mean that one
  // call returned 0 without converting.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "DeBug:  VRK Main > Str2LngInt&");
  EXPECT_EQ(log[1], "DeBug:  VRK Main < Str2LngInt&");
  EXPECT_TRUE(shown("ErrorG").empty());
}

}  // namespace
}  // namespace kl
