/*
 * Draws the compare screen, decides whether a walked pass stands, and writes a kept pass to the
 * documentation. Loop calls Kept after each pass and walks again when it returns false. The flag
 * drawn_ ties DrawScreen to Close, so RestoreScreen runs only after a NewScreen.
 */
#include "merge/compare_pass.h"

#include "core/run.h"
#include "report/doc.h"
#include "ui/help.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

void ComparePass::DrawScreen() {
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

bool ComparePass::Kept(MergeOutcome& out, std::string_view question) {
  // Documenting a conflict leaves changed at 0, so it is raised to 1 here to reach the question
  // below. An Esc (-1) stays -1 even when lines were made.
  if (out.changed == 0 && out.doc.NDoc() > 0) out.changed = 1;
  if (run_.settings.CompareMode == 1) return true;
  if (out.changed == 1) {
    Draw();
    showSource1_();
    return AskYesNo(run_, 1, question);
  }
  // Only 0 or -1 gets here: 0 has nothing to save and is kept unasked.
  return out.changed != -1;
}

void ComparePass::Close() {
  if (drawn_) RestoreScreen(run_);
}

bool DocumentKeptPass(Run& run, const MergeOutcome& out, int16_t& changeCounter, bool changesLineAlways) {
  // One text whose room serves every pair (the fold empties it).
  std::string& text = run.merge.docText;
  if (!out.differences.empty()) {
    text.assign("  Differences: ").append(out.differences);
    PrtText2DocFile(run, text, 75);
  }
  if (out.changed != 1) return false;
  CountUp(changeCounter);
  if (changesLineAlways || !out.changes.empty()) {
    text.assign("* Changes: ").append(out.changes);
    PrtText2DocFile(run, text, 75);
  }
  return true;
}

}  // namespace kl
