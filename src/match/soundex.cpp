#include "match/soundex.h"

#include "core/run.h"
#include "platform/text.h"
#include "report/log.h"

namespace kl {

namespace {

// The digit of a letter, or 0 when it has none (vowels, H, W, Y, blanks, anything else).
char SoundexDigit(unsigned char c) {
  switch (c) {
    case 'B':
    case 'F':
    case 'P':
    case 'V': return '1';
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z': return '2';
    case 'D':
    case 'T': return '3';
    case 'L': return '4';
    case 'M':
    case 'N': return '5';
    case 'R': return '6';
    default: return 0;
  }
}

}  // namespace

std::string SoundexCode(std::string_view name) {
  if (name.empty()) return "0000";
  std::string code(1, UpperAscii(name[0]));
  char previous = SoundexDigit(static_cast<unsigned char>(code[0]));
  if (previous == 0) previous = '0';
  int digits = 0;
  for (size_t i = 1; i < name.size() && digits < 3; ++i) {
    const char d = SoundexDigit(static_cast<unsigned char>(UpperAscii(name[i])));
    if (d != previous && d != 0) {
      code += d;
      ++digits;
    }
    // A character without a digit separates two equal digits.
    previous = d;
  }
  code += "0000";
  return code.substr(0, 4);
}

std::string Soundex(Run& run, std::string_view name) {
  Trace trace(run, "Soundex$");
  return SoundexCode(name);
}

}  // namespace kl
