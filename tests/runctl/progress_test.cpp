// The progress bars and the progress display.
#include "runctl/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "core/run.h"
#include "support/scripted_terminal.h"

namespace kl {
namespace {

using test::rowText;
using test::ScriptedTerminal;

std::string Repeat(const char* utf8, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += utf8;
  return s;
}
const char* const kBlock = "\u2588";

TEST(ProgressBar, LengthIsTheRoundedShareOf36Blocks) {
  struct Case {
    int16_t count, total;
    int blocks;
    const char* counts;  // columns Col + 3 .. Col + 14
  };
  const Case cases[] = {
      {0, 0, 0, "    0      0"},        // no records at all: an empty bar
      {5, 0, 0, "    5      0"},
      {0, 10, 0, "    0     10"},
      {1, 72, 1, "    1     72"},       // exactly half a block rounds up
      {1, 73, 0, "    1     73"},
      {18, 36, 18, "   18     36"},
      {30000, 30000, 36, "30000  30000"},
      {40, 36, 36, "   40     36"},      // never past the end of the bar
      {-3, 10, 0, "   -3     10"},
      {-12345, 10, 0, "%-12345   10"},  // too wide for the five places: marked, in full
  };
  for (const Case& c : cases) {
    ScriptedTerminal term;
    kl::Run run(&term);
    run.console.color(7, 1);
    run.console.cls();
    ProgressBar(run, 16, 2, c.count, c.total);
    const Page& p = run.console.page(0);
    SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.total));
    EXPECT_EQ(rowText(p, 16, 2, 38), Repeat(kBlock, c.blocks) + std::string(37 - c.blocks, ' '));
    EXPECT_EQ(rowText(p, 17, 5, 16), c.counts);
    if (c.blocks > 0) {
      EXPECT_EQ(test::rowFg(p, 16, 2, 2), "4");  // red on the background it found
      EXPECT_EQ(test::rowBg(p, 16, 2, 2), "1");
    }
  }
}

}  // namespace
}  // namespace kl
