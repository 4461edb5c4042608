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
#include "merge/compare_indiv.h"
#include "merge/change_notes.h"
#include "merge/compare_marriage.h"
#include "paf/indiv.h"
#include "paf/journal.h"
#include "paf/names.h"
#include "report/doc.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "screens/record_screens.h"
#include "ui/toolkit.h"

namespace kl {

namespace {

constexpr size_t kNameCut = 70;

// Missing files and paths met while a family runs are reported and the failed step
// skipped instead of ending the program; the caller's setting comes back afterwards.
class ErrorTrapScope {
 public:
  explicit ErrorTrapScope(Run& run) : flag_(run.ctl.ErrorTrapActive), saved_(flag_) { flag_ = true; }
  ~ErrorTrapScope() { flag_ = saved_; }
  ErrorTrapScope(const ErrorTrapScope&) = delete;
  ErrorTrapScope& operator=(const ErrorTrapScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

void familyScreen(Run& run, std::string_view dirct) {
  FamilyScreenFrame(run, dirct, run.settings.ColText);
  if (run.settings.DisplayFreeMemory == 1) ShowFreeMemory(run);
}

// What tells the mother step from the father step.
struct ParentStep {
  const char* routine;
  const char* errorText;    // "Different Mothers, MRIN's Source #1:"
  const char* warningTail;  // after the name in the warning
  const char* changeText;   // " as Mother "
  void (*add)(Run&, int16_t, IndivRec&, const IndivRec&, MarrRec&, std::string_view, int16_t&);
};

constexpr ParentStep kMotherStep{"CompareAddMother", "Different Mothers, MRIN's Source #1:",
                                 " have already been changed.  You must edit them. ", " as Mother ", &AddMother};
constexpr ParentStep kFatherStep{
    "CompareAddFather", "Different Fathers, MRIN's Source #1:",
    " have already been changed.  Changes to his wife will also have to be removed.  See log file.", " as Father ",
    &AddFather};

void compareAddParent(Run& run, const ParentStep& step, IndivRec& parent1, const IndivRec& parent2,
                      MarrRec& marr1Rec, const MarrRec& marr2Rec, std::string_view familyName, int16_t& changed,
                      std::string& changes, int16_t& ok) {
  Trace trace(run, step.routine);
  if (parent2.Rin <= 0) {  // Source #2 has no such parent
    ok = 1;
    return;
  }
  std::vector<IndivRec> list{parent1};
  const std::string name2 = IndivName(run, parent2, 1);
  int16_t result = 0;
  if (parent1.Rin > 0) CrossRefIndiv(run, parent2, name2, 1, list, result, 1);

  int16_t done = 0;
  if (result > 0) {
    CompMergeIndiv(run, list[0], parent2, name2);
    done = 1;
    ok = 1;
  } else if (parent1.Rin > 0) {
    DisplayErrorG(run, 17,
                  step.errorText + NumText(marr1Rec.Mrin) + " & " + "Source #2:" + NumText(marr2Rec.Mrin));
    DisplayWarning(run, 10,
                   "The rest of this family will not be processed.  The notes for " + name2 + step.warningTail);
    ok = 0;
  } else {
    step.add(run, 19, list[0], parent2, marr1Rec, familyName, done);
    if (done == 1) {
      changed = 1;
      changes += "Added " + name2 + step.changeText;
    }
    ok = 1;
  }
  if (done == 1 && parent2.ParentMrin != 0) Push(run, list[0].ParentMrin, parent2.ParentMrin);
  parent1 = list[0];
}

}  // namespace

void CompareAddMother(Run& run, IndivRec& wife1, const IndivRec& wife2, MarrRec& marr1Rec, const MarrRec& marr2Rec,
                      std::string_view familyName, int16_t& changed, std::string& changes, int16_t& ok) {
  compareAddParent(run, kMotherStep, wife1, wife2, marr1Rec, marr2Rec, familyName, changed, changes, ok);
}

void CompareAddFather(Run& run, IndivRec& husband1, const IndivRec& husband2, MarrRec& marr1Rec,
                      const MarrRec& marr2Rec, std::string_view familyName, int16_t& changed, std::string& changes,
                      int16_t& ok) {
  compareAddParent(run, kFatherStep, husband1, husband2, marr1Rec, marr2Rec, familyName, changed, changes, ok);
}

namespace {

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
                 "in the 'VARK.DEF' file; " + name2 + " was " + what + " but is not compared with the other children ");
}

// One spouse is known in Source #1 and the other is not, by the exact tests (a person
// without dates, say): the other may still be the spouse of one of the known one's
// marriages there. Those spouses are the candidates of the usual pairing; returns the
// marriage of the one paired, 0 when none was.
int16_t marriageWithSpouseOf(Run& run, const IndivRec& known1, bool knownIsHusband, const IndivRec& other2) {
  std::vector<MarrRec> marriages;
  int16_t count = 0;
  if (knownIsHusband)
    HusbandsOther(run, known1, fileno::Marr1, fileno::Indiv1, count, marriages);
  else
    WifesOther(run, known1, fileno::Marr1, fileno::Indiv1, count, marriages);
  std::vector<IndivRec> spouses;
  std::vector<int16_t> mrins;
  for (size_t k = 0; k < std::min<size_t>(static_cast<size_t>(std::max<int16_t>(count, 0)), marriages.size()); ++k) {
    const int16_t rin = knownIsHusband ? marriages[k].Wife : marriages[k].Husband;
    if (rin <= 0) continue;
    spouses.emplace_back();
    ReadIndiv(run, fileno::Indiv1, rin, spouses.back());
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

}  // namespace

void CompareAddChildren(Run& run, int16_t& n1, std::vector<IndivRec>& kids1, int16_t n2,
                        const std::vector<IndivRec>& kids2, MarrRec& marr1Rec, int16_t descend,
                        std::string_view familyName, int16_t& changed, std::string& changes) {
  Trace trace(run, "CompareAddChildren");
  const int16_t count2 = static_cast<int16_t>(std::clamp<size_t>(n2 < 0 ? 0 : n2, 0, kids2.size()));
  // A Source #1 person without parents who is this child: put into the family.
  auto insert = [&](IndivRec& k, int16_t i, const std::string& name2) {
    DocInsertIndiv(run, "Child", k, marr1Rec);
    LinkChild(run, k, marr1Rec, youngerSiblingIn(run, marr1Rec, kids2, i));
    keepChild(run, n1, kids1, k, name2, "inserted");
    changed = 1;
    changes += "Inserted " + name2 + " as a Child, ";
  };
  for (int16_t i = 1; i <= count2; ++i) {
    const IndivRec& c = kids2[static_cast<size_t>(i - 1)];
    const int16_t x = run.match.IndivCmpd[c.Rin];
    if (x > 0) {  // compared before, through another family
      IndivRec k;
      ReadIndiv(run, fileno::Indiv1, x, k);
      if (k.ParentMrin == 0 && IsIndividual(k)) insert(k, i, IndivName(run, c, 1));
      if (descend == 1 && c.OwnMrin > 0) ChkChildMultMargPush(run, c);
      continue;
    }
    if (x < 0) {
      DisplayErrorG(run, 15, "Child Cross-Refferance is Negitive in 'CompareAddChildren'");
      continue;
    }
    const std::string name2 = IndivName(run, c, 1);
    int16_t result = 0;
    CrossRefIndiv(run, c, name2, n1, kids1, result, 0);
    if (result > 0) {
      IndivRec& k1 = kids1[static_cast<size_t>(result - 1)];
      CompMergeIndiv(run, k1, c, name2);
      if (descend == 1 && c.OwnMrin != 0) Push(run, k1.OwnMrin, c.OwnMrin);
      continue;
    }
    IndivRec k;
    if (CounterpartInSource1(run, c, true, k)) {
      insert(k, i, name2);
      if (descend == 1 && c.OwnMrin != 0) Push(run, k.OwnMrin, c.OwnMrin);
      continue;
    }
    IndivRec newRec;
    int16_t done = 0;
    AddChild(run, 1, newRec, c, marr1Rec, familyName, done, youngerSiblingIn(run, marr1Rec, kids2, i));
    if (done != 1) continue;
    keepChild(run, n1, kids1, newRec, name2, "added");
    changed = 1;
    changes += "Added " + name2 + " as a Child, ";
    if (descend == 1 && c.OwnMrin != 0) Push(run, 0, c.OwnMrin);
  }
}

namespace {

// The popped pair names no Source #1 family, but the couple may be married there
// already (a childless marriage, or one reached first from the other side): then
// that marriage is this family, never a second one of the same couple. Husband1 /
// Wife1 receive the Source #1 counterparts found, Marr1Rec that marriage.
void findCoupleMarriage(Run& run, int16_t marr2, const std::string& familyName, const IndivRec& husband2,
                        const IndivRec& wife2, IndivRec& husband1, IndivRec& wife1, MarrRec& marr1Rec) {
  const bool haveHusband = husband2.Rin > 0 && CounterpartInSource1(run, husband2, false, husband1);
  const bool haveWife = wife2.Rin > 0 && CounterpartInSource1(run, wife2, false, wife1);
  int16_t existing = 0;
  if ((haveHusband || haveWife) && haveHusband == (husband2.Rin > 0) && haveWife == (wife2.Rin > 0))
    existing = MarriageOfCouple(run, husband1, wife1);
  else if (haveHusband && wife2.Rin > 0 && !haveWife)
    existing = marriageWithSpouseOf(run, husband1, true, wife2);
  else if (haveWife && husband2.Rin > 0 && !haveHusband)
    existing = marriageWithSpouseOf(run, wife1, false, husband2);
  if (existing > 0) {
    ReadMarrg(run, fileno::Marr1, existing, marr1Rec);
    std::string text = "  Source #2, MRIN #" + NumText(marr2) + ": " + familyName +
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

}  // namespace

void CompMergFamily(Run& run, std::string_view dirct, int16_t marr1, int16_t marr2, int16_t descend) {
  Trace trace(run, "CompMergFamily");
  ErrorTrapScope trap(run);

  std::vector<IndivRec> kids1, kids2;
  MarrRec marr2Rec;
  ReadMarrg(run, fileno::Marr2, marr2, marr2Rec);
  const std::string familyName = MarriageNames(run, 4, marr2Rec.Husband, marr2Rec.Wife).substr(0, kNameCut);
  NameCrossMarriag(run, marr2Rec);
  if (marr2Rec.Mrin <= 0) return;
  // A popped number beyond the end of a file (a damaged link) would read as an empty
  // record, and a Source #1 one would then be written past the file's last record.
  if (marr2 > run.paf.NumMarr2 || marr1 > run.paf.NumMarr1) {
    NoteDamage(run);
    DisplayErrorG(run, 15, "MRIN's Source #1:" + NumText(marr1) + " & Source #2:" + NumText(marr2) +
                               " beyond the end of MARR2.DAT in CompMergFamily");
    return;
  }

  familyScreen(run, dirct);
  int16_t changed = 0;
  std::string changes;
  int16_t n1 = 0, n2 = 0;

  IndivRec husband2, wife2;
  ReadIndiv(run, fileno::Indiv2, marr2Rec.Husband, husband2);
  NameCrossIndiv(run, husband2);
  ReadIndiv(run, fileno::Indiv2, marr2Rec.Wife, wife2);
  NameCrossIndiv(run, wife2);
  GetChildren(run, fileno::Indiv2, marr2Rec, n2, kids2);
  DisplayFamily(run, 4, 40, marr2Rec.Mrin, husband2, wife2, n2, kids2);

  MarrRec marr1Rec;
  ReadMarrg(run, fileno::Marr1, marr1, marr1Rec);
  IndivRec husband1, wife1;
  if (marr1Rec.Mrin <= 0) findCoupleMarriage(run, marr2, familyName, husband2, wife2, husband1, wife1, marr1Rec);

  if (marr1Rec.Mrin > 0) {
    ReadIndiv(run, fileno::Indiv1, marr1Rec.Husband, husband1);
    ReadIndiv(run, fileno::Indiv1, marr1Rec.Wife, wife1);
    GetChildren(run, fileno::Indiv1, marr1Rec, n1, kids1);
    DisplayFamily(run, 4, 1, marr1Rec.Mrin, husband1, wife1, n1, kids1);

    const MarrRec asRead = marr1Rec;
    int16_t ok = 0;
    CompareAddMother(run, wife1, wife2, marr1Rec, marr2Rec, familyName, changed, changes, ok);
    if (ok == 0) return;
    CompareAddFather(run, husband1, husband2, marr1Rec, marr2Rec, familyName, changed, changes, ok);
    if (ok == 0) {
      // A mother added just before names this marriage as her own: the marriage must
      // name her too, although the rest of the family is left alone.
      if (!(marr1Rec == asRead)) WriteMarrg(run, fileno::Marr1, marr1Rec.Mrin, marr1Rec);
      return;
    }
    CompareAddChildren(run, n1, kids1, n2, kids2, marr1Rec, descend, familyName, changed, changes);
    run.match.MarrCmpd.Set(marr2, static_cast<int16_t>(-marr1Rec.Mrin));
    CompMergeMarriage(run, marr1Rec, husband1, wife1, marr2Rec, changed, changes);
    return;
  }

  // The family is not in Source #1: assemble what is known of it there and offer it.
  for (int16_t i = 1; i <= n2; ++i) {
    const int16_t rin1 = run.match.IndivCmpd[kids2[static_cast<size_t>(i - 1)].Rin];
    if (rin1 <= 0) continue;
    IndivRec k;
    ReadIndiv(run, fileno::Indiv1, rin1, k);
    StoreEntry(kids1, ++n1, k);
  }
  DisplayFamily(run, 4, 1, 0, husband1, wife1, n1, kids1);

  int16_t added = 0;
  AddFamily(run, 20, marr1Rec, marr2Rec, familyName, husband1, wife1, n1, kids1, husband2, wife2, n2, kids2, added);
  if (added == 1) {
    if (wife2.ParentMrin > 0) Push(run, wife1.ParentMrin, wife2.ParentMrin);
    if (husband2.ParentMrin > 0) Push(run, husband1.ParentMrin, husband2.ParentMrin);
  }
  if (descend == 1) pushChildMarriages(run, n2, kids2);
}

}  // namespace kl
