// F1 during a merge menu or an add question shows that question's own help file, and
// the help file from before comes back once the question is answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare_family_fixture.h"
#include "core/run.h"
#include "merge/add_records.h"
#include "merge/merge_choices.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "support/scripted_terminal.h"
#include "ui/dialogs.h"

namespace kl::test {
namespace {

// Records the help file each F1 would show.
void WatchHelpKey(kl::Run& run, std::vector<std::string>& seen) {
  run.HelpFile = "VARK.HLP";
  run.console.installTrap(Trap::F1, [&run, &seen] { seen.push_back(run.HelpFile); });
  run.console.enableTrap(Trap::F1);
}

TEST(QuestionHelp, MergeMenusShowTheMergeHelp) {
  ScriptedTerminal term;
  kl::Run run{&term};
  run.settings.MaxNameSize = 20;
  CreateNameTables(run);
  for (int16_t n = 1; n <= 4; ++n) StoreNameText(run, n, "Place" + std::to_string(n));
  run.paf.NumNames1 = 4;
  std::vector<std::string> seen;
  WatchHelpKey(run, seen);
  MergeOutcome out{kIndivDocRoom};

  term.keys({key::F1, 'n'});
  std::string v1 = "M", v2 = "F";
  int16_t result = 0;
  MergeChoice(run, 8, "Sex", v1, v2, result, out);

  // The place menu, then its second menu (one level differs), each with F1.
  IndivRec one, two;
  one.BirthPlace = {1, 2, 3, 4};
  two.BirthPlace = {1, 2, 3, 3};
  term.keys({key::F1, '2', key::F1, 'n'});
  MergeBirthPlace(run, 8, one, two, out);

  EXPECT_EQ(seen, (std::vector<std::string>{"MERGE.HLP", "MERGE.HLP", "MERGE.HLP"}));
  EXPECT_EQ(run.HelpFile, "VARK.HLP");
  EXPECT_TRUE(term.exhausted());
}

TEST(QuestionHelp, AddQuestionsShowTheAddHelp) {
  AnsweringTerminal term;
  FamilySets sets{&term};
  kl::Run& run = sets.run;
  const std::string head = "0 HEAD\n1 SUBM @S1@\n0 @S1@ SUBM\n1 NAME Una Tester\n";
  sets.Open(head + "0 @I1@ INDI\n1 NAME Zed /Other/\n1 SEX M\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n",
            head +
                "0 @I1@ INDI\n1 NAME Adam /Brook/\n1 SEX M\n1 FAMS @F1@\n"
                "0 @I2@ INDI\n1 NAME Eve /Stone/\n1 SEX F\n1 FAMS @F1@\n"
                "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 TRLR\n");
  std::vector<std::string> seen;
  WatchHelpKey(run, seen);
  MarrRec marr2;
  ReadMarrg(run, kMarr2, 1, marr2);
  IndivRec father2, mother2;
  ReadIndiv(run, kIndiv2, 1, father2);
  ReadIndiv(run, kIndiv2, 2, mother2);
  term.keys({key::F1, 'n'});  // "Add Family": no
  EXPECT_FALSE(AddFamily(run, 20, marr2, "the couple", {father2, mother2, {}}).added);
  EXPECT_EQ(seen, std::vector<std::string>{"ADD.HLP"});
  EXPECT_EQ(run.HelpFile, "VARK.HLP");
  EXPECT_EQ(term.pending(), 0u);
}

}  // namespace
}  // namespace kl::test
