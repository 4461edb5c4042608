// pafdump: prints a PAF 2.x data-file set as readable text, or checks its links.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/tool.h"
#include "paf/check.h"
#include "paf/dates.h"
#include "paf/records.h"
#include "platform/cp437.h"
#include "platform/text.h"

namespace {

// The command line's read() prints this text to standard output for --help, and to standard error
// after an unknown option or a wrong number of operands. The option --check is handled in main,
// while --help and --version are answered inside read(), so a new option needs both a line here
// and a branch in main's handler.
const char kUsage[] =
    "Usage: pafdump [--check] DIR\n"
    "Prints the PAF 2.x data-file set in directory DIR as text: the headers, every\n"
    "individual and marriage with its names, dates, places, ordinances and links,\n"
    "the notes as lines, the deleted and free chains and the name tree.\n"
    "\n"
    "  --check   print only the inconsistencies of the links (spouses, child chains,\n"
    "            parent links, marriage chains, note chains, deleted and free chains,\n"
    "            name tree order); exit status 1 when there is any\n"
    "  --help    this text\n"
    "  --version print the version\n"
    "Exit status: 0 done (no problems), 1 problems found, 2 wrong arguments, or a\n"
    "folder that is missing, unreadable or holds no PAF data files.\n";

using kl::FileSetImage;

// Text stays in the PC code page until it is written out. nameText(), place() and displayName()
// return PC bytes that must pass through Utf8() or Quoted() exactly once; who() is the exception
// and returns text that is already converted.
std::string Utf8(const std::string& pc) { return kl::cp437ToUtf8(pc); }

std::string Quoted(const std::string& pc) { return "\"" + Utf8(pc) + "\""; }

std::string Squeeze(const std::string& s) { return kl::SqueezeBlanks(s); }

// The raw bytes are printed beside each decoded date, so that a value the decoder words oddly can
// still be compared with the file.
template <size_t N>
std::string Hex(const std::array<char, N>& b) {
  return kl::HexBytes(std::string_view(b.data(), N));
}

// A date field of zero bytes counts as no date. The test is made on the raw bytes, before any
// decoding.
bool AllZero(std::string_view b) {
  for (char c : b)
    if (c) return false;
  return true;
}

// Prints one loaded file set through run(), which calls the section printers in a fixed order. The
// object keeps a reference to the image, so the image must outlive it.
class Dumper {
 public:
  // The counts come from the headers and are the upper bound for the range checks below. They are
  // signed and read from the file, so the tables sized from them first raise a negative count to
  // zero.
  explicit Dumper(const FileSetImage& img) : img_(img) {
    nIndiv_ = img.indivHeader().RecordCount;
    nMarr_ = img.marrHeader().RecordCount;
    nNames_ = img.namesHeader().RecordCount;
    nNotes_ = img.notesHeader().RecordCount;
  }
  void run(std::ostream& os);

 private:
  // Name number 0 means an empty field and gives empty text. A number outside the name file is
  // shown rather than followed, so -3 gives "?-3". Valid text ends at its first zero byte.
  std::string nameText(int16_t n) const {
    if (n == 0) return "";
    if (n < 0 || n > nNames_) return "?" + std::to_string(n);
    return kl::UpToNul(img_.nameRec(n).NameText);
  }
  // The commas are kept for empty levels, so that the position tells which level a name belongs
  // to: numbers 12, 0, 0, 5 give the first text, two empty levels and the last text.
  std::string place(const kl::Place& p) const {
    return nameText(p[0]) + ", " + nameText(p[1]) + ", " + nameText(p[2]) + ", " + nameText(p[3]);
  }
  // Only the letters a to z of the surname are raised; accented letters, which are other bytes in
  // the PC code page, stay as they are. The comma is written even without a surname, and the
  // remaining name parts follow in slot order, with empty slots left out.
  std::string displayName(const kl::IndivRec& r) const {
    std::string sur = nameText(r.NameNo[0]);
    for (char& c : sur)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string s = sur + ",";
    for (int k = 1; k < 5; ++k)
      if (r.NameNo[k]) s += " " + nameText(r.NameNo[k]);
    return s;
  }
  // Used for links to people, which may point anywhere: a number outside the file is printed bare,
  // and a deleted record is named as such, because its first name number is a chain link and not a
  // surname.
  std::string who(int16_t rin) const {
    if (rin <= 0 || rin > nIndiv_) return std::to_string(rin);
    const kl::IndivRec r = img_.indivRec(rin);
    if (r.Sex == 'D') return std::to_string(rin) + " (deleted)";
    return std::to_string(rin) + " " + Utf8(displayName(r));
  }
  void headers(std::ostream& os);
  void individual(std::ostream& os, int16_t rin);
  void marriage(std::ostream& os, int16_t mrin);
  void chains(std::ostream& os);
  void nameTree(std::ostream& os);

  const FileSetImage& img_;
  int16_t nIndiv_, nMarr_, nNames_, nNotes_;
  std::vector<char> marrDeleted_;
};

void Dumper::headers(std::ostream& os) {
  os << "Data-file set " << img_.dir << "\n";
  struct F {
    const char* name;
    bool has;
    const std::vector<uint8_t>* bytes;
    kl::HeaderFields h;
  } files[] = {{"INDIV2.DAT", img_.hasIndiv, &img_.indiv, img_.indivHeader()},
               {"MARR2.DAT", img_.hasMarr, &img_.marr, img_.marrHeader()},
               {"NAME2.DAT", img_.hasNames, &img_.names, img_.namesHeader()},
               {"NOTES2.DAT", img_.hasNotes, &img_.notes, img_.notesHeader()}};
  for (const F& f : files) {
    char buf[128];
    if (!f.has) {
      std::snprintf(buf, sizeof buf, "%-13s missing\n", f.name);
    } else {
      const kl::HeaderFields& h = f.h;
      std::snprintf(buf, sizeof buf, "%-13s count %d, first deleted %d; %zu bytes\n", f.name, h.RecordCount,
                    h.FirstDeleted, f.bytes->size());
    }
    os << buf;
  }
  if (!img_.hasTitle) os << "REPTITL2.DAT  missing\n";
  else
    os << "REPTITL2.DAT  title " << Quoted(img_.titleText()) << ", extra " << img_.titleInt(80) << ", base RIN "
       << img_.titleInt(84) << ", base MRIN " << img_.titleInt(88) << "\n";
  if (!img_.hasSubmitter) os << "NAMADD2.DAT   missing\n";
  else {
    os << "NAMADD2.DAT   submitter " << Quoted(img_.submitterText(0));
    for (int k = 1; k <= 5; ++k)
      if (!img_.submitterText(k).empty()) os << ", line " << k << " " << Quoted(img_.submitterText(k));
    os << "\n";
  }
}

void Dumper::individual(std::ostream& os, int16_t rin) {
  const kl::IndivRec r = img_.indivRec(rin);
  // In a deleted record the first name number holds the next deleted RIN, so the ordinary fields
  // must not be printed for it.
  if (r.Sex == 'D') {
    os << "RIN " << rin << "  deleted; next deleted RIN " << r.NameNo[0] << "\n";
    return;
  }
  os << "RIN " << rin << "  " << Utf8(displayName(r)) << "\n";
  // A control byte would garble the output and is written as its number instead, so a zero byte
  // shows as #0.
  os << "  sex " << (r.Sex >= ' ' ? std::string(1, r.Sex) : "#" + std::to_string(static_cast<unsigned char>(r.Sex)))
     << "; names";
  static const char* kParts[5] = {"surname", "given", "given", "given", "title"};
  for (int k = 0; k < 5; ++k)
    if (r.NameNo[k]) os << " " << kParts[k] << " " << r.NameNo[k] << " " << Quoted(nameText(r.NameNo[k]));
  os << "\n";
  // The dates, places and captions are parallel arrays joined by the index, so an entry added or
  // moved in one must change in the others too.
  const kl::Date4* dates[4] = {&r.BirthDate, &r.ChrDate, &r.DeathDate, &r.BurialDate};
  const kl::Place* places[4] = {&r.BirthPlace, &r.ChrPlace, &r.DeathPlace, &r.BurialPlace};
  static const char* kEvents[4] = {"birth", "christening", "death", "burial"};
  for (int e = 0; e < 4; ++e) {
    const bool noDate = AllZero(kl::DateBytes(*dates[e]));
    const bool noPlace = *places[e] == kl::Place{};
    // An event is left out when both its date and its place are empty. With a place alone it is
    // printed as "no date" followed by the zero bytes.
    if (noDate && noPlace) continue;
    int16_t year = 0;
    os << "  " << kEvents[e] << ": " << (noDate ? "no date" : Squeeze(kl::Date4Text(kl::DateBytes(*dates[e]), year)))
       << " [" << Hex(*dates[e]) << "]";
    if (!noPlace) os << "; place " << Quoted(place(*places[e]));
    os << "\n";
  }
  const kl::Date3* odates[3] = {&r.BaptDate, &r.EndowDate, &r.SealParDate};
  const int16_t temples[3] = {r.BaptTemple, r.EndowTemple, r.SealParTemple};
  static const char* kOrds[3] = {"baptism", "endowment", "sealing to parents"};
  for (int o = 0; o < 3; ++o) {
    const bool noDate = AllZero(kl::DateBytes(*odates[o]));
    if (noDate && temples[o] == 0) continue;
    os << "  " << kOrds[o] << ": " << (noDate ? "no date" : Squeeze(kl::Date3Text(kl::DateBytes(*odates[o])))) << " ["
       << Hex(*odates[o]) << "]";
    if (temples[o]) os << "; temple " << temples[o] << " " << Quoted(nameText(temples[o]));
    os << "\n";
  }
  os << "  parents MRIN " << r.ParentMrin << ", next older RIN " << r.NextOlder << ", own MRIN " << r.OwnMrin
     << ", ID # " << Quoted(kl::UpToNul(std::string_view(r.IdNumber.data(), r.IdNumber.size()))) << ", notes "
     << r.NotePtr << "\n";
  if (r.OwnMrin) {
    os << "  marriages:";
    int16_t m = r.OwnMrin;
    // The step count ends a chain that runs in a circle: with 3 marriages, steps 0 to 3 are
    // followed and the fifth number printed is marked as broken. The range test must come before
    // marrRec() reads the record.
    for (int steps = 0; m != 0; ++steps) {
      os << " " << m;
      if (m < 1 || m > nMarr_ || steps > nMarr_) {
        os << " (broken)";
        break;
      }
      const kl::MarrRec mr = img_.marrRec(m);
      // A marriage record carries two next links, one for each spouse, and the right one depends
      // on the role this person has in it. When the person is neither spouse there is no link to
      // follow, so the walk ends with 0.
      m = mr.Husband == rin ? mr.HusbNextMrin : mr.Wife == rin ? mr.WifeNextMrin : 0;
      if (mr.Husband != rin && mr.Wife != rin) os << " (does not name this RIN)";
    }
    os << "\n";
  }
  if (r.NotePtr) {
    std::vector<kl::NoteRec> chain;
    // Indexed directly by record number, hence one entry more than the count. Marking visited
    // records finds a loop at its first repetition, and the range test before it keeps the index
    // inside the table.
    std::vector<char> seen(static_cast<size_t>(std::max<int16_t>(nNotes_, 0)) + 1, 0);
    os << "  note records:";
    for (int16_t n = r.NotePtr; n != 0;) {
      os << " " << n;
      if (n < 1 || n > nNotes_ || seen[static_cast<size_t>(n)]) {
        os << (n < 1 || n > nNotes_ ? " (out of range)" : " (loop)");
        break;
      }
      seen[static_cast<size_t>(n)] = 1;
      chain.push_back(img_.noteRec(n));
      n = chain.back().NoteLink;
    }
    os << "\n";
    // The chain is collected whole and then unpacked in one go. When it breaks off, the records
    // read up to that point are still unpacked and shown.
    const kl::UnpackedNote u = kl::UnpackNotes(chain, 32767);
    for (const std::string& line : u.lines) os << "    |" << Utf8(line) << "\n";
    if (u.longLineAt > 0) os << "    (a line without its end within 254 bytes at " << u.longLineAt << ")\n";
  }
}

void Dumper::marriage(std::ostream& os, int16_t mrin) {
  const kl::MarrRec m = img_.marrRec(mrin);
  // Here a marriage is known to be deleted only by being on the deleted chain, so run() must have
  // filled marrDeleted_ before this is called. In such a record the husband field holds the next
  // deleted MRIN.
  if (marrDeleted_[static_cast<size_t>(mrin)]) {
    os << "MRIN " << mrin << "  deleted; next deleted MRIN " << m.Husband << "\n";
    return;
  }
  os << "MRIN " << mrin << "  husband " << who(m.Husband) << "; wife " << who(m.Wife) << "\n";
  const bool noDate = AllZero(kl::DateBytes(m.MarrDate));
  if (!noDate || m.MarrPlace != kl::Place{}) {
    int16_t year = 0;
    os << "  marriage: " << (noDate ? "no date" : Squeeze(kl::Date4Text(kl::DateBytes(m.MarrDate), year))) << " ["
       << Hex(m.MarrDate) << "]";
    if (m.MarrPlace != kl::Place{}) os << "; place " << Quoted(place(m.MarrPlace));
    os << "\n";
  }
  if (!AllZero(kl::DateBytes(m.SealDate)) || m.SealTemple) {
    os << "  sealing to spouse: "
       << (AllZero(kl::DateBytes(m.SealDate)) ? "no date" : Squeeze(kl::Date3Text(kl::DateBytes(m.SealDate)))) << " ["
       << Hex(m.SealDate) << "]";
    if (m.SealTemple) os << "; temple " << m.SealTemple << " " << Quoted(nameText(m.SealTemple));
    os << "\n";
  }
  os << "  last child RIN " << m.LastChild << ", husband's next MRIN " << m.HusbNextMrin << ", wife's next MRIN "
     << m.WifeNextMrin << ", divorced ";
  if (m.Divorced >= ' ') os << "\"" << Utf8(std::string(1, m.Divorced)) << "\"";
  else os << "#" << static_cast<int>(static_cast<unsigned char>(m.Divorced));
  os << "\n";
  if (m.LastChild) {
    // The chain runs youngest first; shown oldest first.
    std::vector<int16_t> kids;
    // The trouble lies beyond the oldest child reached, but the list is printed in reverse, so the
    // message is kept until the children are out. With last child 9, whose older siblings are 6
    // and then 4, the walk collects 9, 6, 4 and prints 4, 6, 9.
    std::string trouble;
    std::vector<char> seen(static_cast<size_t>(std::max<int16_t>(nIndiv_, 0)) + 1, 0);
    for (int16_t c = m.LastChild; c != 0;) {
      if (c < 1 || c > nIndiv_) {
        trouble = " (then RIN " + std::to_string(c) + ", out of range)";
        break;
      }
      if (seen[static_cast<size_t>(c)]) {
        trouble = " (then RIN " + std::to_string(c) + " again: a loop)";
        break;
      }
      seen[static_cast<size_t>(c)] = 1;
      kids.push_back(c);
      c = img_.indivRec(c).NextOlder;
    }
    os << "  children, oldest first:\n";
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) os << "    " << who(*it) << "\n";
    if (!trouble.empty()) os << "   " << trouble << "\n";
  }
}

void Dumper::chains(std::ostream& os) {
  // Follows one chain of record numbers to its closing 0, with next telling where the link sits in
  // that kind of record. A chain from 5 to 3 prints "5 -> 3 -> 0", and an empty one just "0".
  auto walk = [&](const char* title, int16_t first, int16_t count, auto next) {
    os << title << ":";
    std::vector<char> seen(static_cast<size_t>(std::max<int16_t>(count, 0)) + 1, 0);
    int16_t n = first;
    while (n != 0) {
      os << " " << n;
      if (n < 1 || n > count) {
        os << " (out of range)";
        return;
      }
      if (seen[static_cast<size_t>(n)]) {
        os << " (loop)\n";
        return;
      }
      seen[static_cast<size_t>(n)] = 1;
      n = next(n);
      os << " ->";
    }
    os << " 0\n";
  };
  walk("Deleted individuals", img_.indivHeader().FirstDeleted, nIndiv_,
       [&](int16_t n) { return img_.indivRec(n).NameNo[0]; });
  walk("Deleted marriages", img_.marrHeader().FirstDeleted, nMarr_, [&](int16_t n) { return img_.marrRec(n).Husband; });
  // Note record 1 is the head of the free chain and not a note itself, so it can be read only when
  // the file has at least one record.
  if (nNotes_ >= 1)
    walk("Free note records (from record 1)", img_.noteRec(1).NoteLink, nNotes_,
         [&](int16_t n) { return img_.noteRec(n).NoteLink; });
}

void Dumper::nameTree(std::ostream& os) {
  os << "Names (the tree's root is name 1)\n";
  // The counter is an int because the count may be 32767, the largest int16_t; a counter of that
  // type could not pass it to end the loop. The loops in run() are built the same way.
  for (int n = 1; n <= nNames_; ++n) {
    const kl::NameRec r = img_.nameRec(n);
    char buf[64];
    std::snprintf(buf, sizeof buf, "name %-5d less %-5d greater %-5d ", n, r.LessLink, r.GreaterLink);
    os << buf << Quoted(kl::UpToNul(r.NameText)) << "\n";
  }
}

void Dumper::run(std::ostream& os) {
  headers(os);
  // Marks the marriages on the deleted chain before any is printed, since marriage() relies on the
  // table. The walk stops at 0, at a number out of range or at one already marked, so a damaged
  // chain cannot keep it running.
  marrDeleted_.assign(static_cast<size_t>(std::max<int16_t>(nMarr_, 0)) + 1, 0);
  {
    int16_t n = img_.marrHeader().FirstDeleted;
    for (int steps = 0; n > 0 && n <= nMarr_ && !marrDeleted_[static_cast<size_t>(n)]; ++steps) {
      marrDeleted_[static_cast<size_t>(n)] = 1;
      n = img_.marrRec(n).Husband;
    }
  }
  os << "\nIndividuals\n";
  for (int r = 1; r <= nIndiv_; ++r) individual(os, r);
  os << "\nMarriages\n";
  for (int m = 1; m <= nMarr_; ++m) marriage(os, m);
  os << "\n";
  chains(os);
  os << "\n";
  nameTree(os);
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  kl::tool::CommandLine line("pafdump", kUsage, argc, argv);
  // Returning false makes read() treat the argument as an unknown option or as an operand.
  const auto option = [&](const std::string& a) {
    if (a != "--check") return false;
    check = true;
    return true;
  };
  if (const auto status = line.read(1, option)) return *status;
  const std::string& dir = line.operands()[0];
  kl::FileSetImage img;
  if (!kl::tool::LoadDataFolder("pafdump", dir, img)) return kl::tool::kExitUsage;
  // In this mode the dump is not made: one line is printed for each problem, then a summary, and
  // the exit status tells scripts whether there was any.
  if (check) {
    const std::vector<kl::LinkProblem> problems = kl::CheckFileSetLinks(img);
    for (const auto& p : problems) std::cout << Utf8(kl::LinkProblemText(p)) << "\n";
    std::cout << dir << ": " << (problems.empty() ? "no problems" : std::to_string(problems.size()) + " problems")
              << "\n";
    return problems.empty() ? 0 : 1;
  }
  std::ostringstream os;
  Dumper(img).run(os);
  std::cout << os.str();
  return 0;
}
