/*
 * Draws the progress display: a left half for Source #1 and a right half for Source #2, with bars
 * and counts under a percent scale. DrawHalf lays down empty bars and their totals, and
 * ProgressBar then paints the filled part and the numbers over them, so the drawing order matters.
 * DrawRunScreen shows just the name bars, still empty. ProgressScreen puts the full display on a
 * screen of its own, waits for a key and gives the interrupted work its screen, cursor and colours
 * back.
 */
#include "runctl/progress.h"

#include <algorithm>
#include <string>

#include "core/run.h"
#include "core/version.h"
#include "report/format.h"
#include "runctl/startup.h"
#include "ui/help.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

namespace {

constexpr int kBarLen = 36;
constexpr uint8_t kFullBlock = 219;
constexpr uint8_t kLightShade = 176;
constexpr int kRed = 4;

const char* const kScale = "0       25%      50%      75%     100%";

void PutAt(Run& run, int row, int col, std::string_view text) {
  run.console.locate(row, col);
  run.console.print(text);
}

// The leading blank falls under the "0" of the scale, so the blocks start one column to the right
// of the half. That is why ProgressBar is given columns 2 and 41 where DrawHalf is given 1 and 40.
std::string EmptyBar() { return " " + std::string(kBarLen, static_cast<char>(kLightShade)); }

std::string CountLine(const char* format, int16_t total) { return FormatUsing(format, {double(total)}); }

// One bar of a half: the format of its count line and the total it shows.
struct BarLine {
  const char* format;
  int16_t total;
};

// The scale is on row 15 and a bar takes two rows, its blocks and then its count line: four bars
// fill rows 16 to 23.
void DrawHalf(Run& run, int col, std::initializer_list<BarLine> bars) {
  PutAt(run, 15, col, kScale);
  int row = 16;
  for (const BarLine& b : bars) {
    PutAt(run, row, col, EmptyBar());
    PutAt(run, row + 1, col, CountLine(b.format, b.total));
    row += 2;
  }
}

constexpr const char* kNameCounts = "          /##### :Name Entries   ";

}  // namespace

// Paints filled cells but erases none, so a bar that has to get shorter needs DrawHalf first.
void ProgressBar(Run& run, int16_t row, int16_t col, int16_t count, int16_t total) {
  Console& con = run.console;
  int len = 0;
  if (total > 0 && count > 0) {
    // Division in double keeps the fraction, and 0.5 rounds to the nearest cell: 50 of 200 gives
    // 9.5, cut to 9 cells, and 1 of 100 gives 0.86, so none. The limit below keeps a count above
    // its total inside the bar.
    len = static_cast<int>(double(count) / double(total) * kBarLen + 0.5);
    len = std::min(len, kBarLen);
  }
  // Background in bits 4 to 6, red in the low bits: background 1 gives 0x14. The mask keeps a
  // background above 7 out of the top bit.
  const uint8_t attr = static_cast<uint8_t>(((con.bg() & 7) << 4) | kRed);
  for (int i = 0; i < len; ++i) con.putCell(row, col + i, kFullBlock, attr);
  con.color(run.settings.ColText, run.settings.ColBackground);
  PutAt(run, row + 1, col + 3, RecordNumberField(count));
  // With col 2 this is column 12, just after the "/" of the count line, where DrawHalf printed the
  // same total.
  PutAt(run, row + 1, col + 10, RecordNumberField(total));
}

void DrawRunScreen(Run& run) {
  run.ctl.ProgressScreenOffered = true;
  SourceHeader(run, 11);
  TitleBox(run);
  run.console.color(run.settings.ColText, run.settings.ColBackground);
  DrawHalf(run, 1, {{kNameCounts, run.paf.NumNames1}});
  DrawHalf(run, 40, {{kNameCounts, run.paf.NumNames2}});
}

void ProgressDisplay(Run& run) {
  const PafState& p = run.paf;
  const Counters& c = run.counters;
  CenterTitle(run, 4, kVersionTitle);
  CenterTitle(run, 6, "for PAF DATA FILES 2.x");
  SourceHeader(run, 11);
  TitleBox(run);
  run.console.color(run.settings.ColText, run.settings.ColBackground);
  DrawHalf(run, 1,
           {{kNameCounts, p.NumNames1},
            {"          /##### :RIN Entries    ", p.NumIndiv1},
            {"          /##### :MRIN entries   ", p.NumMarr1},
            {"          /##### :Note Segments  ", p.NumNote1}});
  DrawHalf(run, 40,
           {{kNameCounts, p.NumNames2},
            {"          /##### :RIN Entries    ", p.NumIndiv2},
            {"          /##### :MRIN entries   ", p.NumMarr2},
            {"          /##### :Note Segments  ", p.NumNote2}});
  // The name bars get their total as the count too, so they show full whenever there are names.
  ProgressBar(run, 16, 2, p.NumNames1, p.NumNames1);
  ProgressBar(run, 16, 41, p.NumNames2, p.NumNames2);
  ProgressBar(run, 18, 2, c.NumIndivCompared1, p.NumIndiv1);
  ProgressBar(run, 20, 2, c.NumMarrCompared1, p.NumMarr1);
  ProgressBar(run, 22, 2, c.NumNoteCompared1, p.NumNote1);
  ProgressBar(run, 18, 41, c.NumIndivCompared2, p.NumIndiv2);
  ProgressBar(run, 20, 41, c.NumMarrCompared2, p.NumMarr2);
  ProgressBar(run, 22, 41, c.NumNoteCompared2, p.NumNote2);
}

void ProgressScreen(Run& run) {
  Console& con = run.console;
  const Settings& s = run.settings;
  // The handler runs between two steps of other work: that work goes on in its own colours.
  const int fg = con.fg(), bg = con.bg(), border = con.border();
  // While the names are cross-referenced the stop keys are off; the progress screen
  // must not switch them on behind that work's back.
  const bool stopKeysOn = con.trapEnabled(Trap::F3);

  int16_t row = 0, col = 0;
  NewScreen(run, row, col);
  con.color(s.ColTitles, s.ColBackground);
  con.cls();
  FunKey(run, 1, 1);
  if (stopKeysOn) FunKey(run, 3, 1);
  FunKey(run, 5, 0);
  ProgressDisplay(run);
  GetResponse(run, 7, " Press any key to Continue ", "");
  // The saved screen returns first; cursor and colours are set last so that nothing drawn here
  // changes them again.
  RestoreScreen(run);
  con.locate(row, col);
  con.color(fg, bg, border);
}

}  // namespace kl
