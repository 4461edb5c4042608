#include "translit.h"

#include <cctype>

#include "platform/cp437.h"

namespace kl::ged {

namespace {

// U+00C0 to U+017F without their accents. Letters the code page has (é, Ä, ...)
// never get here; the rest of the row is kept complete so it reads as the chart.
const char* const kLatin[192] = {
    "A", "A", "A",  "A",  "A", "A", "Ae", "C", "E", "E", "E", "E", "I", "I", "I",  "I",   // C0
    "D", "N", "O",  "O",  "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",  // D0
    "a", "a", "a",  "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // E0
    "d", "n", "o",  "o",  "o", "o", "o",  "/", "o", "u", "u", "u", "u", "y", "th", "y",   // F0
    "A", "a", "A",  "a",  "A", "a", "C",  "c", "C", "c", "C", "c", "C", "c", "D",  "d",   // 100
    "D", "d", "E",  "e",  "E", "e", "E",  "e", "E", "e", "E", "e", "G", "g", "G",  "g",   // 110
    "G", "g", "G",  "g",  "H", "h", "H",  "h", "I", "i", "I", "i", "I", "i", "I",  "i",   // 120
    "I", "i", "Ij", "ij", "J", "j", "K",  "k", "k", "L", "l", "L", "l", "L", "l",  "L",   // 130
    "l", "L", "l",  "N",  "n", "N", "n",  "N", "n", "n", "N", "n", "O", "o", "O",  "o",   // 140
    "O", "o", "Oe", "oe", "R", "r", "R",  "r", "R", "r", "S", "s", "S", "s", "S",  "s",   // 150
    "S", "s", "T",  "t",  "T", "t", "T",  "t", "U", "u", "U", "u", "U", "u", "U",  "u",   // 160
    "U", "u", "U",  "u",  "W", "w", "Y",  "y", "Y", "Z", "z", "Z", "z", "Z", "z",  "s",   // 170
};

// U+0400 to U+045F: a common Latin spelling of Russian, Ukrainian, Belarusian,
// Serbian and Macedonian letters; the hard and soft signs are left out.
const char* const kCyrillic[96] = {
    "E", "Yo", "Dj", "Gj", "Ye", "Dz", "I",  "Yi", "J",  "Lj",   "Nj", "C", "Kj", "I", "U",  "Dzh",  // 400
    "A", "B",  "V",  "G",  "D",  "E",  "Zh", "Z",  "I",  "Y",    "K",  "L", "M",  "N", "O",  "P",    // 410
    "R", "S",  "T",  "U",  "F",  "Kh", "Ts", "Ch", "Sh", "Shch", "",   "Y", "",   "E", "Yu", "Ya",   // 420
    "a", "b",  "v",  "g",  "d",  "e",  "zh", "z",  "i",  "y",    "k",  "l", "m",  "n", "o",  "p",    // 430
    "r", "s",  "t",  "u",  "f",  "kh", "ts", "ch", "sh", "shch", "",   "y", "",   "e", "yu", "ya",   // 440
    "e", "yo", "dj", "gj", "ye", "dz", "i",  "yi", "j",  "lj",   "nj", "c", "kj", "i", "u",  "dzh",  // 450
};

// U+0386 to U+03CE: modern Greek in Latin letters.
const char* const kGreek[73] = {
    "A", "",  "E", "I", "I", "",  "O", "",   "Y",  "O", "i",                      // 386
    "A", "V", "G", "D", "E", "Z", "I", "Th", "I",  "K", "L", "M", "N", "X", "O",  // 391
    "P", "R", "",  "S", "T", "Y", "F", "Ch", "Ps", "O", "I", "Y",                 // 3A0
    "a", "e", "i", "i", "y",                                                      // 3AC
    "a", "v", "g", "d", "e", "z", "i", "th", "i",  "k", "l", "m", "n", "x", "o",  // 3B1
    "p", "r", "s", "s", "t", "y", "f", "ch", "ps", "o", "i", "y", "o", "y", "o",  // 3C0
};

// Windows-1252 0x80 to 0x9F, which Latin-1 leaves to control codes.
const char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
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
    case 0x00B4:
    case 0x02BC:
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2039:
    case 0x203A: return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E: return "\"";
    case 0x2013:
    case 0x2014: return "-";
    case 0x2026: return "...";
    case 0x00A8:
    case 0x00B8:
    case 0x02C6:
    case 0x02DC: return "";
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

bool IsCombiningMark(char32_t u) { return (u >= 0x0300 && u <= 0x036F) || (u >= 0xFE20 && u <= 0xFE2F); }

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

// A letter and a combining accent as the one character of Latin-1 that they make,
// or 0: decomposed text keeps the accented letters that code page 437 has.
char32_t Composed(char32_t base, char32_t mark) {
  struct Row {
    char32_t mark;
    const char* bases;
    char32_t composed[16];
  };
  static const Row kRows[] = {
      {0x0300, "AEIOUaeiou", {0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9}},
      {0x0301, "AEIOUYaeiouy", {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xDD, 0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xFD}},
      {0x0302, "AEIOUaeiou", {0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0xE2, 0xEA, 0xEE, 0xF4, 0xFB}},
      {0x0303, "ANOano", {0xC3, 0xD1, 0xD5, 0xE3, 0xF1, 0xF5}},
      {0x0308, "AEIOUaeiouy", {0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xFF}},
      {0x030A, "Aa", {0xC5, 0xE5}},
      {0x0327, "Cc", {0xC7, 0xE7}},
  };
  if (base >= 0x80) return 0;
  for (const Row& r : kRows)
    if (r.mark == mark)
      for (size_t k = 0; r.bases[k]; ++k)
        if (static_cast<char32_t>(r.bases[k]) == base) return r.composed[k];
  return 0;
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
    if (haveAfter && IsCombiningMark(after))
      if (char32_t c = Composed(u, after)) {
        u = c;
        haveAfter = next(after);
      }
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

// ANSEL 0xA1 to 0xC8: the special letters and signs.
const char32_t kAnselSpecial[40] = {
    0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9, 0x00B7, 0x266D, 0x00AE, 0x00B1, 0x01A0, 0x01AF, 0x02BC,
    0,      0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA, 0x0131, 0x00A3, 0x00F0, 0,      0x01A1,
    0x01B0, 0,      0,      0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1, 0x00DF, 0x20AC,
};
// ANSEL 0xE0 to 0xFE: accents, written before the letter they go on.
const char32_t kAnselMarks[31] = {
    0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308, 0x030C, 0x030A,
    0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310, 0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333,
    0x0332, 0x0326, 0x031C, 0x032E, 0xFE22, 0xFE23, 0,      0,      0x0313,
};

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

PcText AnselToNearestPc(std::string_view ansel) {
  // In Unicode order: the letter first, then its accents.
  std::u32string chars, marks;
  for (char ch : ansel) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t u = b < 0x80 ? b : b >= 0xA1 && b <= 0xC8 ? kAnselSpecial[b - 0xA1] : 0xFFFD;
    if (b >= 0xE0 && b <= 0xFE) {
      if (char32_t m = kAnselMarks[b - 0xE0]) marks += m;
      continue;
    }
    if (b == 0x88 || b == 0x89 || b == 0x8D || b == 0x8E) continue;  // sorting and joining controls
    if (u == 0) u = 0xFFFD;
    chars += u;
    chars += marks;
    marks.clear();
  }
  chars += marks;
  size_t i = 0;
  return Convert([&](char32_t& u) {
    if (i >= chars.size()) return false;
    u = chars[i++];
    return true;
  });
}

}  // namespace kl::ged
