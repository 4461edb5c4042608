// What differs between the two records of an individual or marriage pair.
#include "merge/differences.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "paf/dates.h"

namespace kl {
namespace {

// The whole field is cleared first, so no byte of an earlier, longer id survives behind a shorter
// one. At most the size of the field is copied, and an id that fills it has no closing 0.
void SetId(IndivRec& r, const char* id) {
  r.IdNumber.fill('\0');
  std::memcpy(r.IdNumber.data(), id, std::min(std::strlen(id), r.IdNumber.size()));
}

// Supplies both records of each pair, so they start out equal and the expected fields come from
// the case's change alone. Christening, burial, sealing and endowment are left unset, which lets a
// case add a value that one record has and the other lacks.
IndivRec Person() {
  IndivRec r;
  r.Rin = 1;
  r.NameNo = {10, 11, 12, 0, 0};
  r.Sex = 'F';
  r.BirthDate = MakeDate4(1850, 3, 5);
  r.BirthPlace = {1, 2, 3, 4};
  r.DeathDate = MakeDate4(1920, 1, 1);
  r.BaptDate = MakeDate3(1900, 1, 1);
  r.BaptTemple = 7;
  SetId(r, "A-17");
  return r;
}

struct IndivCase {
  const char* what;
  std::function<void(IndivRec&)> change;  // applied to the Source #2 record
  std::vector<IndivField> differing;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of IndivCase;
// a failing case is then reported with its description.
void PrintTo(const IndivCase& c, std::ostream* os) { *os << c.what; }

class IndivDifferencesTest : public testing::TestWithParam<IndivCase> {};

TEST_P(IndivDifferencesTest, ListsTheDifferingFieldsInAskingOrder) {
  const IndivRec one = Person();
  IndivRec two = Person();
  two.Rin = 9;       // the record numbers are not compared
  two.NotePtr = 44;  // nor the notes, which are compared apart
  // Runs after the two assignments above, so every case, "same" included, also shows that Rin and
  // NotePtr add nothing to the list.
  GetParam().change(two);
  // Comparing vectors checks the order as well as the contents.
  EXPECT_EQ(IndivDifferences(one, two), GetParam().differing);
}

using F = IndivField;
INSTANTIATE_TEST_SUITE_P(
    Pairs, IndivDifferencesTest,
    testing::Values(IndivCase{"same", [](IndivRec&) {}, {}},
                    IndivCase{"given name", [](IndivRec& r) { r.NameNo[2] = 99; }, {F::Name}},
                    IndivCase{"title", [](IndivRec& r) { r.NameNo[4] = 3; }, {F::Name}},
                    IndivCase{"sex", [](IndivRec& r) { r.Sex = 'M'; }, {F::Sex}},
                    IndivCase{"id", [](IndivRec& r) { SetId(r, "A-18"); }, {F::Id}},
                    IndivCase{"id blanks and nul", [](IndivRec& r) { SetId(r, "  A-17  "); }, {}},
                    IndivCase{"birth day", [](IndivRec& r) { r.BirthDate = MakeDate4(1850, 3, 6); }, {F::BirthDate}},
                    IndivCase{"one place level", [](IndivRec& r) { r.BirthPlace[3] = 0; }, {F::BirthPlace}},
                    IndivCase{"christening",
                              [](IndivRec& r) {
                                // A value found in just one record counts as a difference, and
                                // setting one level is enough to list the place.
                                r.ChrDate = MakeDate4(1850, 3, 9);
                                r.ChrPlace[0] = 5;
                              },
                              {F::ChrDate, F::ChrPlace}},
                    IndivCase{"death date dropped", [](IndivRec& r) { r.DeathDate = Date4{}; }, {F::DeathDate}},
                    IndivCase{"death place", [](IndivRec& r) { r.DeathPlace[1] = 2; }, {F::DeathPlace}},
                    IndivCase{"burial",
                              [](IndivRec& r) {
                                r.BurialDate = MakeDate4(1920, 1, 4);
                                r.BurialPlace[0] = 1;
                              },
                              {F::BurialDate, F::BurialPlace}},
                    IndivCase{"ordinances",
                              [](IndivRec& r) {
                                r.SealParDate = MakeDate3(1950, 2, 2);
                                r.SealParTemple = 4;
                                // The temple goes from 7 to 8 while the baptism date stays equal
                                // in both, so BaptTemple is expected without BaptDate.
                                r.BaptTemple = 8;
                                r.EndowDate = MakeDate3(1951, 1, 1);
                                r.EndowTemple = 2;
                              },
                              {F::SealParDate, F::SealParTemple, F::BaptTemple, F::EndowDate, F::EndowTemple}},
                    IndivCase{"first and last",
                              [](IndivRec& r) {
                                r.NameNo[0] = 1;
                                r.EndowTemple = 3;
                              },
                              {F::Name, F::EndowTemple}}));

TEST(IndivDifferences, ExtraBytesAfterTheIdAreNotADifference) {
  IndivRec one = Person(), two = Person();
  two.IdNumber.back() = 'X';  // past the first code 0
  EXPECT_TRUE(IndivDifferences(one, two).empty());
  EXPECT_EQ(TrimmedId(one), "A-17");
}

TEST(MarrDifferences, ListsTheDifferingFieldsInAskingOrder) {
  MarrRec one;
  one.Mrin = 1;
  one.Husband = 1;
  one.Wife = 2;
  one.MarrDate = MakeDate4(1896, 6, 4);
  one.MarrPlace = {3, 4, 5, 6};
  one.Divorced = ' ';
  // Copied once the first record is filled, so the two differ only in what is set below.
  MarrRec two = one;
  two.Mrin = 5;
  two.Husband = 8;  // the spouses are paired, not compared here
  two.LastChild = 9;
  EXPECT_TRUE(MarrDifferences(one, two).empty());

  two.MarrDate = MakeDate4(1896, 6, 5);
  two.SealTemple = 3;
  two.Divorced = 'D';
  EXPECT_EQ(MarrDifferences(one, two),
            (std::vector<MarrField>{MarrField::MarrDate, MarrField::SealTemple, MarrField::Divorced}));
  // Starting again from the first record drops the three differences checked above, which would
  // otherwise appear in the second list too.
  two = one;
  // Clearing one level of the four is enough to list MarrPlace.
  two.MarrPlace[2] = 0;
  two.SealDate = MakeDate3(1960, 1, 1);
  EXPECT_EQ(MarrDifferences(one, two), (std::vector<MarrField>{MarrField::MarrPlace, MarrField::SealDate}));
}

}  // namespace
}  // namespace kl
