#include "ui/toolkit.h"

#include <algorithm>
#include <string>

#include "core/run.h"
#include "report/format.h"

namespace kl {

void CenterTitle(Run& run, int16_t row, std::string_view text) {
  const Settings& s = run.settings;
  run.console.locate(row, 39 - static_cast<int>(text.size()) / 2);
  run.console.color(s.ColTitles, s.ColBackground);
  // " " + text + " " built on the stack and put in one print: a title is drawn for
  // every label of every record screen. What passes column 80 is cut.
  char line[kCols + 2];
  const size_t n = std::min<size_t>(text.size(), kCols);
  line[0] = ' ';
  std::copy_n(text.data(), n, line + 1);
  line[n + 1] = ' ';
  run.console.print(std::string_view(line, n + 2));
  run.console.color(s.ColText, s.ColBackground);
}

void DisplayDivider(Run& run, int16_t row) {
  const Settings& s = run.settings;
  run.console.color(s.ColTitles, s.ColBackground);
  const uint8_t attr = run.console.attr();
  const int top = std::max<int>(row, 1);
  for (int r = top; r <= 23; ++r) run.console.putCell(r, 39, '*', attr);
  if (top <= 23) run.console.locate(23, 40);  // where printing the last star leaves the cursor
  run.console.color(s.ColText, s.ColBackground);
}

void SourceHeader(Run& run, int16_t row) {
  const Settings& s = run.settings;
  run.console.color(s.ColTitles, s.ColBackground, s.ColBorder);
  run.console.locate(row, 1);
  static const std::string kStars(79, '*');
  run.console.print(kStars);
  run.console.locate(row, 4);
  run.console.print(" Original / Source #1 ");
  run.console.locate(row, 56);
  run.console.print(" Compared / Source #2 ");
  run.console.color(s.ColText, s.ColBackground);
}

void ShowFreeMemory(Run& run) { ShowFreeMemory(run, ReadMemoryFigures()); }

void ShowFreeMemory(Run& run, const MemoryFigures& figures) {
  // Today's memory is far more than the fields were made for: a figure is shown as
  // at most what its digit positions hold, which still reads "plenty".
  auto shown = [](int64_t value, double divisor, double most) {
    return value < 0 ? 0.0 : std::min(static_cast<double>(value) / divisor, most);
  };
  const int row = run.console.row(), col = run.console.col();
  run.console.locate(1, 1);
  run.console.print(FormatUsing("String M=##k,", {shown(figures.availableBytes, 1000, 99)}) +
                    FormatUsing(" Array M=###k", {shown(figures.availableBytes, 1000, 999)}));
  run.console.locate(1, 70);
  run.console.print(FormatUsing("Stack =####", {shown(figures.stackFreeBytes, 1, 9999)}));
  run.console.locate(row, col);
}

}  // namespace kl
