#include "runctl/name_xref.h"

#include <algorithm>
#include <array>
#include <optional>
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

// Links (node) gives the two links of a node below Size.
template <class Links>
int16_t damagedNode(size_t size, Links links, int16_t count) {
  if (count <= 0) return 0;
  if (size <= static_cast<size_t>(count)) return 1;
  // First a look in file order, much quicker than the walk: every link in range, none
  // to the root and no node linked twice make a sound tree, which the walk would pass.
  std::vector<uint8_t> linked(static_cast<size_t>(count) + 1, 0);
  bool sound = true;
  for (int16_t node = 1; node <= count && sound; ++node) {
    const auto [l, g] = links(node);
    for (int16_t next : {l, g}) {
      if (next == 0) continue;
      if (next < 2 || next > count || linked[static_cast<size_t>(next)]++) sound = false;
    }
  }
  if (sound) return 0;
  // The walk from the root names the node whose link cannot be followed.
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

// Answers for the Source #2 names just ahead, looked up side by side (so that their
// reads of the tree overlap) from the bytes the read cache holds already: no read of
// the file is moved. An answer serves only the very text read later, brought up to
// date for the names added since it was found.
class LookAhead {
 public:
  static constexpr int kNames = 64;

  // Names From..Last of file 8, as far as the cache holds them.
  void fill(Run& run, int16_t from, int16_t last, const NameTree& tree, int16_t count) {
    first_ = from;
    held_ = 0;
    NameImage img{};
    std::array<std::string_view, kNames> views;
    for (int i = from; i <= last && held_ < kNames; ++i) {
      if (!PeekRecord(run, kNames2, static_cast<int16_t>(i), img)) break;
      std::copy_n(img.begin() + 2, kNameTextLen, texts_[static_cast<size_t>(held_)].begin());
      views[static_cast<size_t>(held_)] = text(held_);
      ++held_;
    }
    const auto held = static_cast<size_t>(held_);
    SearchNameTree(tree, count, std::span(views).first(held), std::span(answers_).first(held));
    count_ = count;
  }
  bool holds(int16_t i) const { return i >= first_ && i - first_ < held_; }
  // The answer for name I read as Text, when it was looked up ahead.
  std::optional<NameSearch> take(int16_t i, std::string_view read, const NameTree& tree, int16_t count) const {
    if (!holds(i) || text(i - first_) != read) return std::nullopt;
    const NameSearch& s = answers_[static_cast<size_t>(i - first_)];
    return count == count_ ? s : ContinueNameSearch(tree, count, read, s);
  }

 private:
  std::string_view text(int k) const {
    return {reinterpret_cast<const char*>(texts_[static_cast<size_t>(k)].data()), kNameTextLen};
  }

  int16_t first_ = 0;
  int held_ = 0;
  std::array<std::array<uint8_t, kNameTextLen>, kNames> texts_{};
  std::array<NameSearch, kNames> answers_{};
  int16_t count_ = 0;  // the names of the tree when the answers were found
};

}  // namespace

void CrossRefNames(Run& run, int16_t restartRequested) {
  RoutineName routine(run, "CrossRefNames");
  PafState& paf = run.paf;
  Console& con = run.console;
  const int16_t maxNames = run.settings.MaxNameSize;

  // NameLess / NameGreater: working copies of the links, only while this runs, each
  // with the upper-cased key of its NameTable entry made once rather than at every visit.
  NameTree tree(static_cast<size_t>(std::max<int16_t>(maxNames, 0)) + 1);
  if (run.settings.DisplayFreeMemory) ShowFreeMemory(run);

  if (paf.NumNames1 > maxNames || paf.NameTable.size() < tree.size()) TooManyNames(run, paf.NumNames1);

  std::string text;
  int16_t l = 0, g = 0;
  for (int n = 1; n <= paf.NumNames1; ++n) {
    const auto i = static_cast<int16_t>(n);
    const bool step = StepPoint(n, paf.NumNames1);
    if (step) ProgressBar(run, 16, 2, i, paf.NumNames1);
    RdName(run, kNames1, i, l, text, g);
    StoreNameText(run, i, text);
    tree.set(static_cast<size_t>(i), MakeTableKey(paf.NameTable[static_cast<size_t>(i)]), l, g);
    if (step) con.checkTraps();
  }

  if (restartRequested == 1) {
    ProgressBar(run, 16, 41, paf.NumNames2, paf.NumNames2);
  } else {
    // A tree that can be indexed is sound; any other is looked at link by link. One
    // whose links are sound but whose keys are out of order would hide names from the
    // walk: those are looked up by their text as well, so none is added twice.
    std::optional<NameKeyIndex> byKey;
    int16_t foundByKey = 0;
    if (!tree.index(paf.NumNames1)) {
      auto links = [&](int16_t n) { return std::pair{tree.node(size_t(n)).link[0], tree.node(size_t(n)).link[1]}; };
      if (const int16_t bad = damagedNode(tree.size(), links, paf.NumNames1)) DamagedTree(run, bad);
      byKey.emplace();
      for (int16_t n = 1; n <= paf.NumNames1; ++n) byKey->add(n, tree.node(static_cast<size_t>(n)).key);
    }
    if (paf.NumNames2 > 0 && paf.NameCross.size() <= static_cast<size_t>(paf.NumNames2))
      TooManyNames(run, paf.NumNames2);

    FunKey(run, 3, 0);
    LookAhead ahead;
    for (int k = 1; k <= paf.NumNames2; ++k) {
      const auto i = static_cast<int16_t>(k);
      const bool step = StepPoint(k, paf.NumNames2);
      if (step) ProgressBar(run, 16, 41, i, paf.NumNames2);
      RdName(run, kNames2, i, l, text, g);
      if (!ahead.holds(i)) ahead.fill(run, i, paf.NumNames2, tree, paf.NumNames1);
      const std::optional<NameSearch> known = ahead.take(i, text, tree, paf.NumNames1);
      NameSearch s = known ? *known : SearchNameTree(tree, paf.NumNames1, text);
      if (byKey && s.found == 0 && !s.damaged && (s.found = byKey->find(text)) > 0) ++foundByKey;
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
        tree.addLeaf(n, MakeTableKey(paf.NameTable[static_cast<size_t>(n)]), s.parent, s.onLess);
        if (byKey) byKey->add(n, tree.node(static_cast<size_t>(n)).key);
        WriteName(run, kNames1, n, 0, text, 0);
        WriteFile(run, kNames1, n, paf.FirstDeleted[kNames1]);
        paf.NameCross[static_cast<size_t>(i)] = n;
        // The first name of an empty file is the root: it has no parent to link.
        if (s.parent > 0) {
          int16_t pl = 0, pg = 0;
          std::string ptext;
          RdName(run, kNames1, s.parent, pl, ptext, pg);
          WriteName(run, kNames1, s.parent, s.onLess ? n : pl, ptext, s.onLess ? pg : n);
        }
      }
      if (step) con.checkTraps();
    }
    FunKey(run, 3, 1);
    // The log opens after this: the line waits with the notes of the checks.
    if (foundByKey > 0)
      run.ctl.GuardLog.push_back("The name tree of Source #1 is out of order:" + NumText(foundByKey) +
                                 " names of Source #2 were found by their text, not through the tree.");
  }

  CloseDataFile(run, kNames1);
  CloseDataFile(run, kNames2);
}

}  // namespace kl
