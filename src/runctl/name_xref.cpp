#include "runctl/name_xref.h"

#include <string>
#include <utility>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/files.h"
#include "paf/names.h"
#include "report/format.h"
#include "runctl/progress.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/toolkit.h"

namespace kl {

namespace {

// The names do not fit the tables: the counted error, "Can't Continue" and the end.
[[noreturn]] void TooManyNames(Run& run, int32_t needed) {
  DisplayErrorG(run, 2, " Change so MAX NAME SIZE in 'VARK.DEF' is larger than " + NumText(needed));
  run.console.locate(24, 1);
  run.console.print("Can't Continue");
  throw ProgramEnd{1, "MAX NAME SIZE is too small for the names of the two databases"};
}

// Adding names to a tree whose links cannot be trusted could make it worse: stop.
[[noreturn]] void DamagedTree(Run& run, int16_t node) {
  DisplayErrorG(run, 2, " Damaged NAME2.DAT of Source #1, a bad link at name #" + NumText(node) + " ");
  run.console.locate(24, 1);
  run.console.print("Can't Continue");
  throw ProgramEnd{1, "the name file of Source #1 is damaged"};
}

// The bars are drawn and the trap keys seen to at every 64th name, at the first and
// the last, and before anything else can show (an added name, a damaged tree): the
// terminal takes a frame only every few dozen milliseconds, so counts drawn at every
// name would only be overdrawn unseen, and each look for keys asks the terminal.
constexpr int kStepEvery = 64;
bool StepPoint(int i, int total) { return i == 1 || i == total || i % kStepEvery == 0; }

}  // namespace

namespace {

// Links (node) gives the two links of a node below Size.
template <class Links>
int16_t damagedNode(size_t size, Links links, int16_t count) {
  if (count <= 0) return 0;
  if (size <= static_cast<size_t>(count)) return 1;
  std::vector<bool> reached(static_cast<size_t>(count) + 1, false);
  std::vector<int16_t> todo{1};
  reached[1] = true;
  while (!todo.empty()) {
    const int16_t node = todo.back();
    todo.pop_back();
    const auto [l, g] = links(node);
    for (int16_t next : {l, g}) {
      if (next == 0) continue;
      if (next < 0 || next > count || reached[static_cast<size_t>(next)]) return node;
      reached[static_cast<size_t>(next)] = true;
      todo.push_back(next);
    }
  }
  return 0;
}

}  // namespace

int16_t DamagedNameNode(std::span<const int16_t> less, std::span<const int16_t> greater, int16_t count) {
  auto links = [&](int16_t n) { return std::pair{less[static_cast<size_t>(n)], greater[static_cast<size_t>(n)]}; };
  return damagedNode(std::min(less.size(), greater.size()), links, count);
}

void CrossRefNames(Run& run, int16_t restartRequested) {
  RoutineName routine(run, "CrossRefNames");
  PafState& paf = run.paf;
  Console& con = run.console;
  const int16_t maxNames = run.settings.MaxNameSize;

  // NameLess / NameGreater: working copies of the links, only while this runs, each
  // with the upper-cased key of its NameTable entry made once rather than at every visit.
  std::vector<NameNode> tree(static_cast<size_t>(std::max<int16_t>(maxNames, 0)) + 1);
  if (run.settings.DisplayFreeMemory) ShowFreeMemory(run);

  if (paf.NumNames1 > maxNames || paf.NameTable.size() < tree.size()) TooManyNames(run, paf.NumNames1);

  std::string text;
  int16_t l = 0, g = 0;
  for (int n = 1; n <= paf.NumNames1; ++n) {
    const auto i = static_cast<int16_t>(n);
    const bool step = StepPoint(n, paf.NumNames1);
    if (step) ProgressBar(run, 16, 2, i, paf.NumNames1);
    RdName(run, fileno::Name1, i, l, text, g);
    StoreNameText(run, i, text);
    tree[static_cast<size_t>(i)] = {MakeTableKey(paf.NameTable[static_cast<size_t>(i)]), {l, g}};
    if (step) con.checkTraps();
  }

  if (restartRequested == 1) {
    ProgressBar(run, 16, 41, paf.NumNames2, paf.NumNames2);
  } else {
    if (const int16_t bad = damagedNode(
            tree.size(), [&](int16_t n) { return std::pair{tree[size_t(n)].link[0], tree[size_t(n)].link[1]}; },
            paf.NumNames1)) DamagedTree(run, bad);
    if (paf.NumNames2 > 0 && paf.NameCross.size() <= static_cast<size_t>(paf.NumNames2))
      TooManyNames(run, paf.NumNames2);

    FunKey(run, 3, 0);
    for (int k = 1; k <= paf.NumNames2; ++k) {
      const auto i = static_cast<int16_t>(k);
      const bool step = StepPoint(k, paf.NumNames2);
      if (step) ProgressBar(run, 16, 41, i, paf.NumNames2);
      RdName(run, fileno::Name2, i, l, text, g);
      const NameSearch s = SearchNameTree(tree, paf.NumNames1, text);
      if (!step && s.found == 0) ProgressBar(run, 16, 41, i, paf.NumNames2);
      if (s.damaged) DamagedTree(run, s.badNode);
      if (s.found > 0) {
        paf.NameCross[static_cast<size_t>(i)] = s.found;
      } else {
        ++run.counters.NameAddedCtr;
        // Counted wide: a full table must stop here, not wrap to a negative number.
        const int32_t added = int32_t(paf.NumNames1) + 1;
        if (added > maxNames) {
          paf.NumNames1 = static_cast<int16_t>(added > INT16_MAX ? INT16_MAX : added);
          TooManyNames(run, added);
        }
        const int16_t n = static_cast<int16_t>(added);
        paf.NumNames1 = n;
        StoreNameText(run, n, text);
        tree[static_cast<size_t>(n)] = {MakeTableKey(paf.NameTable[static_cast<size_t>(n)]), {0, 0}};
        WriteName(run, fileno::Name1, n, 0, text, 0);
        WriteFile(run, fileno::Name1, n, paf.FirstDeleted[fileno::Name1]);
        paf.NameCross[static_cast<size_t>(i)] = n;
        // The first name of an empty file is the root: it has no parent to link.
        if (s.parent > 0) {
          tree[static_cast<size_t>(s.parent)].link[s.onLess ? 0 : 1] = n;
          int16_t pl = 0, pg = 0;
          std::string ptext;
          RdName(run, fileno::Name1, s.parent, pl, ptext, pg);
          WriteName(run, fileno::Name1, s.parent, s.onLess ? n : pl, ptext, s.onLess ? pg : n);
        }
      }
      if (step) con.checkTraps();
    }
    FunKey(run, 3, 1);
  }

  CloseDataFile(run, fileno::Name1);
  CloseDataFile(run, fileno::Name2);
}

}  // namespace kl
