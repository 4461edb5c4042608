#pragma once
// The help viewer, the function-key legends and traps, and the first-word helper
// of the selection lists.
#include <cstdint>
#include <string>
#include <string_view>

namespace kl {

struct Run;

// Shows the text file in a scrolling help window (ShowHelpFile: 2, 2, 72, 20). F1 and
// F5 are suspended and their legends blanked while it is up. A file that cannot be
// opened has been reported by the file-error handling and shows no window.
void ShowHelp(Run& run, int16_t top, int16_t left, int16_t width, int16_t rows, std::string_view file);

// Key 1, 3, 5, 7 or 9; on = 1 writes the legend on row 25 and enables the key's trap
// (F3 also the two break keys), anything else blanks it and suspends the trap.
void FunKey(Run& run, int16_t keyNumber, int16_t on);

// Trims text of leading and trailing blanks and returns its first word with the
// blank after it, or the whole text when it has no blank.
std::string FirstWord(std::string& text);

}  // namespace kl
