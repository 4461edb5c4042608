// Stand-ins for the dialogs until the toolkit provides them: each records its
// message for the fixture and counts as the real ones do.
#include "paf_fixture.h"

#include "core/run.h"
#include "ui/dialogs.h"

namespace kl {

void DisplayError(Run&, int16_t row, std::string_view msg) {
  test::Dialogs().push_back({"Error", row, std::string(msg)});
}
void DisplayErrorG(Run& run, int16_t row, std::string_view msg) {
  ++run.counters.XError;
  test::Dialogs().push_back({"ErrorG", row, std::string(msg)});
}
void DisplayWarning(Run& run, int16_t row, std::string_view msg) {
  ++run.counters.Warning;
  test::Dialogs().push_back({"Warning", row, std::string(msg)});
}

}  // namespace kl
