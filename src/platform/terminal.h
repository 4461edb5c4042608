#pragma once
// The host screen and keyboard as the console layer sees them. Two implementations:
// the ncurses terminal (platform/curses_terminal) and the scripted terminal of the tests.
#include <array>
#include <cstdint>
#include <string_view>

namespace kl {

constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
  uint8_t ch = ' ';     // code page 437 byte
  uint8_t attr = 0x07;  // PC attribute: foreground in bits 0-3, background in bits 4-6
};

struct Page {
  std::array<Cell, kRows * kCols> cells{};
  int row = 1, col = 1;  // cursor, 1-based
  bool cursorVisible = false;
  int cursorStart = 6, cursorEnd = 7;
  Cell& at(int r, int c) { return cells[(r - 1) * kCols + (c - 1)]; }
  const Cell& at(int r, int c) const { return cells[(r - 1) * kCols + (c - 1)]; }
};

// A key wait of this length has no time limit: it ends with a key or a mouse change.
constexpr int kUntilEvent = 1 << 30;

struct MouseState {
  bool left = false;
  bool right = false;
  int x = 0, y = 0;  // pixels, 8 per cell: column = x / 8 + 1, row = y / 8 + 1
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Show this page (and its cursor) with the given border colour.
  virtual void present(const Page& page, int border) = 0;
  // Wait at most timeoutMs (kUntilEvent: no limit) for a key and return its 16-bit key
  // code (character code, or scan code x 256 for an extended key); 0 when none came, or
  // when the mouse changed. Never spins.
  virtual int16_t readKey(int timeoutMs) = 0;
  // Why the terminal can no longer be read (it was closed, or reading failed); empty
  // while it can. Once set, readKey returns 0 at once: the reader ends the program.
  virtual std::string_view lostReason() const { return {}; }
  virtual bool mousePresent() = 0;
  virtual MouseState mouse() = 0;
  virtual void moveMouse(int x, int y) = 0;
  virtual void showMouse(bool shown) = 0;
  virtual void beep() = 0;
  // Hand the screen to a child program and take it back (a redraw follows).
  virtual void suspend() {}
  virtual void resume() {}
};

}  // namespace kl
