// The decisions file is read at the start of a run from whatever is on the disk: any
// bytes read as a head and answers without harm, and every answer read back writes
// the same line again.
#include <string_view>

#include "fuzz_support.h"
#include "match/decisions.h"

using namespace kl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const DecisionsText r = ReadDecisionsText(text);
  fuzz::Check(r.decisions.size() + r.damagedLines.size() <= static_cast<size_t>(r.lines), "more answers than lines");
  for (const auto& [line, d] : r.decisions) {
    fuzz::Check(line >= 1 && line <= r.lines, "answer line number out of the file");
    Decision back;
    fuzz::Check(ParseDecisionLine(DecisionLine(d), back) && back.key() == d.key() && back.yes == d.yes &&
                    back.printA == d.printA && back.printB == d.printB,
                "answer round trip");
  }
  return 0;
}
