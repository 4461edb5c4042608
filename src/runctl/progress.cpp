#include "runctl/progress.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/run.h"
#include "report/format.h"

namespace kl {

namespace {

constexpr int kBarLen = 36;
constexpr uint8_t kFullBlock = 219;
constexpr int kRed = 4;

void PutAt(Run& run, int row, int col, std::string_view text) {
  run.console.locate(row, col);
  run.console.print(text);
}

// A count in "#####": the bars are redrawn at every name, so the common case of a
// number that fits the five places is written directly.
std::string Count5(int16_t n) {
  if (n < -9999) return FormatUsing("#####", {double(n)});
  char buf[8];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int>(n));
  const size_t len = static_cast<size_t>(r.ptr - buf);
  return std::string(5 - len, ' ').append(buf, len);
}

}  // namespace

void ProgressBar(Run& run, int16_t row, int16_t col, int16_t count, int16_t total) {
  Console& con = run.console;
  int len = 0;
  if (total > 0 && count > 0) {
    len = static_cast<int>(double(count) / double(total) * kBarLen + 0.5);
    len = std::min(len, kBarLen);
  }
  const uint8_t attr = static_cast<uint8_t>(((con.bg() & 7) << 4) | kRed);
  for (int i = 0; i < len; ++i) con.putCell(row, col + i, kFullBlock, attr);
  con.color(run.settings.ColText, run.settings.ColBackground);
  PutAt(run, row + 1, col + 3, Count5(count));
  PutAt(run, row + 1, col + 10, Count5(total));
}

}  // namespace kl
