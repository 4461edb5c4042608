/*
 * Builds two small databases for the match tests and opens them with the program's own routines,
 * so that the code under test reads real files. A test adds people and marriages to the vectors,
 * sets links between them and then calls Open, which encodes and writes the records, fills the
 * name tables and allocates the match tables. Later changes to the vectors don't reach the files.
 * Afterwards the tests read results from the run, from the log, or from the screens presented,
 * which OfferedRins turns into a list of candidates.
 */
#include "match_fixture.h"

#include <fstream>

#include "match/match_tables.h"
#include "paf/dates.h"
#include "paf/files.h"
#include "paf/names.h"
#include "report/log.h"
#include "support/test_settings.h"

namespace kl::test {

namespace {

// The header takes the room of one whole record and carries the record count, so the record
// numbered 1 follows directly after it.
template <typename Image>
void WriteSet(const std::filesystem::path& file, int recLen, const std::vector<Image>& records) {
  std::vector<uint8_t> header(static_cast<size_t>(recLen), 0);
  EncodeHeader(header, static_cast<int16_t>(records.size()), 0);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  for (const Image& r : records)
    out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
}

void WriteFiles(const std::filesystem::path& dir, const std::vector<IndivRec>& indivs,
                const std::vector<MarrRec>& marrs) {
  std::vector<IndivImage> ii;
  for (const IndivRec& r : indivs) ii.push_back(EncodeIndiv(r));
  std::vector<MarrImage> mm;
  for (const MarrRec& m : marrs) mm.push_back(EncodeMarr(m));
  // The file names are the same for both sources, so each source needs a directory of its own.
  WriteSet(dir / "INDIV2.DAT", kIndivRecLen, ii);
  WriteSet(dir / "MARR2.DAT", kMarrRecLen, mm);
}

}  // namespace

MatchFixture::MatchFixture() {
  Settings& s = run.settings;
  // Tests depend on these limits, for instance on MRIN 101 being outside the tables and on a fifth
  // child being one too many.
  UseTables(s, {.names = 200, .indivs = 100, .marrs = 100, .marriagesPerIndiv = 3, .childrenWithMarriage = 4});
  s.UseIdNumber = 1;
  s.LogFile = root_ / "test.log";
  UseTestColours(s);
  ClearScreen(run);
}

// The body runs before the members are destroyed, so the log and data files are closed while their
// directory still exists.
MatchFixture::~MatchFixture() {
  CloseLog(run);
  CloseDataFiles(run);
}

// One numbering serves both sources: an empty text is 0, the first new text 1, and a text seen
// before gets its old number back. Call it for new texts before Open, which copies the list into
// the name tables.
int16_t MatchFixture::Name(const std::string& text) {
  if (text.empty()) return 0;
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == text) return static_cast<int16_t>(i + 1);
  names_.push_back(text);
  return static_cast<int16_t>(names_.size());
}

IndivRec MatchFixture::MakeIndiv(int16_t rin, const Person& p) {
  IndivRec r;
  r.Rin = rin;
  r.Sex = p.sex;
  r.NameNo[0] = Name(p.surname);
  r.NameNo[1] = Name(p.given1);
  r.NameNo[2] = Name(p.given2);
  // The day and month are fixed, so people differ in the year alone. Year 0 leaves the birth date
  // unset.
  if (p.birthYear != 0) r.BirthDate = MakeDate4(p.birthYear, 3, 5);
  // An ID longer than the field is cut off, and a shorter one leaves the rest as it was.
  for (size_t i = 0; i < p.id.size() && i < r.IdNumber.size(); ++i) r.IdNumber[i] = p.id[i];
  return r;
}

IndivRec& MatchFixture::AddIndiv1(const Person& p) {
  // The RIN is the position counted from 1. The reference returned is good until the next person
  // is added to the same source, as the vector may then move its records.
  indiv1.push_back(MakeIndiv(static_cast<int16_t>(indiv1.size() + 1), p));
  return indiv1.back();
}
IndivRec& MatchFixture::AddIndiv2(const Person& p) {
  indiv2.push_back(MakeIndiv(static_cast<int16_t>(indiv2.size() + 1), p));
  return indiv2.back();
}

static MarrRec NewMarr(int16_t mrin, int16_t husband, int16_t wife) {
  MarrRec m;
  m.Mrin = mrin;
  m.Husband = husband;
  m.Wife = wife;
  return m;
}
MarrRec& MatchFixture::AddMarr1(int16_t husband, int16_t wife) {
  marr1.push_back(NewMarr(static_cast<int16_t>(marr1.size() + 1), husband, wife));
  return marr1.back();
}
MarrRec& MatchFixture::AddMarr2(int16_t husband, int16_t wife) {
  marr2.push_back(NewMarr(static_cast<int16_t>(marr2.size() + 1), husband, wife));
  return marr2.back();
}

// Builds the chain from youngest to oldest. For {5, 4, 3} the marriage points to 5, then 5 to 4, 4
// to 3, and 3 to 0, which ends it. An empty list gives LastChild 0, and at() throws for a RIN that
// isn't there.
void MatchFixture::LinkChildren(std::vector<IndivRec>& indivs, MarrRec& marr,
                                const std::vector<int16_t>& youngestFirst) {
  marr.LastChild = youngestFirst.empty() ? 0 : youngestFirst.front();
  for (size_t i = 0; i < youngestFirst.size(); ++i) {
    IndivRec& child = indivs.at(static_cast<size_t>(youngestFirst[i] - 1));
    child.ParentMrin = marr.Mrin;
    child.NextOlder = i + 1 < youngestFirst.size() ? youngestFirst[i + 1] : 0;
  }
}

void MatchFixture::Open() {
  const std::string d1 = root_.subdir("one");
  const std::string d2 = root_.subdir("two");
  WriteFiles(d1, indiv1, marr1);
  WriteFiles(d2, indiv2, marr2);
  // An empty file is reported on opening; answer those boxes and forget them.
  for (size_t n : {marr1.size(), marr2.size(), indiv1.size(), indiv2.size()})
    if (n == 0) term.key(key::Enter);
  OpenMarrFile(run, kMarr1, d1);
  OpenMarrFile(run, kMarr2, d2);
  OpenIndivFile(run, kIndiv1, d1);
  OpenIndivFile(run, kIndiv2, d2);
  CreateNameTables(run);
  run.paf.NumNames1 = static_cast<int16_t>(names_.size());
  run.paf.NumNames2 = static_cast<int16_t>(names_.size());
  for (size_t i = 0; i < names_.size(); ++i) {
    // Both sources share one list of names, so a number means the same text in each and the
    // translation maps it to itself.
    const auto n = static_cast<int16_t>(i + 1);
    StoreNameText(run, n, names_[i]);
    run.paf.NameCross[static_cast<size_t>(n)] = n;
  }
  run.counters.XError = 0;
  // The match tables exist from here on, so a test can set marks in them only after Open.
  AllocateMatchTables(run);
  OpenLog(run, false);
}

std::vector<int16_t> MatchFixture::OfferedRins() const {
  std::vector<int16_t> rins;
  // Remembers whether the page before showed the question. A repeat directly after it is the same
  // offer, but the same RIN after a page without the question is a new one, as when the list is
  // shown again.
  bool asking = false;
  for (const Page& page : term.presented()) {
    const bool question = pageHas(page, "CAUTION!");
    if (question) {
      // The candidate's RIN field, left of the divider on the first row of the record.
      const std::string field = rowText(page, 10, 1, 38);
      // The number follows the # sign, and stoi skips the blanks between, so "#    1" gives 1.
      // Without a # the entry is -1, which no expected list contains.
      const size_t hash = field.find('#');
      const auto rin =
          hash == std::string::npos ? int16_t{-1} : static_cast<int16_t>(std::stoi(field.substr(hash + 1)));
      // The same question asked again (a key other than y or n) is no new offer.
      if (!asking || rins.empty() || rins.back() != rin) rins.push_back(rin);
    }
    asking = question;
  }
  return rins;
}

}  // namespace kl::test
