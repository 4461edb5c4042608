#include "merge/add_records.h"

#include <algorithm>

#include "core/run.h"
#include "core/scoped_value.h"
#include "match/cross_ref.h"
#include "match/decisions.h"
#include "match/match_state.h"
#include "merge/change_notes.h"
#include "merge/compare_indiv.h"
#include "paf/alloc.h"
#include "paf/files.h"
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
  wanted = p.FirstDeleted[kIndiv1] > 0 ? p.FirstDeleted[kIndiv1] : static_cast<int32_t>(p.NumIndiv1) + 1;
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

constexpr ParentRole kFather{"Father",
                             'M',
                             "Marriage #1 already has a Father in AddFather",
                             "Father Not Added, continue at own risk",
                             "Father is Not A Male, Not Added, continue at own risk",
                             &MarrRec::Husband,
                             &MarrRec::HusbNextMrin};
constexpr ParentRole kMother{"Mother",
                             'F',
                             "Marriage already has a Mother in AddMother",
                             "Mother Not Added, continue at own risk",
                             "Mother is Not A Female, Not Added, continue at own risk",
                             &MarrRec::Wife,
                             &MarrRec::WifeNextMrin};

bool addParent(Run& run, const ParentRole& r, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1,
               std::string_view couple) {
  if (marr1.*r.spouse != 0) {
    DisplayErrorG(run, 15, r.alreadyHas);
    newRec = IndivRec{};
    return false;
  }
  if (rec2.Sex == 'Z') return false;  // no Source #2 parent
  if (rec2.Sex != r.sex) {
    DisplayWarning(run, 15, r.wrongSex);
    newRec = IndivRec{};
    return false;
  }
  if (!AddIndividual(run, row, r.role, newRec, rec2, marr1, couple)) {
    DisplayWarning(run, 15, r.notAdded);
    newRec = IndivRec{};
    return false;
  }
  newRec.NextOlder = 0;
  newRec.OwnMrin = marr1.Mrin;
  newRec.ParentMrin = 0;
  WriteIndiv(run, kIndiv1, newRec.Rin, newRec);
  marr1.*r.spouse = newRec.Rin;
  marr1.*r.nextMrin = 0;
  return true;
}

// An existing Source #1 parent put into the new marriage. One already married is
// linked only when the user agrees; the new marriage then heads his (her) chain.
// Compare mode changes only its working copies and asks nothing about them: the
// answer is yes, and the log says so.
void linkExistingParent(Run& run, const ParentRole& r, int16_t questionRow, std::string_view question,
                        IndivRec& parent1, MarrRec& newMarr, int16_t marr2) {
  if (parent1.OwnMrin > 0) {
    if (run.settings.CompareMode == 1) doc(run, "  " + std::string(question) + " Yes (Compare mode)");
    else if (!Decide(
                  run,
                  {DecisionKind::LinkParent, marr2, parent1.Rin, false, PersonPrint(run, parent1), 0,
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
  WriteIndiv(run, kIndiv1, parent1.Rin, parent1);
}

// The Source #1 counterpart of a Source #2 individual when it was compared or added.
bool counterpartOf(Run& run, const IndivRec& rec2, IndivRec& rec1) {
  if (rec2.Rin <= 0) return false;
  const int16_t rin1 = run.match.IndivCmpd[rec2.Rin];
  if (rin1 <= 0) return false;
  ReadIndiv(run, kIndiv1, rin1, rec1);
  return true;
}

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

bool AddIndividual(Run& run, int16_t row, std::string_view role, IndivRec& newRec, const IndivRec& rec2,
                   const MarrRec& marr1, std::string_view couple) {
  Trace trace(run, "AddIndividual");
  const std::string name = IndivName(run, rec2, 1).substr(0, kNameCut);
  const std::string roleText(role);
  CountUp(run.counters.NumIndivCompared2);

  int32_t wanted = 0, limit = 0;
  bool yes = false;
  // A deleted record, or one the link check found damaged before the run, is not
  // copied: the user was shown it, and the log names it here.
  const bool damaged = rec2.Sex == 'D' || run.merge.DamagedIndiv2.count(rec2.Rin) > 0;
  if (damaged) {
    LogLine(run, "Source #2, RIN #" + NumText(rec2.Rin) + " is " + (rec2.Sex == 'D' ? "a deleted record" : "damaged") +
                     ": not copied into Source #1");
  } else if (!newRinFits(run, wanted, limit)) {
    DisplayErrorG(run, 15,
                  "RIN #" + NumText(wanted) + " is above 'MAX INDIVIDUAL SIZE =" + NumText(limit) + "', " + roleText +
                      " Not Added");
  } else if (run.merge.Aut0 == 1 || run.settings.CompareMode == 1) {
    yes = true;
  } else {
    const std::string where = "Source #2, RIN #" + NumText(rec2.Rin) + ", To: Source #1, MRIN #" + NumText(marr1.Mrin);
    yes = Decide(
              run, {DecisionKind::AddPerson, rec2.Rin, marr1.Mrin, false, PersonPrint(run, rec2), 0, name},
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
    return false;
  }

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
  NoteChain(run, kNotes2, rec2.NotePtr, n2, notes2, NoteRecRoom(run.settings));
  std::vector<std::string> lines2;
  int16_t count2 = 0;
  NotesToString(run, notes2, count2, lines2);
  lines2.resize(std::min<size_t>(lines2.size(), static_cast<size_t>(std::max<int16_t>(count2, 0))));
  newRec.NotePtr = 0;
  PresentNote none;
  const std::vector<std::string> docLines{"Added as a " + roleText + " in Marriage #" + NumText(marr1.Mrin)};
  AppendNotes(run, newRec, none, {lines2, docLines});
  return true;
}

bool AddFather(Run& run, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1, std::string_view couple) {
  Trace trace(run, "AddFather");
  return addParent(run, kFather, row, newRec, rec2, marr1, couple);
}

bool AddMother(Run& run, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1, std::string_view couple) {
  Trace trace(run, "AddMother");
  return addParent(run, kMother, row, newRec, rec2, marr1, couple);
}

bool AddChild(Run& run, int16_t row, IndivRec& newRec, const IndivRec& rec2, MarrRec& marr1, std::string_view couple,
              int16_t youngerSibling) {
  Trace trace(run, "AddChild");
  if (rec2.Sex == 'Z') {
    DisplayWarning(run, 15, "Tried to Add a Child with no information, continue at own risk");
    newRec = IndivRec{};
    return false;
  }
  if (!AddIndividual(run, row, "Child", newRec, rec2, marr1, couple)) {
    DisplayWarning(run, 15, "Child Not Added, continue at own risk");
    newRec = IndivRec{};
    return false;
  }
  newRec.OwnMrin = 0;
  LinkChild(run, newRec, marr1, youngerSibling);
  return true;
}

std::vector<int16_t> ChildChain(Run& run, const MarrRec& marr1) {
  std::vector<int16_t> chain;
  const size_t most = static_cast<size_t>(std::max<int16_t>(run.paf.NumIndiv1, 0));
  for (int16_t next = marr1.LastChild; next > 0 && chain.size() < most;) {
    if (std::find(chain.begin(), chain.end(), next) != chain.end()) break;
    chain.push_back(next);
    IndivRec r;
    ReadIndiv(run, kIndiv1, next, r);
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
      ReadIndiv(run, kIndiv1, youngerSibling, younger);
  }
  if (younger.Rin <= 0) {
    child.NextOlder = marr1.LastChild;
    WriteIndiv(run, kIndiv1, child.Rin, child);
    marr1.LastChild = child.Rin;
    return;
  }
  // Between the younger sibling and the one it pointed at; the child first, so that
  // the chain never points at a record not yet linked on.
  child.NextOlder = younger.NextOlder;
  WriteIndiv(run, kIndiv1, child.Rin, child);
  younger.NextOlder = child.Rin;
  WriteIndiv(run, kIndiv1, younger.Rin, younger);
}

namespace {

// A refused or damaged family: documented, marked declined and counted.
void declineFamily(Run& run, int16_t mrin2, const std::string& why) {
  doc(run, "* Family wasn't Added:  Source #2, MRIN #" + NumText(mrin2) + ": " + why);
  run.match.MarrCmpd.Set(mrin2, kDeclined);
  CountUp(run.counters.NumMarrCompared2);
}

// The Source #2 children of a new family, oldest first, each as the person Source #1
// has (inserted) or as a new one; each linked as the youngest so far.
void addChildren(Run& run, MarrRec& newMarr, std::string_view couple, const std::vector<IndivRec>& kids2,
                 std::vector<IndivRec>& kids1) {
  for (auto child2 = kids2.rbegin(); child2 != kids2.rend(); ++child2) {
    IndivRec k;
    if (CounterpartInSource1(run, *child2, true, k)) {
      if (k.ParentMrin > 0) {
        DisplayErrorG(run, 15, "Child #1 is already in a Marriage in AddFamily ");
        continue;
      }
      k.ParentMrin = newMarr.Mrin;
      DocInsertIndiv(run, "Child", k, newMarr);
      LinkChild(run, k, newMarr, 0);
      kids1.push_back(k);
    } else {
      if (AddChild(run, 1, k, *child2, newMarr, couple)) kids1.push_back(k);
    }
  }
}

}  // namespace

AddedFamily AddFamily(Run& run, int16_t row, const MarrRec& marr2, std::string_view couple,
                      const FamilyMembers& members2) {
  Trace trace(run, "AddFamily");
  AddedFamily result;
  const std::string coupleText(couple);
  if (run.merge.DamagedMarr2.count(marr2.Mrin) > 0) {
    // Its links were found damaged before the run: copying it would copy the damage.
    LogLine(run, "Source #2, MRIN #" + NumText(marr2.Mrin) + " is damaged: the family is not copied into Source #1");
    declineFamily(run, marr2.Mrin, coupleText + " is damaged");
    return result;
  }
  const std::string what = "Add: Source #2, MRIN #" + NumText(marr2.Mrin) + ", To: Source #1";
  const bool yes = run.merge.Aut0 == 1 || run.settings.CompareMode == 1 ||
                   Decide(
                       run,
                       {DecisionKind::AddFamily, marr2.Mrin, 0, false, PersonPrint(run, members2.father),
                        PersonPrint(run, members2.mother), coupleText},
                       [&] {
                         return askYesNo(run, row, " Add Family ", {coupleText, what});
                       },
                       "Add Family: " + coupleText + ": " + what)
                       .yes;
  if (!yes) {
    declineFamily(run, marr2.Mrin, coupleText + " to Source #1");
    return result;
  }

  MarrRec& newMarr = result.marr;
  FamilyMembers& members1 = result.members1;
  newMarr = marr2;
  newMarr.Mrin = MarrRecNumber(run);
  newMarr.Husband = newMarr.Wife = newMarr.LastChild = 0;
  newMarr.HusbNextMrin = newMarr.WifeNextMrin = 0;
  // The members are added without questions and without the editor.
  const ScopedValue automatic(run.merge.Aut0, int16_t{1});

  if (CounterpartInSource1(run, members2.father, false, members1.father))
    linkExistingParent(run, kFather, 12, "Father #1 is already in another Marriage, Add to Marriage anyway?",
                       members1.father, newMarr, marr2.Mrin);
  else AddFather(run, 19, members1.father, members2.father, newMarr, couple);

  if (CounterpartInSource1(run, members2.mother, false, members1.mother))
    linkExistingParent(run, kMother, 15, "Mother #1 is already in another Marriage, Add to Marriage anyway?",
                       members1.mother, newMarr, marr2.Mrin);
  else AddMother(run, row, members1.mother, members2.mother, newMarr, couple);

  addChildren(run, newMarr, couple, members2.kids, members1.kids);

  doc(run, "* Added Family:  Source #2, MRIN #" + NumText(marr2.Mrin) + ": " + coupleText + " as Source #1, MRIN #" +
               NumText(newMarr.Mrin));
  result.added = true;
  CountUp(run.counters.MRINAddedCtr);
  CountUp(run.counters.NumMarrCompared2);
  run.match.MarrCmpd.Set(marr2.Mrin, newMarr.Mrin);
  return result;
}

void WriteFamily(Run& run, const MarrRec& marr1, const MarrRec& asRead) {
  if (marr1.Mrin > 0 && !(marr1 == asRead)) WriteMarrg(run, kMarr1, marr1.Mrin, marr1);
}

}  // namespace kl
