#include "report/format.h"

#include <gtest/gtest.h>

#include <climits>

namespace kl {
namespace {

TEST(Format, LogNumAndNumTextHaveASignPosition) {
  EXPECT_EQ(LogNum(0), " 0 ");
  EXPECT_EQ(LogNum(1234), " 1234 ");
  EXPECT_EQ(LogNum(-5), "-5 ");
  EXPECT_EQ(LogNum(INT32_MIN), "-2147483648 ");
  EXPECT_EQ(NumText(5), " 5");
  EXPECT_EQ(NumText(-12), "-12");
  EXPECT_EQ(NumText(0), " 0");
}

TEST(Format, RecordNumberFieldIsTheFiveHashField) {
  for (int32_t n : {0, 7, -5, 12345, 32767, -9999, -10000, -32768, 123456})
    EXPECT_EQ(RecordNumberField(n), FormatUsing("#####", {double(n)})) << n;
  EXPECT_EQ(RecordNumberField(42), "   42");
  EXPECT_EQ(RecordNumberField(-10000), "%-10000");
}

TEST(Format, PrintZonesStartTheSecondItemAtTheNextZoneAfterTheFirst) {
  struct Case {
    size_t firstLen;
    size_t secondCol;
  } cases[] = {{0, 15}, {3, 15}, {14, 15}, {15, 29}, {28, 29}, {29, 43}};
  for (const Case& c : cases) {
    std::string first(c.firstLen, 'a');
    std::string out = PrintZones(first, "X");
    EXPECT_EQ(out.find('X'), c.secondCol - 1) << "first item of " << c.firstLen;
    EXPECT_EQ(out.substr(0, c.firstLen), first);
    EXPECT_EQ(out.find_first_not_of(' ', c.firstLen), c.secondCol - 1);
  }
}

TEST(Format, FormatUsingFillsFieldsInOrder) {
  using A = std::vector<FormatArg>;
  struct Case {
    const char* format;
    A args;
    const char* expected;
  } cases[] = {
      {"##### Name Entries", A{42.0}, "   42 Name Entries"},
      {"#####", A{123456.0}, "%123456"},
      {"#####", A{1e20}, "%100000000000000000000"},
      {"###", A{-5.0}, " -5"},
      {"###", A{0.0}, "  0"},
      {"###", A{-0.0}, "  0"},
      {"#", A{-999999999999999.4}, "%-999999999999999"},  // the largest whole numbers made without printf
      {"#", A{1e15}, "%1000000000000000"},                // and the first made with it
      {"##", A{-100.0}, "%-100"},
      {"##", A{2.5}, " 3"},  // halves round away from zero
      {"##", A{-2.5}, "-3"},
      {"###.#", A{3.25}, "  3.3"},
      {"###.#", A{12.0}, " 12.0"},
      {"###.#", A{-0.04}, "  0.0"},  // no negative zero
      {"###.#", A{1234.56}, "%1234.6"},
      {"#.##", A{0.5}, "0.50"},
      {".##", A{0.5}, ".50"},
      {"Execution time was ###.# minutes ", A{7.46}, "Execution time was   7.5 minutes "},
      {"\\  \\", A{std::string("Smith")}, "Smit"},
      {"\\  \\", A{std::string("Al")}, "Al  "},
      {"\\\\", A{std::string("abc")}, "ab"},
      {"\\   \\", A{7.0}, "7    "},          // a number in a text field: its plain text
      {"###", A{std::string("ab")}, " ab"},  // a text in a number field: right-aligned
      {"_#", A{}, "#"},
      {"  RIN _######", A{12.0}, "  RIN #   12"},
      {"__x_\\", A{}, "_x\\"},
      {"end_", A{}, "end_"},
      {"Total #.", A{5.0}, "Total 5."},  // a point without digit positions after it is text
      {"a \\ b", A{}, "a \\ b"},         // a backslash without its partner is text
      {"## and ##!", A{1.0, 2.0}, " 1 and  2!"},
      {"## and ##!", A{1.0}, " 1 and "},  // stops at the first field without a value
      {"Count: ###", A{}, "Count: "},
      {"plain", A{1.0}, "plain"},                      // no field: the values are not used
      {"## x ", A{1.0, 2.0, 3.0}, " 1 x  2 x  3 x "},  // the format starts again
      {" <Comp> #####: ", A{-7.0}, " <Comp>    -7: "},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatUsing(c.format, c.args), c.expected) << c.format;
}

TEST(Format, AFormatAppliedToTwoValuesPutsTheSecondAtColumn40) {
  std::string counts = FormatUsing("##### Name Entries                     ", {12.0, 34567.0});
  EXPECT_EQ(counts, "   12 Name Entries" + std::string(21, ' ') + "34567 Name Entries" + std::string(21, ' '));
  std::string titles =
      FormatUsing("  \\                                  \\ ", {std::string("Family of Anna"), std::string()});
  EXPECT_EQ(titles.size(), 78u);
  EXPECT_EQ(titles.substr(0, 17), "  Family of Anna ");
  EXPECT_EQ(titles.find_first_not_of(' ', 16), std::string::npos);
}

TEST(Format, FoldLineCutsAfterTheLastBlankThatFits) {
  struct Case {
    const char* text;
    int width;
    const char* line;
    const char* rest;
  } cases[] = {
      {"hello world", 20, "hello world         ", ""},
      {"hello world", 11, "hello world", ""},
      {"hello world", 5, "hello", "world"},
      {"hello world", 6, "hello ", "world"},
      {"hello world", 8, "hello   ", "world"},
      {"abcdefghij", 4, "abcd", "efghij"},  // no blank: cut hard
      {"ab cd   ", 2, "ab", "cd"},          // trailing blanks leave the rest
      {"ab  cd", 2, "ab", " cd"},
      {"", 3, "   ", ""},
      {"xy", 0, "x", "y"},  // a width below 1 works as 1
  };
  for (const Case& c : cases) {
    std::string line = c.text, rest = "old";
    FoldLine(line, rest, c.width);
    EXPECT_EQ(line, c.line) << '"' << c.text << "\" in " << c.width;
    EXPECT_EQ(rest, c.rest) << '"' << c.text << "\" in " << c.width;
  }
}

}  // namespace
}  // namespace kl
