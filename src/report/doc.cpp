/*
 * Writes the heading of the log and folds long texts into it. PtTotals builds the heading from top
 * to bottom out of whole lines, with the two sources side by side, and sends control codes only
 * when the log is a printer, so that other logs get plain text. PrtText2DocFile lets FoldLine cut
 * one line at a time and logs each piece before cutting the next.
 */
#include "report/doc.h"

#include <cstdio>
#include <ctime>

#include "core/run.h"
#include "report/format.h"
#include "report/log.h"

namespace kl {

namespace {

const char kSkipPerforation[] =
    "\x1B"
    "N"
    "\x04";
const char kUnderlineOn[] =
    "\x1B"
    "-"
    "\x01";
const char kUnderlineOff[] =
    "\x1B"
    "-"
    "\x00";  // its last byte is 0: sent with its size

// FormatUsing starts the format again while values are left, so a format with one field prints its
// wording twice, once for each source: counts 5 and 7 with "##### Name Entries" give "    5 Name
// Entries", then "    7 Name Entries" in the right half.
void TwoColumns(Run& run, const char* format, const FormatArg& a, const FormatArg& b) {
  LogLine(run, FormatUsing(format, {a, b}));
}

// The counts become double because that is the type FormatUsing expects for a number field.
void TwoCounts(Run& run, const char* format, int16_t a, int16_t b) {
  TwoColumns(run, format, static_cast<double>(a), static_cast<double>(b));
}

// Neither pads nor cuts: the middle must be 78 characters wide for the box to fill 80 columns with
// its edges.
std::string BoxLine(char left, std::string_view middle, char right) {
  std::string s(1, left);
  s += middle;
  s += right;
  return s;
}

}  // namespace

std::string DocDate() {
  std::time_t now = std::time(nullptr);
  std::tm* t = std::localtime(&now);
  // The zeros remain as the result when localtime gives no time.
  char buf[48] = "00-00-0000";
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 become month 01 and year 2024.
  if (t) std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t->tm_mon + 1, t->tm_mday, t->tm_year + 1900);
  return buf;
}

void PtTotals(Run& run, const DocHeading& h) {
  Trace trace(run, "PtTotals");
  bool printer = LogIsPrinter(run);

  if (printer) LogPrinterCodes(run, kSkipPerforation);
  LogLine(run, std::string(25, ' ') + "KINLOOM DOCUMENTATION" + std::string(13, ' ') +
                   (h.Date.empty() ? DocDate() : h.Date));
  LogLine(run, std::string(79, '*'));
  if (printer) LogPrinterCodes(run, kUnderlineOn);
  LogLine(run);
  TwoColumns(run, "  \\                                  \\ ", h.Title1, h.Title2);
  // Without the explicit 3 the view would end before the zero byte, and the printer would take the
  // next byte of the log as the missing argument.
  if (printer) LogPrinterCodes(run, std::string_view(kUnderlineOff, 3));
  LogLine(run);
  TwoColumns(run, "Title : \\                            \\ ", h.Title1, h.Title2);
  TwoColumns(run, "Submitter : \\                        \\ ", h.Submitter1, h.Submitter2);
  TwoCounts(run, "##### Name Entries                     ", h.NumNames1, h.NumNames2);
  TwoCounts(run, "##### RIN Entries                      ", h.NumIndiv1, h.NumIndiv2);
  TwoCounts(run, "##### MRIN Entries                     ", h.NumMarr1, h.NumMarr2);
  TwoCounts(run, "##### Note Segments                    ", h.NumNote1, h.NumNote2);
  LogLine(run);

  const char v = '\xBA';  // double vertical line
  const std::string blank(78, ' ');
  LogLine(run, BoxLine('\xC9', std::string(78, '\xCD'), '\xBB'));
  LogLine(run, BoxLine(v, "                        LEGEND for this DOCUMENT FILE                         ", v));
  LogLine(run, BoxLine(v, blank, v));
  LogLine(run, BoxLine(v, " Cross-referenced RIN #'s & MRIN #'s format, Source #1 <=X=> Source #2 & Name ", v));
  LogLine(run, BoxLine(v, " Compared RIN #'s and MRIN #'s use format Source #1 <Comp> Source #2  & Name  ", v));
  LogLine(run, BoxLine(v, " Need to Add individuals & Marriages are Source #2 RIN #'s and MRIN #'s       ", v));
  LogLine(run, BoxLine(v, blank, v));
  LogLine(run, BoxLine('\xC8', std::string(78, '\xCD'), '\xBC'));
  LogLine(run);
}

void PrtText2DocFile(Run& run, std::string& text, int width) {
  Trace trace(run, "PrtText2DocFile");
  // The piece and the rest trade places, so that a long text is folded without a
  // copy of each rest.
  std::string rest;
  // FoldLine fills the piece with blanks to its width. With width 70 the first line has 68
  // columns, and later ones have 70 after the two blanks. Each cut takes at least one character,
  // so the loop ends.
  FoldLine(text, rest, width - 2);
  LogLine(run, text);
  while (!rest.empty()) {
    text.swap(rest);
    FoldLine(text, rest, width);
    LogText(run, "  ");
    LogLine(run, text);
  }
  LogLine(run);
  text.clear();
}

}  // namespace kl
