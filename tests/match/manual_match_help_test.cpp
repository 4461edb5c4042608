// F1 at "Are these two individuals the same?" and at the offer to see the list again
// shows the help of the manual pairing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/manual_match.h"
#include "match_fixture.h"
#include "ui/dialogs.h"

namespace kl {
namespace {

TEST(ManXIndvHelp, BothQuestionsShowTheMatchHelp) {
  test::MatchFixture f;
  f.AddIndiv1(test::P('M', "Smith", "John"));
  f.AddIndiv2(test::P('M', "Smith", "John"));
  f.Open();
  std::vector<std::string> seen;
  f.run.HelpFile = "VARK.HLP";
  f.run.console.installTrap(Trap::F1, [&] { seen.push_back(f.run.HelpFile); });
  f.run.console.enableTrap(Trap::F1);
  f.term.keys({key::F1, 'n', key::F1, 'n'});
  int16_t result = 0;
  ManXIndv(f.run, f.indiv2[0], 1, f.indiv1, "SMITH, John   ", result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"MATCH.HLP", "MATCH.HLP"}));
  EXPECT_EQ(f.run.HelpFile, "VARK.HLP");
  EXPECT_TRUE(f.term.exhausted());
}

}  // namespace
}  // namespace kl
