/*
 * Parses GEDCOM text into a Model and collects the warnings and errors met on the way. The text
 * becomes a flat list of levelled lines; an index into that list stands for a node, and the deeper
 * lines right after it are its contents. Reader::run settles the character set first, then reads
 * the header, then the other records in file order, and checks pointers last, because they may
 * point forward. Bad lines end the run before any record is read, while errors in records are
 * gathered so that one run reports many. The caller must check diag.failed() before using the
 * model.
 */
#include "gedcom.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <set>

#include "platform/cp437.h"
#include "translit.h"

namespace kl::ged {

// ---- Diagnostics -------------------------------------------------------------

std::string Diagnostics::where(int line) const {
  return line > 0 ? file_ + ":" + std::to_string(line) + ": " : file_ + ": ";
}

void Diagnostics::warn(int line, const std::string& kind, const std::string& text) {
  // The kind is the key by which warnings() groups and limits; the position is already part of the
  // stored text.
  warnings_.push_back({line, kind, where(line) + "warning: " + text});
}

void Diagnostics::error(int line, const std::string& text) {
  errors_.push_back({line, "", where(line) + "error: " + text});
}

std::vector<Diagnostics::Entry> Diagnostics::inLineOrder(std::vector<Entry> entries) {
  auto key = [](const Entry& e) { return e.line > 0 ? e.line : std::numeric_limits<int>::max(); };
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
  return entries;
}

std::vector<std::string> Diagnostics::errors() const {
  std::vector<std::string> out;
  for (const Entry& e : inLineOrder(errors_)) out.push_back(e.text);
  return out;
}

std::vector<std::string> Diagnostics::warnings(size_t perKind) const {
  std::vector<std::string> out;
  std::map<std::string, size_t> seen;
  // With perKind 2 and five warnings of one kind, the two earliest by line are listed and a
  // closing line says "3 more like" that kind.
  for (const Entry& e : inLineOrder(warnings_))
    if (++seen[e.kind] <= perKind) out.push_back(e.text);
  for (const auto& [kind, n] : seen)
    if (n > perKind) out.push_back(file_ + ": warning: " + std::to_string(n - perKind) + " more like: " + kind);
  return out;
}

namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  // The cast keeps bytes above 0x7F from reaching toupper as negative values, which is undefined.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The result is a view into the argument's storage. Callers that pass a temporary, such as
// text(l), must copy the result within the same expression.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// An empty string is refused, so text that passes has at least one digit for std::stoi; callers
// also limit the length to keep it from overflowing.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects upper case. The 0 for "no month" doubles as false in the tests of ParseDate.
int MonthNumber(std::string_view w) {
  static const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int i = 0; i < 12; ++i)
    if (w == kMonths[i]) return i + 1;
  return 0;
}

int DaysInMonth(int month) {
  // The month must be 1 to 12. February allows 29 whatever the year, as a date may come without
  // one.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1];
}

}  // namespace

// ---- Dates -------------------------------------------------------------------

int StatusCode(std::string_view word) {
  static const std::map<std::string, int> kStatus = {
      {"SEE NOTES", 13}, {"SUBMITTED", 14}, {"CLEARED", 15},   {"UNCLEARED", 16}, {"COMPLETED", 17},
      {"CANCELED", 18},  {"CANCELLED", 18}, {"STILLBORN", 19}, {"INFANT", 20},    {"DNS/CAN", 21},
      {"DNS", 22},       {"BIC", 23},       {"CHILD", 24}};
  std::string key;
  // Rejoining the words with single blanks lets "see   notes" match "SEE NOTES". The 0 for an
  // unknown word cannot clash, as the codes start at 13.
  for (const std::string& w : Words(word)) key += (key.empty() ? "" : " ") + Upper(w);
  auto it = kStatus.find(key);
  return it == kStatus.end() ? 0 : it->second;
}

// Status words, calendar and qualifier are taken from the front, then year, month and day from the
// back: "ABT 12 MAR 1700/01" gives qualifier 1, day 12, month 3, year 1700 and dual 1. Ok with a
// non-empty `problem` is a date with a remark. After the other results `out` may be half filled
// and must be dropped, as readDate does.
DateParse ParseDate(std::string_view text, bool ordinance, DateValue& out, std::string& problem) {
  out = DateValue{};
  std::vector<std::string> w;
  for (const std::string& word : Words(text)) w.push_back(Upper(word));
  if (w.empty()) return DateParse::Ok;  // an empty DATE says nothing

  // Tested for plain events too, so that a status there gets its own message instead of a
  // complaint about the year.
  if (int code = StatusCode(text)) {
    if (!ordinance) {
      problem = "an ordinance status is not a date: " + std::string(Trim(text));
      return DateParse::Malformed;
    }
    out.present = true;
    out.status = code;
    return DateParse::Ok;
  }
  if (ordinance && (w[0] == "PRE-1970" || w[0] == "QUALIFIED")) {
    problem = "status " + w[0] + " has no code in the data files";
    return DateParse::Unsupported;
  }

  size_t i = 0;
  // Both accepted calendars are skipped without converting the date, so a Julian day keeps its
  // figures.
  if (w[i].size() > 2 && w[i].front() == '@' && w[i].back() == '@') {
    if (w[i] != "@#DGREGORIAN@" && w[i] != "@#DJULIAN@") {
      problem = "calendar " + w[i] + " is not supported";
      return DateParse::Unsupported;
    }
    ++i;
  }
  if (i < w.size()) {
    const std::string& q = w[i];
    if (q == "BET" || q == "FROM" || q == "TO") {
      problem = "date ranges and periods are not supported: " + std::string(Trim(text));
      return DateParse::Unsupported;
    }
    if (q.front() == '(') {
      problem = "date phrases are not supported: " + std::string(Trim(text));
      return DateParse::Unsupported;
    }
    // The comma keeps both steps in the one statement under the if. When nothing follows the
    // qualifier, i reaches the end and the empty word list is reported below.
    if (q == "ABT" || q == "ABOUT") out.qualifier = 1, ++i;
    else if (q == "BEF" || q == "BEFORE") out.qualifier = 0, ++i;
    else if (q == "AFT" || q == "AFTER") out.qualifier = 3, ++i;
    else if (q == "EST" || q == "CAL") {
      out.qualifier = 1, ++i;
      problem = q + " is kept as ABT";  // a note for the caller; the date itself is fine
    } else if (q == "INT") {
      ++i;
    }
  }
  // An interpreted date may carry its phrase after the date.
  size_t end = w.size();
  // From the first word that opens a bracket on, the text is dropped: "INT 1820 (from the stone)"
  // is read as 1820.
  for (size_t k = i; k < w.size(); ++k)
    if (w[k].front() == '(') {
      end = k;
      break;
    }

  std::vector<std::string> t(w.begin() + static_cast<long>(i), w.begin() + static_cast<long>(end));
  auto bad = [&](const std::string& why) {
    problem = why + ": " + std::string(Trim(text));
    return DateParse::Malformed;
  };
  if (t.empty()) return bad("no date after the qualifier");
  if (t.back() == "B.C." || t.back() == "BC" || t.back() == "(B.C.)") {
    problem = "dates before the common era are not supported: " + std::string(Trim(text));
    return DateParse::Unsupported;
  }
  if (t.size() > 3) return bad("too many words in the date");

  // The last word is the year, unless the date is a day and a month alone.
  std::string yearWord;
  // "12 MAR" has no year, so yearWord stays empty. In "MAR 1820" the last word is not a month and
  // becomes the year. With three words ending in a day and a month, the first would be left
  // unread, hence the error.
  if (t.size() >= 2 && MonthNumber(t.back()) && AllDigits(t[t.size() - 2])) {
    if (t.size() == 3) return bad("a word before the day");
  } else {
    yearWord = t.back();
    t.pop_back();
  }
  if (!t.empty()) {
    // The assignment is meant: 0 means no such month. From here on the month is 1 to 12, which
    // DaysInMonth needs in order to check the day.
    if (!(out.month = MonthNumber(t.back()))) return bad("not a month: " + t.back());
    t.pop_back();
  }
  if (!t.empty()) {
    // At most two digits, so std::stoi cannot overflow; the real range is checked next.
    if (!AllDigits(t.back()) || t.back().size() > 2) return bad("not a day: " + t.back());
    out.day = std::stoi(t.back());
    if (out.day < 1 || out.day > DaysInMonth(out.month)) return bad("no such day");
  }
  if (!yearWord.empty()) {
    std::string main = yearWord, alt;
    if (size_t slash = yearWord.find('/'); slash != std::string::npos) {
      main = yearWord.substr(0, slash);
      alt = yearWord.substr(slash + 1);
    }
    if (!AllDigits(main) || main.size() > 4) return bad("not a year: " + yearWord);
    out.year = std::stoi(main);
    if (out.year < 1 || out.year > 4095) return bad("the year must be 1 to 4095");
    // The search for the slash catches "1700/", where alt is empty but a second year was
    // announced; AllDigits then refuses the empty text.
    if (!alt.empty() || yearWord.find('/') != std::string::npos) {
      if (!AllDigits(alt) || alt.size() > 4) return bad("not a dual year: " + yearWord);
      int altYear = std::stoi(alt);
      if (alt.size() < main.size()) {
        // 1700/01 names only the last digits; 1699/00 rolls over into the next century.
        int unit = 1;
        for (size_t k = 0; k < alt.size(); ++k) unit *= 10;
        // For 1699/00 the unit is 100: 1699 - 99 + 0 gives 1600, which is not after 1699, so 100
        // is added and the second year is 1700. For 1700/01 the first step already gives 1701.
        altYear = out.year - out.year % unit + altYear;
        if (altYear <= out.year) altYear += unit;
      }
      // What is stored is the distance between the years, not the second year: 1700/1702 gives 2.
      // The same year twice gives 0 and is refused.
      int dual = altYear - out.year;
      if (dual < 1 || dual > 255) return bad("the second year must follow the first by 1 to 255 years");
      if (ordinance) return bad("ordinance dates hold no dual year");
      out.dual = dual;
    }
  }
  // Set last, so a date refused above is not marked present.
  out.present = true;
  return DateParse::Ok;
}

// ---- Lines -------------------------------------------------------------------

namespace {

enum class Charset { Utf8, Ascii, Ansel, Latin1, Pc };

struct Line {
  int level = 0;
  int lineNo = 0;
  // The xref keeps both @ signs, so it compares equal to the pointer values that readPointer
  // stores.
  std::string xref, tag, value;  // value: raw bytes, converted when used
};

// Meant for one run: lines_, the flags and the maps are filled along the way and not reset. The
// model and the diagnostics are held by reference and must outlive the reader.
class Reader {
 public:
  Reader(Model& m, Diagnostics& d, bool keepRin) : model_(m), diag_(d), keepRin_(keepRin) {}
  void run(std::string_view text);

 private:
  // Line splitting and the level structure.
  bool splitLines(std::string_view text);
  std::vector<size_t> kids(size_t i) const;
  size_t recordEnd(size_t i) const;

  PcText toPc(std::string_view v) const;
  std::string text(const Line& l);  // the value as PC bytes; letters changed on the way are warned of
  void warnNearestPeople();
  std::string cut(const std::string& s, size_t width, const Line& l, const std::string& what);
  void unknown(const Line& l, const std::string& where);
  std::vector<std::string> textLines(size_t i);  // a value with its CONT / CONC lines

  void readHead(size_t i);
  void readSubmitter(size_t i);
  void readPerson(size_t i);
  void readFamily(size_t i);
  void readNoteRecord(size_t i);
  void readFree(size_t i);
  void readName(size_t i, Person& p, std::vector<std::string>& titles);
  void readEvent(size_t i, Event& e);
  void readOrdinance(size_t i, Ordinance& o, bool withFamc);
  void readDate(const Line& l, bool ordinance, DateValue& d);
  void readPlace(const Line& l, std::array<std::string, 4>& place);
  bool readPointer(const Line& l, Ref& r);
  bool readNumber(const Line& l, int& n);
  bool readRecordMark(const Line& l, std::string_view numberTag, bool& deleted, int& number);
  void noExtras(size_t i);
  void resolve();

  Model& model_;
  Diagnostics& diag_;
  bool keepRin_ = false;
  std::vector<Line> lines_;
  Charset charset_ = Charset::Utf8;
  bool asciiWarned_ = false;
  // Lines whose letters were written as the nearest PC ones, and the people they belong to.
  std::set<int> nearestWarned_;
  std::map<std::string, std::string> nearestPeople_;  // xref, NAME as written
  // An empty xref means that no individual is being read; text() then names nobody in its
  // warnings.
  std::string personXref_, personName_;               // the individual being read
  // Empty when the header names no submitter; the first SUBM record is then taken.
  std::string submitterXref_;
  bool submitterTaken_ = false;
  std::map<std::string, std::vector<std::string>> noteRecords_;
  // Each person's NOTE lines in order: a pointer to a NOTE record or the text itself.
  struct NotePiece {
    // An empty ref.xref marks a note whose text is in `lines`; otherwise the text is fetched from
    // noteRecords_ by resolve().
    Ref ref;
    std::vector<std::string> lines;
  };
  // Keyed by the index in model_.people, not by address, because that vector moves its elements as
  // it grows.
  std::map<size_t, std::vector<NotePiece>> pendingNotes_;
  // One set for INDI, FAM and NOTE together, so a family cannot reuse the xref of an individual.
  std::set<std::string> xrefs_;
};

// A bad line is reported and left out and the scan goes on, so one run can list many of them. The
// result is false once the diagnostics hold an error, even one filed before this call.
bool Reader::splitLines(std::string_view text) {
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
    diag_.error(1, "UTF-16 text is not supported; save the file as UTF-8");
    return false;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNo = 0;
  int prevLevel = -1;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end;
    // CR LF, a lone CR and a lone LF each end one line, so the numbers in messages fit files from
    // different systems. Blank lines are counted as well.
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    } else if (pos < text.size() && text[pos] == '\n') {
      ++pos;
    }
    ++lineNo;

    size_t i = 0;
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
    if (i == raw.size()) continue;  // blank lines carry nothing
    Line l;
    l.lineNo = lineNo;
    size_t d = i;
    while (d < raw.size() && raw[d] >= '0' && raw[d] <= '9') ++d;
    // Two digits at most, which keeps std::stoi in range.
    if (d == i || d - i > 2) {
      diag_.error(lineNo, "a line must begin with a level number");
      continue;
    }
    l.level = std::stoi(std::string(raw.substr(i, d - i)));
    i = d;
    if (i >= raw.size() || raw[i] != ' ') {
      diag_.error(lineNo, "a blank must follow the level number");
      continue;
    }
    while (i < raw.size() && raw[i] == ' ') ++i;
    if (i < raw.size() && raw[i] == '@') {
      size_t close = raw.find('@', i + 1);
      // Besides a missing second @, this refuses "@@", which would be a name without content.
      if (close == std::string_view::npos || close == i + 1) {
        diag_.error(lineNo, "unclosed @xref@");
        continue;
      }
      l.xref = std::string(raw.substr(i, close - i + 1));
      i = close + 1;
      if (i >= raw.size() || raw[i] != ' ') {
        diag_.error(lineNo, "a blank must follow the @xref@");
        continue;
      }
      while (i < raw.size() && raw[i] == ' ') ++i;
    }
    size_t t = i;
    while (t < raw.size() && (std::isalnum(static_cast<unsigned char>(raw[t])) || raw[t] == '_')) ++t;
    if (t == i || (t < raw.size() && raw[t] != ' ')) {
      diag_.error(lineNo, "no tag after the level number");
      continue;
    }
    l.tag = Upper(raw.substr(i, t - i));
    // Just one blank is dropped after the tag. Further ones belong to the value: "2 CONC  and"
    // continues with " and", and the words around the join stay apart.
    if (t < raw.size()) l.value = std::string(raw.substr(t + 1));
    if (prevLevel < 0 && l.level != 0) {
      diag_.error(lineNo, "the file must begin with a level 0 record");
      return false;
    }
    // A level may fall by any amount but rise by one at most: 2 straight after 0 is refused. A
    // refused line leaves prevLevel alone, so the list keeps the rule that kids() relies on, that
    // a line's parent is one level above it.
    if (l.level > prevLevel + 1) {
      diag_.error(lineNo, "level " + std::to_string(l.level) + " follows level " + std::to_string(prevLevel));
      continue;
    }
    prevLevel = l.level;
    lines_.push_back(std::move(l));
  }
  if (lines_.empty()) diag_.error(0, "the file holds no GEDCOM records");
  return !diag_.failed();
}

// Gives the direct subordinates and passes over deeper lines. The walk ends at the first line of
// the same or a lower level, so it stays inside the record.
std::vector<size_t> Reader::kids(size_t i) const {
  std::vector<size_t> out;
  const int level = lines_[i].level;
  for (size_t k = i + 1; k < lines_.size() && lines_[k].level > level; ++k)
    if (lines_[k].level == level + 1) out.push_back(k);
  return out;
}

// The result is at least i + 1 and may equal lines_.size(), so loops that step with it move
// forward and end.
size_t Reader::recordEnd(size_t i) const {
  size_t k = i + 1;
  while (k < lines_.size() && lines_[k].level > lines_[i].level) ++k;
  return k;
}

PcText Reader::toPc(std::string_view v) const {
  switch (charset_) {
    case Charset::Utf8: return Utf8ToNearestPc(v);
    case Charset::Latin1: return Latin1ToNearestPc(v);
    case Charset::Ansel: return AnselToNearestPc(v);
    case Charset::Pc: return {std::string(v), false};
    case Charset::Ascii: break;
  }
  PcText out;
  for (char c : v) out.text += static_cast<uint8_t>(c) < 0x80 ? c : '?';
  return out;
}

// Files at most one warning per file about non-ASCII bytes and one per line about replaced
// letters, however often a line is converted. The raw value is quoted for UTF-8 files alone; in
// other character sets its bytes would not be readable in a message.
std::string Reader::text(const Line& l) {
  const PcText pc = toPc(l.value);
  if (charset_ == Charset::Ascii && !asciiWarned_ && pc.text != l.value) {
    diag_.warn(l.lineNo, "letters outside ASCII", "letters outside ASCII in an ASCII file are stored as '?'");
    asciiWarned_ = true;
  }
  if (pc.changed && nearestWarned_.insert(l.lineNo).second) {
    std::string what = l.tag + (charset_ == Charset::Utf8 ? " \"" + std::string(Trim(l.value)) + "\"" : "") +
                       " written as \"" + cp437ToUtf8(std::string(Trim(pc.text))) + "\"";
    if (!personXref_.empty()) {
      what += " for " + personXref_;
      // emplace keeps the first entry, so a person with several changed texts is counted once.
      nearestPeople_.emplace(personXref_, personName_);
    }
    diag_.warn(l.lineNo, "letters code page 437 lacks written as the nearest ones",
               what + ": code page 437 lacks some of its letters");
  }
  return pc.text;
}

// Must run after the individuals are read, because a deletion mark takes its person off the list
// again. Twelve people give ten names and "and 2 more". The order is that of the xref as text, so
// @I10@ comes before @I2@.
void Reader::warnNearestPeople() {
  if (nearestPeople_.empty()) return;
  std::string list;
  size_t shown = 0;
  for (const auto& [xref, name] : nearestPeople_) {
    if (shown++ == 10) {
      list += ", and " + std::to_string(nearestPeople_.size() - 10) + " more";
      break;
    }
    list += (list.empty() ? "" : ", ") + xref + (name.empty() ? "" : " " + name);
  }
  diag_.warn(0, "people with letters written as the nearest ones",
             std::to_string(nearestPeople_.size()) + (nearestPeople_.size() == 1 ? " person has" : " people have") +
                 " texts with letters written as the nearest ones of code page 437: " + list);
}

// The width counts bytes of code page 437, where one byte is one character, so a cut cannot split
// a letter. The message needs the text turned back into UTF-8.
std::string Reader::cut(const std::string& s, size_t width, const Line& l, const std::string& what) {
  if (s.size() <= width) return s;
  diag_.warn(l.lineNo, what + " longer than " + std::to_string(width) + " characters",
             what + " \"" + cp437ToUtf8(s) + "\" cut to " + std::to_string(width) + " characters");
  return s.substr(0, width);
}

// Names the given line alone; lines below it are dropped with it and get no warning of their own.
void Reader::unknown(const Line& l, const std::string& where) {
  diag_.warn(l.lineNo, "tag " + l.tag + " in " + where + " skipped",
             "tag " + l.tag + " in " + where + " is not used; skipped");
}

// The list starts with the value itself, so CONC has a last line to extend. "NOTE ab", "CONC cd",
// "CONT e" give the two lines "abcd" and "e".
std::vector<std::string> Reader::textLines(size_t i) {
  std::vector<std::string> out{text(lines_[i])};
  for (size_t k : kids(i)) {
    const Line& l = lines_[k];
    if (l.tag == "CONT") out.push_back(text(l));
    else if (l.tag == "CONC") out.back() += text(l);
    else unknown(l, lines_[i].tag);
  }
  return out;
}

void Reader::noExtras(size_t i) {
  for (size_t k : kids(i)) unknown(lines_[k], lines_[i].tag);
}

// On false the error is already filed and r is unchanged. Whether the record exists is checked
// later, in resolve().
bool Reader::readPointer(const Line& l, Ref& r) {
  std::string_view v = Trim(l.value);
  if (v.size() < 3 || v.front() != '@' || v.back() != '@') {
    diag_.error(l.lineNo, l.tag + " must point to a record (@xref@)");
    return false;
  }
  r.xref = std::string(v);
  r.line = l.lineNo;
  return true;
}

// The lines of a person or family that are not its content: the deletion mark, the
// record number of this set (_RIN, _MRIN) and another program's record id (RIN), a
// number of this set only when asked for. True when l is one of them.
bool Reader::readRecordMark(const Line& l, std::string_view numberTag, bool& deleted, int& number) {
  if (l.tag == "_DEL") {
    deleted = true;
  } else if (l.tag == numberTag || (l.tag == "RIN" && keepRin_)) {
    // A bad number is filed as an error and leaves `number` as it was; the line still counts as a
    // mark, not as content.
    readNumber(l, number);
  } else if (l.tag != "RIN") {
    return false;
  }
  return true;
}

bool Reader::readNumber(const Line& l, int& n) {
  std::string_view v = Trim(l.value);
  // The length is tested before std::stoi runs, so a long row of digits cannot overflow it. On
  // false n keeps its value.
  if (!AllDigits(v) || v.size() > 5 || std::stoi(std::string(v)) < 1 || std::stoi(std::string(v)) > 32767) {
    diag_.error(l.lineNo, l.tag + " needs a number from 1 to 32767");
    return false;
  }
  n = std::stoi(std::string(v));
  return true;
}

// Parses into a fresh value, so a refused date leaves d alone. A form that the data files cannot
// hold costs a warning and the date, while a malformed one is an error and makes the conversion
// fail. When two dates are given, the first stands.
void Reader::readDate(const Line& l, bool ordinance, DateValue& d) {
  std::string problem;
  DateValue v;
  switch (ParseDate(l.value, ordinance, v, problem)) {
    case DateParse::Ok:
      if (!problem.empty()) diag_.warn(l.lineNo, "EST and CAL kept as ABT", problem);
      if (d.present && v.present) diag_.warn(l.lineNo, "second DATE skipped", "a second DATE is skipped");
      else d = v;
      break;
    case DateParse::Unsupported:
      diag_.warn(l.lineNo, "unsupported date forms skipped", problem + "; date skipped");
      break;
    case DateParse::Malformed: diag_.error(l.lineNo, problem); break;
  }
}

void Reader::readPlace(const Line& l, std::array<std::string, 4>& place) {
  std::vector<std::string> parts;
  std::string v = text(l);
  size_t start = 0;
  while (true) {
    size_t comma = v.find(',', start);
    parts.emplace_back(
        Trim(std::string_view(v).substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() > 4) {
    // Keep the larger jurisdictions in their levels; the smallest ones share level 1.
    diag_.warn(l.lineNo, "places of more than four levels",
               "more than four place levels; the first " + std::to_string(parts.size() - 3) + " share level 1");
    std::string first = parts[0];
    // "Farm, Town, Parish, County, Land" has five parts: the first two join as "Farm, Town", and
    // the last three keep a level each.
    for (size_t k = 1; k + 3 < parts.size(); ++k) first += ", " + parts[k];
    parts.erase(parts.begin(), parts.end() - 3);
    parts.insert(parts.begin(), first);
  }
  // Levels that are not given are set to empty, so a second PLAC replaces the first completely
  // instead of mixing with it.
  for (size_t k = 0; k < 4; ++k) place[k] = k < parts.size() ? cut(parts[k], kNameWidth, l, "place level") : "";
}

// Adds to e rather than starting afresh: a repeated BIRT lands in the same event, where a further
// date is skipped with a warning but a further place replaces the earlier one.
void Reader::readEvent(size_t i, Event& e) {
  for (size_t k : kids(i)) {
    const Line& l = lines_[k];
    if (l.tag == "DATE") readDate(l, false, e.date);
    else if (l.tag == "PLAC") readPlace(l, e.place);
    else unknown(l, lines_[i].tag);
  }
}

// STAT may come before or after DATE, so it is only remembered in the loop and weighed against the
// date once both are known.
void Reader::readOrdinance(size_t i, Ordinance& o, bool withFamc) {
  int status = 0;
  int statusLine = 0;
  for (size_t k : kids(i)) {
    const Line& l = lines_[k];
    if (l.tag == "DATE") readDate(l, true, o.date);
    else if (l.tag == "TEMP") o.temple = cut(std::string(Trim(text(l))), kNameWidth, l, "temple");
    else if (l.tag == "STAT") {
      status = StatusCode(l.value);
      statusLine = l.lineNo;
      if (!status) {
        std::string w = Upper(Trim(l.value));
        // These two are known words without a code and cost a warning; any other unknown status is
        // an error.
        if (w == "PRE-1970" || w == "QUALIFIED")
          diag_.warn(l.lineNo, "unsupported status skipped", "status " + w + " has no code; skipped");
        else diag_.error(l.lineNo, "unknown ordinance status: " + std::string(Trim(l.value)));
      }
    } else if (withFamc && l.tag == "FAMC") {
      // The sealing is to the parents the record already names.
    } else unknown(l, lines_[i].tag);
  }
  if (status) {
    // The field holds a date or a status. A completed ordinance keeps its date.
    if (o.date.present && o.date.status == 0 && status == 17) return;
    if (o.date.present && o.date.status == 0)
      diag_.warn(statusLine, "date replaced by status", "the field holds a date or a status; the date is dropped");
    // The date is cleared first so that no day, month or year stays beside the status. A date with
    // BIC ends as code 23 alone, whereas with COMPLETED, code 17, the return above has kept the
    // date.
    o.date = DateValue{};
    o.date.present = true;
    o.date.status = status;
  }
}

// "John Henry /Smith/ Jr." gives the given names "John Henry", the surname "Smith" and the suffix
// "Jr.", which joins the titles. Name slot 0 takes the surname and 1 to 3 the given names; slot 4,
// the title, is filled by readPerson once the titles are collected.
void Reader::readName(size_t i, Person& p, std::vector<std::string>& titles) {
  const Line& nl = lines_[i];
  std::string v = text(nl);
  std::string given, surname, suffix;
  size_t s1 = v.find('/');
  if (s1 == std::string::npos) {
    given = v;
  } else {
    size_t s2 = v.find('/', s1 + 1);
    given = v.substr(0, s1);
    // Without a closing slash the rest of the value is the surname and there is no suffix.
    surname = v.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1);
    if (s2 != std::string::npos) suffix = std::string(Trim(std::string_view(v).substr(s2 + 1)));
  }
  std::string givn, surn;
  std::vector<std::string> prefixes;
  for (size_t k : kids(i)) {
    const Line& l = lines_[k];
    if (l.tag == "NPFX" || l.tag == "NSFX") {
      titles.emplace_back(Trim(text(l)));
      if (l.tag == "NPFX") prefixes.push_back(titles.back());
    } else if (l.tag == "GIVN") givn = Trim(text(l));
    else if (l.tag == "SURN") surn = Trim(text(l));
    else unknown(l, "NAME");
  }
  // The parts in GIVN and SURN merely fill gaps. SURN counts when the NAME has no slash at all:
  // "John //" says that the surname is empty, and that stands.
  if (Trim(given).empty() && !givn.empty()) given = givn;
  if (s1 == std::string::npos && !surn.empty()) surname = surn;
  if (!suffix.empty()) titles.push_back(suffix);
  // "Dr. John /Smith/" with NPFX Dr.: the prefix is the title, not a given name.
  for (const std::string& prefix : prefixes) {
    const std::vector<std::string> pw = Words(prefix), gw = Words(given);
    // The prefix must be shorter than the given names, so that at least one word is left: a person
    // written just as "Dr." keeps that as the given name.
    if (pw.empty() || pw.size() >= gw.size() ||
        !std::equal(pw.begin(), pw.end(), gw.begin(),
                    [](const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }))
      continue;
    given.clear();
    for (size_t k = pw.size(); k < gw.size(); ++k) given += (given.empty() ? "" : " ") + gw[k];
  }

  p.name[0] = cut(std::string(Trim(surname)), kNameWidth, nl, "surname");
  std::vector<std::string> g = Words(given);
  if (g.size() > 3) {
    // A fourth and later name joins the third: "Anna Maria Louisa Jane" becomes "Anna", "Maria"
    // and "Louisa Jane". The width limit is applied after the joining.
    for (size_t k = 3; k < g.size(); ++k) g[2] += " " + g[k];
    g.resize(3);
  }
  for (size_t k = 0; k < g.size(); ++k) p.name[k + 1] = cut(g[k], kNameWidth, nl, "given name");
}

void Reader::readHead(size_t i) {
  // FILE and NOTE are kept aside until the loop ends, because a title line anywhere in the header
  // goes before both, and FILE goes before NOTE.
  std::string file, note;
  for (size_t k : kids(i)) {
    const Line& l = lines_[k];
    if (l.tag == "TITL" || l.tag == "_TITL") model_.title = cut(std::string(Trim(text(l))), kTitleWidth, l, "title");
    else if (l.tag == "FILE") file = Trim(text(l));
    else if (l.tag == "NOTE" && note.empty()) note = Trim(text(l));
    else if (l.tag == "SUBM") {
      Ref r;
      if (readPointer(l, r)) submitterXref_ = r.xref;
    } else if (l.tag == "CHAR" || l.tag == "SOUR" || l.tag == "DEST" || l.tag == "DATE" || l.tag == "GEDC" ||
               l.tag == "COPR" || l.tag == "LANG" || l.tag == "PLAC" || l.tag == "SUBN") {
      // Known, and of no use to the data files.
    } else unknown(l, "HEAD");
  }
  // The header's note is what pafged writes the title as.
  if (model_.title.empty()) model_.title = cut(file.empty() ? note : file, kTitleWidth, lines_[i], "title");
}

void Reader::readSubmitter(size_t i) {
  // The submitter the header names, or else the first one.
  if (submitterTaken_ || (!submitterXref_.empty() && lines_[i].xref != submitterXref_)) return;
  submitterTaken_ = true;
  // Counts the address slots in use; blank address lines take none, and at most slots 0 to 2 are
  // filled, even over several ADDR lines. The phone has its fixed slot 4.
  size_t next = 0;
  for (size_t k : kids(i)) {
    const Line& l = lines_[k];
    if (l.tag == "NAME") model_.submitter = cut(std::string(Trim(text(l))), kSubmitterWidth, l, "submitter");
    else if (l.tag == "ADDR") {
      for (const std::string& a : textLines(k))
        if (next < 3 && !Trim(a).empty())
          model_.submitterLines[next++] = cut(std::string(Trim(a)), kSubmitterWidth, l, "address line");
    } else if (l.tag == "PHON") {
      model_.submitterLines[4] = cut(std::string(Trim(text(l))), kSubmitterShortWidth, l, "phone");
    } else {
      // The rest of a submitter record (COMM, LANG, CHAN, ...) does not go into the files.
    }
  }
}

// Collects the lines of one individual in any order and settles what depends on several of them
// after the loop: deletion, the title and the notes. Pointers are stored as read and checked in
// resolve().
void Reader::readPerson(size_t i) {
  Person p;
  p.xref = lines_[i].xref;
  p.line = lines_[i].lineNo;
  // Stays valid as this person's index because nothing is added to the list before the push_back
  // at the end.
  const size_t index = model_.people.size();
  std::vector<std::string> titles;
  bool named = false, sexed = false;
  std::vector<NotePiece> notes;
  static const std::map<std::string, int> kEvents = {
      {"BIRT", kBirth}, {"CHR", kChristening}, {"DEAT", kDeath}, {"BURI", kBurial}};
  static const std::map<std::string, int> kOrds = {{"BAPL", kBaptism}, {"ENDL", kEndowment}, {"SLGC", kSealParents}};
  std::vector<size_t> contentLines;
  // Set before any text is converted, so that warnings can name the person. The name is looked up
  // ahead of the main loop, as other texts may precede the NAME line.
  personXref_ = p.xref;
  personName_.clear();
  for (size_t k : kids(i))
    if (lines_[k].tag == "NAME") {
      const std::string_view raw = Trim(lines_[k].value);
      // Uses toPc rather than text(), which would file the warning for this line before the name
      // it mentions is known.
      personName_ = charset_ == Charset::Utf8 ? std::string(raw) : cp437ToUtf8(toPc(raw).text);
      break;
    }
  for (size_t k : kids(i)) {
    const Line& l = lines_[k];
    if (readRecordMark(l, "_RIN", p.deleted, p.rin)) continue;
    // Marks were skipped above, so this list holds just the lines that a deleted record loses and
    // warns about.
    contentLines.push_back(k);
    if (l.tag == "NAME") {
      if (named) diag_.warn(l.lineNo, "further NAME skipped", "only the first NAME is kept");
      else readName(k, p, titles);
      named = true;
    } else if (l.tag == "TITL" || l.tag == "NPFX" || l.tag == "NSFX") {
      titles.emplace_back(Trim(text(l)));
      noExtras(k);
    } else if (l.tag == "SEX") {
      // "U" and an empty value leave the sex unset without a word; something like "X" does the
      // same with a warning.
      std::string s = Upper(Trim(l.value));
      if (sexed) diag_.warn(l.lineNo, "second SEX skipped", "a second SEX is skipped");
      else if (s == "M" || s == "F") p.sex = s[0];
      else if (s != "U" && !s.empty()) diag_.warn(l.lineNo, "unknown SEX values", "SEX " + s + " is stored as unknown");
      sexed = true;
    } else if (auto e = kEvents.find(l.tag); e != kEvents.end()) {
      readEvent(k, p.events[e->second]);
    } else if (auto o = kOrds.find(l.tag); o != kOrds.end()) {
      readOrdinance(k, p.ordinances[o->second], l.tag == "SLGC");
    } else if (l.tag == "REFN") {
      if (!p.id.empty()) diag_.warn(l.lineNo, "second REFN skipped", "only the first REFN is kept as the ID #");
      else p.id = cut(std::string(Trim(text(l))), kIdWidth, l, "ID #");
      for (size_t t : kids(k))
        if (lines_[t].tag != "TYPE") unknown(lines_[t], "REFN");
    } else if (l.tag == "NOTE") {
      std::string_view v = Trim(l.value);
      // The same test as in readPointer, so that call cannot fail here. Text that merely begins
      // with an @ goes on as a note of its own.
      if (v.size() > 2 && v.front() == '@' && v.back() == '@') {
        NotePiece piece;
        readPointer(l, piece.ref);
        notes.push_back(piece);
        noExtras(k);
      } else {
        notes.push_back({Ref{}, textLines(k)});
      }
    } else if (l.tag == "FAMS" || l.tag == "FAMC") {
      Ref r;
      if (readPointer(l, r)) (l.tag == "FAMS" ? p.fams : p.famc).push_back(r);
      for (size_t t : kids(k))
        if (lines_[t].tag != "PEDI") unknown(lines_[t], l.tag);
    } else {
      unknown(l, "INDI");
    }
  }
  // Cleared so that texts of later records are not put down to this person.
  personXref_.clear();
  if (p.deleted) {
    nearestPeople_.erase(p.xref);  // its texts are not kept
    for (size_t k : contentLines)
      diag_.warn(lines_[k].lineNo, "content of deleted records skipped",
                 "a deleted individual keeps no data; " + lines_[k].tag + " skipped");
    // A deleted individual keeps its xref, number and place in the order, so links to it still
    // resolve and the record still counts.
    Person kept;
    kept.xref = p.xref;
    kept.line = p.line;
    kept.deleted = true;
    kept.rin = p.rin;
    p = kept;
  } else {
    // A suffix or prefix written both in the NAME and in NSFX / NPFX is one title, not two.
    std::string title;
    std::set<std::string> had;
    // Compared without regard to case, the first spelling winning: "Jr." after the name and "jr."
    // in NSFX leave one title, "jr.", because readName adds the suffix last.
    for (const std::string& t : titles)
      if (!t.empty() && had.insert(Upper(t)).second) title += (title.empty() ? "" : " ") + t;
    p.name[4] = cut(title, kNameWidth, lines_[i], "title");
    // Held back because a NOTE record may stand after the individual that points to it.
    if (!notes.empty()) pendingNotes_[index] = std::move(notes);
  }
  // The xref is read before the move below takes the contents of p. `order` keeps the sequence of
  // the file across record kinds.
  model_.personByXref[p.xref] = index;
  model_.order.push_back({Record::kPerson, index});
  model_.people.push_back(std::move(p));
}

// Works like readPerson: marks aside, content listed in case the record is deleted, links left for
// resolve() to check.
void Reader::readFamily(size_t i) {
  Family f;
  f.xref = lines_[i].xref;
  f.line = lines_[i].lineNo;
  std::vector<size_t> contentLines;
  for (size_t k : kids(i)) {
    const Line& l = lines_[k];
    if (readRecordMark(l, "_MRIN", f.deleted, f.mrin)) continue;
    contentLines.push_back(k);
    if (l.tag == "HUSB" || l.tag == "WIFE") {
      Ref& r = l.tag == "HUSB" ? f.husband : f.wife;
      // A field that is already set means a second HUSB or WIFE. Unlike a second NAME or SEX, this
      // is an error, as dropping a partner would change the family.
      if (!r.xref.empty()) diag_.error(l.lineNo, "a family has one " + l.tag);
      else readPointer(l, r);
      noExtras(k);
    } else if (l.tag == "CHIL") {
      Ref r;
      if (readPointer(l, r)) f.children.push_back(r);
      noExtras(k);
    } else if (l.tag == "MARR") {
      readEvent(k, f.marriage);
    } else if (l.tag == "SLGS") {
      readOrdinance(k, f.sealing, false);
    } else if (l.tag == "DIV") {
      std::string v = Upper(Trim(l.value));
      // A bare DIV counts as yes; otherwise the first letter is kept, so "DIV no" gives 'N'.
      f.divorced = v.empty() ? 'Y' : v[0];
      for (size_t t : kids(k)) unknown(lines_[t], "DIV");
    } else if (l.tag == "NOTE") {
      diag_.warn(l.lineNo, "family notes skipped", "marriage records hold no notes; NOTE skipped");
    } else {
      unknown(l, "FAM");
    }
  }
  if (f.deleted) {
    for (size_t k : contentLines)
      diag_.warn(lines_[k].lineNo, "content of deleted records skipped",
                 "a deleted marriage keeps no data; " + lines_[k].tag + " skipped");
    Family kept;
    kept.xref = f.xref;
    kept.line = f.line;
    kept.deleted = true;
    kept.mrin = f.mrin;
    f = kept;
  }
  model_.familyByXref[f.xref] = model_.families.size();
  model_.order.push_back({Record::kFamily, model_.families.size()});
  model_.families.push_back(std::move(f));
}

// Stored as converted lines, ready to be copied into each person who points to the record.
void Reader::readNoteRecord(size_t i) { noteRecords_[lines_[i].xref] = textLines(i); }

void Reader::readFree(size_t i) {
  FreeNotes f;
  f.line = lines_[i].lineNo;
  // Without a value the count keeps its default. A bad number is filed as an error and the record
  // is not added.
  if (!Trim(lines_[i].value).empty() && !readNumber(lines_[i], f.count)) return;
  noExtras(i);
  model_.order.push_back({Record::kFree, model_.freeNotes.size()});
  model_.freeNotes.push_back(f);
}

// Needs the whole file to have been read, since notes and families may stand after the people who
// refer to them.
void Reader::resolve() {
  // Several notes of one person become paragraphs of one note.
  for (auto& [person, pieces] : pendingNotes_) {
    Person& p = model_.people[person];
    for (const NotePiece& piece : pieces) {
      // The empty line separates the notes: "a" and "b" become "a", "", "b". The first note gets
      // none before it.
      if (!p.noteLines.empty()) p.noteLines.push_back("");
      if (piece.ref.xref.empty()) {
        p.noteLines.insert(p.noteLines.end(), piece.lines.begin(), piece.lines.end());
        continue;
      }
      auto it = noteRecords_.find(piece.ref.xref);
      if (it == noteRecords_.end()) diag_.error(piece.ref.line, "NOTE " + piece.ref.xref + " names no NOTE record");
      else p.noteLines.insert(p.noteLines.end(), it->second.begin(), it->second.end());
    }
  }
  // Every link must name a record of the right kind.
  auto check = [&](const Ref& r, bool family, const std::string& tag) {
    // An empty reference is a partner who was not given, which is allowed. The check covers
    // existence and kind, not whether the other record points back.
    if (r.xref.empty()) return;
    const auto& map = family ? model_.familyByXref : model_.personByXref;
    if (!map.count(r.xref))
      diag_.error(r.line, tag + " " + r.xref + " names no " + (family ? "FAM" : "INDI") + " record");
  };
  for (const Person& p : model_.people) {
    for (const Ref& r : p.fams) check(r, true, "FAMS");
    for (const Ref& r : p.famc) check(r, true, "FAMC");
  }
  for (const Family& f : model_.families) {
    check(f.husband, false, "HUSB");
    check(f.wife, false, "WIFE");
    for (const Ref& r : f.children) check(r, false, "CHIL");
  }
}

// The order of the stages matters: lines, character set, header, records, pointers. Text converted
// before the character set is known would come out wrong, and the header has to name the submitter
// before a SUBM record is met.
void Reader::run(std::string_view input) {
  if (!splitLines(input)) return;
  // The character set is known before any text is converted.
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].level != 0 || lines_[i].tag != "HEAD") continue;
    for (size_t k : kids(i)) {
      if (lines_[k].tag != "CHAR") continue;
      std::string cs = Upper(Trim(lines_[k].value));
      if (cs == "ASCII") charset_ = Charset::Ascii;
      else if (cs == "ANSEL") charset_ = Charset::Ansel;
      else if (cs == "ANSI" || cs == "WINDOWS-1252" || cs == "CP1252" || cs == "ISO-8859-1" || cs == "LATIN1")
        charset_ = Charset::Latin1;
      else if (cs == "IBMPC" || cs == "IBM PC" || cs == "CP437" || cs == "IBM-PC") charset_ = Charset::Pc;
      else if (cs == "UTF-8" || cs == "UTF8") charset_ = Charset::Utf8;
      else if (cs == "UNICODE") {
        diag_.error(lines_[k].lineNo, "UTF-16 text is not supported; save the file as UTF-8");
        return;
      } else diag_.warn(lines_[k].lineNo, "unknown CHAR", "character set " + cs + " unknown; read as UTF-8");
    }
    break;
  }
  // Submitter choice needs HEAD first; NOTE records are needed by the individuals that point to them.
  bool trailer = false;
  for (size_t i = 0; i < lines_.size(); i = recordEnd(i)) {
    const Line& l = lines_[i];
    if (l.tag == "HEAD") readHead(i);
  }
  for (size_t i = 0; i < lines_.size(); i = recordEnd(i)) {
    const Line& l = lines_[i];
    // Tested at the start of the next round, so a TRLR at the very end passes quietly and the
    // first record after it gives one warning and ends the loop.
    if (trailer) {
      diag_.warn(l.lineNo, "records after TRLR", "records after TRLR are skipped");
      break;
    }
    const bool needsXref = l.tag == "INDI" || l.tag == "FAM" || l.tag == "NOTE";
    if (needsXref) {
      if (l.xref.empty()) {
        diag_.error(l.lineNo, l.tag + " record without an @xref@");
        continue;
      }
      // Later links look records up by xref, so a repeat would take the first one's place in the
      // maps; it is refused before it is read.
      if (!xrefs_.insert(l.xref).second) {
        diag_.error(l.lineNo, "a second record " + l.xref);
        continue;
      }
    }
    if (l.tag == "HEAD") continue;
    if (l.tag == "INDI") readPerson(i);
    else if (l.tag == "FAM") readFamily(i);
    else if (l.tag == "NOTE") readNoteRecord(i);
    else if (l.tag == "SUBM") readSubmitter(i);
    else if (l.tag == "_FREE") readFree(i);
    else if (l.tag == "TRLR") trailer = true;
    else if (l.tag == "SOUR" || l.tag == "REPO" || l.tag == "OBJE" || l.tag == "SUBN")
      diag_.warn(l.lineNo, l.tag + " records skipped", l.tag + " records are not used; skipped");
    else diag_.warn(l.lineNo, "unknown records skipped", "record " + l.tag + " is not used; skipped");
  }
  if (!trailer) diag_.warn(0, "no TRLR", "the file has no TRLR line; it may be cut short");
  warnNearestPeople();
  resolve();
}

}  // namespace

// The model is cleared but the diagnostics are not: an error already in `diag` stops the reading
// once the lines are split. After errors the model may be partly filled.
void ReadGedcom(std::string_view text, Model& model, Diagnostics& diag, bool keepRin) {
  model = Model{};
  Reader(model, diag, keepRin).run(text);
}

}  // namespace kl::ged
