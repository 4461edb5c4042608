// The exact-counterpart search looks only among the Source #1 records filed under the
// person's sex, surname and first given name; the file must give the same answer as
// reading every record, also after records were written during the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "match/cross_ref.h"
#include "match_fixture.h"
#include "paf/files.h"
#include "paf/indiv.h"

namespace kl {
namespace {

using test::MatchFixture;
using test::P;
using test::Person;

// Every Source #1 RIN whose record has rec's key, read record by record.
std::vector<int16_t> PlainScan(Run& run, const IndivRec& rec) {
  std::vector<int16_t> rins;
  for (int16_t rin = 1; rin <= run.paf.NumIndiv1; ++rin) {
    IndivRec c;
    ReadIndiv(run, kIndiv1, rin, c);
    if (c.Sex == rec.Sex && c.NameNo[0] == rec.NameNo[0] && c.NameNo[1] == rec.NameNo[1]) rins.push_back(rin);
  }
  return rins;
}

// A record written during the run: a new one at the end, or one changed in place.
void Write(MatchFixture& f, int16_t rin, const Person& p) {
  if (rin > f.run.paf.NumIndiv1) f.run.paf.NumIndiv1 = rin;
  WriteIndiv(f.run, kIndiv1, rin, f.MakeIndiv(rin, p));
}

struct SearchCase {
  const char* what;
  std::vector<Person> source1;
  Person wanted;
  // Written after a first search has built the index: RIN and record.
  std::vector<std::pair<int16_t, Person>> during{};
  int16_t found = 0;
  // Several pass: the user is shown them (all declined here).
  std::vector<int16_t> offered{};
};

const Person kJohn = P('M', "SMITH", "John", "", 1850);

const SearchCase kSearchCases[] = {
    {"the one namesake born the same day",
     {P('F', "SMITH", "John", "", 1850), P('M', "SMITH", "Jon", "", 1850), kJohn},
     kJohn,
     {},
     3},
    {"two equal namesakes: not for the program to choose",
     {kJohn, P('M', "JONES", "Ann"), kJohn},
     kJohn,
     {},
     0,
     {1, 3}},
    {"another birth date", {P('M', "SMITH", "John", "", 1851)}, kJohn, {}, 0},
    {"a deleted record that once was the person", {P('D', "SMITH", "John", "", 1850)}, kJohn, {}, 0},
    {"added during the run", {P('M', "JONES", "Ann")}, kJohn, {{2, kJohn}}, 2},
    {"renamed into the key during the run", {P('M', "SMYTHE", "John", "", 1850)}, kJohn, {{1, kJohn}}, 1},
    {"renamed out of the key during the run", {kJohn}, kJohn, {{1, P('M', "SMYTHE", "John", "", 1850)}}, 0},
    {"deleted during the run", {kJohn}, kJohn, {{1, P('D', "SMITH", "John", "", 1850)}}, 0},
    {"a namesake added during the run", {kJohn}, kJohn, {{2, kJohn}}, 0, {1, 2}},
};

TEST(ExactCounterpartInFile, AnswersAsAScanOfTheWholeFile) {
  for (const SearchCase& c : kSearchCases) {
    SCOPED_TRACE(c.what);
    MatchFixture f;
    for (const Person& p : c.source1) f.AddIndiv1(p);
    const IndivRec probe = f.AddIndiv2(P('F', "NOBODY", "Here", "", 1700));
    const IndivRec wanted = f.AddIndiv2(c.wanted);
    f.Open();
    IndivRec found;
    ASSERT_EQ(ExactCounterpartInFile(f.run, probe, false, found), 0);  // builds the index
    for (const auto& [rin, p] : c.during) Write(f, rin, p);

    // Each offered one declined, then not shown again.
    if (!c.offered.empty()) f.term.type(std::string(c.offered.size() + 1, 'n'));
    EXPECT_EQ(ExactCounterpartInFile(f.run, wanted, false, found), c.found);
    std::vector<int16_t> offered = f.OfferedRins();
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, c.offered);
    if (c.found != 0) {
      EXPECT_EQ(found.Rin, c.found);
      EXPECT_EQ(f.run.match.Indiv1To2Ptr[c.found], wanted.Rin);
    }
    EXPECT_EQ(*f.run.paf.Indiv1ByName.Candidates(f.run, wanted), PlainScan(f.run, wanted));
  }
}

}  // namespace
}  // namespace kl
