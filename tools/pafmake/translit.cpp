#include "translit.h"

#include <cctype>

#include "platform/cp437.h"

namespace kl::ged {

namespace {

// U+00C0 to U+017F without their accents. Letters the code page has (é, Ä, ...)
// never get here; the rest of the row is kept complete so it reads as the chart.
const char* const kLatin[192] = {
    "A",  "A",  "A", "A", "A", "A", "Ae", "C", "E", "E", "E", "E", "I", "I", "I", "I",   // C0
    "D",  "N",  "O", "O", "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",  // D0
    "a",  "a",  "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",   // E0
    "d",  "n",  "o", "o", "o", "o", "o",  "/", "o", "u", "u", "u", "u", "y", "th", "y",  // F0
    "A",  "a",  "A", "a", "A", "a", "C",  "c", "C", "c", "C", "c", "C", "c", "D", "d",   // 100
    "D",  "d",  "E", "e", "E", "e", "E",  "e", "E", "e", "E", "e", "G", "g", "G", "g",   // 110
    "G",  "g",  "G", "g", "H", "h", "H",  "h", "I", "i", "I", "i", "I", "i", "I", "i",   // 120
    "I",  "i",  "Ij", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l", "L", "l", "L",  // 130
    "l",  "L",  "l", "N", "n", "N", "n",  "N", "n", "n", "N", "n", "O", "o", "O", "o",   // 140
    "O",  "o",  "Oe", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S", "s", "S", "s",  // 150
    "S",  "s",  "T", "t", "T", "t", "T",  "t", "U", "u", "U", "u", "U", "u", "U", "u",   // 160
    "U",  "u",  "U", "u", "W", "w", "Y",  "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s",   // 170
};

// U+0400 to U+045F: a common Latin spelling of Russian, Ukrainian, Belarusian,
// Serbian and Macedonian letters; the hard and soft signs are left out.
const char* const kCyrillic[96] = {
    "E", "Yo", "Dj", "Gj", "Ye", "Dz", "I", "Yi", "J", "Lj", "Nj", "C", "Kj", "I", "U", "Dzh",     // 400
    "A", "B", "V", "G", "D", "E", "Zh", "Z", "I", "Y", "K", "L", "M", "N", "O", "P",                // 410
    "R", "S", "T", "U", "F", "Kh", "Ts", "Ch", "Sh", "Shch", "", "Y", "", "E", "Yu", "Ya",          // 420
    "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",                // 430
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya",          // 440
    "e", "yo", "dj", "gj", "ye", "dz", "i", "yi", "j", "lj", "nj", "c", "kj", "i", "u", "dzh",     // 450
};

// U+0386 to U+03CE: modern Greek in Latin letters.
const char* const kGreek[73] = {
    "A", "",  "E", "I", "I", "",  "O", "",  "Y", "O", "i",                                        // 386
    "A", "V", "G", "D", "E", "Z", "I", "Th", "I", "K", "L", "M", "N", "X", "O",                  // 391
    "P", "R", "",  "S", "T", "Y", "F", "Ch", "Ps", "O", "I", "Y",                                 // 3A0
    "a", "e", "i", "i", "y",                                                                       // 3AC
    "a", "v", "g", "d", "e", "z", "i", "th", "i", "k", "l", "m", "n", "x", "o",                  // 3B1
    "p", "r", "s", "s", "t", "y", "f", "ch", "ps", "o", "i", "y", "o", "y", "o",                  // 3C0
};

// Windows-1252 0x80 to 0x9F, which Latin-1 leaves to control codes.
const char32_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Letters outside the tables above, and marks that have a plain form.
const char* Other(char32_t u) {
  switch (u) {
    case 0x0218: return "S";  // Romanian comma-below letters
    case 0x0219: return "s";
    case 0x021A: return "T";
    case 0x021B: return "t";
    case 0x0490: return "G";
    case 0x0491: return "g";
    case 0x1E9E: return "Ss";
    case 0x00A9: return "(c)";
    case 0x00AE: return "(R)";
    case 0x00B4: case 0x02BC: case 0x2018: case 0x2019: case 0x201A: case 0x2039: case 0x203A: return "'";
    case 0x201C: case 0x201D: case 0x201E: return "\"";
    case 0x2013: case 0x2014: return "-";
    case 0x2026: return "...";
    case 0x00A8: case 0x00B8: case 0x02C6: case 0x02DC: return "";
    case 0x00B9: return "1";
    case 0x00B3: return "3";
    case 0x00BE: return "3/4";
    case 0x00A6: return "|";
    case 0x20AC: return "EUR";
    case 0x2122: return "TM";
    default: return nullptr;
  }
}

const char* Table(char32_t u) {
  if (u >= 0x00C0 && u <= 0x017F) return kLatin[u - 0x00C0];
  if (u >= 0x0400 && u <= 0x045F) return kCyrillic[u - 0x0400];
  if (u >= 0x0386 && u <= 0x03CE) return kGreek[u - 0x0386];
  return Other(u);
}

bool Transliterated(char32_t u) { return (u >= 0x0386 && u <= 0x03CE) || (u >= 0x0400 && u <= 0x045F); }

bool IsCombiningMark(char32_t u) { return u >= 0x0300 && u <= 0x036F; }

bool IsGreekO(char32_t u) { return u == 0x039F || u == 0x03BF || u == 0x038C || u == 0x03CC; }
bool IsGreekU(char32_t u) { return u == 0x03A5 || u == 0x03C5 || u == 0x038E || u == 0x03CD; }

// The case of a letter by its Latin form; 0 for what is not a letter.
int LetterCase(char32_t u) {
  if (u < 0x80) return std::isupper(static_cast<int>(u)) ? 1 : std::islower(static_cast<int>(u)) ? -1 : 0;
  const char* t = Table(u);
  if (!t || !t[0]) return 0;
  const auto c0 = static_cast<unsigned char>(t[0]);
  if (std::islower(c0)) return -1;
  return std::isupper(c0) && (t[1] == '\0' || std::islower(static_cast<unsigned char>(t[1]))) ? 1 : 0;
}

// Bytes that are not valid UTF-8 travel as these values, to be written as the PC bytes they are.
constexpr char32_t kRawByte = 0x110000;

// Writes the characters that NEXT yields by NearestPc.
template <class Next>
PcText Convert(Next next) {
  PcText out;
  char32_t u = 0, after = 0;
  bool haveAfter = next(after);
  int prevCase = 0;
  while (haveAfter) {
    u = after;
    haveAfter = next(after);
    if (u >= kRawByte) {
      out.text += static_cast<char>(u - kRawByte);
      prevCase = 0;
      continue;
    }
    const uint8_t direct = u < 0x80 ? static_cast<uint8_t>(u) : Transliterated(u) ? 0 : unicodeToCp437(u);
    if (direct) {
      out.text += static_cast<char>(direct);
    } else if (IsGreekO(u) && haveAfter && IsGreekU(after)) {
      // The Greek pair ου is the sound u, written "ou".
      const bool capitals = LetterCase(u) > 0 && LetterCase(after) > 0;
      out.text += LetterCase(u) > 0 ? (capitals ? "OU" : "Ou") : "ou";
      out.changed = true;
      haveAfter = next(after);
    } else {
      const int nextCase = haveAfter ? LetterCase(after) : 0;
      out.text += NearestPc(u, nextCase > 0 || (prevCase > 0 && nextCase == 0));
      out.changed = true;
    }
    prevCase = LetterCase(u);
  }
  return out;
}

}  // namespace

std::string NearestPc(char32_t u, bool inCapitals) {
  if (u < 0x80) return std::string(1, static_cast<char>(u));
  if (!Transliterated(u))
    if (uint8_t b = unicodeToCp437(u)) return std::string(1, static_cast<char>(b));
  if (IsCombiningMark(u)) return "";
  const char* t = Table(u);
  if (!t) return "?";
  std::string s = t;
  if (s.size() > 1 && inCapitals && std::isupper(static_cast<unsigned char>(s[0])))
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

PcText Utf8ToNearestPc(std::string_view utf8) {
  size_t i = 0;
  return Convert([&](char32_t& u) {
    if (i >= utf8.size()) return false;
    const size_t len = decodeUtf8At(utf8, i, u);
    // Not UTF-8: the byte is taken as the PC byte it is (a file that says UTF-8 but is not).
    if (len == 0) u = kRawByte + static_cast<unsigned char>(utf8[i]);
    i += len ? len : 1;
    return true;
  });
}

PcText Latin1ToNearestPc(std::string_view latin1) {
  size_t i = 0;
  return Convert([&](char32_t& u) {
    if (i >= latin1.size()) return false;
    const auto b = static_cast<unsigned char>(latin1[i++]);
    u = b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b;
    if (u == 0) u = 0xFFFD;  // no character at this place of Windows-1252
    return true;
  });
}

}  // namespace kl::ged
