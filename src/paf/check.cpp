/*
 * Loads the data files of a set into memory and checks that the links between their records agree,
 * collecting each finding as a LinkProblem. LoadFileSetImage fills the byte vectors of a
 * FileSetImage, whose accessors decode single records from them. Checker then runs its passes in a
 * fixed order, because the record counts, deleted marks and marriage chains found by one pass are
 * read by later ones. A broken chain is reported and left at that point, and checking goes on with
 * the next record. LinkProblemText turns a finding into a line of text.
 */
#include "paf/check.h"

#include "paf/names.h"
#include "platform/fs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

namespace kl {

namespace {

// Copies record NO, which starts at byte NO * N, into BUF and fills with zeros whatever the file
// does not hold. In a file of two and a half records, record 2 comes back half data and half
// zeros, and record 3 all zeros. The span points into BUF, so BUF must outlive it.
template <int N>
std::span<const uint8_t, N> RecordAt(const std::vector<uint8_t>& file, int32_t no, std::array<uint8_t, N>& buf) {
  buf.fill(0);
  if (no >= 0) {
    const size_t off = static_cast<size_t>(no) * N;
    // Without this test the size minus the offset would wrap around for a record beyond the end.
    if (off < file.size())
      std::copy_n(file.begin() + static_cast<long>(off), std::min<size_t>(N, file.size() - off), buf.begin());
  }
  return std::span<const uint8_t, N>(buf);
}

HeaderFields HeaderOf(const std::vector<uint8_t>& file) {
  // A short or empty file reads as zero bytes, like every record beyond the end.
  std::array<uint8_t, kHeaderFieldsLen> rec0{};
  std::copy_n(file.begin(), std::min<size_t>(file.size(), rec0.size()), rec0.begin());
  return DecodeHeader(rec0);
}

// The string starts as WIDTH zero bytes and the copy stops at the end of the file, so a file cut
// short leaves zeros instead of being read out of range.
std::string TextAt(const std::vector<uint8_t>& file, size_t off, size_t width) {
  std::string s(width, '\0');
  for (size_t i = 0; i < width && off + i < file.size(); ++i) s[i] = static_cast<char>(file[off + i]);
  return UpToNul(s);
}

// The key a search compares with: the name table's 16 bytes up to the first zero byte.
std::string TableKey(const NameRec& n) { return NameKey(std::string_view(n.NameText).substr(0, kNameTableLen)); }

std::string Num(int32_t n) { return std::to_string(n); }

// State of a single check. The vectors are indexed directly by record number and have one slot
// more than the count, so slot 0 belongs to no record. The image is held by reference and must
// outlive the Checker.
class Checker {
 public:
  explicit Checker(const FileSetImage& img) : img_(img) {}
  std::vector<LinkProblem> run();

 private:
  using Area = LinkProblem::Area;
  // REC is 0 when the finding concerns a file or its header and not a numbered record.
  void add(Area a, int32_t rec, std::string text) { out_.push_back({a, rec, std::move(text)}); }

  void headers();
  void deletedIndiv();
  void deletedMarr();
  void individuals();
  void marriages();
  void notes();
  void names();
  // 0 passes here, as a field without a name; the links inside the name tree are tested from 1 in
  // names().
  bool nameInRange(int16_t n) const { return n >= 0 && n <= nNames_; }
  void checkNameNo(Area a, int32_t rec, int16_t n, const std::string& field);

  const FileSetImage& img_;
  std::vector<LinkProblem> out_;
  // A count stays 0 when its file is missing, empty or has a negative count. The loops from 1 then
  // do nothing for that file, and a nonzero link into it is out of range.
  int16_t nIndiv_ = 0, nMarr_ = 0, nNames_ = 0, nNotes_ = 0;
  std::vector<char> indivDeleted_, marrDeleted_;
  std::vector<IndivRec> indiv_;
  std::vector<MarrRec> marr_;
  std::vector<std::vector<int16_t>> chainOf_;  // per RIN: the MRINs its marriage chain reached
  std::vector<int16_t> childOf_;               // per RIN: the MRIN whose child chain holds it
  std::vector<int32_t> noteOwner_;             // per note: 0 none, -1 free chain, else the RIN
};

// Sets the four counts that size and bound all later passes, so it has to run first. A count
// larger than the file is reported but still used: the records beyond the end are then decoded
// from zero bytes.
void Checker::headers() {
  struct F {
    const char* name;
    bool present;
    const std::vector<uint8_t>* bytes;
    int len;
    int16_t* count;
  } files[] = {{"INDIV2.DAT", img_.hasIndiv, &img_.indiv, kIndivRecLen, &nIndiv_},
               {"MARR2.DAT", img_.hasMarr, &img_.marr, kMarrRecLen, &nMarr_},
               {"NAME2.DAT", img_.hasNames, &img_.names, kNameRecLen, &nNames_},
               {"NOTES2.DAT", img_.hasNotes, &img_.notes, kNoteRecLen, &nNotes_}};
  for (F& f : files) {
    if (!f.present) {
      add(Area::FileSet, 0, std::string(f.name) + " is missing");
      continue;
    }
    if (f.bytes->empty()) {
      add(Area::FileSet, 0, std::string(f.name) + " is empty");
      continue;
    }
    const int16_t count = HeaderOf(*f.bytes).RecordCount;
    if (count < 0) {
      add(Area::FileSet, 0, std::string(f.name) + " counts " + Num(count) + " records");
      continue;
    }
    *f.count = count;
    // Record 0 is the header, so a count of 10 needs 11 whole records. With 9 held, the report
    // says 8 records against 10; the conditional keeps a file shorter than one record from giving
    // -1.
    const size_t held = f.bytes->size() / static_cast<size_t>(f.len);
    if (held < static_cast<size_t>(count) + 1)
      add(Area::FileSet, 0,
          std::string(f.name) + " holds " + Num(static_cast<int32_t>(held ? held - 1 : 0)) +
              " records, but its header counts " + Num(count));
  }
  if (img_.hasNames && img_.namesHeader().FirstDeleted != 0)
    add(Area::FileSet, 0, "NAME2.DAT has deleted records (first " + Num(img_.namesHeader().FirstDeleted) + ")");
  if (!img_.hasTitle) add(Area::FileSet, 0, "REPTITL2.DAT is missing");
  else {
    // Both offsets count from the start of record 1 of the title file. A file too short to reach
    // them yields zero bytes, so it is reported here as well.
    if (img_.titleInt(84) != 1) add(Area::FileSet, 0, "REPTITL2.DAT: base RIN " + Num(img_.titleInt(84)) + ", not 1");
    if (img_.titleInt(88) != 1) add(Area::FileSet, 0, "REPTITL2.DAT: base MRIN " + Num(img_.titleInt(88)) + ", not 1");
  }
  if (!img_.hasSubmitter) add(Area::FileSet, 0, "NAMADD2.DAT is missing");
}

// Compares two signs of deletion: the chain that starts in the header and the 'D' in Sex. The mark
// alone decides what later passes skip, so a record on the chain without 'D' is reported here and
// still checked as a live individual.
void Checker::deletedIndiv() {
  indivDeleted_.assign(static_cast<size_t>(nIndiv_) + 1, 0);
  std::vector<char> onChain(indivDeleted_.size(), 0);
  int16_t n = img_.indivHeader().FirstDeleted;
  // The record whose link is being followed, so that a bad link is reported where it is stored; 0
  // stands for the header.
  int16_t from = 0;
  while (n != 0) {
    // The range test comes before any use of N as an index; the loop test after it is what makes
    // the walk end on a circular chain.
    if (n < 1 || n > nIndiv_) {
      add(Area::Indiv, from, "the deleted chain leads to RIN " + Num(n) + ", outside 1 to " + Num(nIndiv_));
      break;
    }
    if (onChain[static_cast<size_t>(n)]) {
      add(Area::Indiv, from, "the deleted chain loops back to RIN " + Num(n));
      break;
    }
    onChain[static_cast<size_t>(n)] = 1;
    if (indiv_[static_cast<size_t>(n)].Sex != 'D')
      add(Area::Indiv, n, "on the deleted chain, but not a deleted record");
    from = n;
    // A deleted individual keeps the next deleted RIN in its first name field. With 7 in the
    // header, 3 in record 7 and 0 in record 3, the walk visits 7 and 3 and ends.
    n = indiv_[static_cast<size_t>(n)].NameNo[0];
  }
  // Counted in int: the count may be 32767, and an int16_t could not step past it to end the loop.
  for (int r = 1; r <= nIndiv_; ++r) {
    if (indiv_[static_cast<size_t>(r)].Sex == 'D') {
      indivDeleted_[static_cast<size_t>(r)] = 1;
      if (!onChain[static_cast<size_t>(r)]) add(Area::Indiv, r, "a deleted record that is not on the deleted chain");
    }
  }
}

void Checker::deletedMarr() {
  // A deleted marriage carries no mark of its own: the chain alone says which are deleted.
  marrDeleted_.assign(static_cast<size_t>(nMarr_) + 1, 0);
  int16_t n = img_.marrHeader().FirstDeleted;
  int16_t from = 0;
  while (n != 0) {
    if (n < 1 || n > nMarr_) {
      add(Area::Marr, from, "the deleted chain leads to MRIN " + Num(n) + ", outside 1 to " + Num(nMarr_));
      break;
    }
    // The deleted mark also serves as the visited mark. After a break the rest of the chain stays
    // unmarked, and those records are checked as live marriages.
    if (marrDeleted_[static_cast<size_t>(n)]) {
      add(Area::Marr, from, "the deleted chain loops back to MRIN " + Num(n));
      break;
    }
    marrDeleted_[static_cast<size_t>(n)] = 1;
    from = n;
    // The Husband field of a deleted marriage holds the next deleted MRIN, the same link
    // MarrRecNumber takes when it reuses the record.
    n = marr_[static_cast<size_t>(n)].Husband;
  }
}

void Checker::checkNameNo(Area a, int32_t rec, int16_t n, const std::string& field) {
  if (!nameInRange(n)) add(a, rec, field + ": name number " + Num(n) + " outside 0 to " + Num(nNames_));
}

// Checks the outgoing links of each live individual and records in chainOf_ which marriages its
// chain reached. It needs both sets of deleted marks, and marriages() needs the finished chainOf_
// to check the opposite direction.
void Checker::individuals() {
  chainOf_.assign(static_cast<size_t>(nIndiv_) + 1, {});
  static const char* kParts[5] = {"surname", "given name 1", "given name 2", "given name 3", "title"};
  static const char* kEvents[4] = {"birth place", "christening place", "death place", "burial place"};
  static const char* kOrds[3] = {"baptism temple", "endowment temple", "sealing to parents temple"};
  // Stamping with the RIN saves clearing the vector for each individual: when RIN 4 meets a
  // marriage stamped 3 by its spouse, the values differ and the walk goes on, while a stamp of 4
  // means a loop.
  std::vector<int16_t> marrStamp(static_cast<size_t>(nMarr_) + 1, 0);  // the RIN whose chain last passed
  for (int r = 1; r <= nIndiv_; ++r) {
    if (indivDeleted_[static_cast<size_t>(r)]) continue;
    const IndivRec& p = indiv_[static_cast<size_t>(r)];
    for (int k = 0; k < 5; ++k) checkNameNo(Area::Indiv, r, p.NameNo[k], kParts[k]);
    const Place* places[4] = {&p.BirthPlace, &p.ChrPlace, &p.DeathPlace, &p.BurialPlace};
    for (int e = 0; e < 4; ++e)
      for (int k = 0; k < 4; ++k)
        checkNameNo(Area::Indiv, r, (*places[e])[k], std::string(kEvents[e]) + " level " + Num(k + 1));
    const int16_t temples[3] = {p.BaptTemple, p.EndowTemple, p.SealParTemple};
    for (int o = 0; o < 3; ++o) checkNameNo(Area::Indiv, r, temples[o], kOrds[o]);

    // 0 means no parents recorded. The range test must come first, since the next one uses the
    // MRIN as an index.
    if (p.ParentMrin < 0 || p.ParentMrin > nMarr_)
      add(Area::Indiv, r, "parents' MRIN " + Num(p.ParentMrin) + " outside 0 to " + Num(nMarr_));
    else if (p.ParentMrin && marrDeleted_[static_cast<size_t>(p.ParentMrin)])
      add(Area::Indiv, r, "parents' MRIN " + Num(p.ParentMrin) + " is a deleted marriage");
    // Only the range is tested here; the link itself is followed in marriages(), as part of a
    // child chain.
    if (p.NextOlder < 0 || p.NextOlder > nIndiv_)
      add(Area::Indiv, r, "next older RIN " + Num(p.NextOlder) + " outside 0 to " + Num(nIndiv_));

    // The marriage chain: OwnMrin, then the husband's or the wife's next MRIN of each marriage.
    std::vector<int16_t>& seen = chainOf_[static_cast<size_t>(r)];
    int16_t m = p.OwnMrin;
    while (m != 0) {
      if (m < 1 || m > nMarr_) {
        add(Area::Indiv, r, "the marriage chain leads to MRIN " + Num(m) + ", outside 1 to " + Num(nMarr_));
        break;
      }
      if (marrDeleted_[static_cast<size_t>(m)]) {
        add(Area::Indiv, r, "the marriage chain leads to MRIN " + Num(m) + ", a deleted marriage");
        break;
      }
      if (marrStamp[static_cast<size_t>(m)] == r) {
        add(Area::Indiv, r, "the marriage chain loops back to MRIN " + Num(m));
        break;
      }
      marrStamp[static_cast<size_t>(m)] = r;
      const MarrRec& mr = marr_[static_cast<size_t>(m)];
      seen.push_back(m);
      // The side on which this person stands decides which link continues the chain. If the
      // marriage names neither side as this RIN, there is no link to choose and the walk has to
      // stop.
      if (mr.Husband == r) m = mr.HusbNextMrin;
      else if (mr.Wife == r) m = mr.WifeNextMrin;
      else {
        add(Area::Indiv, r,
            "the marriage chain reaches MRIN " + Num(m) + ", which names neither as husband nor as wife");
        break;
      }
    }
  }
}

// Checks each live marriage against its spouses and children, then each individual against the
// child chains found. childOf_ gives a child to the first marriage that reaches it, in order of
// MRIN.
void Checker::marriages() {
  childOf_.assign(static_cast<size_t>(nIndiv_) + 1, 0);
  for (int m = 1; m <= nMarr_; ++m) {
    if (marrDeleted_[static_cast<size_t>(m)]) continue;
    const MarrRec& mr = marr_[static_cast<size_t>(m)];
    for (int k = 0; k < 4; ++k) checkNameNo(Area::Marr, m, mr.MarrPlace[k], "marriage place level " + Num(k + 1));
    checkNameNo(Area::Marr, m, mr.SealTemple, "sealing temple");
    // Two unknown spouses are both 0 and must not count as the same person.
    if (mr.Husband != 0 && mr.Husband == mr.Wife)
      add(Area::Marr, m, "husband and wife are both RIN " + Num(mr.Husband));
    for (int s = 0; s < 2; ++s) {
      const int16_t sp = s == 0 ? mr.Husband : mr.Wife;
      const char* role = s == 0 ? "husband" : "wife";
      if (sp == 0) continue;
      if (sp < 0 || sp > nIndiv_) {
        add(Area::Marr, m, std::string(role) + " RIN " + Num(sp) + " outside 1 to " + Num(nIndiv_));
        continue;
      }
      if (indivDeleted_[static_cast<size_t>(sp)]) {
        add(Area::Marr, m, std::string(role) + " RIN " + Num(sp) + " is a deleted individual");
        continue;
      }
      // An unknown sex fits either role; only the opposite one does not.
      const char sex = indiv_[static_cast<size_t>(sp)].Sex;
      if ((s == 0 && sex == 'F') || (s == 1 && sex == 'M'))
        add(Area::Marr, m, std::string(role) + " RIN " + Num(sp) + " is " + (sex == 'F' ? "female" : "male"));
      const auto& c = chainOf_[static_cast<size_t>(sp)];
      // The link must hold both ways: a marriage that names a spouse has to appear in that
      // spouse's chain. A chain that broke off early lacks its later marriages, so one bad link
      // can also bring a finding here for each of those.
      if (std::find(c.begin(), c.end(), m) == c.end())
        add(Area::Marr, m, std::string("not in the marriage chain of its ") + role + ", RIN " + Num(sp));
    }
    // The child chain: the last child, then each one's next older, down to 0.
    int16_t c = mr.LastChild;
    while (c != 0) {
      if (c < 1 || c > nIndiv_) {
        add(Area::Marr, m, "the child chain leads to RIN " + Num(c) + ", outside 1 to " + Num(nIndiv_));
        break;
      }
      if (indivDeleted_[static_cast<size_t>(c)]) {
        add(Area::Marr, m, "the child chain leads to RIN " + Num(c) + ", a deleted individual");
        break;
      }
      // Tells a loop from a shared child. While MRIN 5 is walked, a child marked 5 was already met
      // in this chain, whereas one marked 2 belongs to the chain of MRIN 2 and is reported below.
      if (childOf_[static_cast<size_t>(c)] == m) {
        add(Area::Marr, m, "the child chain loops back to RIN " + Num(c));
        break;
      }
      const IndivRec& child = indiv_[static_cast<size_t>(c)];
      if (childOf_[static_cast<size_t>(c)] != 0) {
        add(Area::Marr, m,
            "RIN " + Num(c) + " is also in the child chain of MRIN " + Num(childOf_[static_cast<size_t>(c)]));
        // The next older link of a shared child would lead on through the children of the other
        // marriage, each of them reported again, so the walk ends.
        break;
      }
      childOf_[static_cast<size_t>(c)] = m;
      // A wrong parent link does not end the walk, because the chain runs through NextOlder and
      // not through ParentMrin.
      if (child.ParentMrin != m)
        add(Area::Marr, m, "child RIN " + Num(c) + " names MRIN " + Num(child.ParentMrin) + " as its parents");
      if (c == mr.Husband || c == mr.Wife) add(Area::Marr, m, "RIN " + Num(c) + " is a spouse and a child of it");
      c = child.NextOlder;
    }
  }
  // Runs after the loop over all marriages, because only then does a 0 in childOf_ mean that no
  // child chain reached the individual.
  for (int r = 1; r <= nIndiv_; ++r) {
    if (indivDeleted_[static_cast<size_t>(r)]) continue;
    const IndivRec& p = indiv_[static_cast<size_t>(r)];
    const int16_t in = childOf_[static_cast<size_t>(r)];
    // Out of range and deleted parents were already reported in individuals() and are left out
    // here. If RIN 8 names live MRIN 5 but childOf_[8] is 0 or 2, it is reported.
    if (p.ParentMrin > 0 && p.ParentMrin <= nMarr_ && !marrDeleted_[static_cast<size_t>(p.ParentMrin)] &&
        in != p.ParentMrin)
      add(Area::Indiv, r, "names MRIN " + Num(p.ParentMrin) + " as its parents, but is not in its child chain");
    if (in == 0 && p.NextOlder != 0)
      add(Area::Indiv, r, "has a next older RIN " + Num(p.NextOlder) + ", but is in no child chain");
  }
}

// Gives every note record at most one owner. The free chain claims its records first, then each
// live individual in order of RIN, so any record met a second time is a loop or is shared, and one
// left at 0 belongs nowhere.
void Checker::notes() {
  noteOwner_.assign(static_cast<size_t>(nNotes_) + 1, 0);
  // With no note records noteOwner_ has slot 0 alone, so the pass must return before it writes
  // slot 1. Any note pointer is then wrong.
  if (nNotes_ < 1) {
    for (int r = 1; r <= nIndiv_; ++r)
      if (!indivDeleted_[static_cast<size_t>(r)] && indiv_[static_cast<size_t>(r)].NotePtr != 0)
        add(Area::Indiv, r,
            "note record " + Num(indiv_[static_cast<size_t>(r)].NotePtr) + ", but NOTES2.DAT holds none");
    return;
  }
  // The free chain, headed by note record 1.
  noteOwner_[1] = -1;
  int16_t n = img_.noteRec(1).NoteLink;
  int16_t from = 1;
  while (n != 0) {
    // Record 1 is the head of the free chain and not a note, so a link back to it is out of range.
    if (n < 2 || n > nNotes_) {
      add(Area::Note, from, "the free chain leads to note record " + Num(n) + ", outside 2 to " + Num(nNotes_));
      break;
    }
    if (noteOwner_[static_cast<size_t>(n)] != 0) {
      add(Area::Note, from, "the free chain loops back to note record " + Num(n));
      break;
    }
    noteOwner_[static_cast<size_t>(n)] = -1;
    from = n;
    n = img_.noteRec(n).NoteLink;
  }
  for (int r = 1; r <= nIndiv_; ++r) {
    if (indivDeleted_[static_cast<size_t>(r)]) continue;
    std::vector<NoteRec> chain;
    n = indiv_[static_cast<size_t>(r)].NotePtr;
    while (n != 0) {
      if (n < 2 || n > nNotes_) {
        add(Area::Indiv, r, "the note chain leads to note record " + Num(n) + ", outside 2 to " + Num(nNotes_));
        break;
      }
      // One value covers each case: 0 lets the walk go on, the RIN itself is a loop, -1 is a
      // record on the free chain, and another RIN is a record in the notes of that person.
      const int32_t owner = noteOwner_[static_cast<size_t>(n)];
      if (owner == r) {
        add(Area::Indiv, r, "the note chain loops back to note record " + Num(n));
        break;
      }
      if (owner != 0) {
        add(Area::Indiv, r,
            "the note chain reaches note record " + Num(n) + ", which is " +
                (owner < 0 ? std::string("on the free chain") : "in the notes of RIN " + Num(owner)));
        break;
      }
      noteOwner_[static_cast<size_t>(n)] = r;
      chain.push_back(img_.noteRec(n));
      n = chain.back().NoteLink;
    }
    // After a broken link the records read before it are still unpacked and checked. An individual
    // gets at most one finding for long lines.
    if (!chain.empty()) {
      const UnpackedNote u = UnpackNotes(chain, 32767);
      if (u.longLineAt > 0) add(Area::Indiv, r, "a note line is longer than 252 characters");
    }
  }
  // Starts at 2 because record 1 was given to the free chain above.
  for (int k = 2; k <= nNotes_; ++k)
    if (noteOwner_[static_cast<size_t>(k)] == 0) add(Area::Note, k, "in no note chain and not on the free chain");
}

// Walks the name tree from record 1 with its own stack instead of recursion, so a tree that has
// degenerated into one long line of links cannot exhaust the call stack.
void Checker::names() {
  if (nNames_ < 1) return;
  // Depth-first from the root, each node with the bounds its ancestors set: the less
  // side holds smaller keys, the greater side keys that are not smaller.
  struct Item {
    int16_t node, parent;
    std::optional<std::string> low, high;  // low <= key < high
  };
  std::vector<char> seen(static_cast<size_t>(nNames_) + 1, 0);
  std::vector<Item> stack{{1, 0, std::nullopt, std::nullopt}};
  while (!stack.empty()) {
    Item it = std::move(stack.back());
    stack.pop_back();
    if (it.node < 1 || it.node > nNames_) {
      add(Area::Name, it.parent, "links to name " + Num(it.node) + ", outside 1 to " + Num(nNames_));
      continue;
    }
    // A name is expanded once, which ends the walk on circular links. The finding goes to the
    // parent holding the second link, since the name itself may be correct.
    if (seen[static_cast<size_t>(it.node)]) {
      add(Area::Name, it.parent, "links to name " + Num(it.node) + ", which is already in the tree (a loop)");
      continue;
    }
    seen[static_cast<size_t>(it.node)] = 1;
    const NameRec rec = img_.nameRec(it.node);
    const std::string key = TableKey(rec);
    // Comparing with the direct parent would not be enough. With root M, D on its less side and P
    // on the greater side of D, P is after D but must also be below M, and is reported. A key
    // equal to its ancestor passes on the greater side and fails on the less side.
    if ((it.low && key < *it.low) || (it.high && !(key < *it.high))) {
      add(Area::Name, it.node,
          "\"" + UpToNul(rec.NameText) + "\" is out of order in the tree under name " + Num(it.parent));
      // Marks the finding just added, so it must directly follow that add().
      out_.back().nameOrder = true;
    }
    // Each side takes this key as one bound and inherits the other. The less link is pushed last
    // and therefore visited first.
    if (rec.GreaterLink != 0) stack.push_back({rec.GreaterLink, it.node, key, it.high});
    if (rec.LessLink != 0) stack.push_back({rec.LessLink, it.node, it.low, key});
  }
  // A link that is out of range cuts off everything below it, so one damaged name can lead to many
  // findings here.
  for (int k = 1; k <= nNames_; ++k)
    if (!seen[static_cast<size_t>(k)]) add(Area::Name, k, "not reached from the root of the name tree");
}

// The order matters: headers() gives the counts that size the vectors, the records must be decoded
// before the deleted chains are walked, and the deleted marks must be set before the live records
// are checked. Individuals and marriages are decoded once up front because the chains jump among
// them.
std::vector<LinkProblem> Checker::run() {
  headers();
  indiv_.resize(static_cast<size_t>(nIndiv_) + 1);
  for (int r = 1; r <= nIndiv_; ++r) indiv_[static_cast<size_t>(r)] = img_.indivRec(r);
  marr_.resize(static_cast<size_t>(nMarr_) + 1);
  for (int m = 1; m <= nMarr_; ++m) marr_[static_cast<size_t>(m)] = img_.marrRec(m);
  deletedIndiv();
  deletedMarr();
  individuals();
  marriages();
  notes();
  names();
  // A member is not moved on return by itself. The list is given away, so a Checker serves for one
  // run.
  return std::move(out_);
}

}  // namespace

HeaderFields FileSetImage::indivHeader() const { return HeaderOf(indiv); }
HeaderFields FileSetImage::marrHeader() const { return HeaderOf(marr); }
HeaderFields FileSetImage::namesHeader() const { return HeaderOf(names); }
HeaderFields FileSetImage::notesHeader() const { return HeaderOf(notes); }

IndivRec FileSetImage::indivRec(int16_t rin) const {
  IndivImage buf;
  return DecodeIndiv(rin, RecordAt<kIndivRecLen>(indiv, rin, buf));
}
MarrRec FileSetImage::marrRec(int16_t mrin) const {
  MarrImage buf;
  return DecodeMarr(mrin, RecordAt<kMarrRecLen>(marr, mrin, buf));
}
NameRec FileSetImage::nameRec(int16_t no) const {
  NameImage buf;
  return DecodeName(RecordAt<kNameRecLen>(names, no, buf));
}
NoteRec FileSetImage::noteRec(int16_t no) const {
  NoteImage buf;
  return DecodeNote(no, RecordAt<kNoteRecLen>(notes, no, buf));
}

// Skips record 0 and takes the first 80 bytes of record 1, which lie before the numbers read at 84
// and 88.
std::string FileSetImage::titleText() const { return TextAt(title, kTitleRecLen, 80); }

int16_t FileSetImage::titleInt(int offset) const {
  std::array<uint8_t, kTitleRecLen> buf;
  RecordAt<kTitleRecLen>(title, 1, buf);
  return GetInt16(buf, static_cast<size_t>(offset));
}

// Each offset is the sum of the widths before it: four fields of 41 bytes end at 164, and one of
// 26 more gives 190. The fields lie in record 1, and a field number outside 0 to 5 gives an empty
// string.
std::string FileSetImage::submitterText(int field) const {
  static const size_t kOff[6] = {0, 41, 82, 123, 164, 190};
  static const size_t kWidth[6] = {41, 41, 41, 41, 26, 26};
  if (field < 0 || field > 5) return {};
  return TextAt(submitter, kSubmitterRecLen + kOff[field], kWidth[field]);
}

// A file that is not found is no failure: its flag stays false and headers() reports it. Any other
// error ends the load with false and ERROR set, leaving in IMAGE the files read before it.
bool LoadFileSetImage(const std::string& dir, FileSetImage& image, std::string& error) {
  image = FileSetImage{};
  image.dir = dir;
  struct F {
    const char* name;
    std::vector<uint8_t>* bytes;
    bool* has;
  } files[] = {{"INDIV2.DAT", &image.indiv, &image.hasIndiv},   {"MARR2.DAT", &image.marr, &image.hasMarr},
               {"NAME2.DAT", &image.names, &image.hasNames},    {"NOTES2.DAT", &image.notes, &image.hasNotes},
               {"REPTITL2.DAT", &image.title, &image.hasTitle}, {"NAMADD2.DAT", &image.submitter, &image.hasSubmitter}};
  if (!DirectoryExists(dir)) {
    error = dir + " is not a directory";
    return false;
  }
  // "data" becomes "data/", while "data/" stays as it is. The empty test comes first because
  // back() needs at least one character.
  const std::string prefix = dir.empty() || IsPathSeparator(dir.back()) ? dir : dir + "/";
  for (F& f : files) {
    RecordFile file;
    IoResult r = file.open(prefix + f.name, RecordFile::Mode::ReadOnly);
    if (r.status == IoStatus::NotFound) continue;
    int64_t size = 0;
    // Each step runs only if the one before it succeeded, so R still holds the first failure when
    // the message is built. An empty file skips the read and counts as present with no bytes,
    // which headers() reports as empty.
    if (r) r = file.size(size);
    if (r && size > 0) {
      f.bytes->assign(static_cast<size_t>(size), 0);
      r = file.readAt(0, f.bytes->data(), f.bytes->size());
    }
    if (!r) {
      error = "cannot read " + prefix + f.name + (r.message.empty() ? "" : ": " + r.message);
      return false;
    }
    *f.has = true;
  }
  return true;
}

std::vector<LinkProblem> CheckFileSetLinks(const FileSetImage& image) { return Checker(image).run(); }

// Puts the record in front of the text, or the file name when the record is 0, as for a bad link
// in a header. File set findings already name their file, and note findings start from record 1 or
// higher, so neither needs that choice.
std::string LinkProblemText(const LinkProblem& p) {
  switch (p.area) {
    case LinkProblem::Area::FileSet: return p.text;
    case LinkProblem::Area::Indiv:
      return (p.record ? "RIN " + Num(p.record) : std::string("INDIV2.DAT")) + ": " + p.text;
    case LinkProblem::Area::Marr:
      return (p.record ? "MRIN " + Num(p.record) : std::string("MARR2.DAT")) + ": " + p.text;
    case LinkProblem::Area::Name:
      return (p.record ? "name " + Num(p.record) : std::string("NAME2.DAT")) + ": " + p.text;
    case LinkProblem::Area::Note: return "note record " + Num(p.record) + ": " + p.text;
  }
  return p.text;
}

}  // namespace kl
