#include "gedcom/export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "paf/dates.h"
#include "platform/cp437.h"

namespace kl::gedcom {

namespace {

// Longest piece of text on one line; GEDCOM lines stay well below 255 characters
// even when every byte of the piece takes three bytes in UTF-8.
constexpr size_t kPieceLen = 80;

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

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
    "C",  "u",  "e",  "a",  "a",  "a",  "a",   "c",   "e",  "e",  "e",  "i",   "i",   "i",  "A",  "A",   // 80
    "E",  "ae", "AE", "o",  "o",  "o",  "u",   "u",   "y",  "O",  "U",  "c",   "L",   "Y",  "Pts", "f", // 90
    "a",  "i",  "o",  "u",  "n",  "N",  "a",   "o",   "?",  "-",  "-",  "1/2", "1/4", "!",  "<<", ">>", // A0
    "#",  "#",  "#",  "|",  "+",  "+",  "+",   "+",   "+",  "+",  "|",  "+",   "+",   "+",  "+",  "+",   // B0
    "+",  "+",  "+",  "+",  "-",  "+",  "+",   "+",   "+",  "+",  "+",  "+",   "+",   "=",  "+",  "+",   // C0
    "+",  "+",  "+",  "+",  "+",  "+",  "+",   "+",   "+",  "+",  "+",  "#",   "#",   "#",  "#",  "#",   // D0
    "a",  "ss", "G",  "p",  "S",  "s",  "u",   "t",   "F",  "Th", "O",  "d",   "?",   "f",  "e",  "?",   // E0
    "=",  "+-", ">=", "<=", "?",  "?",  "/",   "~",   "o",  ".",  ".",  "?",   "n",   "2",  "#",  " ",   // F0
};

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Trim(std::string s) {
  s = TrimRight(std::move(s));
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Runs of blanks as one, none at the ends: the display texts of dates are aligned in columns.
std::string Squeeze(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  return TrimRight(out);
}

template <size_t N>
std::string Hex(const std::array<char, N>& b) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < N; ++i) {
    std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", static_cast<unsigned char>(b[i]));
    s += buf;
  }
  return s;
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
  }
  ExportResult run();

 private:
  // ---- texts ----
  std::string value(const std::string& pc, const std::string& where) {
    if (!opt_.ascii) return cp437ToUtf8(pc);
    std::string out;
    bool changed = false;
    for (char c : pc) {
      const auto b = static_cast<uint8_t>(c);
      if (b >= 0x20 && b < 0x7F) out += c;
      else {
        changed = true;
        out += b >= 0x80 ? kAsciiHigh[b - 0x80] : "?";
      }
    }
    if (changed) warn(where + ": \"" + cp437ToUtf8(pc) + "\" written as \"" + out + "\"");
    return out;
  }
  void warn(const std::string& text) { result_.warnings.push_back(text); }
  void line(int level, const std::string& tag, const std::string& val = "") {
    out_ += std::to_string(level);
    out_ += ' ';
    out_ += tag;
    if (!val.empty()) {
      out_ += ' ';
      out_ += val;
    }
    out_ += '\n';
  }
  // A text that may be longer than a line: the first piece on the tag's line, the
  // rest on CONC lines at ConcLevel (a CONT line is carried on at its own level).
  // Pieces end before a non-blank, so no reader loses a blank.
  void longText(int level, const std::string& tag, int concLevel, const std::string& pc, const std::string& where) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (pc.size() - pos > kPieceLen) {
      size_t cut = pos + kPieceLen;
      while (cut > pos + 1 && (pc[cut] == ' ' || pc[cut - 1] == ' ')) --cut;
      if (cut == pos + 1) cut = pos + kPieceLen;
      pieces.push_back(pc.substr(pos, cut - pos));
      pos = cut;
    }
    pieces.push_back(pc.substr(pos));
    line(level, tag, value(pieces[0], where));
    for (size_t k = 1; k < pieces.size(); ++k) line(concLevel, "CONC", value(pieces[k], where));
  }
  std::string nameText(int16_t n, const std::string& where) {
    if (n == 0) return "";
    if (n < 0 || n > nNames_) {
      warn(where + ": name number " + std::to_string(n) + " is not in NAME2.DAT; left out");
      return "";
    }
    return TrimRight(UpToNul(img_.nameRec(n).NameText));
  }
  std::string placeText(const Place& p, const std::string& where) {
    std::array<std::string, 4> levels;
    size_t last = 0;
    for (size_t k = 0; k < 4; ++k) {
      levels[k] = nameText(p[k], where);
      if (!levels[k].empty()) last = k + 1;
    }
    std::string s;
    for (size_t k = 0; k < last; ++k) s += (k ? ", " : "") + levels[k];
    return s;
  }
  // ---- links ----
  bool liveIndiv(int16_t rin) const {
    return rin >= 1 && rin <= nIndiv_ && img_.indivRec(rin).Sex != 'D';
  }
  bool liveMarr(int16_t mrin) const {
    return mrin >= 1 && mrin <= nMarr_ && !marrDeleted_[static_cast<size_t>(mrin)];
  }
  std::string indivRef(int16_t rin) const { return "@I" + std::to_string(rin) + "@"; }
  std::string marrRef(int16_t mrin) const { return "@F" + std::to_string(mrin) + "@"; }

  void date(int level, std::string_view bytes, const std::string& where);
  void ordinance(int level, const char* tag, const Date3& d, int16_t temple, int16_t famc, const std::string& where);
  void header();
  void submitter();
  void individual(int16_t rin);
  void family(int16_t mrin);
  void notes(const IndivRec& r, const std::string& where);

  const FileSetImage& img_;
  const ExportOptions& opt_;
  int16_t nIndiv_ = 0, nMarr_ = 0, nNames_ = 0, nNotes_ = 0;
  std::vector<char> marrDeleted_;
  std::string out_;
  ExportResult result_;
};

void Writer::date(int level, std::string_view bytes, const std::string& where) {
  std::string v;
  if (GedcomDate(bytes, v)) {
    if (!v.empty()) line(level, "DATE", v);
    return;
  }
  // Kept as a date phrase so that a reader shows it; it does not come back as a date.
  int16_t year = 0;
  const std::string shown = Squeeze(bytes.size() == 4 ? Date4Text(bytes, year) : Date3Text(bytes));
  Date4 raw{};
  std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), 4), raw.begin());
  warn(where + ": the date [" + Hex(raw).substr(0, bytes.size() * 3 - 1) + "] has no GEDCOM form; written as the phrase \"(" +
       shown + ")\"");
  line(level, "DATE", "(" + value(shown, where) + ")");
}

void Writer::ordinance(int level, const char* tag, const Date3& d, int16_t temple, int16_t famc,
                       const std::string& where) {
  const std::string_view bytes = DateBytes(d);
  const std::string templeText = nameText(temple, where);
  if (AllZero(bytes) && templeText.empty()) return;
  line(level, tag);
  const DateParts p = DecodeDate(bytes);
  if (!AllZero(bytes)) {
    if (p.month >= 13 && p.month <= 24) line(level + 1, "STAT", kStatusWords[p.month - 13]);
    else date(level + 1, bytes, where);
  }
  if (!templeText.empty()) line(level + 1, "TEMP", value(templeText, where));
  if (famc) line(level + 1, "FAMC", marrRef(famc));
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
    const std::string title = Trim(img_.titleText());
    if (!title.empty()) line(1, "NOTE", value(title, "the title"));
  }
}

void Writer::submitter() {
  line(0, "@S1@ SUBM");
  const std::string name = img_.hasSubmitter ? Trim(img_.submitterText(0)) : "";
  line(1, "NAME", value(name, "the submitter"));
  if (!img_.hasSubmitter) return;
  std::vector<std::string> address;
  for (int k = 1; k <= 3; ++k) {
    std::string a = Trim(img_.submitterText(k));
    if (!a.empty()) address.push_back(a);
  }
  for (size_t k = 0; k < address.size(); ++k) line(k ? 2 : 1, k ? "CONT" : "ADDR", value(address[k], "the submitter"));
  const std::string line4 = Trim(img_.submitterText(4));
  if (!line4.empty()) warn("the submitter's fourth line \"" + cp437ToUtf8(line4) + "\" has no GEDCOM field; left out");
  const std::string phone = Trim(img_.submitterText(5));
  if (!phone.empty()) line(1, "PHON", value(phone, "the submitter"));
}

void Writer::notes(const IndivRec& r, const std::string& where) {
  if (r.NotePtr == 0) return;
  std::vector<NoteRec> chain;
  std::vector<char> seen(static_cast<size_t>(nNotes_) + 1, 0);
  for (int16_t n = r.NotePtr; n != 0;) {
    if (n < 1 || n > nNotes_ || seen[static_cast<size_t>(n)]) {
      warn(where + ": the note chain " + (n < 1 || n > nNotes_ ? "leaves NOTES2.DAT" : "runs in a loop") + " at record " +
           std::to_string(n) + "; the note is written up to there");
      break;
    }
    seen[static_cast<size_t>(n)] = 1;
    chain.push_back(img_.noteRec(n));
    n = chain.back().NoteLink;
  }
  UnpackedNote u = UnpackNotes(chain, 32767);
  if (u.longLineAt > 0) warn(where + ": a note line has no end within 254 bytes; the note is written up to there");
  std::vector<std::string>& lines = u.lines;
  // The first paragraph's marker gives an empty line before it.
  if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  if (lines.empty()) return;
  longText(1, "NOTE", 2, lines[0], where + " note");
  for (size_t k = 1; k < lines.size(); ++k) longText(2, "CONT", 2, lines[k], where + " note");
}

void Writer::individual(int16_t rin) {
  const IndivRec r = img_.indivRec(rin);
  const std::string where = "RIN " + std::to_string(rin);
  line(0, indivRef(rin) + " INDI");
  ++result_.people;

  std::array<std::string, 5> part;
  for (size_t k = 0; k < 5; ++k) part[k] = nameText(r.NameNo[k], where);
  std::string given;
  for (size_t k = 1; k <= 3; ++k)
    if (!part[k].empty()) given += (given.empty() ? "" : " ") + part[k];
  if (!given.empty() || !part[0].empty() || !part[4].empty()) {
    line(1, "NAME", value(given + (given.empty() ? "" : " ") + "/" + part[0] + "/", where + " name"));
    if (!given.empty()) line(2, "GIVN", value(given, where + " name"));
    if (!part[0].empty()) line(2, "SURN", value(part[0], where + " name"));
    if (!part[4].empty()) line(2, "NSFX", value(part[4], where + " name"));
  }
  line(1, "SEX", r.Sex == 'M' || r.Sex == 'F' ? std::string(1, r.Sex) : "U");

  static const char* const kEvents[4] = {"BIRT", "CHR", "DEAT", "BURI"};
  const Date4* dates[4] = {&r.BirthDate, &r.ChrDate, &r.DeathDate, &r.BurialDate};
  const Place* places[4] = {&r.BirthPlace, &r.ChrPlace, &r.DeathPlace, &r.BurialPlace};
  for (int e = 0; e < 4; ++e) {
    const std::string place = placeText(*places[e], where);
    const std::string_view bytes = DateBytes(*dates[e]);
    if (AllZero(bytes) && place.empty()) continue;
    line(1, kEvents[e]);
    date(2, bytes, where + " " + kEvents[e]);
    if (!place.empty()) line(2, "PLAC", value(place, where + " " + kEvents[e]));
  }
  const int16_t parents = liveMarr(r.ParentMrin) ? r.ParentMrin : int16_t{0};
  ordinance(1, "BAPL", r.BaptDate, r.BaptTemple, 0, where + " BAPL");
  ordinance(1, "ENDL", r.EndowDate, r.EndowTemple, 0, where + " ENDL");
  ordinance(1, "SLGC", r.SealParDate, r.SealParTemple, parents, where + " SLGC");

  const std::string id = Trim(UpToNul(std::string_view(r.IdNumber.data(), r.IdNumber.size())));
  if (!id.empty()) line(1, "REFN", value(id, where + " ID #"));
  line(1, "RIN", std::to_string(rin));
  notes(r, where);

  // Own marriages in the order of the chain.
  std::vector<char> seen(static_cast<size_t>(nMarr_) + 1, 0);
  for (int16_t m = r.OwnMrin; m != 0;) {
    if (!liveMarr(m) || seen[static_cast<size_t>(m)]) {
      warn(where + ": the chain of marriages reaches " + (liveMarr(m) ? "MRIN " + std::to_string(m) + " again" :
                                                                        "MRIN " + std::to_string(m) + ", which is no marriage") +
           "; the chain is written up to there");
      break;
    }
    seen[static_cast<size_t>(m)] = 1;
    const MarrRec mr = img_.marrRec(m);
    if (mr.Husband != rin && mr.Wife != rin) {
      warn(where + ": MRIN " + std::to_string(m) + " in the chain of marriages does not name this RIN; left out");
      break;
    }
    line(1, "FAMS", marrRef(m));
    m = mr.Husband == rin ? mr.HusbNextMrin : mr.WifeNextMrin;
  }
  if (r.ParentMrin != 0) {
    if (parents) line(1, "FAMC", marrRef(parents));
    else warn(where + ": the parents' MRIN " + std::to_string(r.ParentMrin) + " is no marriage; left out");
  }
}

void Writer::family(int16_t mrin) {
  const MarrRec m = img_.marrRec(mrin);
  const std::string where = "MRIN " + std::to_string(mrin);
  line(0, marrRef(mrin) + " FAM");
  ++result_.families;
  auto spouse = [&](const char* tag, int16_t rin) {
    if (rin == 0) return;
    if (liveIndiv(rin)) line(1, tag, indivRef(rin));
    else warn(where + ": " + tag + " RIN " + std::to_string(rin) + " is no individual; left out");
  };
  spouse("HUSB", m.Husband);
  spouse("WIFE", m.Wife);
  // The chain runs from the youngest; GEDCOM lists the oldest first.
  std::vector<int16_t> kids;
  std::vector<char> seen(static_cast<size_t>(nIndiv_) + 1, 0);
  for (int16_t c = m.LastChild; c != 0;) {
    if (!liveIndiv(c) || seen[static_cast<size_t>(c)]) {
      warn(where + ": the chain of children reaches RIN " + std::to_string(c) +
           (liveIndiv(c) ? " again" : ", which is no individual") + "; the chain is written up to there");
      break;
    }
    seen[static_cast<size_t>(c)] = 1;
    kids.push_back(c);
    c = img_.indivRec(c).NextOlder;
  }
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) line(1, "CHIL", indivRef(*it));
  const std::string place = placeText(m.MarrPlace, where);
  if (!AllZero(DateBytes(m.MarrDate)) || !place.empty()) {
    line(1, "MARR");
    date(2, DateBytes(m.MarrDate), where + " MARR");
    if (!place.empty()) line(2, "PLAC", value(place, where + " MARR"));
  }
  ordinance(1, "SLGS", m.SealDate, m.SealTemple, 0, where + " SLGS");
  // The flag as the record holds it: Y, or N as the program that made these files
  // wrote it itself; a blank or zero byte says nothing.
  const char d = m.Divorced;
  if (d != 0 && d != ' ') line(1, "DIV", value(std::string(1, d), where + " DIV"));
  line(1, "RIN", std::to_string(mrin));
}

ExportResult Writer::run() {
  marrDeleted_.assign(static_cast<size_t>(nMarr_) + 1, 0);
  for (int16_t n = img_.hasMarr ? img_.marrHeader().FirstDeleted : 0;
       n > 0 && n <= nMarr_ && !marrDeleted_[static_cast<size_t>(n)];) {
    marrDeleted_[static_cast<size_t>(n)] = 1;
    n = img_.marrRec(n).Husband;
  }
  out_.reserve(static_cast<size_t>(nIndiv_) * 200 + static_cast<size_t>(nMarr_) * 80 + 512);
  header();
  submitter();
  for (int rin = 1; rin <= nIndiv_; ++rin)
    if (liveIndiv(static_cast<int16_t>(rin))) individual(static_cast<int16_t>(rin));
  for (int mrin = 1; mrin <= nMarr_; ++mrin)
    if (liveMarr(static_cast<int16_t>(mrin))) family(static_cast<int16_t>(mrin));
  line(0, "TRLR");
  result_.text = std::move(out_);
  return std::move(result_);
}

}  // namespace

bool GedcomDate(std::string_view bytes, std::string& out) {
  out.clear();
  if (AllZero(bytes)) return true;
  const DateParts p = DecodeDate(bytes);
  const int dual = bytes.size() >= 4 ? p.dual : 0;
  if (p.month > 12) return false;
  if (p.day && (!p.month || p.day > DaysInMonth(p.month))) return false;
  if (p.year == 0 && (dual || !p.day)) return false;
  static const char* const kQualifiers[4] = {"BEF ", "ABT ", "", "AFT "};
  out = kQualifiers[p.qualifier & 3];
  if (p.day) out += std::to_string(p.day) + " ";
  if (p.month) out += std::string(kMonths[p.month - 1]) + (p.year ? " " : "");
  if (p.year) out += std::to_string(p.year);
  if (dual) {
    const int alt = p.year + dual;
    // The usual form names the last two digits; further apart, the whole year.
    if (dual < 100) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%02d", alt % 100);
      out += std::string("/") + buf;
    } else {
      out += "/" + std::to_string(alt);
    }
  }
  if (out.back() == ' ') out.pop_back();
  return true;
}

std::string AsciiText(std::string_view pc) {
  std::string out;
  for (char c : pc) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) out += c;
    else out += b >= 0x80 ? kAsciiHigh[b - 0x80] : "?";
  }
  return out;
}

ExportResult ExportGedcom(const FileSetImage& image, const ExportOptions& options) {
  return Writer(image, options).run();
}

bool ExportFileSet(const std::string& dir, const std::string& file, const ExportOptions& options,
                   ExportResult& result, std::string& error) {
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
