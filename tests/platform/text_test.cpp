#include "platform/text.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

TEST(Text, LetterCaseChangesOnlyAsciiLetters) {
  // PC bytes above 127 (u umlaut, E acute, a frame corner) and the neighbours of the
  // letter ranges keep their value.
  const std::string pc = "m\x81ller \x90t\xC9@[`{";
  EXPECT_EQ(UpperAscii(pc), "M\x81LLER \x90T\xC9@[`{");
  EXPECT_EQ(LowerAscii("M\x9A"
                       "LLER@[`{"),
            "m\x9Aller@[`{");
  EXPECT_TRUE(SameIgnoringCase("Name2.Dat", "NAME2.DAT"));
  EXPECT_FALSE(SameIgnoringCase("\x81", "\x9A"));  // u umlaut and U umlaut are not letters here
  EXPECT_FALSE(SameIgnoringCase("NAME2.DA", "NAME2.DAT"));
}

TEST(Text, TrimmingTakesOnlyTheNamedBlanks) {
  struct Case {
    std::string_view in, blanks, left, right, both;
  } cases[] = {
      {"  a b  ", " ", "a b  ", "  a b", "a b"},     {"   ", " ", "", "", ""}, {"", " ", "", "", ""},
      {"\t a\t", " ", "\t a\t", "\t a\t", "\t a\t"},  // a tab is no blank by default
      {"\t a\t ", " \t", "a\t ", "\t a", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimLeft(c.in, c.blanks), c.left) << '"' << c.in << '"';
    EXPECT_EQ(TrimRight(c.in, c.blanks), c.right) << '"' << c.in << '"';
    EXPECT_EQ(Trim(c.in, c.blanks), c.both) << '"' << c.in << '"';
  }
}

TEST(Text, PadToCutsOrFillsToTheWidth) {
  EXPECT_EQ(PadTo("abc", 5), "abc  ");
  EXPECT_EQ(PadTo("abcdef", 3), "abc");
  EXPECT_EQ(PadTo("abc", 0), "");
}

TEST(Text, HalvesRoundToTheEvenNeighbour) {
  const double in[] = {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 2.4999, 2.5001};
  const double out[] = {0, 2, 2, -0.0, -2, -2, 2, 3};
  for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(RoundHalfEven(in[i]), out[i]) << in[i];
}

}  // namespace
}  // namespace kl
