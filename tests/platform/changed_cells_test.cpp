// The row compare and the plain-text block of a frame, against the cell-by-cell meaning.
#include "platform/changed_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace kl {
namespace {

using Row = std::array<Cell, kCols>;

Row plainRow(uint8_t attr) {
  Row r;
  for (int c = 0; c < kCols; ++c) r[c] = Cell{static_cast<uint8_t>('a' + c % 26), attr};
  return r;
}

TEST(ChangedCells, EveryChangedCellAndNoOtherIsMarked) {
  // Cells at the edges of the blocks the compare works in, a change of colour only and of
  // character only, and the whole row.
  const std::vector<std::vector<int>> cases = {{},           {0},  {7},  {8},  {15, 16},
                                               {31, 32, 33}, {63}, {64}, {79}, {0, 40, 79}};
  for (const auto& changed : cases) {
    const Row shown = plainRow(0x07);
    Row want = shown;
    for (size_t i = 0; i < changed.size(); ++i) {
      if (i % 2) want[changed[i]].attr = 0x87;  // only the blink bit: still another cell
      else want[changed[i]].ch = '#';
    }
    const RowCells bits = ChangedCells(want.data(), shown.data());
    for (int c = 0; c < kCols; ++c) {
      const bool expected = std::find(changed.begin(), changed.end(), c) != changed.end();
      EXPECT_EQ(static_cast<bool>((bits >> c) & 1), expected) << "cell " << c;
    }
    if (!changed.empty()) {
      EXPECT_EQ(LowestCell(bits), changed.front());
    }
  }
  Row other = plainRow(0x1E);
  EXPECT_EQ(ChangedCells(other.data(), plainRow(0x07).data()), kWholeRow);
}

TEST(PlainText8, OnlyPrintableAsciiInTheColourInForceGoesAsItsBytes) {
  struct Case {
    int cell;
    Cell value;
    bool plain;
  };
  const Case cases[] = {
      {-1, {}, true},            // nothing changed: eight letters
      {3, {' ', 0x07}, true},    // a blank is plain text
      {7, {'~', 0x07}, true},    // the last printable character
      {0, {0x1F, 0x07}, false},  // a control character has a look-alike
      {5, {0x7F, 0x07}, false},  // so has DEL
      {2, {0xC4, 0x07}, false},  // a box line needs more than its byte
      {6, {'a', 0x0F}, false},   // another colour
      {4, {'a', 0x87}, true},    // blinking is not a colour of the terminal's
  };
  for (const Case& k : cases) {
    Row row = plainRow(0x07);
    if (k.cell >= 0) row[k.cell] = k.value;
    char out[9] = "--------";
    EXPECT_EQ(PlainText8(row.data(), 0x07, out), k.plain) << "cell " << k.cell;
    std::string expected;
    for (int i = 0; i < 8; ++i) expected += static_cast<char>(row[i].ch);
    EXPECT_EQ(std::string(out, 8), k.plain ? expected : "--------") << "cell " << k.cell;
  }
}

}  // namespace
}  // namespace kl
