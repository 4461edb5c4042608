#pragma once
// Letters that code page 437 lacks, written as the nearest ones it has: the data
// files hold PC bytes only, and "R?nne" helps nobody find Rønne again.
#include <string>
#include <string_view>

namespace kl::ged {

// The PC form of one Unicode character: its own byte when code page 437 has it,
// else the nearest letters (ø -> "o", Ж -> "Zh", combining accents -> ""), else "?".
// A letter followed by a combining accent is first made the one accented letter
// when code page 437 has it (e + U+0301 -> é).
// Cyrillic and Greek are always written in Latin letters, even the few Greek
// letters the code page has, so that a word is not half Greek and half Latin.
// InCapitals: the letter stands in a word written in capitals, so that a letter
// written as two is written "ZH", not "Zh".
std::string NearestPc(char32_t u, bool inCapitals);

struct PcText {
  std::string text;
  bool changed = false;  // some character was not kept as itself
};

// UTF-8 text as PC bytes by NearestPc; bytes that are not valid UTF-8 are taken as PC bytes.
PcText Utf8ToNearestPc(std::string_view utf8);
// Latin-1 / Windows-1252 text as PC bytes by NearestPc.
PcText Latin1ToNearestPc(std::string_view latin1);
// ANSEL (the accents before their letters) as PC bytes by NearestPc.
PcText AnselToNearestPc(std::string_view ansel);

}  // namespace kl::ged
