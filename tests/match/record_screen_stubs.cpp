// The record screens are drawn by the screens layer; here they only note which
// records were shown, so the tests can tell which candidates were offered.
#include <vector>

#include "core/run.h"
#include "record_screen_stubs.h"
#include "ui/screens/record_screens.h"

namespace kl {

namespace test {
std::vector<int16_t> shownIndiv1;
std::vector<int16_t> shownIndiv2;
}  // namespace test

void DisplayIndiv1(Run& run, int16_t row, int16_t indivFile, const IndivRec& rec, int16_t unused) {
  test::shownIndiv1.push_back(rec.Rin);
}

void DisplayIndiv2(Run& run, int16_t row, int16_t indivFile, const IndivRec& rec) {
  test::shownIndiv2.push_back(rec.Rin);
}

}  // namespace kl
