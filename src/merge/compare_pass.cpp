#include "merge/compare_pass.h"

#include "core/run.h"
#include "report/doc.h"
#include "ui/help.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

ComparePass::ComparePass(Run& run, std::string_view title, std::function<void()> showBoth,
                         std::function<void()> showSource1)
    : run_(run), title_(title), showBoth_(std::move(showBoth)), showSource1_(std::move(showSource1)) {}

void ComparePass::Draw() {
  if (drawn_) return;
  const Settings& s = run_.settings;
  int16_t r = 0, c = 0;
  NewScreen(run_, r, c);
  run_.console.color(s.ColText, s.ColBackground, s.ColBorder);
  run_.console.cls();
  if (s.DisplayFreeMemory == 1) ShowFreeMemory(run_);
  for (int16_t k : {1, 3, 5, 7}) FunKey(run_, k, 1);
  CenterTitle(run_, 1, title_);
  SourceHeader(run_, 3);
  showBoth_();
  drawn_ = true;
}

void ComparePass::Loop(MergeOutcome& out, std::string_view question, const std::function<void()>& pass,
                       const std::function<void()>& undo) {
  for (;;) {
    pass();
    if (out.changed == 0 && out.doc.NDoc() > 0) out.changed = 1;
    if (run_.settings.CompareMode == 1) return;
    if (out.changed == 1) {
      Draw();
      showSource1_();
      if (AskYesNo(run_, 1, question)) return;
    } else if (out.changed != -1) {
      return;
    }
    undo();
    if (drawn_) showSource1_();
  }
}

void ComparePass::Close() {
  if (drawn_) RestoreScreen(run_);
}

bool DocumentKeptPass(Run& run, const MergeOutcome& out, int16_t& changeCounter, bool changesLineAlways) {
  if (!out.differences.empty()) {
    std::string text = "  Differences: " + out.differences;
    PrtText2DocFile(run, text, 75);
  }
  if (out.changed != 1) return false;
  CountUp(changeCounter);
  if (changesLineAlways || !out.changes.empty()) {
    std::string text = "* Changes: " + out.changes;
    PrtText2DocFile(run, text, 75);
  }
  return true;
}

}  // namespace kl
