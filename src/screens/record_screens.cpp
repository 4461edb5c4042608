#include "screens/record_screens.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "core/run.h"
#include "paf/dates.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/toolkit.h"

namespace kl {

namespace {

void PutAt(Run& run, int row, int col, std::string_view text) {
  run.console.locate(row, col);
  run.console.print(text);
}

void PutAt(Run& run, int row, int col, std::string_view text, size_t width) {
  run.console.locate(row, col);
  run.console.printField(text, width);
}

void TextColours(Run& run) { run.console.color(run.settings.ColText, run.settings.ColBackground); }

// As FormatUsing(" _######") gives it: "#", then the number right-aligned in five
// places ("%" before a number that does not fit): " #%-32768" at the longest.
FixedText<9> RecordNumber(int16_t n) {
  char digits[8];
  const size_t len = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  FixedText<9> out(" #");
  if (len > 5) out += '%';
  else out.append(5 - len, ' ');
  out.append(std::string_view(digits, len));
  return out;
}

// The value columns of one half: Source #1 writes every value from column 1.
struct Columns {
  bool source2;
  int at(int col2) const { return source2 ? col2 : 1; }
};

// A labelled row: the centred label, then the value in its column. The label's
// letters stand from column 40 - n/2 (n letters, halved rounded down); each value keeps
// at least one blank between it and them, so the label and both values read apart
// whichever half is drawn, and in whichever order. A Source #2 value that would touch
// the label starts one column further right (its field shortened, if need be, to end
// at column 80); a Source #1 field that would reach the label is shortened.
struct ValueAt {
  int col, width;
};

ValueAt ValuePlace(std::string_view label, const Columns& c, int col2, int width) {
  const int n = static_cast<int>(label.size());
  const int firstLetter = 40 - n / 2, lastLetter = firstLetter + n - 1;
  if (!c.source2) return {1, std::max(0, std::min(width, firstLetter - 2))};
  const int col = std::max(col2, lastLetter + 2);
  return {col, std::max(0, std::min(width, kCols - col + 1))};
}

// The same with the value cut or padded to Width.
void Row(Run& run, int row, std::string_view label, const Columns& c, int col2, std::string_view value, size_t width) {
  CenterTitle(run, row, label);
  const ValueAt at = ValuePlace(label, c, col2, static_cast<int>(width));
  PutAt(run, row, at.col, value, static_cast<size_t>(at.width));
}

// A value of its own length (record numbers, the temple, the divorce mark).
void Row(Run& run, int row, std::string_view label, const Columns& c, int col2, std::string_view value) {
  Row(run, row, label, c, col2, value, value.size());
}

void Date4Row(Run& run, int row, std::string_view label, const Columns& c, int col2, const Date4& d) {
  int16_t year = 0;
  DateBuf text;
  DATE4(run, DateBytes(d), year, text);
  Row(run, row, label, c, col2, text, 24);
}

// The texts of a name or place row, built in place.
void NameRow(Run& run, int row, std::string_view label, const Columns& c, int col2, const IndivRec& rec) {
  NameBuf text;
  IndivName(run, rec, 1, text);
  Row(run, row, label, c, col2, text, 35);
}

void PlaceRow(Run& run, int row, std::string_view label, const Columns& c, int col2, const Place& place, size_t width) {
  NameBuf text;
  PlaceText(run, place, text);
  Row(run, row, label, c, col2, text, width);
}

void PersonRow(Run& run, int row, std::string_view label, const Columns& c, int col2, int16_t indivFile, int16_t rin,
               size_t width) {
  NameBuf text;
  ReadIndivName(run, indivFile, rin, text);
  Row(run, row, label, c, col2, text, width);
}

void DisplayIndiv(Run& run, int16_t row, int16_t indivFile, const IndivRec& rec, const Columns& c) {
  TextColours(run);
  if (rec.Sex == 'D' || rec.Sex == 'Z') {
    PutAt(run, row + 1, c.at(50), rec.Sex == 'D' ? "Not Available, D" : "Not Available, 0");
    return;
  }
  DisplayDivider(run, row);
  const int16_t marrFile = static_cast<int16_t>(indivFile - 2);
  Row(run, row, "RIN", c, 70, RecordNumber(rec.Rin));
  NameRow(run, row + 1, "NAME", c, 43, rec);
  // Shown as a PC screen shows the stored field: what follows its ending zero byte is blank.
  const std::string_view id(rec.IdNumber.data(), rec.IdNumber.size());
  Row(run, row + 2, "ID #", c, 44, id.substr(0, id.find('\0')), kIdNumberLen);
  Date4Row(run, row + 3, "BIRTH DATE", c, 46, rec.BirthDate);
  PlaceRow(run, row + 4, "PLACE", c, 44, rec.BirthPlace, 35);
  Date4Row(run, row + 5, "CHRISTENING DATE", c, 50, rec.ChrDate);
  PlaceRow(run, row + 6, "PLACE", c, 44, rec.ChrPlace, 35);
  Date4Row(run, row + 7, "DEATH DATE", c, 46, rec.DeathDate);
  PlaceRow(run, row + 8, "PLACE", c, 44, rec.DeathPlace, 35);
  Date4Row(run, row + 9, "BURIAL DATE", c, 46, rec.BurialDate);
  PlaceRow(run, row + 10, "PLACE", c, 44, rec.BurialPlace, 35);

  MarrRec own;
  ReadMarrg(run, marrFile, rec.OwnMrin, own);
  if (rec.Sex == 'M') PersonRow(run, row + 11, "SPOUSE", c, 44, indivFile, own.Wife, 35);
  else if (rec.Sex == 'F') PersonRow(run, row + 11, "SPOUSE", c, 44, indivFile, own.Husband, 35);
  else Row(run, row + 11, "SPOUSE", c, 44, "Not Available", 35);

  MarrRec parents;
  ReadMarrg(run, marrFile, rec.ParentMrin, parents);
  PersonRow(run, row + 12, "MOTHER", c, 44, indivFile, parents.Wife, 35);
  PersonRow(run, row + 13, "FATHER", c, 44, indivFile, parents.Husband, 35);
}

void DisplayMarr(Run& run, int16_t row, int16_t marrFile, int16_t indivFile, const MarrRec& rec, const Columns& c) {
  TextColours(run);
  DisplayDivider(run, row);
  Row(run, row, "MRIN", c, 70, RecordNumber(rec.Mrin));
  PersonRow(run, row + 1, "HUSBAND", c, 44, indivFile, rec.Husband, 33);
  PersonRow(run, row + 2, "WIFE", c, 44, indivFile, rec.Wife, 34);
  Date4Row(run, row + 3, "MARRIAGE DATE", c, 47, rec.MarrDate);
  PlaceRow(run, row + 4, "PLACE", c, 43, rec.MarrPlace, 34);
  DateBuf seal;
  DATE3(run, DateBytes(rec.SealDate), seal);
  Row(run, row + 5, "SEALING DATE", c, 47, seal, 24);
  Row(run, row + 6, "TEMPLE", c, 47, NameTableEntry(run, rec.SealTemple));
  Row(run, row + 7, "DIVORCED", c, 47, std::string(1, rec.Divorced));

  MarrRec next;
  ReadMarrg(run, marrFile, rec.HusbNextMrin, next);
  PersonRow(run, row + 8, "HUSBAND'S OTHER SPOUSES", c, 52, indivFile, next.Wife, 27);
  ReadMarrg(run, marrFile, rec.WifeNextMrin, next);
  PersonRow(run, row + 11, "WIFE'S OTHER SPOUSES", c, 51, indivFile, next.Husband, 29);
  PersonRow(run, row + 14, "LAST CHILD", c, 46, indivFile, rec.LastChild, 33);
}

}  // namespace

void FamilyScreenFrame(Run& run, std::string_view dirct, int16_t textFg) {
  const Settings& s = run.settings;
  run.console.setActivePage(0);
  run.console.setShownPage(0);
  run.console.color(textFg, s.ColBackground, s.ColBorder);
  run.console.cls();
  for (int16_t k : {1, 3, 5, 7}) FunKey(run, k, 1);
  SourceHeader(run, 3);
  DisplayDivider(run, 4);
  CenterTitle(run, 1, "KINLOOM (" + std::string(dirct) + ")");
  CenterTitle(run, 4, "PARENTS");
  CenterTitle(run, 7, "CHILDREN");
}

void DisplayFamily(Run& run, int16_t line, int16_t col, int16_t mrin, const IndivRec& father, const IndivRec& mother,
                   int16_t numChildren, const std::vector<IndivRec>& children) {
  if (line < 1 || line > 19) {
    DisplayErrorG(run, 15, " Line Number =" + NumText(line) + ", out of range in DisplayFamily ");
    return;
  }
  TextColours(run);
  const std::string fatherName = IndivName(run, father, 1);
  const std::string motherName = IndivName(run, mother, 1);
  PutAt(run, line + 1, col, fatherName, 36);
  PutAt(run, line + 2, col, motherName, 36);

  if (run.settings.PrintFamily != 0 || run.settings.DebugFlag != 0) {
    LogLine(run, std::string(col == 1 ? "  Source #1  - " : "  Source #2  - ") + LogNum(mrin));
    LogLine(run, "    " + fatherName + " - " + NumText(father.Rin));
    LogLine(run, "    " + motherName + " - " + NumText(mother.Rin));
  }

  // Never more children than the list holds.
  const int n = std::clamp<int>(numChildren, 0, static_cast<int>(children.size()));
  const int perColumn = 20 - line;  // rows Line + 4 .. 23
  if (n <= perColumn) {
    for (int k = 0; k < n; ++k) PutAt(run, line + 4 + k, col + 1, IndivName(run, children[n - 1 - k], 1), 36);
    return;
  }
  if (numChildren > 40 - 2 * line)
    DisplayErrorG(run, 15, " Number of children " + NumText(numChildren) + ", out of range in DisplayFamily ");
  TextColours(run);
  // Two columns; what the two do not hold has no place on the screen.
  const int shown = std::min(n, 2 * perColumn);
  for (int k = 0; k < shown; ++k) {
    const int r = line + 4 + k % perColumn;
    const std::string name = PadTo(IndivName(run, children[n - 1 - k], 1), 17);
    if (k < perColumn) {
      PutAt(run, r, col + 1, name);
    } else {
      run.console.color(run.settings.ColTitles, run.settings.ColBackground);
      PutAt(run, r, col + 19, "*");
      TextColours(run);
      PutAt(run, r, col + 21, name);
    }
  }
}

void DisplayIndiv1(Run& run, int16_t row, int16_t indivFile, const IndivRec& rec) {
  DisplayIndiv(run, row, indivFile, rec, Columns{false});
}

void DisplayIndiv2(Run& run, int16_t row, int16_t indivFile, const IndivRec& rec) {
  DisplayIndiv(run, row, indivFile, rec, Columns{true});
}

void DisplayMarr1(Run& run, int16_t row, int16_t marrFile, int16_t indivFile, const MarrRec& rec) {
  DisplayMarr(run, row, marrFile, indivFile, rec, Columns{false});
}

void DisplayMarr2(Run& run, int16_t row, int16_t marrFile, int16_t indivFile, const MarrRec& rec) {
  DisplayMarr(run, row, marrFile, indivFile, rec, Columns{true});
}

}  // namespace kl
