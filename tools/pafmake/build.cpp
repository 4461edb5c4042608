/*
 * Turns a model of people, families and notes into the byte images of the six data files. Records
 * first get their numbers; the Builder then fills tables indexed by those numbers, linking the
 * deleted records, marriages, children, names and notes, and finally encodes the tables in number
 * order. The steps share these tables and must run in the order run() gives, since later ones look
 * up what earlier ones stored. Errors and warnings are collected in the Diagnostics, and an error
 * makes the result an empty file set.
 */
#include "build.h"

#include <algorithm>
#include <map>
#include <set>
#include <span>

#include "paf/dates.h"
#include "paf/names.h"
#include "paf/records.h"

namespace kl::ged {

// The order is the one in which files() fills the images: individuals, marriages, names, notes,
// title, submitter.
const char* const kFileNames[6] = {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "NOTES2.DAT", "REPTITL2.DAT", "NAMADD2.DAT"};

namespace {

// Record numbers and links are stored as int16_t, whose largest value is 32767.
constexpr int kMaxRecords = 32767;
constexpr size_t kMaxNoteLine = 252;  // the longest line a note chain can give back

// Record numbers for records that may ask for theirs: the asked ones first, then the
// lowest free numbers in file order. Numbers left over below the highest become holes.
struct Numbering {
  std::vector<int16_t> number;  // per record
  // The highest number in use, which may exceed the number of records: a single record asking for
  // 5 gives a count of 5 and the holes 1 to 4.
  int count = 0;
  std::vector<int16_t> holes;
};

// Works in two passes, so that a record without a wish cannot take a number that a later record
// asks for. Three records asking for nothing, 5 and nothing get 1, 5 and 2; the count is 5 and the
// holes are 3 and 4. A wish of 0 means none.
template <typename Rec, typename Asked>
Numbering Number(const std::vector<Rec>& recs, Asked asked, const char* tag, Diagnostics& diag) {
  Numbering n;
  n.number.assign(recs.size(), 0);
  std::set<int> used;
  for (size_t i = 0; i < recs.size(); ++i) {
    int want = asked(recs[i]);
    if (!want) continue;
    // The first record to ask keeps the number. The error makes run() give up, but numbering goes
    // on so that further clashes are reported as well.
    if (!used.insert(want).second) {
      diag.error(recs[i].line, std::string(tag) + " " + std::to_string(want) + " is asked for twice");
      continue;
    }
    n.number[i] = static_cast<int16_t>(want);
  }
  int next = 1;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (n.number[i]) continue;
    while (used.count(next)) ++next;
    if (next > kMaxRecords) {
      diag.error(recs[i].line, std::string("more than ") + std::to_string(kMaxRecords) + " records of this kind");
      return n;
    }
    used.insert(next);
    n.number[i] = static_cast<int16_t>(next);
  }
  // The set is sorted, so its last element is the highest number.
  n.count = used.empty() ? 0 : *used.rbegin();
  for (int k = 1; k < n.count; ++k)
    if (!used.count(k)) n.holes.push_back(static_cast<int16_t>(k));
  return n;
}

// NAME2.DAT as the system fills it: a binary tree over the upper-cased texts with
// name 1 as its root, each new text a leaf at the end of the file. Tables are
// indexed by name number; entry 0 is not used.
class NameTree {
 public:
  // Returns the number of the text, adding it when it is new. Empty text is not stored and gives
  // 0, the number that stands for an empty field. A known text gives its existing number, so
  // records share it.
  int16_t insert(const std::string& text) {
    if (text.empty()) return 0;
    const auto count = static_cast<int16_t>(texts_.size() - 1);
    const NameSearch s = SearchNameTree(texts_, less_, greater_, count, text);
    if (s.found) return s.found;
    const auto added = static_cast<int16_t>(count + 1);
    // The search reports the node where it ended and the side on which the new text belongs. The
    // very first text has no parent and becomes the root, name 1. The three tables grow together,
    // so that one index serves them all.
    if (s.parent) (s.onLess ? less_ : greater_)[static_cast<size_t>(s.parent)] = added;
    texts_.push_back(text);
    less_.push_back(0);
    greater_.push_back(0);
    return added;
  }
  size_t size() const { return texts_.size() - 1; }
  NameRec record(size_t no) const { return {less_[no], texts_[no], greater_[no]}; }

 private:
  // The tables start with the unused entry 0, which is why size() takes one off and why the first
  // text gets number 1.
  std::vector<std::string> texts_{""};
  std::vector<int16_t> less_{0}, greater_{0};
};

// A missing date becomes zero bytes, which is how an empty date field is stored.
Date4 EventDate4(const DateValue& d) {
  if (!d.present) return Date4{};
  return MakeDate4(d.year, d.month, d.day, d.qualifier, d.dual);
}

// An ordinance may have a status in place of a date. The status is tested first, so it wins over
// any year, month or day in the value.
Date3 OrdinanceDate3(const DateValue& d) {
  if (!d.present) return Date3{};
  if (d.status) return MakeOrdinanceStatus(d.status);
  return MakeDate3(d.year, d.month, d.day, d.qualifier);
}

template <size_t N>
void Append(std::vector<uint8_t>& file, const std::array<uint8_t, N>& image) {
  file.insert(file.end(), image.begin(), image.end());
}

// Longer text is cut at the width and shorter text leaves the rest of the field as it was, which
// is zero in the freshly assigned images. No end mark is added, so a text of full width fills the
// field. The caller must have sized rec to hold the field.
void PutText(std::vector<uint8_t>& rec, size_t offset, size_t width, const std::string& text) {
  for (size_t i = 0; i < width && i < text.size(); ++i) rec[offset + i] = static_cast<uint8_t>(text[i]);
}

// Lines longer than a note line can be are broken at a blank where there is one.
std::vector<std::string> FitNoteLines(const std::vector<std::string>& lines, int line, Diagnostics& diag) {
  std::vector<std::string> out;
  for (std::string s : lines) {
    std::replace(s.begin(), s.end(), '\0', ' ');
    if (s.size() > kMaxNoteLine)
      diag.warn(line, "long note lines broken", "a note line longer than 252 characters is broken into several");
    while (s.size() > kMaxNoteLine) {
      // The search starts at index 252, one past the longest piece, because a blank there still
      // leaves a piece of 252 characters. A blank at index 0 would give an empty piece, so the
      // line is then cut hard at 252.
      size_t cut = s.rfind(' ', kMaxNoteLine);
      if (cut == std::string::npos || cut == 0) cut = kMaxNoteLine;
      out.push_back(s.substr(0, cut));
      // The blank at the break is dropped, while a hard cut loses nothing. A line of 300
      // characters whose last usable blank is at index 250 becomes pieces of 250 and 49; without a
      // blank they are 252 and 48.
      s.erase(0, s[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(s);
  }
  return out;
}

// The steps of building a file set from a model, in the order they run: numbering
// the records, the deleted chains, the spouses' marriage chains, the children, the
// names and fields, the notes, and the file images.
struct Builder {
  // Numbering happens during construction, so its errors are already in diag when run() starts.
  // The builder keeps references to the model and the diagnostics, which must outlive it.
  Builder(const Model& model, Diagnostics& d)
      : m(model),
        diag(d),
        rins(Number(
            m.people, [](const Person& p) { return p.rin; }, "_RIN", diag)),
        mrins(Number(
            m.families, [](const Family& f) { return f.mrin; }, "_MRIN", diag)) {}

  // May be called once per Builder, as the steps add to tables that are not cleared. Failures from
  // numbering end it before any table is sized from the counts.
  FileSet run() {
    if (diag.failed()) return {};
    // One entry more than the highest number, so that a record number is its own index. Entry 0
    // stays unused, because 0 in a link means none.
    indiv.resize(static_cast<size_t>(rins.count) + 1);
    marr.resize(static_cast<size_t>(mrins.count) + 1);
    indivDeleted.assign(indiv.size(), false);
    marrDeleted.assign(marr.size(), false);
    for (size_t r = 0; r < indiv.size(); ++r) indiv[r].Rin = static_cast<int16_t>(r);
    for (size_t r = 0; r < marr.size(); ++r) marr[r].Mrin = static_cast<int16_t>(r);
    // This must come before spouses() and children(), which ask refersToDeleted() about the
    // records they link.
    deletedChains();
    spouses();
    children();
    // The link steps report their errors and carry on, so that one run shows the faults of both;
    // only here does the build stop.
    if (diag.failed()) return {};
    namesAndFields();
    if (names.size() > static_cast<size_t>(kMaxRecords)) {
      diag.error(0, "more than 32767 different name texts");
      return {};
    }
    if (!noteRecords()) return {};
    markDeleted();
    return files();
  }

  // An empty reference gives 0, the value for no link. Any other must name a person in the model,
  // since at() throws for an unknown one; mrinOf() has the same condition for families.
  int16_t rinOf(const Ref& r) const {
    if (r.xref.empty()) return 0;
    return rins.number[m.personByXref.at(r.xref)];
  }
  int16_t mrinOf(const Ref& r) const {
    if (r.xref.empty()) return 0;
    return mrins.number[m.familyByXref.at(r.xref)];
  }
  // Reports the error itself, so callers merely skip the reference. It reads the tables that
  // deletedChains() fills.
  bool refersToDeleted(const Ref& r, bool family, const std::string& tag) {
    if (r.xref.empty()) return false;
    bool del = family ? marrDeleted[static_cast<size_t>(mrinOf(r))] : indivDeleted[static_cast<size_t>(rinOf(r))];
    if (del) diag.error(r.line, tag + " " + r.xref + " names a deleted record");
    return del;
  }

  void deletedChains() {
    // Deleted chains: the records marked deleted in file order, then the unused numbers.
    for (const Record& r : m.order) {
      if (r.kind == Record::kPerson && m.people[r.index].deleted) deletedIndiv.push_back(rins.number[r.index]);
      if (r.kind == Record::kFamily && m.families[r.index].deleted) deletedMarr.push_back(mrins.number[r.index]);
    }
    // Unused numbers still need a record in the file, so they join the deleted chain after the
    // records marked deleted. With 4 and 2 marked in file order and 3 unused, the chain is 4, 2,
    // 3.
    deletedIndiv.insert(deletedIndiv.end(), rins.holes.begin(), rins.holes.end());
    deletedMarr.insert(deletedMarr.end(), mrins.holes.begin(), mrins.holes.end());
    for (int16_t r : deletedIndiv) indivDeleted[static_cast<size_t>(r)] = true;
    for (int16_t r : deletedMarr) marrDeleted[static_cast<size_t>(r)] = true;
  }

  void spouses() {
    // Each person's marriages in the order of the FAMS lines; families that name a
    // spouse without a FAMS back to them are added at the end of the chain.
    std::vector<std::vector<int16_t>> chain(indiv.size());
    for (size_t i = 0; i < m.people.size(); ++i) {
      const Person& p = m.people[i];
      const int16_t rin = rins.number[i];
      for (const Ref& fr : p.fams) {
        if (refersToDeleted(fr, true, "FAMS")) continue;
        const Family& f = m.families[m.familyByXref.at(fr.xref)];
        // The family must name this person on one side, because the next link of the chain is
        // stored on the husband's or the wife's side of its record.
        if (f.husband.xref != p.xref && f.wife.xref != p.xref) {
          diag.error(fr.line, "FAMS " + fr.xref + ", but that family's HUSB and WIFE name someone else");
          continue;
        }
        const int16_t mrin = mrinOf(fr);
        if (std::find(chain[static_cast<size_t>(rin)].begin(), chain[static_cast<size_t>(rin)].end(), mrin) !=
            chain[static_cast<size_t>(rin)].end()) {
          diag.error(fr.line, "a second FAMS " + fr.xref);
          continue;
        }
        chain[static_cast<size_t>(rin)].push_back(mrin);
      }
    }
    for (size_t i = 0; i < m.families.size(); ++i) {
      const Family& f = m.families[i];
      if (f.deleted) continue;
      const int16_t mrin = mrins.number[i];
      MarrRec& rec = marr[static_cast<size_t>(mrin)];
      // One person on both sides would need both next links of the record for a single chain.
      if (!f.husband.xref.empty() && f.husband.xref == f.wife.xref) {
        diag.error(f.wife.line, "HUSB and WIFE name the same person");
        continue;
      }
      for (const Ref* sp : {&f.husband, &f.wife}) {
        if (sp->xref.empty() || refersToDeleted(*sp, false, sp == &f.husband ? "HUSB" : "WIFE")) continue;
        const int16_t rin = rinOf(*sp);
        auto& c = chain[static_cast<size_t>(rin)];
        // A family already entered through a FAMS line keeps its place in the chain; only a
        // missing one is appended.
        if (std::find(c.begin(), c.end(), mrin) == c.end()) {
          diag.warn(
              sp->line, "spouses without FAMS",
              sp->xref + " has no FAMS " + f.xref + "; the family is added at the end of that person's marriages");
          c.push_back(mrin);
        }
        const char sex = m.people[m.personByXref.at(sp->xref)].sex;
        if ((sp == &f.husband && sex == 'F') || (sp == &f.wife && sex == 'M'))
          diag.warn(sp->line, "spouse of the other sex than the role",
                    (sp == &f.husband ? "HUSB " : "WIFE ") + sp->xref + " has SEX " + std::string(1, sex));
      }
      // Both sides are stored for the remaining families before the next loop runs, since that
      // loop compares the husband number to pick the side.
      rec.Husband = rinOf(f.husband);
      rec.Wife = rinOf(f.wife);
    }
    // Turns the lists into links. For a husband with marriages 3 and 9, his own MRIN becomes 3,
    // the husband's next link of marriage 3 becomes 9 and that of marriage 9 becomes 0. The wives'
    // chains run through the other link of the same records.
    for (size_t rin = 1; rin < chain.size(); ++rin) {
      const auto& c = chain[rin];
      if (c.empty()) continue;
      indiv[rin].OwnMrin = c[0];
      for (size_t k = 0; k < c.size(); ++k) {
        MarrRec& rec = marr[static_cast<size_t>(c[k])];
        const int16_t next = k + 1 < c.size() ? c[k + 1] : 0;
        if (rec.Husband == static_cast<int16_t>(rin)) rec.HusbNextMrin = next;
        else rec.WifeNextMrin = next;
      }
    }
  }

  void children() {
    // A record holds one parent family: the first FAMC, or else the first family that lists the child.
    std::vector<int16_t> parentOf(indiv.size(), 0);
    // Runs over all people before any CHIL line is looked at, so that a person's own FAMC decides
    // and the lists of the families fill in only where there is none.
    for (size_t i = 0; i < m.people.size(); ++i) {
      const Person& p = m.people[i];
      for (size_t k = 0; k < p.famc.size(); ++k) {
        if (refersToDeleted(p.famc[k], true, "FAMC")) continue;
        if (parentOf[static_cast<size_t>(rins.number[i])] == 0)
          parentOf[static_cast<size_t>(rins.number[i])] = mrinOf(p.famc[k]);
        else
          diag.warn(p.famc[k].line, "second parent families skipped",
                    "a record holds one parent family; FAMC " + p.famc[k].xref + " skipped");
      }
    }
    std::vector<std::vector<int16_t>> kids(marr.size());
    // Tells the third pass which people were really linked through a CHIL line; the others with a
    // FAMC are added there.
    std::vector<const Ref*> childRef(indiv.size(), nullptr);
    for (const Record& r : m.order) {
      if (r.kind != Record::kFamily) continue;
      const Family& f = m.families[r.index];
      const int16_t mrin = mrins.number[r.index];
      for (const Ref& c : f.children) {
        if (refersToDeleted(c, false, "CHIL")) continue;
        const int16_t rin = rinOf(c);
        auto& k = kids[static_cast<size_t>(mrin)];
        if (std::find(k.begin(), k.end(), rin) != k.end()) {
          diag.error(c.line, "a second CHIL " + c.xref);
          continue;
        }
        if (c.xref == f.husband.xref || c.xref == f.wife.xref) {
          diag.error(c.line, "CHIL " + c.xref + " is also a spouse of this family");
          continue;
        }
        // Taken by reference, because a child without a parent family is given this one, and later
        // families that list the same child must see that.
        int16_t& parent = parentOf[static_cast<size_t>(rin)];
        if (parent == 0) {
          diag.warn(c.line, "children without FAMC", c.xref + " has no FAMC " + f.xref + "; linked as its child");
          parent = mrin;
        }
        if (parent != mrin) {
          diag.warn(c.line, "children of two families",
                    "a record holds one parent family; " + c.xref + " is not linked as a child of " + f.xref);
          continue;
        }
        k.push_back(rin);
        childRef[static_cast<size_t>(rin)] = &c;
      }
    }
    for (size_t i = 0; i < m.people.size(); ++i) {
      const int16_t rin = rins.number[i];
      const int16_t parent = parentOf[static_cast<size_t>(rin)];
      // What is left are people whose FAMC names a family that did not link them. They go to the
      // end of its list, which makes them the youngest.
      if (parent && !childRef[static_cast<size_t>(rin)] && !m.people[i].famc.empty()) {
        const Ref& fc = m.people[i].famc[0];
        const MarrRec& f = marr[static_cast<size_t>(parent)];
        // The spouse test made for CHIL lines does not reach a person the family never lists, so
        // it is repeated here with record numbers.
        if (f.Husband == rin || f.Wife == rin) {
          diag.error(fc.line, "FAMC " + fc.xref + " is a family in which " + m.people[i].xref + " is a spouse");
          continue;
        }
        diag.warn(fc.line, "FAMC without CHIL",
                  fc.xref + " does not list " + m.people[i].xref + " as a CHIL; added as its youngest child");
        kids[static_cast<size_t>(parent)].push_back(rin);
      }
    }
    // The lists run oldest first, while the file links from the youngest back. Children 4, 6 and 9
    // get the next older links 0, 4 and 6, and the last child of the marriage is 9. A family
    // without children gets 0.
    for (size_t mrin = 1; mrin < kids.size(); ++mrin) {
      int16_t older = 0;
      for (int16_t rin : kids[mrin]) {
        indiv[static_cast<size_t>(rin)].NextOlder = older;
        indiv[static_cast<size_t>(rin)].ParentMrin = static_cast<int16_t>(mrin);
        older = rin;
      }
      marr[mrin].LastChild = older;
    }
  }

  void namesAndFields() {
    // Names, in file order of the records and field order within each.
    auto nameNo = [&](const std::string& text) { return names.insert(text); };
    for (const Record& r : m.order) {
      if (r.kind == Record::kPerson) {
        const Person& p = m.people[r.index];
        // Names of deleted records are not entered, as their first name number is needed for the
        // deleted chain.
        if (p.deleted) continue;
        IndivRec& rec = indiv[static_cast<size_t>(rins.number[r.index])];
        for (size_t k = 0; k < 5; ++k) rec.NameNo[k] = nameNo(p.name[k]);
        rec.Sex = p.sex;
        Date4* dates[4] = {&rec.BirthDate, &rec.ChrDate, &rec.DeathDate, &rec.BurialDate};
        Place* places[4] = {&rec.BirthPlace, &rec.ChrPlace, &rec.DeathPlace, &rec.BurialPlace};
        for (size_t e = 0; e < 4; ++e) {
          *dates[e] = EventDate4(p.events[e].date);
          for (size_t k = 0; k < 4; ++k) (*places[e])[k] = nameNo(p.events[e].place[k]);
        }
        Date3* odates[3] = {&rec.BaptDate, &rec.EndowDate, &rec.SealParDate};
        int16_t* temples[3] = {&rec.BaptTemple, &rec.EndowTemple, &rec.SealParTemple};
        for (size_t o = 0; o < 3; ++o) {
          *odates[o] = OrdinanceDate3(p.ordinances[o].date);
          *temples[o] = nameNo(p.ordinances[o].temple);
        }
        // An ID longer than the field is cut to its width.
        std::copy_n(p.id.begin(), std::min(p.id.size(), rec.IdNumber.size()), rec.IdNumber.begin());
      } else if (r.kind == Record::kFamily) {
        const Family& f = m.families[r.index];
        if (f.deleted) continue;
        MarrRec& rec = marr[static_cast<size_t>(mrins.number[r.index])];
        rec.MarrDate = EventDate4(f.marriage.date);
        for (size_t k = 0; k < 4; ++k) rec.MarrPlace[k] = nameNo(f.marriage.place[k]);
        rec.SealDate = OrdinanceDate3(f.sealing.date);
        rec.SealTemple = nameNo(f.sealing.temple);
        rec.Divorced = f.divorced;
      }
    }
  }

  // False (with the error) when the notes need more records than a file holds.
  bool noteRecords() {
    // Notes: record 1 heads the free chain; chains and free records in file order.
    std::vector<int16_t> freeNotes;
    for (const Record& r : m.order) {
      if (r.kind == Record::kFree) {
        for (int k = 0; k < m.freeNotes[r.index].count; ++k) {
          // The size of the table is the number of the next record, since entry 0 is unused. The
          // record is only a placeholder for now: its link depends on free records that may come
          // later in the order.
          freeNotes.push_back(static_cast<int16_t>(notes.size()));
          notes.push_back(NoteRec{});
          if (notes.size() > static_cast<size_t>(kMaxRecords) + 1) break;
        }
      } else if (r.kind == Record::kPerson && !m.people[r.index].noteLines.empty()) {
        const Person& p = m.people[r.index];
        const std::vector<std::string> lines = FitNoteLines(p.noteLines, p.line, diag);
        const std::string packed = PackNoteLines(lines, lines.size());
        // Skipping here leaves the note pointer alone, so the person does not point at a chain
        // without records.
        if (packed.empty()) continue;  // a note of empty lines is no note
        const std::vector<std::string> pieces = SplitPackedNote(packed);
        indiv[static_cast<size_t>(rins.number[r.index])].NotePtr = static_cast<int16_t>(notes.size());
        for (size_t k = 0; k < pieces.size(); ++k) {
          const auto no = static_cast<int16_t>(notes.size());
          // The pieces of one note take consecutive numbers, so each links to the number after it
          // and the last one to 0. A note of three pieces starting at record 8 is linked 8, 9, 10,
          // 0.
          notes.push_back(MakeNote(no, k + 1 < pieces.size() ? static_cast<int16_t>(no + 1) : int16_t{0}, pieces[k]));
        }
      }
      // The table includes the unused entry 0, so 32768 entries are still 32767 records and the
      // limit is passed only above that. Numbers cast to int16_t beyond it do no harm, because the
      // build ends here.
      if (notes.size() > static_cast<size_t>(kMaxRecords) + 1) {
        diag.error(0, "the notes need more than 32767 note records");
        return false;
      }
    }
    // Now that the free records are all known they are linked in order, with record 1 as the head.
    // Free records 2, 3 and 7 give the chain 1, 2, 3, 7, 0; with none, record 1 links to 0.
    notes[1] = MakeNote(1, freeNotes.empty() ? int16_t{0} : freeNotes[0], "");
    for (size_t k = 0; k < freeNotes.size(); ++k)
      notes[static_cast<size_t>(freeNotes[k])] =
          MakeNote(freeNotes[k], k + 1 < freeNotes.size() ? freeNotes[k + 1] : int16_t{0}, "");
    return true;
  }

  // A deleted individual has sex D and links the next one through its first name
  // number, a deleted marriage through its husband.
  void markDeleted() {
    // For the chain 4, 2, 3 record 4 gets the link 2, record 2 the link 3 and record 3 the link 0.
    // The number that starts the chain is written to the file header by files().
    for (size_t k = 0; k < deletedIndiv.size(); ++k) {
      IndivRec& rec = indiv[static_cast<size_t>(deletedIndiv[k])];
      rec.Sex = 'D';
      rec.NameNo[0] = k + 1 < deletedIndiv.size() ? deletedIndiv[k + 1] : int16_t{0};
    }
    for (size_t k = 0; k < deletedMarr.size(); ++k) {
      MarrRec& rec = marr[static_cast<size_t>(deletedMarr[k])];
      rec.Husband = k + 1 < deletedMarr.size() ? deletedMarr[k + 1] : int16_t{0};
    }
  }

  FileSet files() const {
    FileSet out;
    // The header takes the place of record 0 and is as long as a record, so record n begins at n
    // times the record length. This is why the loops below start at 1 and append in number order.
    auto header = [](std::vector<uint8_t>& file, size_t length, int count, int firstDeleted) {
      file.assign(length, 0);
      EncodeHeader(std::span<uint8_t>(file), static_cast<int16_t>(count), static_cast<int16_t>(firstDeleted));
    };
    header(out.indiv, kIndivRecLen, rins.count, deletedIndiv.empty() ? 0 : deletedIndiv[0]);
    for (size_t r = 1; r < indiv.size(); ++r) Append(out.indiv, EncodeIndiv(indiv[r]));
    header(out.marr, kMarrRecLen, mrins.count, deletedMarr.empty() ? 0 : deletedMarr[0]);
    for (size_t r = 1; r < marr.size(); ++r) Append(out.marr, EncodeMarr(marr[r]));
    // The names header gets 0 as its first deleted record, as does the notes header: free notes
    // hang on note record 1 instead.
    header(out.names, kNameRecLen, static_cast<int>(names.size()), 0);
    for (size_t no = 1; no <= names.size(); ++no) {
      const NameRec n = names.record(no);
      // A short text ends with a zero byte (zero fill), not with the blanks of a padded rewrite.
      std::string text = n.NameText;
      text.resize(kNameTextLen, '\0');
      Append(out.names, EncodeName(n.LessLink, text, n.GreaterLink));
    }
    header(out.notes, kNoteRecLen, static_cast<int>(notes.size() - 1), 0);
    for (size_t r = 1; r < notes.size(); ++r) Append(out.notes, EncodeNote(notes[r]));

    // REPTITL2.DAT and NAMADD2.DAT: record 1 holds the data.
    out.title.assign(2 * kTitleRecLen, 0);
    PutText(out.title, kTitleRecLen, 80, m.title);
    PutInt16(out.title, kTitleRecLen + 84, 1);  // base RIN
    PutInt16(out.title, kTitleRecLen + 88, 1);  // base MRIN
    out.submitter.assign(2 * kSubmitterRecLen, 0);
    PutText(out.submitter, kSubmitterRecLen, kSubmitterWidth, m.submitter);
    // Each field begins where the one before it ends, as in 82 + 41 = 123 and 164 + 26 = 190, so a
    // changed width moves the offsets after it.
    const size_t offsets[5] = {41, 82, 123, 164, 190};
    const size_t widths[5] = {41, 41, 41, 26, 26};
    for (size_t k = 0; k < 5; ++k)
      PutText(out.submitter, kSubmitterRecLen + offsets[k], widths[k], m.submitterLines[k]);
    return out;
  }

  // Members are initialised in the order they are declared, and the numbering reads the model and
  // reports to diag, so these two must stay ahead of rins and mrins.
  const Model& m;
  Diagnostics& diag;
  Numbering rins, mrins;
  std::vector<IndivRec> indiv;
  std::vector<MarrRec> marr;
  std::vector<bool> indivDeleted, marrDeleted;
  std::vector<int16_t> deletedIndiv, deletedMarr;  // the deleted chains, in chain order
  NameTree names;
  // Starts with the unused entry 0 and the head of the free chain, so the first note or free
  // record gets number 2.
  std::vector<NoteRec> notes = std::vector<NoteRec>(2);  // record 1 heads the free chain
};

}  // namespace

FileSet BuildFileSet(const Model& m, Diagnostics& diag) { return Builder(m, diag).run(); }

}  // namespace kl::ged
