#include "merge/add_records.h"

#include <algorithm>

#include "core/entry_list.h"
#include "core/run.h"
#include "match/cross_ref.h"
#include "match/decisions.h"
#include "match/match_state.h"
#include "merge/change_notes.h"
#include "merge/compare_indiv.h"
#include "paf/alloc.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "paf/notes.h"
#include "report/doc.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

namespace kl {

namespace {

constexpr int kDocWidth = 75;
constexpr size_t kNameCut = 70;

void doc(Run& run, std::string text) { PrtText2DocFile(run, text, kDocWidth); }

// A question answered only by Y, y, N or n; true for yes.
bool askYesNo(Run& run, int16_t row, std::string_view title, const std::vector<std::string>& lines) {
  const HelpFileFor help(run, kAddHelp);
  return AskYesNo(run, row, title, lines);
}

bool respondYes(Run& run, int16_t row, std::string_view msg) {
  const HelpFileFor help(run, kAddHelp);
  return AskYesNo(run, row, msg);
}

// The tables of the run are indexed by Source #1 RIN up to MAX INDIVIDUAL SIZE; a new
// RIN beyond them could not be recorded as paired, and the allocation would end the
// program. The RIN the allocation will hand out is the head of the deleted chain or
// the record after the last one; Wanted receives it.
bool newRinFits(Run& run, int32_t& wanted, int32_t& limit) {
  const PafState& p = run.paf;
  wanted = p.FirstDeleted[3] > 0 ? p.FirstDeleted[3] : static_cast<int32_t>(p.NumIndiv1) + 1;
  limit = run.match.Indiv1To2Ptr.Last();
  if (run.settings.MaxIndivSize > 0) limit = std::min<int32_t>(limit, run.settings.MaxIndivSize);
  return wanted <= limit && wanted <= 32767;
}

// Steps shared by AddFather and AddMother.
struct ParentRole {
  const char* role;
  char sex;
  const char* alreadyHas;
  const char* notAdded;
  const char* wrongSex;
  int16_t MarrRec::*spouse;
  int16_t MarrRec::*nextMrin;
};

constexpr ParentRole kFather{"Father", 'M', "Marriage #1 already has a Father in AddFather",
                             "Father Not Added, continue at own risk",
                             "Father is Not A Male, Not Added, continue at own risk", &MarrRec::Husband,
                             &MarrRec::HusbNextMrin};
constexpr ParentRole kMother{"Mother", 'F', "Marriage already has a Mother in AddMother",
                             "Mother Not Added, continue at own risk",
                             "Mother is Not A Female, Not Added, continue at own risk", &MarrRec::Wife,
                             &MarrRec::WifeNextMrin};

void addParent(Run& run, const ParentRole& r, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1,
               std::string_view couple, int16_t& added) {
  added = 0;
  if (marr1.*r.spouse != 0) {
    DisplayErrorG(run, 15, r.alreadyHas);
    newRec = IndivRec{};
    return;
  }
  if (rec2.Sex == 'Z') return;  // no Source #2 parent
  if (rec2.Sex != r.sex) {
    DisplayWarning(run, 15, r.wrongSex);
    newRec = IndivRec{};
    return;
  }
  AddIndividual(run, row, r.role, newRec, rec2, marr1, couple, added);
  if (added != 1) {
    DisplayWarning(run, 15, r.notAdded);
    newRec = IndivRec{};
    return;
  }
  newRec.NextOlder = 0;
  newRec.OwnMrin = marr1.Mrin;
  newRec.ParentMrin = 0;
  WriteIndiv(run, fileno::Indiv1, newRec.Rin, newRec);
  marr1.*r.spouse = newRec.Rin;
  marr1.*r.nextMrin = 0;
}

// An existing Source #1 parent put into the new marriage. One already married is
// linked only when the user agrees; the new marriage then heads his (her) chain.
// Compare mode changes only its working copies and asks nothing about them: the
// answer is yes, and the log says so.
void linkExistingParent(Run& run, const ParentRole& r, int16_t questionRow, std::string_view question,
                        IndivRec& parent1, MarrRec& newMarr, int16_t marr2) {
  if (parent1.OwnMrin > 0) {
    if (run.settings.CompareMode == 1)
      doc(run, "  " + std::string(question) + " Yes (Compare mode)");
    else if (!Decide(run, {DecisionKind::LinkParent, marr2, parent1.Rin, false, PersonPrint(run, parent1), 0,
                           IndivName(run, parent1, 1)},
                     [&] { return respondYes(run, questionRow, question); },
                     std::string(r.role) + " #1, RIN #" + NumText(parent1.Rin) + " linked into Source #2, MRIN #" +
                         NumText(marr2))
                  .yes)
      return;
    newMarr.*r.nextMrin = parent1.OwnMrin;
  }
  parent1.OwnMrin = newMarr.Mrin;
  newMarr.*r.spouse = parent1.Rin;
  DocInsertIndiv(run, r.role, parent1, newMarr);
  WriteIndiv(run, fileno::Indiv1, parent1.Rin, parent1);
}

// The Source #1 counterpart of a Source #2 individual when it was compared or added.
bool counterpartOf(Run& run, const IndivRec& rec2, IndivRec& rec1) {
  if (rec2.Rin <= 0) return false;
  const int16_t rin1 = run.match.IndivCmpd[rec2.Rin];
  if (rin1 <= 0) return false;
  ReadIndiv(run, fileno::Indiv1, rin1, rec1);
  return true;
}

// Puts Aut0 back however AddFamily is left.
class Aut0Scope {
 public:
  explicit Aut0Scope(Run& run) : flag_(run.merge.Aut0), saved_(run.merge.Aut0) { flag_ = 1; }
  ~Aut0Scope() { flag_ = saved_; }
  Aut0Scope(const Aut0Scope&) = delete;
  Aut0Scope& operator=(const Aut0Scope&) = delete;

 private:
  int16_t& flag_;
  int16_t saved_;
};

}  // namespace

// A member of a family that Source #1 lacks may be there all the same, without the
// family's links: the family gets the person Source #1 has instead of a second copy
// (and the walk goes on from that person's own families, not from copies of them).
bool CounterpartInSource1(Run& run, const IndivRec& rec2, bool withoutParents, IndivRec& rec1) {
  if (counterpartOf(run, rec2, rec1)) return true;
  if (rec2.Rin <= 0 || ExactCounterpartInFile(run, rec2, withoutParents, rec1) == 0) return false;
  CompMergeIndiv(run, rec1, rec2, IndivName(run, rec2, 1));
  return true;
}

std::string RinListEntry(int16_t rin2, std::string_view name) {
  std::string n = std::to_string(rin2);
  if (n.size() < 6) n.insert(0, 6 - n.size(), ' ');
  std::string_view shown = name;
  while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
  return n + "  " + std::string(shown);
}

void AddIndividual(Run& run, int16_t row, std::string_view role, IndivRec& newRec, const IndivRec& rec2,
                   const MarrRec& marr1, std::string_view couple, int16_t& added) {
  Trace trace(run, "AddIndividual");
  const std::string name = IndivName(run, rec2, 1).substr(0, kNameCut);
  const std::string roleText(role);
  CountUp(run.counters.NumIndivCompared2);
  added = 0;

  int32_t wanted = 0, limit = 0;
  bool yes = false;
  // A deleted record, or one the link check found damaged before the run, is not
  // copied: the user was shown it, and the log names it here.
  const bool damaged = rec2.Sex == 'D' || run.merge.DamagedIndiv2.count(rec2.Rin) > 0;
  if (damaged) {
    LogLine(run, "Source #2, RIN #" + NumText(rec2.Rin) + " is " + (rec2.Sex == 'D' ? "a deleted record" : "damaged") +
                     ": not copied into Source #1");
  } else if (!newRinFits(run, wanted, limit)) {
    DisplayErrorG(run, 15, "RIN #" + NumText(wanted) + " is above 'MAX INDIVIDUAL SIZE =" + NumText(limit) + "', " +
                               roleText + " Not Added");
  } else if (run.merge.Aut0 == 1 || run.settings.CompareMode == 1) {
    yes = true;
  } else {
    const std::string where = "Source #2, RIN #" + NumText(rec2.Rin) + ", To: Source #1, MRIN #" + NumText(marr1.Mrin);
    yes = Decide(run, {DecisionKind::AddPerson, rec2.Rin, marr1.Mrin, false, PersonPrint(run, rec2), 0, name},
                 [&] {
                   return askYesNo(run, row, " Add " + roleText + " in Marriage ",
                                   {"Add: " + name, "To: " + std::string(couple), "Add: " + where});
                 },
                 "Add " + roleText + ": " + where + ": " + name)
              .yes;
  }

  if (!yes) {
    if (run.hooks.rinListLine) run.hooks.rinListLine(RinListEntry(rec2.Rin, name));
    doc(run, "* Didn't Add " + roleText + ":  Source #2, RIN #" + NumText(rec2.Rin) + ": " + name +
                 " to Source #1, MRIN #" + NumText(marr1.Mrin) + ": " + std::string(couple));
    run.match.IndivCmpd.Set(rec2.Rin, kDeclined);
    newRec = IndivRec{};
    return;
  }

  added = 1;
  newRec = rec2;
  newRec.Rin = IndivRecNumber(run);
  run.match.IndivCmpd.Set(rec2.Rin, newRec.Rin);
  run.match.Indiv1To2Ptr.Set(newRec.Rin, rec2.Rin);
  KeepAddedPair(run, rec2, newRec);
  CountUp(run.counters.RINAddedCtr);
  doc(run, "* Added " + roleText + ":  Source #2, RIN #" + NumText(rec2.Rin) + ": " + name + " as Source #1, RIN #" +
               NumText(newRec.Rin) + " to Source #1, MRIN #" + NumText(marr1.Mrin) + ": " + std::string(couple));

  // The Source #2 notes go into a new chain of Source #1 under a dated change block.
  std::vector<NoteRec> notes2;
  int16_t n2 = 0;
  NoteChain(run, fileno::Notes2, rec2.NotePtr, n2, notes2, NoteRecRoom(run.settings));
  std::vector<std::string> lines2;
  int16_t count2 = 0;
  NotesToString(run, notes2, count2, lines2);
  newRec.NotePtr = 0;
  std::vector<std::string> lines(NoteLineRoom(run.settings));
  int16_t count = 0;
  const std::vector<std::string> docLines{"Added as a " + roleText + " in Marriage #" + NumText(marr1.Mrin)};
  AppendNotes(run, newRec, count, lines, count2, lines2, 1, docLines, 0, 0);
}

void AddFather(Run& run, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1,
               std::string_view couple, int16_t& added) {
  Trace trace(run, "AddFather");
  addParent(run, kFather, row, newRec, rec2, marr1, couple, added);
}

void AddMother(Run& run, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1,
               std::string_view couple, int16_t& added) {
  Trace trace(run, "AddMother");
  addParent(run, kMother, row, newRec, rec2, marr1, couple, added);
}

void AddChild(Run& run, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1,
              std::string_view couple, int16_t& added, int16_t youngerSibling) {
  Trace trace(run, "AddChild");
  added = 0;
  if (rec2.Sex == 'Z') {
    DisplayWarning(run, 15, "Tried to Add a Child with no information, continue at own risk");
    newRec = IndivRec{};
    return;
  }
  AddIndividual(run, row, "Child", newRec, rec2, marr1, couple, added);
  if (added != 1) {
    DisplayWarning(run, 15, "Child Not Added, continue at own risk");
    newRec = IndivRec{};
    return;
  }
  newRec.OwnMrin = 0;
  LinkChild(run, newRec, marr1, youngerSibling);
}

std::vector<int16_t> ChildChain(Run& run, const MarrRec& marr1) {
  std::vector<int16_t> chain;
  const size_t most = static_cast<size_t>(std::max<int16_t>(run.paf.NumIndiv1, 0));
  for (int16_t next = marr1.LastChild; next > 0 && chain.size() < most;) {
    if (std::find(chain.begin(), chain.end(), next) != chain.end()) break;
    chain.push_back(next);
    IndivRec r;
    ReadIndiv(run, fileno::Indiv1, next, r);
    next = r.NextOlder;
  }
  return chain;
}

void LinkChild(Run& run, IndivRec& child, MarrRec& marr1, int16_t youngerSibling) {
  child.ParentMrin = marr1.Mrin;
  IndivRec younger;
  if (youngerSibling > 0 && youngerSibling != child.Rin) {
    const std::vector<int16_t> chain = ChildChain(run, marr1);
    if (std::find(chain.begin(), chain.end(), youngerSibling) != chain.end())
      ReadIndiv(run, fileno::Indiv1, youngerSibling, younger);
  }
  if (younger.Rin <= 0) {
    child.NextOlder = marr1.LastChild;
    WriteIndiv(run, fileno::Indiv1, child.Rin, child);
    marr1.LastChild = child.Rin;
    return;
  }
  // Between the younger sibling and the one it pointed at; the child first, so that
  // the chain never points at a record not yet linked on.
  child.NextOlder = younger.NextOlder;
  WriteIndiv(run, fileno::Indiv1, child.Rin, child);
  younger.NextOlder = child.Rin;
  WriteIndiv(run, fileno::Indiv1, younger.Rin, younger);
}

void AddFamily(Run& run, int16_t row, MarrRec& newMarr, const MarrRec& marr2, std::string_view couple,
               IndivRec& father1, IndivRec& mother1, int16_t& numKids1, std::vector<IndivRec>& kids1,
               const IndivRec& father2, const IndivRec& mother2, int16_t numKids2,
               const std::vector<IndivRec>& kids2, int16_t& added) {
  Trace trace(run, "AddFamily");
  added = 0;
  const std::string coupleText(couple);
  if (run.merge.DamagedMarr2.count(marr2.Mrin) > 0) {
    // Its links were found damaged before the run: copying it would copy the damage.
    LogLine(run, "Source #2, MRIN #" + NumText(marr2.Mrin) + " is damaged: the family is not copied into Source #1");
    doc(run, "* Family wasn't Added:  Source #2, MRIN #" + NumText(marr2.Mrin) + ": " + coupleText + " is damaged");
    run.match.MarrCmpd.Set(marr2.Mrin, kDeclined);
    CountUp(run.counters.NumMarrCompared2);
    return;
  }
  const std::string what = "Add: Source #2, MRIN #" + NumText(marr2.Mrin) + ", To: Source #1";
  const bool yes = run.merge.Aut0 == 1 || run.settings.CompareMode == 1 ||
                   Decide(run,
                          {DecisionKind::AddFamily, marr2.Mrin, 0, false, PersonPrint(run, father2),
                           PersonPrint(run, mother2), coupleText},
                          [&] { return askYesNo(run, row, " Add Family ", {coupleText, what}); },
                          "Add Family: " + coupleText + ": " + what)
                       .yes;
  if (!yes) {
    doc(run, "* Family wasn't Added:  Source #2, MRIN #" + NumText(marr2.Mrin) + ": " + coupleText + " to Source #1");
    run.match.MarrCmpd.Set(marr2.Mrin, kDeclined);
    CountUp(run.counters.NumMarrCompared2);
    return;
  }

  newMarr = marr2;
  newMarr.Mrin = MarrRecNumber(run);
  newMarr.Husband = newMarr.Wife = newMarr.LastChild = 0;
  newMarr.HusbNextMrin = newMarr.WifeNextMrin = 0;
  Aut0Scope automatic(run);  // the members are added without questions and without the editor

  int16_t flag = 0;
  if (CounterpartInSource1(run, father2, false, father1))
    linkExistingParent(run, kFather, 12, "Father #1 is already in another Marriage, Add to Marriage anyway?", father1,
                       newMarr, marr2.Mrin);
  else
    AddFather(run, 19, father1, father2, newMarr, couple, flag);

  if (CounterpartInSource1(run, mother2, false, mother1))
    linkExistingParent(run, kMother, 15, "Mother #1 is already in another Marriage, Add to Marriage anyway?", mother1,
                       newMarr, marr2.Mrin);
  else
    AddMother(run, row, mother1, mother2, newMarr, couple, flag);

  // Oldest first, so that each child linked becomes the youngest so far.
  numKids1 = 0;
  const int16_t last = std::clamp<int16_t>(numKids2, 0, static_cast<int16_t>(std::min<size_t>(kids2.size(), 32767)));
  for (int16_t m = last; m >= 1; --m) {
    const IndivRec& child2 = kids2[static_cast<size_t>(m - 1)];
    IndivRec k;
    if (CounterpartInSource1(run, child2, true, k)) {
      if (k.ParentMrin > 0) {
        DisplayErrorG(run, 15, "Child #1 is already in a Marriage in AddFamily ");
        continue;
      }
      k.ParentMrin = newMarr.Mrin;
      DocInsertIndiv(run, "Child", k, newMarr);
      LinkChild(run, k, newMarr, 0);
      StoreEntry(kids1, ++numKids1, k);
    } else {
      AddChild(run, 1, k, child2, newMarr, couple, flag);
      if (flag == 1) StoreEntry(kids1, ++numKids1, k);
    }
  }

  doc(run, "* Added Family:  Source #2, MRIN #" + NumText(marr2.Mrin) + ": " + coupleText + " as Source #1, MRIN #" +
               NumText(newMarr.Mrin));
  WriteMarrg(run, fileno::Marr1, newMarr.Mrin, newMarr);
  added = 1;
  CountUp(run.counters.MRINAddedCtr);
  CountUp(run.counters.NumMarrCompared2);
  run.match.MarrCmpd.Set(marr2.Mrin, newMarr.Mrin);
}

}  // namespace kl
