#include "match/soundex.h"

#include <gtest/gtest.h>

#include <string>

namespace kl {
namespace {

struct SoundexCase {
  std::string name;
  std::string code;
};

TEST(Soundex, CodesOfTheTable) {
  const SoundexCase cases[] = {
      {"Robert", "R163"},
      {"Rupert", "R163"},
      {"Ashcraft", "A226"},  // the H separates S and C, which share a
                             // digit
      {"Tymczak", "T522"},
      {"Pfister", "P236"},  // F has the first letter's digit
      {"Tate", "T300"},
      {"Lee", "L000"},
      {"", "0000"},
      {"robert", "R163"},  // upper-cased first
      {"Aa", "A000"},
      {"Bob", "B100"},  // equal digits separated by a vowel both count
      {"Washington", "W252"},
      {"Jackson", "J250"},
      {"Lloyd", "L300"},
  };
  for (const auto& c : cases) EXPECT_EQ(SoundexCode(c.name), c.code) << '"' << c.name << '"';
}

TEST(Soundex, LeadingBlankStaysAsTheFirstCharacter) {
  EXPECT_EQ(SoundexCode(" Smith"), " 253");
  EXPECT_EQ(SoundexCode(" "), " 000");
}

TEST(Soundex, FixedWidthFieldWithZeroBytesCodesLikeTheText) {
  // A name table entry is 16 bytes; the bytes after the text are zero and have no digit.
  std::string field("Robert", 6);
  field.resize(16, '\0');
  EXPECT_EQ(SoundexCode(field), "R163");
  EXPECT_EQ(SoundexCode(std::string(16, '\0')), std::string("\0"
                                                            "000",
                                                            4));
}

TEST(Soundex, StopsAfterThreeDigits) { EXPECT_EQ(SoundexCode("Blackbourne"), "B421"); }

}  // namespace
}  // namespace kl
