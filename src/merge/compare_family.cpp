#include "merge/compare_family.h"

#include <algorithm>

#include "core/entry_list.h"
#include "core/run.h"
#include "match/cross_ref.h"
#include "match/family_queries.h"
#include "match/family_stack.h"
#include "match/manual_match.h"
#include "match/match_state.h"
#include "merge/add_records.h"
#include "merge/change_notes.h"
#include "merge/compare_indiv.h"
#include "merge/compare_marriage.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/journal.h"
#include "paf/names.h"
#include "report/doc.h"
#include "report/format.h"
#include "report/log.h"
#include "screens/record_screens.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/toolkit.h"

namespace kl {

namespace {

constexpr size_t kNameCut = 70;

void familyScreen(Run& run, std::string_view dirct) {
  FamilyScreenFrame(run, dirct, run.settings.ColText);
  if (run.settings.DisplayFreeMemory == 1) ShowFreeMemory(run);
}

// One family pair as the step works on it: read from both sources, then changed in
// memory as its members are paired, compared or added. The Source #1 marriage is
// written once, by WriteFamily, when the step is done with it.
struct Family {
  int16_t descend = 0;
  std::string name;  // the Source #2 couple, as the windows and the log show it
  MarrRec marr1, marr2;
  IndivRec husband1, wife1, husband2, wife2;
  int16_t n1 = 0, n2 = 0;  // Kids1(1..N1), Kids2(1..N2): youngest first
  std::vector<IndivRec> kids1, kids2;
  FamilyChanges changes;
};

// What tells the mother step from the father step.
struct ParentStep {
  const char* routine;
  const char* errorText;    // "Different Mothers, MRIN's Source #1:"
  const char* warningTail;  // after the name in the warning
  const char* changeText;   // " as Mother "
  bool (*add)(Run&, int16_t, IndivRec&, const IndivRec&, MarrRec&, std::string_view);
  IndivRec Family::*parent1;
  IndivRec Family::*parent2;
};

constexpr ParentStep kMotherStep{"CompareAddMother",
                                 "Different Mothers, MRIN's Source #1:",
                                 " have already been changed.  You must edit them. ",
                                 " as Mother ",
                                 &AddMother,
                                 &Family::wife1,
                                 &Family::wife2};
constexpr ParentStep kFatherStep{
    "CompareAddFather",
    "Different Fathers, MRIN's Source #1:",
    " have already been changed.  Changes to his wife will also have to be removed.  See log file.",
    " as Father ",
    &AddFather,
    &Family::husband1,
    &Family::husband2};

// The mother (father) of the pair: compared when paired, added when Source #1 has
// none (to the marriage in memory). False when the two are different persons: the
// rest of the family must not be processed.
bool compareAddParent(Run& run, const ParentStep& step, Family& f) {
  Trace trace(run, step.routine);
  IndivRec& parent1 = f.*step.parent1;
  const IndivRec& parent2 = f.*step.parent2;
  if (parent2.Rin <= 0) return true;  // Source #2 has no such parent
  std::vector<IndivRec> list{parent1};
  const std::string name2 = IndivName(run, parent2, 1);
  int16_t result = 0;
  if (parent1.Rin > 0) CrossRefIndiv(run, parent2, name2, 1, list, result, 1);

  bool done = false;
  bool ok = true;
  if (result > 0) {
    CompMergeIndiv(run, list[0], parent2, name2);
    done = true;
  } else if (parent1.Rin > 0) {
    DisplayErrorG(run, 17, step.errorText + NumText(f.marr1.Mrin) + " & " + "Source #2:" + NumText(f.marr2.Mrin));
    DisplayWarning(run, 10,
                   "The rest of this family will not be processed.  The notes for " + name2 + step.warningTail);
    ok = false;
  } else {
    done = step.add(run, 19, list[0], parent2, f.marr1, f.name);
    if (done) {
      f.changes.changed = 1;
      f.changes.text += "Added " + name2 + step.changeText;
    }
  }
  if (done && parent2.ParentMrin != 0) Push(run, list[0].ParentMrin, parent2.ParentMrin);
  parent1 = list[0];
  return ok;
}

// Where Kids2 entry I belongs in the Source #1 family: just older than the
// counterpart of its nearest younger Source #2 sibling that the family has (the
// younger ones are dealt with first). 0 = as the youngest.
int16_t youngerSiblingIn(Run& run, const MarrRec& marr1Rec, const std::vector<IndivRec>& kids2, int16_t i) {
  const std::vector<int16_t> chain = ChildChain(run, marr1Rec);
  for (int16_t j = static_cast<int16_t>(i - 1); j >= 1; --j) {
    const int16_t rin1 = run.match.IndivCmpd[kids2[static_cast<size_t>(j - 1)].Rin];
    if (rin1 > 0 && std::find(chain.begin(), chain.end(), rin1) != chain.end()) return rin1;
  }
  return 0;
}

// A child the family gained: kept with the other Source #1 children while the list has
// room, so that later Source #2 children are compared with it as well.
void keepChild(Run& run, int16_t& n1, std::vector<IndivRec>& kids1, const IndivRec& child, const std::string& name2,
               const char* what) {
  if (n1 < run.settings.ChildrenWithMarriage) {
    StoreEntry(kids1, ++n1, child);
    return;
  }
  DisplayWarning(run, 10,
                 " The Number of children in this marriages is larger than 'NUMBER OF CHILDREN WITH MARRIAGE' "
                 "in the 'VARK.DEF' file; " +
                     name2 + " was " + what + " but is not compared with the other children ");
}

// One spouse is known in Source #1 and the other is not, by the exact tests (a person
// without dates, say): the other may still be the spouse of one of the known one's
// marriages there. Those spouses are the candidates of the usual pairing; returns the
// marriage of the one paired, 0 when none was.
int16_t marriageWithSpouseOf(Run& run, const IndivRec& known1, bool knownIsHusband, const IndivRec& other2) {
  std::vector<MarrRec> marriages;
  int16_t count = 0;
  if (knownIsHusband) HusbandsOther(run, known1, kMarr1, kIndiv1, count, marriages);
  else WifesOther(run, known1, kMarr1, kIndiv1, count, marriages);
  std::vector<IndivRec> spouses;
  std::vector<int16_t> mrins;
  for (size_t k = 0; k < std::min<size_t>(static_cast<size_t>(std::max<int16_t>(count, 0)), marriages.size()); ++k) {
    const int16_t rin = knownIsHusband ? marriages[k].Wife : marriages[k].Husband;
    if (rin <= 0) continue;
    spouses.emplace_back();
    ReadIndiv(run, kIndiv1, rin, spouses.back());
    mrins.push_back(marriages[k].Mrin);
  }
  if (spouses.empty()) return 0;
  const std::vector<IndivRec> asListed = spouses;
  int16_t result = 0;
  CrossRefIndiv(run, other2, IndivName(run, other2, 1), static_cast<int16_t>(spouses.size()), spouses, result, 0);
  if (result <= 0) return 0;
  for (size_t k = 0; k < asListed.size(); ++k)
    if (asListed[k].Rin == spouses[static_cast<size_t>(result - 1)].Rin) return mrins[k];
  return 0;
}

// Each Source #2 child in list order (youngest first): compared with its Source #1
// counterpart among Kids1 or added to the marriage (in memory). Added children are
// kept with Kids1 while the list has room (NUMBER OF CHILDREN WITH MARRIAGE); one
// that does not fit is still added, with a counted warning.
void compareAddChildren(Run& run, Family& f) {
  Trace trace(run, "CompareAddChildren");
  const int16_t count2 = static_cast<int16_t>(std::clamp<size_t>(f.n2 < 0 ? 0 : f.n2, 0, f.kids2.size()));
  auto gained = [&](const IndivRec& k, const std::string& name2, const char* what, const char* phrase) {
    keepChild(run, f.n1, f.kids1, k, name2, what);
    f.changes.changed = 1;
    f.changes.text += phrase + name2 + " as a Child, ";
  };
  // A Source #1 person without parents who is this child: put into the family.
  auto insert = [&](IndivRec& k, int16_t i, const std::string& name2) {
    DocInsertIndiv(run, "Child", k, f.marr1);
    LinkChild(run, k, f.marr1, youngerSiblingIn(run, f.marr1, f.kids2, i));
    gained(k, name2, "inserted", "Inserted ");
  };
  auto descendFrom = [&](const IndivRec& c, int16_t ownMrin1) {
    if (f.descend == 1 && c.OwnMrin != 0) Push(run, ownMrin1, c.OwnMrin);
  };
  for (int16_t i = 1; i <= count2; ++i) {
    const IndivRec& c = f.kids2[static_cast<size_t>(i - 1)];
    const int16_t x = run.match.IndivCmpd[c.Rin];
    if (x > 0) {  // compared before, through another family
      IndivRec k;
      ReadIndiv(run, kIndiv1, x, k);
      if (k.ParentMrin == 0 && IsIndividual(k)) insert(k, i, IndivName(run, c, 1));
      if (f.descend == 1 && c.OwnMrin > 0) ChkChildMultMargPush(run, c);
      continue;
    }
    if (x < 0) {
      DisplayErrorG(run, 15, "Child Cross-Refferance is Negitive in 'CompareAddChildren'");
      continue;
    }
    const std::string name2 = IndivName(run, c, 1);
    int16_t result = 0;
    CrossRefIndiv(run, c, name2, f.n1, f.kids1, result, 0);
    if (result > 0) {
      IndivRec& k1 = f.kids1[static_cast<size_t>(result - 1)];
      CompMergeIndiv(run, k1, c, name2);
      descendFrom(c, k1.OwnMrin);
      continue;
    }
    IndivRec k;
    if (CounterpartInSource1(run, c, true, k)) {
      insert(k, i, name2);
      descendFrom(c, k.OwnMrin);
      continue;
    }
    if (!AddChild(run, 1, k, c, f.marr1, f.name, youngerSiblingIn(run, f.marr1, f.kids2, i))) continue;
    gained(k, name2, "added", "Added ");
    descendFrom(c, 0);
  }
}

// The popped pair names no Source #1 family, but the couple may be married there
// already (a childless marriage, or one reached first from the other side): then
// that marriage is this family, never a second one of the same couple. Husband1 /
// Wife1 receive the Source #1 counterparts found, Marr1 that marriage. Marr2: the
// popped Source #2 MRIN.
void findCoupleMarriage(Run& run, int16_t marr2, Family& f) {
  const IndivRec &husband2 = f.husband2, &wife2 = f.wife2;
  IndivRec &husband1 = f.husband1, &wife1 = f.wife1;
  const bool haveHusband = husband2.Rin > 0 && CounterpartInSource1(run, husband2, false, husband1);
  const bool haveWife = wife2.Rin > 0 && CounterpartInSource1(run, wife2, false, wife1);
  int16_t existing = 0;
  if ((haveHusband || haveWife) && haveHusband == (husband2.Rin > 0) && haveWife == (wife2.Rin > 0))
    existing = MarriageOfCouple(run, husband1, wife1);
  else if (haveHusband && wife2.Rin > 0 && !haveWife) existing = marriageWithSpouseOf(run, husband1, true, wife2);
  else if (haveWife && husband2.Rin > 0 && !haveHusband) existing = marriageWithSpouseOf(run, wife1, false, husband2);
  if (existing > 0) {
    ReadMarrg(run, kMarr1, existing, f.marr1);
    std::string text = "  Source #2, MRIN #" + NumText(marr2) + ": " + f.name +
                       " is the couple's marriage Source #1, MRIN #" + NumText(existing);
    PrtText2DocFile(run, text, 75);
  }
}

// Descending: the marriages of the Source #2 children already in Source #1.
void pushChildMarriages(Run& run, int16_t n2, const std::vector<IndivRec>& kids2) {
  for (int16_t i = 1; i <= n2; ++i) {
    const IndivRec& c = kids2[static_cast<size_t>(i - 1)];
    if (c.OwnMrin > 0 && run.match.IndivCmpd[c.Rin] > 0) ChkChildMultMargPush(run, c);
  }
}

// The family as Source #1 has it: its members paired, compared or added, then its
// marriage compared.
void compareFamily(Run& run, Family& f) {
  ReadIndiv(run, kIndiv1, f.marr1.Husband, f.husband1);
  ReadIndiv(run, kIndiv1, f.marr1.Wife, f.wife1);
  GetChildren(run, kIndiv1, f.marr1, f.n1, f.kids1);
  DisplayFamily(run, 4, 1, f.marr1.Mrin, f.husband1, f.wife1, f.n1, f.kids1);

  const MarrRec asRead = f.marr1;
  // A mother added before a father who is another person names this marriage as her
  // own: the marriage is written to name her too, although the rest of the family is
  // left alone.
  if (compareAddParent(run, kMotherStep, f) && compareAddParent(run, kFatherStep, f)) {
    compareAddChildren(run, f);
    run.match.MarrCmpd.Set(f.marr2.Mrin, static_cast<int16_t>(-f.marr1.Mrin));
    CompMergeMarriage(run, f.marr1, f.husband1, f.wife1, f.marr2, f.changes);
  }
  WriteFamily(run, f.marr1, asRead);
}

// The family is not in Source #1: what is known of it there is shown and it is
// offered for adding.
void addFamily(Run& run, Family& f) {
  for (int16_t i = 1; i <= f.n2; ++i) {
    const int16_t rin1 = run.match.IndivCmpd[f.kids2[static_cast<size_t>(i - 1)].Rin];
    if (rin1 <= 0) continue;
    IndivRec k;
    ReadIndiv(run, kIndiv1, rin1, k);
    StoreEntry(f.kids1, ++f.n1, k);
  }
  DisplayFamily(run, 4, 1, 0, f.husband1, f.wife1, f.n1, f.kids1);

  const size_t n2 = std::clamp<size_t>(static_cast<size_t>(std::max<int16_t>(f.n2, 0)), 0, f.kids2.size());
  const auto kids2 = f.kids2.begin();
  const FamilyMembers members2{f.husband2, f.wife2, {kids2, kids2 + static_cast<std::ptrdiff_t>(n2)}};
  const AddedFamily added = AddFamily(run, 20, f.marr2, f.name, members2);
  if (added.added) {
    WriteFamily(run, added.marr, MarrRec{});
    if (f.wife2.ParentMrin > 0) Push(run, added.members1.mother.ParentMrin, f.wife2.ParentMrin);
    if (f.husband2.ParentMrin > 0) Push(run, added.members1.father.ParentMrin, f.husband2.ParentMrin);
  }
  if (f.descend == 1) pushChildMarriages(run, f.n2, f.kids2);
}

}  // namespace

void CompMergFamily(Run& run, std::string_view dirct, int16_t marr1, int16_t marr2, int16_t descend) {
  Trace trace(run, "CompMergFamily");
  Family f;
  f.descend = descend;
  ReadMarrg(run, kMarr2, marr2, f.marr2);
  f.name = MarriageNames(run, kIndiv2, f.marr2.Husband, f.marr2.Wife).substr(0, kNameCut);
  NameCrossMarriag(run, f.marr2);
  if (f.marr2.Mrin <= 0) return;
  // A popped number beyond the end of a file (a damaged link) would read as an empty
  // record, and a Source #1 one would then be written past the file's last record.
  if (marr2 > run.paf.NumMarr2 || marr1 > run.paf.NumMarr1) {
    NoteDamage(run);
    DisplayErrorG(run, 15,
                  "MRIN's Source #1:" + NumText(marr1) + " & Source #2:" + NumText(marr2) +
                      " beyond the end of MARR2.DAT in CompMergFamily");
    return;
  }

  familyScreen(run, dirct);
  ReadIndiv(run, kIndiv2, f.marr2.Husband, f.husband2);
  NameCrossIndiv(run, f.husband2);
  ReadIndiv(run, kIndiv2, f.marr2.Wife, f.wife2);
  NameCrossIndiv(run, f.wife2);
  GetChildren(run, kIndiv2, f.marr2, f.n2, f.kids2);
  DisplayFamily(run, 4, 40, f.marr2.Mrin, f.husband2, f.wife2, f.n2, f.kids2);

  ReadMarrg(run, kMarr1, marr1, f.marr1);
  if (f.marr1.Mrin <= 0) findCoupleMarriage(run, marr2, f);
  if (f.marr1.Mrin > 0) compareFamily(run, f);
  else addFamily(run, f);
}

}  // namespace kl
