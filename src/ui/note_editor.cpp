#include "ui/note_editor.h"

#include <algorithm>
#include <limits>

#include "core/run.h"
#include "platform/text.h"
#include "report/format.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

namespace kl {

namespace {

constexpr int16_t kCtrlHome = 0x7700;
constexpr int16_t kCtrlEnd = 0x7500;
constexpr int16_t kCtrlBackspace = 127;
constexpr size_t kShortLineLimit = 79;
constexpr size_t kNoteLineLimit = 252;  // the longest line a note can hold

// The last index a 16-bit count can reach in this list.
int lastIndex(const std::vector<std::string>& lines) {
  return static_cast<int>(std::min<size_t>(lines.size(), std::numeric_limits<int16_t>::max()));
}

// The field editor cuts what goes past its limit: a line longer than the screen's
// 79 characters may grow to the longest note line instead of losing its tail.
int16_t lineLimit(const std::string& line) {
  if (line.size() <= kShortLineLimit) return static_cast<int16_t>(kShortLineLimit);
  return static_cast<int16_t>(std::min<size_t>(std::max(line.size(), kNoteLineLimit), 32767));
}

bool isBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Text typed below the last counted line belongs to the text: without this it
// would be dropped by every caller that keeps only lines 1..count.
void raiseCountToText(int16_t& count, const std::vector<std::string>& lines) {
  for (int i = lastIndex(lines); i > count && i > 0; --i) {
    if (!isBlank(lines[i - 1])) {
      count = static_cast<int16_t>(i);
      return;
    }
  }
}

}  // namespace

void InsertALine(Run& run, int16_t& count, int16_t at, std::vector<std::string>& lines, std::string_view text) {
  const int last = lastIndex(lines);
  if (count >= last || at < 1 || at > last) {
    run.console.tone999();
    return;
  }
  if (at > count + 1) count = static_cast<int16_t>(at - 1);
  for (int i = count; i >= at; --i) lines[i] = lines[i - 1];
  lines[at - 1] = std::string(text);
  ++count;
}

void DeleteALine(Run& run, int16_t& count, int16_t at, std::vector<std::string>& lines, std::string& deleted) {
  if (count <= 1 || at < 1 || at > lastIndex(lines)) {
    run.console.tone999();
    return;
  }
  deleted = lines[at - 1];
  if (at > count) {
    // Not part of the text: moving the counted lines would empty the last of them.
    lines[at - 1].clear();
    return;
  }
  for (int i = at; i < count; ++i) lines[i - 1] = lines[i];
  lines[count - 1].clear();
  --count;
}

void NoteEditor(Run& run, std::string_view title, int16_t topRow, int16_t bottomRow, int16_t& count,
                std::vector<std::string>& lines, int16_t& saved) {
  Console& con = run.console;
  MouseHide(run);
  SwapHelpFile(run, "NoteEdit.hlp");
  if (lines.empty()) lines.emplace_back();
  bottomRow = std::max(bottomRow, topRow);
  const int span = bottomRow - topRow;
  int top = 1, row = topRow;
  std::string cut;
  saved = 0;

  for (bool finished = false; !finished;) {
    const int cur = top + (row - topRow);
    if (topRow > 1) {
      con.viewPrint(topRow - 1, topRow - 1);
      con.color(0, 3);
      con.locate(topRow - 1, 1);
      con.print(PadTo(" Line:" + PadTo(NumText(cur), 8) + std::string(title), 80));
      con.viewPrint();
    }
    con.color(7, 1);
    for (int i = 0; i <= span; ++i) {
      const size_t idx = static_cast<size_t>(top + i - 1);
      con.locate(topRow + i, 1);
      con.print(PadTo(idx < lines.size() ? std::string_view(lines[idx]) : std::string_view(), 80));
    }

    con.locate(row, 1);
    std::string& line = lines[static_cast<size_t>(cur - 1)];
    int16_t k = 0;
    EditLine(run, line, k, lineLimit(line));
    raiseCountToText(count, lines);

    const int n = count;
    switch (k) {
      case key::Up:
        if (row > topRow) --row;
        else if (top > 1) --top;
        break;
      case key::Down:
        if (row < bottomRow) ++row;
        else if (top < n - span) ++top;
        break;
      case key::PgUp: top = top > span ? top - span : 1; break;
      case key::PgDn: top = top < n - 2 * span ? top + span : n - span; break;
      case kCtrlHome:
        top = 1;
        row = topRow;
        break;
      case kCtrlEnd:
        top = n - span;
        row = bottomRow;
        break;
      case key::Enter: InsertALine(run, count, static_cast<int16_t>(cur), lines, ""); break;
      case kCtrlBackspace:
      case key::ctrl('D'): DeleteALine(run, count, static_cast<int16_t>(cur), lines, cut); break;
      case key::ctrl('R'):
        if (!cut.empty()) InsertALine(run, count, static_cast<int16_t>(cur), lines, cut);
        break;
      case key::F2:
        finished = true;
        saved = 1;
        break;
      case key::F4:
        finished = true;
        saved = 0;
        break;
      default: con.tone999(); break;
    }
    // Keep the shown rows and the cursor inside the list.
    const int size = lastIndex(lines);
    top = std::clamp(top, 1, std::max(1, size - span));
    row = std::min(row, topRow + (size - top));
  }

  if (!lines.front().empty()) {
    // The callers take line 1 out again (or expect it empty): it must go in even when full.
    if (count >= lastIndex(lines) && lines.size() < static_cast<size_t>(std::numeric_limits<int16_t>::max()))
      lines.emplace_back();
    InsertALine(run, count, 1, lines, "");
  }
  SwapHelpFile(run, "");
  MouseShow(run);
}

}  // namespace kl
