#pragma once
// The PC text console: eight display pages of 25 x 80 cells, a cursor per page,
// current colours, a text viewport, key reading with the function-key traps, mouse,
// beep. Every drawing routine writes into the active page; the terminal only ever
// shows the shown page.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string_view>

#include "platform/keys.h"
#include "platform/terminal.h"

namespace kl {

namespace cells {
// Putting cells is the most frequent work of every screen: many short texts, one after
// the other. The loops below do it in blocks of a fixed size, which the compiler turns
// into wide moves; a block that would run past the end is moved back to end there,
// putting a few cells a second time instead of one by one.

// W cells from cell K: the characters from In + K, attribute A.
struct Text {
  template <int W>
  static void put(Cell* out, const char* in, int k, uint8_t a) {
    char chars[W];
    std::memcpy(chars, in + k, W);
    Cell block[W];
    for (int i = 0; i < W; ++i) block[i] = Cell{static_cast<uint8_t>(chars[i]), a};
    std::memcpy(out + k, block, sizeof block);
  }
};
// N cells (at most a row) at Out, in blocks. The blocks of sixteen are written out,
// not looped over: the compiler does not make a loop of them wide.
template <class Cells>
inline void put(Cell* out, const char* in, int n, uint8_t a) {
  static_assert(kCols <= 5 * 16, "a row is at most five blocks");
  if (n >= 16) {
    if (n > 16) Cells::template put<16>(out, in, 0, a);
    if (n > 32) Cells::template put<16>(out, in, 16, a);
    if (n > 48) Cells::template put<16>(out, in, 32, a);
    if (n > 64) Cells::template put<16>(out, in, 48, a);
    Cells::template put<16>(out, in, n - 16, a);
  } else if (n >= 8) {
    Cells::template put<8>(out, in, 0, a);
    Cells::template put<8>(out, in, n - 8, a);
  } else if (n >= 4) {
    Cells::template put<4>(out, in, 0, a);
    Cells::template put<4>(out, in, n - 4, a);
  } else {
    for (int k = 0; k < n; ++k) Cells::template put<1>(out, in, k, a);
  }
}

// N blanks (at most a row) at Out: one block of sixteen made, then copied as the
// blocks of put are.
inline void blanks(Cell* out, int n, uint8_t a) {
  Cell block[16];
  for (Cell& c : block) c = Cell{' ', a};
  if (n >= 16) {
    for (int k = 0; k + 16 < n; k += 16) std::memcpy(out + k, block, sizeof block);
    std::memcpy(out + n - 16, block, sizeof block);
  } else if (n >= 8) {
    std::memcpy(out, block, 8 * sizeof(Cell));
    std::memcpy(out + n - 8, block, 8 * sizeof(Cell));
  } else if (n >= 4) {
    std::memcpy(out, block, 4 * sizeof(Cell));
    std::memcpy(out + n - 4, block, 4 * sizeof(Cell));
  } else {
    for (int k = 0; k < n; ++k) out[k] = block[0];
  }
}
}  // namespace cells

enum class Trap { F1, F3, F5, F7, F9, CtrlBreak, CtrlAltDel };
constexpr int kTrapCount = 7;

class Console {
 public:
  static constexpr int kPages = 8;

  explicit Console(Terminal* terminal = nullptr);
  Terminal* terminal() const { return term_; }

  // Pages
  void setActivePage(int page);
  void setShownPage(int page);
  int activePage() const { return active_; }
  int shownPage() const { return shown_; }
  void copyPage(int from, int to);
  Page& page(int n) { return pages_.at(n); }
  const Page& page(int n) const { return pages_.at(n); }
  // Video state: mode 3 (colour text), 80 columns, the page shown.
  int videoMode() const { return 3; }
  int screenCols() const { return kCols; }

  // Cursor (of the active page)
  void locate(int row, int col) {
    Page& p = pages_[active_];
    p.row = std::clamp(row, 1, kRows);
    p.col = std::clamp(col, 1, kCols);
    touch(active_);
  }
  void setCursorVisible(bool visible);
  void setCursorShape(int start, int end);
  int row() const { return pages_[active_].row; }
  int col() const { return pages_[active_].col; }
  bool cursorVisible() const { return pages_[active_].cursorVisible; }

  // Colours
  void color(int fg, int bg) {
    fg_ = fg & 15;
    bg_ = bg & 7;
  }
  void color(int fg, int bg, int border);
  int fg() const { return fg_; }
  int bg() const { return bg_; }
  int border() const { return border_; }
  uint8_t attr() const { return static_cast<uint8_t>(((bg_ & 7) << 4) | (fg_ & 15)); }

  // Text viewport (rows top..bottom); viewPrint() with no arguments: whole screen.
  void viewPrint(int top, int bottom);
  void viewPrint();
  int viewTop() const { return viewTop_; }
  int viewBottom() const { return viewBottom_; }

  // Clear the whole screen, or only the text viewport; cursor to its top left.
  void cls(bool viewportOnly = false);
  // Write text at the cursor of the active page; cut at column 80, never outside the
  // page. With eol the cursor then goes to column 1 of the next row (scrolling the
  // viewport at its bottom row).
  void print(std::string_view text, bool eol = false);
  // The same with Text cut or filled with blanks to Width characters: a field of a
  // record screen, put without building the padded text first.
  void printField(std::string_view text, size_t width) {
    Page& p = pages_[active_];
    const int col = p.col;
    if (col <= kCols) {
      const int w = static_cast<int>(std::min(width, static_cast<size_t>(kCols - col + 1)));
      const int n = static_cast<int>(std::min(text.size(), static_cast<size_t>(w)));
      Cell* out = &p.at(p.row, col);
      cells::put<cells::Text>(out, text.data(), n, attr());
      cells::blanks(out + n, w - n, attr());
      p.col = col + w;
    }
    touch(active_);
  }
  // Write one cell without moving the cursor.
  void putCell(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return;
    pages_[active_].at(row, col) = Cell{ch, attr};
    touch(active_);
  }
  // Write Text from Row, Col without moving the cursor, cut at column 80.
  void putText(int row, int col, std::string_view text, uint8_t attr) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return;
    const int n = static_cast<int>(std::min(text.size(), static_cast<size_t>(kCols - col + 1)));
    cells::put<cells::Text>(&pages_[active_].at(row, col), text.data(), n, attr);
    touch(active_);
  }
  uint8_t screenChar(int row, int col) const;
  uint8_t screenAttr(int row, int col) const;

  // Keys. inkey() returns after at most timeoutMs of waiting (by default until a key
  // or a mouse change): 0, a character, or scan code x 256. Trapped keys run their
  // handlers and give 0.
  int16_t inkey(int timeoutMs = kUntilEvent);
  int16_t waitKey();
  // A step point of long work: run trapped keys pressed meanwhile (other keys are
  // kept for the next read) and bring the terminal up to date now and then.
  void checkTraps();

  // Traps
  void installTrap(Trap t, std::function<void()> handler);
  void enableTrap(Trap t);  // a press kept while suspended runs at the next key read or step point
  void suspendTrap(Trap t);
  bool trapEnabled(Trap t) const { return traps_[int(t)].enabled; }

  // Mouse (pixel positions, 8 per cell). The second form also tells whether the
  // terminal reported anything new (a move, a press, a release) since the previous
  // look of that form: a pointer that rests where it was, or where the program parked
  // it with moveMouse, is no news and must not steer a window.
  bool mousePresent();
  MouseState mouse();
  MouseState mouse(bool& news);
  void moveMouse(int x, int y);
  void showMouse(bool shown);

  void beep();
  void tone999();

  // Bring the terminal up to date with the shown page now.
  void present();

 private:
  struct TrapState {
    std::function<void()> handler;
    bool enabled = false;
    bool pending = false;
    bool running = false;
  };
  bool dispatch(int16_t k);  // true when k was a trap key (consumed)
  int16_t readTerminal(int timeoutMs);
  void runPending();
  void runTrap(int i);
  void touch(int page) {
    if (page == shown_) dirty_ = true;
  }
  void scrollViewport();

  Terminal* term_ = nullptr;
  std::array<Page, kPages> pages_{};
  int active_ = 0, shown_ = 0;
  int fg_ = 7, bg_ = 0, border_ = 0;
  int viewTop_ = 1, viewBottom_ = kRows;
  bool dirty_ = true;
  std::chrono::steady_clock::time_point lastPresent_{};
  std::array<TrapState, kTrapCount> traps_{};
  std::deque<int16_t> typeahead_;
  MouseState seenMouse_{};  // the pointer as last looked at (or parked)
};

}  // namespace kl
