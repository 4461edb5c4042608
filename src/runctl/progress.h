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

// The run screen before the name cross-reference: the source header and the title
// box, the scale, the two empty name bars and the name counts under them.
void DrawRunScreen(Run& run);

// The whole progress screen on the current page: titles, title box, the four bars
// of each source with their counts.
void ProgressDisplay(Run& run);

// The F5 handler: the progress display on a page of its own until a key is pressed.
void ProgressScreen(Run& run);

}  // namespace kl
