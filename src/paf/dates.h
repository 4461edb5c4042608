#pragma once
// Packed dates of the records and the ordinance statuses they can hold instead.
// 4-byte date b0 b1 b2 b3: year = b0*16 + b1>>4; month = (b1&15)*2 + b2>>7;
// day = (b2>>2)&31; qualifier = b2&3 (0 before, 1 about, 2 none, 3 after);
// b3 = dual-year offset. A 3-byte date is the same without b3.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "paf/records.h"
#include "platform/text.h"

namespace kl {

struct Run;

// Qualifier texts, index 0..3.
extern const std::array<std::string_view, 4> DateQual;
// Month abbreviations 1..12 ("   " at 0), ordinance status texts 13..24.
extern const std::array<std::string_view, 25> MonthOrd;

// Ordinance status codes held in the month bits of a 3-byte date.
namespace ord {
constexpr int SeeNotes = 13, Submitted = 14, Cleared = 15, Uncleared = 16, Completed = 17, Cancelled = 18,
              Stillborn = 19, Infant = 20, DnsCan = 21, DoNotSeal = 22, Bic = 23, Child = 24;
}

namespace qual {
constexpr int Before = 0, About = 1, None = 2, After = 3;
}

struct DateParts {
  int year = 0;
  int month = 0;
  int day = 0;
  int qualifier = 0;
  int dual = 0;  // b3 of a 4-byte date
};

// Decoding of the bit fields; bytes missing from a short field read as zero.
DateParts DecodeDate(std::string_view date);

// Encoders for the writers of new files; values are masked to their bit widths.
Date4 MakeDate4(int year, int month, int day, int qualifier = qual::None, int dual = 0);
Date3 MakeDate3(int year, int month, int day, int qualifier = qual::None);
Date3 MakeOrdinanceStatus(int code);

// Pure cores: the display text of a 4-byte / 3-byte date, the 32-bit comparison
// number. A field of the wrong length is taken as if cut or zero-filled to length
// (Str2LngIntCore gives 0 for it).
std::string Date4Text(std::string_view date, int16_t& year);
std::string Date3Text(std::string_view date);
// The same built in place, for the dates of every record shown. Out is filled from empty.
using DateBuf = FixedText<32>;
void Date4Text(std::string_view date, int16_t& year, DateBuf& out);
void Date3Text(std::string_view date, DateBuf& out);
int32_t Str2LngIntCore(std::string_view date);

// The named routines: report a wrong field length through the counted error
// dialog, then decode as the cores do. Str2LngInt is traced.
std::string DATE4(Run& run, std::string_view date, int16_t& year);
std::string DATE3(Run& run, std::string_view date);
void DATE4(Run& run, std::string_view date, int16_t& year, DateBuf& out);
void DATE3(Run& run, std::string_view date, DateBuf& out);
int32_t Str2LngInt(Run& run, std::string_view date);
// Str2LngInt of the birth (1), christening (2), death (3) or burial (4) date; 0 otherwise.
int32_t EventDate(Run& run, int16_t which, const IndivRec& rec);

}  // namespace kl
