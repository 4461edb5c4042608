/*
 * Unpacks the bit-packed dates of the records, turns them into display text, packs new ones and
 * derives a 32-bit number from their raw bytes. Both text widths run through dateText, which
 * decodes with DecodeDate and then shows blanks, a status text or a composed date. The encoders
 * share encodeDate, which lays the bits out as DecodeDate reads them.
 */
#include "paf/dates.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "report/format.h"

namespace kl {

const std::array<std::string_view, 4> DateQual = {"Before", " About", "      ", " After"};

// The month field has five bits and can hold 25 to 31, past the end of this table, so an index
// must be checked first, as dateText does.
const std::array<std::string_view, 25> MonthOrd = {
    "   ",         "Jan",         "Feb",         "Mar",         "Apr",         "May",         "Jun",
    "Jul",         "Aug",         "Sep",         "Oct",         "Nov",         "Dec",         " See notes ",
    " Submitted ", "  Cleared  ", " Uncleared ", " Completed ", " Cancelled ", " Stillborn ", "  Infant   ",
    "  DNS/CAN  ", "Do not seal", "   BIC     ", "  Child    "};

namespace {

uint8_t byteAt(std::string_view d, size_t i) { return i < d.size() ? static_cast<uint8_t>(d[i]) : 0; }

bool allZero(std::string_view d, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (byteAt(d, i) != 0) return false;
  return true;
}

// NumText(n) appended in place: the sign position, then the digits.
void appendNum(DateBuf& t, int n) {
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, n < 0 ? -static_cast<int64_t>(n) : n);
  t += n < 0 ? '-' : ' ';
  t.append(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
}

// Shared by DATE4 and DATE3; width is 4 or 3. The longest text ("Before  31 Dec 4095/ 4350",
// 25 bytes) fits the buffer.
void dateText(std::string_view d, size_t width, int16_t& year, DateBuf& t) {
  year = 0;
  // Zero bytes would decode to qualifier 0, Before, so an empty date is caught here and shown as
  // eight blanks.
  if (allZero(d, width)) {
    t.append(8, ' ');
    return;
  }
  const DateParts p = DecodeDate(d.substr(0, std::min(d.size(), width)));
  year = static_cast<int16_t>(p.year);
  if (p.month >= 13 && p.month <= 24) {
    t += MonthOrd[p.month];
    return;
  }
  // When only the dual-year byte is set, the zero qualifier bits must not print Before.
  if (p.qualifier != qual::None && !allZero(d, 3)) {
    t += DateQual[p.qualifier];
    t += ' ';
  }
  if (p.day == 0 || p.day > 31) t += "  ";
  else appendNum(t, p.day);
  if (p.month <= 12) {
    t += ' ';
    t += MonthOrd[p.month];
  } else {
    t += "   ";
  }
  if (p.year == 0) t += "  ";
  else appendNum(t, p.year);
  // The byte is added to the year: 1750 with 1 shows as 1750/ 1751, the blank being the sign
  // position of appendNum.
  if (width == 4 && byteAt(d, 3) != 0) {
    t += '/';
    appendNum(t, p.year + byteAt(d, 3));
  }
}

}  // namespace

DateParts DecodeDate(std::string_view d) {
  const uint8_t b0 = byteAt(d, 0), b1 = byteAt(d, 1), b2 = byteAt(d, 2), b3 = byteAt(d, 3);
  DateParts p;
  p.year = b0 * 16 + (b1 >> 4);
  p.month = (b1 & 15) * 2 + (b2 >> 7);
  p.day = (b2 >> 2) & 31;
  p.qualifier = b2 & 3;
  p.dual = d.size() >= 4 ? b3 : 0;
  return p;
}

namespace {
// 1850, 12, 25, None packs to 115, 166, 102: 1850 is 115*16 + 10, 166 is 10*16 + 6 and 102 is 25*4
// + 2. Masking first keeps an oversized value out of its neighbours' bits.
void encodeDate(char* out, int year, int month, int day, int qualifier) {
  year &= 0xFFF;
  month &= 31;
  day &= 31;
  qualifier &= 3;
  out[0] = static_cast<char>(year >> 4);
  out[1] = static_cast<char>(((year & 15) << 4) | (month >> 1));
  out[2] = static_cast<char>(((month & 1) << 7) | (day << 2) | qualifier);
}
}  // namespace

Date4 MakeDate4(int year, int month, int day, int qualifier, int dual) {
  Date4 d{};
  encodeDate(d.data(), year, month, day, qualifier);
  d[3] = static_cast<char>(dual & 0xFF);
  return d;
}

Date3 MakeDate3(int year, int month, int day, int qualifier) {
  Date3 d{};
  encodeDate(d.data(), year, month, day, qualifier);
  return d;
}

Date3 MakeOrdinanceStatus(int code) { return MakeDate3(0, code, 0, 0); }

void Date4Text(std::string_view date, int16_t& year, DateBuf& out) { dateText(date, 4, year, out); }

void Date3Text(std::string_view date, DateBuf& out) {
  int16_t year = 0;
  dateText(date, 3, year, out);
}

std::string Date4Text(std::string_view date, int16_t& year) {
  DateBuf t;
  Date4Text(date, year, t);
  return t.str();
}

std::string Date3Text(std::string_view date) {
  DateBuf t;
  Date3Text(date, t);
  return t.str();
}

int32_t Str2LngIntCore(std::string_view date) {
  if (date.size() != 3 && date.size() != 4) return 0;
  auto word = [&](size_t i) {
    const auto w = static_cast<int16_t>(byteAt(date, i) | byteAt(date, i + 1) << 8);
    return std::abs(static_cast<int32_t>(w));
  };
  // The words overlap, each starting one byte after the last. Bytes 115, 38, 102 give 115*256 + 38
  // = 29478 and a result of 29478*65536 + 102 = 1931870310. The mask 127 keeps high within 32767,
  // so the sum fits 32 bits.
  const int32_t w0 = word(0), w1 = word(1), w2 = word(2);
  const int32_t high = (w0 & 127) * 256 + (w1 & 255);
  return high * 65536 + w2;
}

}  // namespace kl
