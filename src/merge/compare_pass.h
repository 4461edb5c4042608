#pragma once
// The compare-and-save skeleton the individual and marriage compares share: the
// screen drawn once, at the first difference; a pass that walks the differing
// fields until the first Esc; the question whether to save, and the undo.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "merge/merge_choices.h"

namespace kl {

struct Run;

class ComparePass {
 public:
  // Title: the screen title; showBoth draws both records, showSource1 redraws the
  // Source #1 record.
  ComparePass(Run& run, std::string_view title, std::function<void()> showBoth, std::function<void()> showSource1);

  // The screen, drawn at the first call only.
  void Draw();
  bool Drawn() const { return drawn_; }

  // Calls merge(field) for each field in order while the outcome is not Esc,
  // drawing the screen first.
  template <class Field, class Merge>
  void Walk(MergeOutcome& out, const std::vector<Field>& fields, Merge merge) {
    for (const Field f : fields) {
      if (out.changed == -1) return;
      Draw();
      merge(f);
    }
  }

  // Runs passes until one is kept: Compare mode keeps the first, Merge mode a pass
  // with nothing to save or one the user saves (question: the yes/no text). A pass
  // declined or ended by Esc is undone and walked again. Documentation alone is a
  // change too.
  void Loop(MergeOutcome& out, std::string_view question, const std::function<void()>& pass,
            const std::function<void()>& undo);

  // Puts back the screen under it when it was drawn.
  void Close();

 private:
  Run& run_;
  std::string title_;
  std::function<void()> showBoth_, showSource1_;
  bool drawn_ = false;
};

// The documentation of a kept pass: its differences when there were any and, when it
// changed something, the changes line (also an empty one when ChangesLineAlways) and
// ChangeCounter counted. True when the pass changed something.
bool DocumentKeptPass(Run& run, const MergeOutcome& out, int16_t& changeCounter, bool changesLineAlways);

}  // namespace kl
