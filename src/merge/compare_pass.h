#pragma once
// The compare-and-save skeleton the individual and marriage compares share: the
// screen drawn once, at the first difference; a pass that walks the differing
// fields until the first Esc; the question whether to save, and the undo.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>

#include "merge/merge_choices.h"

namespace kl {

struct Run;

// A callable kept in place. The screens' callbacks are lambdas that capture a few
// references; a std::function would put most of them on the heap, once per pair.
class InlineAction {
 public:
  template <class F>
  explicit InlineAction(F f) {
    static_assert(sizeof(F) <= kRoom && alignof(F) <= alignof(std::max_align_t), "a larger callback needs more room");
    static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                  "only callbacks that capture references or plain values");
    ::new (static_cast<void*>(buf_)) F(f);
    call_ = [](void* p) { (*static_cast<F*>(p))(); };
  }
  void operator()() { call_(buf_); }

 private:
  static constexpr size_t kRoom = 6 * sizeof(void*);
  alignas(std::max_align_t) unsigned char buf_[kRoom];
  void (*call_)(void*);
};

class ComparePass {
 public:
  // Title: the screen title (a text that outlives the pass); showBoth draws both
  // records, showSource1 redraws the Source #1 record.
  template <class ShowBoth, class ShowSource1>
  ComparePass(Run& run, std::string_view title, ShowBoth showBoth, ShowSource1 showSource1)
      : run_(run), title_(title), showBoth_(showBoth), showSource1_(showSource1) {}

  // The screen, drawn at the first call only.
  void Draw() {
    if (!drawn_) DrawScreen();
  }
  bool Drawn() const { return drawn_; }

  // Calls merge(field) for each field in order while the outcome is not Esc,
  // drawing the screen first.
  template <class Fields, class Merge>
  void Walk(MergeOutcome& out, const Fields& fields, Merge merge) {
    for (const auto f : fields) {
      if (out.changed == -1) return;
      Draw();
      merge(f);
    }
  }

  // Runs passes until one is kept: Compare mode keeps the first, Merge mode a pass
  // with nothing to save or one the user saves (question: the yes/no text). A pass
  // declined or ended by Esc is undone and walked again. Documentation alone is a
  // change too.
  template <class Pass, class Undo>
  void Loop(MergeOutcome& out, std::string_view question, Pass&& pass, Undo&& undo) {
    for (;;) {
      pass();
      if (Kept(out, question)) return;
      undo();
      if (drawn_) showSource1_();
    }
  }

  // Puts back the screen under it when it was drawn.
  void Close();

 private:
  void DrawScreen();
  // Whether the pass just walked is kept, asking the user when it changed something.
  bool Kept(MergeOutcome& out, std::string_view question);

  Run& run_;
  std::string_view title_;
  InlineAction showBoth_, showSource1_;
  bool drawn_ = false;
};

// The documentation of a kept pass: its differences when there were any and, when it
// changed something, the changes line (also an empty one when ChangesLineAlways) and
// ChangeCounter counted. True when the pass changed something.
bool DocumentKeptPass(Run& run, const MergeOutcome& out, int16_t& changeCounter, bool changesLineAlways);

}  // namespace kl
