#pragma once
// Phonetic code of a name: its first character upper-cased and three digits.
#include <string>
#include <string_view>

namespace kl {

struct Run;

// The four-character code; "0000" for an empty text. Every byte takes part
// (a fixed-width field's zero bytes and blanks are characters without a digit).
std::string SoundexCode(std::string_view name);

// The traced form used by the matching routines.
std::string Soundex(Run& run, std::string_view name);

}  // namespace kl
