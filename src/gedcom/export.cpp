#include "gedcom/export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "paf/dates.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace kl::gedcom {

namespace {

// Longest piece of text on one line; GEDCOM lines stay well below 255 characters
// even when every byte of the piece takes three bytes in UTF-8.
constexpr size_t kPieceLen = 80;

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

int DaysInMonth(int month) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1];
}

bool AllZero(std::string_view b) {
  return std::all_of(b.begin(), b.end(), [](char c) { return c == 0; });
}

// The status words of the ordinance codes 13..24, as GEDCOM spells them.
const char* const kStatusWords[12] = {"SEE NOTES", "SUBMITTED", "CLEARED", "UNCLEARED", "COMPLETED", "CANCELED",
                                      "STILLBORN", "INFANT",    "DNS/CAN", "DNS",       "BIC",       "CHILD"};

// ASCII forms of the PC bytes 0x80..0xFF.
const char* const kAsciiHigh[128] = {
    "C", "u",  "e",  "a",  "a", "a", "a", "c", "e", "e",  "e", "i",   "i",   "i", "A",   "A",   // 80
    "E", "ae", "AE", "o",  "o", "o", "u", "u", "y", "O",  "U", "c",   "L",   "Y", "Pts", "f",   // 90
    "a", "i",  "o",  "u",  "n", "N", "a", "o", "?", "-",  "-", "1/2", "1/4", "!", "<<",  ">>",  // A0
    "#", "#",  "#",  "|",  "+", "+", "+", "+", "+", "+",  "|", "+",   "+",   "+", "+",   "+",   // B0
    "+", "+",  "+",  "+",  "-", "+", "+", "+", "+", "+",  "+", "+",   "+",   "=", "+",   "+",   // C0
    "+", "+",  "+",  "+",  "+", "+", "+", "+", "+", "+",  "+", "#",   "#",   "#", "#",   "#",   // D0
    "a", "ss", "G",  "p",  "S", "s", "u", "t", "F", "Th", "O", "d",   "?",   "f", "e",   "?",   // E0
    "=", "+-", ">=", "<=", "?", "?", "/", "~", "o", ".",  ".", "?",   "n",   "2", "#",   " ",   // F0
};

std::string Trimmed(std::string_view s) { return std::string(Trim(s)); }
std::string TrimmedRight(std::string_view s) { return std::string(TrimRight(s)); }

// The text being written: a buffer that grows by doubling and appends without the
// per-call bookkeeping of std::string, which dominates a file of short lines.
class TextOut {
 public:
  void reserve(size_t n) {
    if (n > buf_.size()) buf_.resize(n);
  }
  TextOut& operator+=(char c) {
    *room(1) = c;
    return *this;
  }
  TextOut& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  TextOut& operator+=(const char* s) { return *this += std::string_view(s); }
  TextOut& operator+=(const std::string& s) { return *this += std::string_view(s); }
  void append(const char* p, size_t n) {
    char* d = room(n);
    // Most pieces are a tag or a word: a short loop beats a call to memcpy.
    if (n <= 16) {
      for (size_t i = 0; i < n; ++i) d[i] = p[i];
    } else {
      std::memcpy(d, p, n);
    }
  }
  size_t size() const { return len_; }
  char back() const { return buf_[len_ - 1]; }
  void pop_back() { --len_; }
  void resize(size_t n) { len_ = std::min(n, len_); }  // only ever shortens
  std::string substr(size_t start) const { return buf_.substr(start, len_ - start); }
  std::string take() {
    buf_.resize(len_);
    len_ = 0;
    return std::move(buf_);
  }

 private:
  char* room(size_t n) {
    if (len_ + n > buf_.size()) [[unlikely]]
      grow(n);
    char* p = buf_.data() + len_;
    len_ += n;
    return p;
  }
  [[gnu::noinline]] void grow(size_t n) { buf_.resize(std::max(buf_.size() * 2, len_ + n + 64)); }
  std::string buf_;
  size_t len_ = 0;
};

template <typename Out>
void AppendNumber(Out& out, int n) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, static_cast<size_t>(r.ptr - buf));
}

// The GEDCOM form of a date appended to Out; false (and nothing appended) when it
// has none. An empty field appends nothing.
template <typename Out>
bool AppendGedcomDate(Out& out, std::string_view bytes) {
  if (AllZero(bytes)) return true;
  const DateParts p = DecodeDate(bytes);
  const int dual = bytes.size() >= 4 ? p.dual : 0;
  if (p.month > 12) return false;
  if (p.day && (!p.month || p.day > DaysInMonth(p.month))) return false;
  if (p.year == 0 && (dual || !p.day)) return false;
  static const char* const kQualifiers[4] = {"BEF ", "ABT ", "", "AFT "};
  out += kQualifiers[p.qualifier & 3];
  if (p.day) {
    AppendNumber(out, p.day);
    out += ' ';
  }
  if (p.month) {
    out += kMonths[p.month - 1];
    if (p.year) out += ' ';
  }
  if (p.year) AppendNumber(out, p.year);
  if (dual) {
    const int alt = p.year + dual;
    out += '/';
    // The usual form names the last two digits; further apart, the whole year.
    if (dual < 100) {
      out += static_cast<char>('0' + alt % 100 / 10);
      out += static_cast<char>('0' + alt % 10);
    } else {
      AppendNumber(out, alt);
    }
  }
  if (out.back() == ' ') out.pop_back();
  return true;
}

// Where a text or a problem is ("RIN 12 BIRT", "the submitter"), spelt out only
// when a warning needs it.
struct Where {
  const char* kind;
  int number = 0;
  const char* part = nullptr;
  Where with(const char* p) const { return {kind, number, p}; }
  std::string text() const {
    std::string s = kind;
    if (number) s += " " + std::to_string(number);
    if (part) s += std::string(" ") + part;
    return s;
  }
};

// The UTF-8 form of every PC byte, made once.
const std::array<std::string, 256>& Utf8Table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = cp437ToUtf8(static_cast<uint8_t>(b));
    return t;
  }();
  return table;
}

class Writer {
 public:
  Writer(const FileSetImage& img, const ExportOptions& opt) : img_(img), opt_(opt) {
    nIndiv_ = img.hasIndiv ? img.indivHeader().RecordCount : 0;
    nMarr_ = img.hasMarr ? img.marrHeader().RecordCount : 0;
    nNames_ = img.hasNames ? img.namesHeader().RecordCount : 0;
    nNotes_ = img.hasNotes ? img.notesHeader().RecordCount : 0;
    nIndiv_ = std::max<int16_t>(nIndiv_, 0);
    nMarr_ = std::max<int16_t>(nMarr_, 0);
    nNames_ = std::max<int16_t>(nNames_, 0);
    nNotes_ = std::max<int16_t>(nNotes_, 0);
    indivLive_.assign(static_cast<size_t>(nIndiv_) + 1, 0);
    for (size_t rin = 1; rin <= static_cast<size_t>(nIndiv_); ++rin) {
      const size_t at = rin * kIndivRecLen + indiv_off::Sex;  // a record beyond the file's end reads as zeros
      indivLive_[rin] = !(at < img.indiv.size() && (img.indiv[at] == 'D' || img.indiv[at] == 'd'));
    }
    names_.assign(static_cast<size_t>(nNames_) + 1, "");
    for (int n = 1; n <= nNames_; ++n) {
      std::string text = TrimmedRight(UpToNul(img.nameRec(static_cast<int16_t>(n)).NameText));
      // In UTF-8 every use of a name is the same text, so it is converted once here;
      // the 7-bit form converts (and warns) where the name is used.
      names_[static_cast<size_t>(n)] = opt.ascii ? std::move(text) : cp437ToUtf8(text);
    }
    indivSeen_.assign(indivLive_.size(), 0);
    marrSeen_.assign(static_cast<size_t>(nMarr_) + 1, 0);
    noteSeen_.assign(static_cast<size_t>(nNotes_) + 1, 0);
  }
  ExportResult run();

 private:
  // ---- texts ----
  // Appends a PC text as UTF-8 (or, in the 7-bit form, as ASCII with a warning when
  // anything had to change).
  void appendValue(std::string_view pc, const Where& where) {
    if (!opt_.ascii) {
      const std::array<std::string, 256>& utf8 = Utf8Table();
      // Runs of plain ASCII go over whole; only the other bytes are looked up.
      size_t i = 0;
      while (i < pc.size()) {
        size_t j = i;
        while (j < pc.size() && static_cast<uint8_t>(pc[j]) < 0x80) ++j;
        out_.append(pc.data() + i, j - i);
        if (j < pc.size()) out_ += utf8[static_cast<uint8_t>(pc[j++])];
        i = j;
      }
      return;
    }
    const size_t start = out_.size();
    bool changed = false;
    for (char c : pc) {
      const auto b = static_cast<uint8_t>(c);
      if (b >= 0x20 && b < 0x7F) out_ += c;
      else {
        changed = true;
        out_ += b >= 0x80 ? kAsciiHigh[b - 0x80] : "?";
      }
    }
    if (changed) warn(where.text() + ": \"" + cp437ToUtf8(pc) + "\" written as \"" + out_.substr(start) + "\"");
  }
  void warn(const std::string& text) { result_.warnings.push_back(text); }
  void begin(int level, std::string_view tag) {
    out_ += static_cast<char>('0' + level);
    out_ += ' ';
    out_ += tag;
  }
  // A line whose value is plain ASCII made here (a date, a pointer, a number).
  void line(int level, std::string_view tag, std::string_view val = {}) {
    begin(level, tag);
    if (!val.empty()) {
      out_ += ' ';
      out_ += val;
    }
    out_ += '\n';
  }
  // A line whose value is a text of the data files.
  void lineText(int level, std::string_view tag, std::string_view pc, const Where& where) {
    begin(level, tag);
    if (!pc.empty()) {
      out_ += ' ';
      appendValue(pc, where);
    }
    out_ += '\n';
  }
  // A line whose value is made of names (names_ as they are held).
  void lineName(int level, std::string_view tag, std::string_view text, const Where& where) {
    if (opt_.ascii) lineText(level, tag, text, where);
    else line(level, tag, text);
  }
  // A text that may be longer than a line: the first piece on the tag's line, the
  // rest on CONC lines at ConcLevel (a CONT line is carried on at its own level).
  // Pieces end before a non-blank, so no reader loses a blank.
  void longText(int level, std::string_view tag, int concLevel, std::string_view pc, const Where& where) {
    bool first = true;
    size_t pos = 0;
    for (;;) {
      size_t cut = pc.size();
      if (pc.size() - pos > kPieceLen) {
        cut = pos + kPieceLen;
        while (cut > pos + 1 && (pc[cut] == ' ' || pc[cut - 1] == ' ')) --cut;
        if (cut == pos + 1) cut = pos + kPieceLen;
      }
      lineText(first ? level : concLevel, first ? tag : "CONC", pc.substr(pos, cut - pos), where);
      first = false;
      pos = cut;
      if (pos >= pc.size()) break;
    }
  }
  const std::string& nameText(int16_t n, const Where& where) {
    if (n < 0 || n > nNames_) {
      warn(where.text() + ": name number " + std::to_string(n) + " is not in NAME2.DAT; left out");
      return names_[0];
    }
    return names_[static_cast<size_t>(n)];
  }
  // The four levels joined by ", ", the empty ones at the end left out.
  const std::string& placeText(const Place& p, const Where& where) {
    const std::string* levels[4];
    size_t last = 0;
    for (size_t k = 0; k < 4; ++k) {
      levels[k] = &nameText(p[k], where);
      if (!levels[k]->empty()) last = k + 1;
    }
    place_.clear();
    for (size_t k = 0; k < last; ++k) {
      if (k) place_ += ", ";
      place_ += *levels[k];
    }
    return place_;
  }
  // ---- links ----
  bool liveIndiv(int16_t rin) const { return rin >= 1 && rin <= nIndiv_ && indivLive_[static_cast<size_t>(rin)]; }
  bool liveMarr(int16_t mrin) const { return mrin >= 1 && mrin <= nMarr_ && !marrDeleted_[static_cast<size_t>(mrin)]; }
  // "1 FAMS @F12@", and with an empty tag the record line "0 @F12@ FAM".
  void pointerLine(int level, std::string_view tag, char kind, int16_t number, std::string_view recordTag = {}) {
    out_ += static_cast<char>('0' + level);
    out_ += ' ';
    if (!tag.empty()) {
      out_ += tag;
      out_ += ' ';
    }
    out_ += '@';
    out_ += kind;
    AppendNumber(out_, number);
    out_ += '@';
    if (!recordTag.empty()) {
      out_ += ' ';
      out_ += recordTag;
    }
    out_ += '\n';
  }
  void numberLine(int level, std::string_view tag, int n) {
    begin(level, tag);
    out_ += ' ';
    AppendNumber(out_, n);
    out_ += '\n';
  }

  void date(int level, std::string_view bytes, const Where& where);
  void ordinance(int level, const char* tag, const Date3& d, int16_t temple, int16_t famc, const Where& where);
  void header();
  void submitter();
  void individual(int16_t rin);
  void family(int16_t mrin);
  void notes(const IndivRec& r, const Where& where);

  const FileSetImage& img_;
  const ExportOptions& opt_;
  int16_t nIndiv_ = 0, nMarr_ = 0, nNames_ = 0, nNotes_ = 0;
  std::vector<char> marrDeleted_, indivLive_;
  std::vector<std::string> names_;  // the names, trimmed: UTF-8, or PC bytes in the 7-bit form
  // Walks of the chains mark what they have visited with a number of their own, so
  // that no table is cleared per record.
  std::vector<uint32_t> indivSeen_, marrSeen_, noteSeen_;
  uint32_t stamp_ = 0;
  std::vector<int16_t> kids_;
  std::vector<NoteRec> chain_;
  std::string place_, given_, name_;  // buffers of the record being written
  TextOut out_;
  ExportResult result_;
};

void Writer::date(int level, std::string_view bytes, const Where& where) {
  if (AllZero(bytes)) return;
  const size_t start = out_.size();
  begin(level, "DATE");
  out_ += ' ';
  if (AppendGedcomDate(out_, bytes)) {
    out_ += '\n';
    return;
  }
  out_.resize(start);
  // Kept as a date phrase so that a reader shows it; it does not come back as a date.
  int16_t year = 0;
  const std::string shown = SqueezeBlanks(bytes.size() == 4 ? Date4Text(bytes, year) : Date3Text(bytes));
  warn(where.text() + ": the date [" + HexBytes(bytes) + "] has no GEDCOM form; written as the phrase \"(" + shown +
       ")\"");
  line(level, "DATE", "(" + shown + ")");
}

void Writer::ordinance(int level, const char* tag, const Date3& d, int16_t temple, int16_t famc, const Where& where) {
  const std::string_view bytes = DateBytes(d);
  const std::string& templeText = nameText(temple, where);
  if (AllZero(bytes) && templeText.empty()) return;
  line(level, tag);
  const DateParts p = DecodeDate(bytes);
  if (!AllZero(bytes)) {
    if (p.month >= 13 && p.month <= 24) line(level + 1, "STAT", kStatusWords[p.month - 13]);
    else date(level + 1, bytes, where);
  }
  if (!templeText.empty()) lineName(level + 1, "TEMP", templeText, where);
  if (famc) pointerLine(level + 1, "FAMC", 'F', famc);
}

void Writer::header() {
  line(0, "HEAD");
  line(1, "SOUR", "KINLOOM");
  line(2, "NAME", "Kinloom pafged");
  line(1, "SUBM", "@S1@");
  line(1, "GEDC");
  line(2, "VERS", "5.5.1");
  line(2, "FORM", "LINEAGE-LINKED");
  line(1, "CHAR", opt_.ascii ? "ASCII" : "UTF-8");
  if (img_.hasTitle) {
    const std::string title = Trimmed(img_.titleText());
    if (!title.empty()) lineText(1, "NOTE", title, Where{"the title"});
  }
}

void Writer::submitter() {
  line(0, "@S1@ SUBM");
  const std::string name = img_.hasSubmitter ? Trimmed(img_.submitterText(0)) : "";
  const Where where{"the submitter"};
  lineText(1, "NAME", name, where);
  if (!img_.hasSubmitter) return;
  std::vector<std::string> address;
  for (int k = 1; k <= 3; ++k) {
    std::string a = Trimmed(img_.submitterText(k));
    if (!a.empty()) address.push_back(a);
  }
  for (size_t k = 0; k < address.size(); ++k) lineText(k ? 2 : 1, k ? "CONT" : "ADDR", address[k], where);
  const std::string line4 = Trimmed(img_.submitterText(4));
  if (!line4.empty()) warn("the submitter's fourth line \"" + cp437ToUtf8(line4) + "\" has no GEDCOM field; left out");
  const std::string phone = Trimmed(img_.submitterText(5));
  if (!phone.empty()) lineText(1, "PHON", phone, where);
}

void Writer::notes(const IndivRec& r, const Where& where) {
  if (r.NotePtr == 0) return;
  std::vector<NoteRec>& chain = chain_;
  chain.clear();
  const uint32_t walk = ++stamp_;
  for (int16_t n = r.NotePtr; n != 0;) {
    if (n < 1 || n > nNotes_ || noteSeen_[static_cast<size_t>(n)] == walk) {
      warn(where.text() + ": the note chain " + (n < 1 || n > nNotes_ ? "leaves NOTES2.DAT" : "runs in a loop") +
           " at record " + std::to_string(n) + "; the note is written up to there");
      break;
    }
    noteSeen_[static_cast<size_t>(n)] = walk;
    chain.push_back(img_.noteRec(n));
    n = chain.back().NoteLink;
  }
  UnpackedNote u = UnpackNotes(chain, 32767);
  if (u.longLineAt > 0)
    warn(where.text() + ": a note line has no end within 254 bytes; the note is written up to there");
  std::vector<std::string>& lines = u.lines;
  // The first paragraph's marker gives an empty line before it.
  if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  if (lines.empty()) return;
  const Where note = where.with("note");
  longText(1, "NOTE", 2, lines[0], note);
  for (size_t k = 1; k < lines.size(); ++k) longText(2, "CONT", 2, lines[k], note);
}

void Writer::individual(int16_t rin) {
  const IndivRec r = img_.indivRec(rin);
  const Where where{"RIN", rin};
  pointerLine(0, {}, 'I', rin, "INDI");
  ++result_.people;

  const std::string* part[5];
  for (size_t k = 0; k < 5; ++k) part[k] = &nameText(r.NameNo[k], where);
  std::string& given = given_;
  given.clear();
  for (size_t k = 1; k <= 3; ++k)
    if (!part[k]->empty()) {
      if (!given.empty()) given += ' ';
      given += *part[k];
    }
  if (!given.empty() || !part[0]->empty() || !part[4]->empty()) {
    const Where name = where.with("name");
    name_ = given;
    if (!given.empty()) name_ += ' ';
    name_ += '/';
    name_ += *part[0];
    name_ += '/';
    lineName(1, "NAME", name_, name);
    if (!given.empty()) lineName(2, "GIVN", given, name);
    if (!part[0]->empty()) lineName(2, "SURN", *part[0], name);
    if (!part[4]->empty()) lineName(2, "NSFX", *part[4], name);
  }
  line(1, "SEX", r.Sex == 'M' || r.Sex == 'F' ? std::string(1, r.Sex) : "U");

  static const char* const kEvents[4] = {"BIRT", "CHR", "DEAT", "BURI"};
  const Date4* dates[4] = {&r.BirthDate, &r.ChrDate, &r.DeathDate, &r.BurialDate};
  const Place* places[4] = {&r.BirthPlace, &r.ChrPlace, &r.DeathPlace, &r.BurialPlace};
  for (int e = 0; e < 4; ++e) {
    const Where event = where.with(kEvents[e]);
    const std::string& place = placeText(*places[e], event);
    const std::string_view bytes = DateBytes(*dates[e]);
    if (AllZero(bytes) && place.empty()) continue;
    line(1, kEvents[e]);
    date(2, bytes, event);
    if (!place.empty()) lineName(2, "PLAC", place, event);
  }
  const int16_t parents = liveMarr(r.ParentMrin) ? r.ParentMrin : int16_t{0};
  ordinance(1, "BAPL", r.BaptDate, r.BaptTemple, 0, where.with("BAPL"));
  ordinance(1, "ENDL", r.EndowDate, r.EndowTemple, 0, where.with("ENDL"));
  ordinance(1, "SLGC", r.SealParDate, r.SealParTemple, parents, where.with("SLGC"));

  const std::string id = Trimmed(UpToNul(std::string_view(r.IdNumber.data(), r.IdNumber.size())));
  if (!id.empty()) lineText(1, "REFN", id, where.with("ID #"));
  numberLine(1, "RIN", rin);
  notes(r, where);

  // Own marriages in the order of the chain.
  const uint32_t walk = ++stamp_;
  for (int16_t m = r.OwnMrin; m != 0;) {
    if (!liveMarr(m) || marrSeen_[static_cast<size_t>(m)] == walk) {
      warn(where.text() + ": the chain of marriages reaches " +
           (liveMarr(m) ? "MRIN " + std::to_string(m) + " again"
                        : "MRIN " + std::to_string(m) + ", which is no marriage") +
           "; the chain is written up to there");
      break;
    }
    marrSeen_[static_cast<size_t>(m)] = walk;
    const MarrRec mr = img_.marrRec(m);
    if (mr.Husband != rin && mr.Wife != rin) {
      warn(where.text() + ": MRIN " + std::to_string(m) +
           " in the chain of marriages does not name this RIN; left out");
      break;
    }
    pointerLine(1, "FAMS", 'F', m);
    m = mr.Husband == rin ? mr.HusbNextMrin : mr.WifeNextMrin;
  }
  if (r.ParentMrin != 0) {
    if (parents) pointerLine(1, "FAMC", 'F', parents);
    else warn(where.text() + ": the parents' MRIN " + std::to_string(r.ParentMrin) + " is no marriage; left out");
  }
}

void Writer::family(int16_t mrin) {
  const MarrRec m = img_.marrRec(mrin);
  const Where where{"MRIN", mrin};
  pointerLine(0, {}, 'F', mrin, "FAM");
  ++result_.families;
  auto spouse = [&](const char* tag, int16_t rin) {
    if (rin == 0) return;
    if (liveIndiv(rin)) pointerLine(1, tag, 'I', rin);
    else warn(where.text() + ": " + tag + " RIN " + std::to_string(rin) + " is no individual; left out");
  };
  spouse("HUSB", m.Husband);
  spouse("WIFE", m.Wife);
  // The chain runs from the youngest; GEDCOM lists the oldest first.
  std::vector<int16_t>& kids = kids_;
  kids.clear();
  const uint32_t walk = ++stamp_;
  for (int16_t c = m.LastChild; c != 0;) {
    if (!liveIndiv(c) || indivSeen_[static_cast<size_t>(c)] == walk) {
      warn(where.text() + ": the chain of children reaches RIN " + std::to_string(c) +
           (liveIndiv(c) ? " again" : ", which is no individual") + "; the chain is written up to there");
      break;
    }
    indivSeen_[static_cast<size_t>(c)] = walk;
    kids.push_back(c);
    c = img_.indivRec(c).NextOlder;
  }
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) pointerLine(1, "CHIL", 'I', *it);
  const Where marriage = where.with("MARR");
  const std::string& place = placeText(m.MarrPlace, marriage);
  if (!AllZero(DateBytes(m.MarrDate)) || !place.empty()) {
    line(1, "MARR");
    date(2, DateBytes(m.MarrDate), marriage);
    if (!place.empty()) lineName(2, "PLAC", place, marriage);
  }
  ordinance(1, "SLGS", m.SealDate, m.SealTemple, 0, where.with("SLGS"));
  // The flag as the record holds it: Y, or N as the program that made these files
  // wrote it itself; a blank or zero byte says nothing.
  const char d = m.Divorced;
  if (d != 0 && d != ' ') lineText(1, "DIV", std::string_view(&d, 1), where.with("DIV"));
  numberLine(1, "RIN", mrin);
}

ExportResult Writer::run() {
  marrDeleted_.assign(static_cast<size_t>(nMarr_) + 1, 0);
  for (int16_t n = img_.hasMarr ? img_.marrHeader().FirstDeleted : 0;
       n > 0 && n <= nMarr_ && !marrDeleted_[static_cast<size_t>(n)];) {
    marrDeleted_[static_cast<size_t>(n)] = 1;
    n = img_.marrRec(n).Husband;
  }
  // About what the records take, so that the text is not copied as it grows.
  out_.reserve(static_cast<size_t>(nIndiv_) * 360 + static_cast<size_t>(nMarr_) * 120 + img_.notes.size() + 1024);
  header();
  submitter();
  for (int rin = 1; rin <= nIndiv_; ++rin)
    if (liveIndiv(static_cast<int16_t>(rin))) individual(static_cast<int16_t>(rin));
  for (int mrin = 1; mrin <= nMarr_; ++mrin)
    if (liveMarr(static_cast<int16_t>(mrin))) family(static_cast<int16_t>(mrin));
  line(0, "TRLR");
  result_.text = out_.take();
  return std::move(result_);
}

}  // namespace

bool GedcomDate(std::string_view bytes, std::string& out) {
  out.clear();
  return AppendGedcomDate(out, bytes);
}

ExportResult ExportGedcom(const FileSetImage& image, const ExportOptions& options) {
  return Writer(image, options).run();
}

bool ExportFileSet(const std::string& dir, const std::string& file, const ExportOptions& options, ExportResult& result,
                   std::string& error) {
  FileSetImage img;
  if (!LoadFileSetImage(dir, img, error)) return false;
  if (!img.hasIndiv) {
    error = dir + ": no INDIV2.DAT; this is not a PAF 2.x data-file set";
    return false;
  }
  result = ExportGedcom(img, options);
  return WriteWholeFile(file, result.text, error);
}

bool WriteWholeFile(const std::string& file, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path target(file);
  fs::path tmp = target;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(tmp, ec);
      error = "cannot write " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    error = "cannot write " + target.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace kl::gedcom
