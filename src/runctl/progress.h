#pragma once
// The progress bars of the run screen and the progress display that the run end
// and the F5 key show.
#include <cstdint>

namespace kl {

struct Run;

// One bar at (Row, Col): Count / Total of 36 full blocks in red on the current
// background, then Count and Total under it (at Col + 3 and Col + 10). A Total of 0
// or less gives an empty bar.
void ProgressBar(Run& run, int16_t row, int16_t col, int16_t count, int16_t total);

}  // namespace kl
