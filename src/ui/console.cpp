#include "ui/console.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "core/program_end.h"
#include "platform/process.h"

namespace kl {

namespace {
constexpr int16_t kTrapKeys[kTrapCount] = {key::F1, key::F3,        key::F5,        key::F7,
                                           key::F9, key::CtrlBreak, key::CtrlAltDel};
constexpr size_t kTypeaheadMax = 16;  // like the keyboard buffer: extra presses are dropped
constexpr auto kPresentEvery = std::chrono::milliseconds(30);

bool validPage(int p) { return p >= 0 && p < Console::kPages; }
}  // namespace

Console::Console(Terminal* terminal) : term_(terminal) {}

void Console::setActivePage(int page) {
  if (validPage(page)) active_ = page;
}

void Console::setShownPage(int page) {
  if (validPage(page) && page != shown_) {
    shown_ = page;
    dirty_ = true;
  }
}

void Console::copyPage(int from, int to) {
  if (!validPage(from) || !validPage(to) || from == to) return;
  pages_[to] = pages_[from];
  touch(to);
}

void Console::setCursorVisible(bool visible) {
  pages_[active_].cursorVisible = visible;
  touch(active_);
}

void Console::setCursorShape(int start, int end) {
  pages_[active_].cursorStart = start;
  pages_[active_].cursorEnd = end;
  touch(active_);
}

void Console::color(int fg, int bg) {
  fg_ = fg & 15;
  bg_ = bg & 7;
}

void Console::color(int fg, int bg, int border) {
  color(fg, bg);
  if (border_ != (border & 15)) {
    border_ = border & 15;
    dirty_ = true;
  }
}

void Console::viewPrint(int top, int bottom) {
  if (top < 1 || bottom > kRows || top > bottom) return;
  viewTop_ = top;
  viewBottom_ = bottom;
  locate(top, 1);
}

void Console::viewPrint() {
  viewTop_ = 1;
  viewBottom_ = kRows;
  locate(1, 1);
}

void Console::cls(bool viewportOnly) {
  Page& p = pages_[active_];
  int top = viewportOnly ? viewTop_ : 1;
  int bottom = viewportOnly ? viewBottom_ : kRows;
  std::array<Cell, kCols> blankRow;
  blankRow.fill(Cell{' ', attr()});
  for (int r = top; r <= bottom; ++r) std::memcpy(&p.at(r, 1), blankRow.data(), sizeof blankRow);
  p.row = top;
  p.col = 1;
  touch(active_);
}

void Console::scrollViewport() {
  Page& p = pages_[active_];
  for (int r = viewTop_; r < viewBottom_; ++r)
    for (int c = 1; c <= kCols; ++c) p.at(r, c) = p.at(r + 1, c);
  Cell blank{' ', attr()};
  for (int c = 1; c <= kCols; ++c) p.at(viewBottom_, c) = blank;
}

void Console::print(std::string_view text, bool eol) {
  Page& p = pages_[active_];
  const int col = p.col;
  // Cut at the edge of the page.
  if (col <= kCols) {
    const uint8_t a = attr();
    const int n = static_cast<int>(std::min(text.size(), static_cast<size_t>(kCols - col + 1)));
    // The cells as bytes, character and attribute in turn: a loop the compiler turns
    // into wide moves, for the many short texts of every screen.
    static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 && offsetof(Cell, attr) == 1,
                  "a cell is its character, then its attribute");
    uint8_t* out = reinterpret_cast<uint8_t*>(&p.at(p.row, col));
    const uint8_t* in = reinterpret_cast<const uint8_t*>(text.data());
    for (int i = 0; i < n; ++i) {
      out[2 * i] = in[i];
      out[2 * i + 1] = a;
    }
    p.col = col + n;
  }
  // The cursor may rest just past column 80 until the next locate or end of line.
  if (eol) {
    p.col = 1;
    if (p.row >= viewBottom_ && p.row >= viewTop_) {
      p.row = viewBottom_;
      scrollViewport();
    } else if (p.row < kRows) {
      ++p.row;
    }
  }
  touch(active_);
}

uint8_t Console::screenChar(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return 0;
  return pages_[active_].at(row, col).ch;
}

uint8_t Console::screenAttr(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return 0;
  return pages_[active_].at(row, col).attr;
}

void Console::present() {
  if (!term_) return;
  // The cursor column may rest past the edge; the terminal gets a real cell.
  if (pages_[shown_].col <= kCols) {
    term_->present(pages_[shown_], border_);
  } else {
    Page shown = pages_[shown_];
    shown.col = kCols;
    term_->present(shown, border_);
  }
  dirty_ = false;
  lastPresent_ = std::chrono::steady_clock::now();
}

bool Console::dispatch(int16_t k) {
  for (int i = 0; i < kTrapCount; ++i) {
    if (kTrapKeys[i] != k || !traps_[i].handler) continue;
    if (traps_[i].enabled && !traps_[i].running) runTrap(i);
    else traps_[i].pending = true;
    return true;
  }
  return false;
}

void Console::runTrap(int i) {
  TrapState& t = traps_[i];
  t.pending = false;
  t.running = true;  // a press of the same key inside its own handler is kept for later
  struct Reset {
    TrapState& t;
    ~Reset() { t.running = false; }
  } reset{t};
  t.handler();
}

void Console::runPending() {
  for (int i = 0; i < kTrapCount; ++i)
    if (traps_[i].pending && traps_[i].enabled && !traps_[i].running && traps_[i].handler) runTrap(i);
}

int16_t Console::inkey(int timeoutMs) {
  runPending();
  if (!typeahead_.empty()) {
    int16_t k = typeahead_.front();
    typeahead_.pop_front();
    return k;
  }
  if (dirty_) present();
  if (!term_) return 0;
  int16_t k = readTerminal(timeoutMs);
  if (k != 0 && dispatch(k)) return 0;
  return k;
}

// A terminal that is gone answers "no key" for ever; end the program instead of waiting.
int16_t Console::readTerminal(int timeoutMs) {
  const int16_t k = term_->readKey(timeoutMs);
  if (k == 0 && !term_->lostReason().empty()) throw ProgramEnd{1, std::string(term_->lostReason())};
  // SIGTERM or SIGHUP in a run that may end at once: ended as a quit is.
  if (const int sig = EndAtOnceRequested()) {
    StopRequestHonoured();
    throw ProgramEnd{kExitDone, "Kinloom ended at once on signal " + std::to_string(sig) + ".", true};
  }
  return k;
}

int16_t Console::waitKey() {
  if (!term_) throw ProgramEnd{3, "no terminal to read a key from"};
  for (;;) {
    int16_t k = inkey(kUntilEvent);
    if (k != 0) return k;
  }
}

void Console::checkTraps() {
  runPending();
  if (term_) {
    for (int16_t k; (k = readTerminal(0)) != 0;) {
      if (!dispatch(k) && typeahead_.size() < kTypeaheadMax) typeahead_.push_back(k);
    }
  }
  if (dirty_ && std::chrono::steady_clock::now() - lastPresent_ >= kPresentEvery) present();
}

void Console::installTrap(Trap t, std::function<void()> handler) { traps_[int(t)].handler = std::move(handler); }
void Console::enableTrap(Trap t) { traps_[int(t)].enabled = true; }
void Console::suspendTrap(Trap t) { traps_[int(t)].enabled = false; }

bool Console::mousePresent() { return term_ && term_->mousePresent(); }
// A plain look (the key reader's, a click test) does not use up the news.
MouseState Console::mouse() { return term_ ? term_->mouse() : MouseState{}; }
MouseState Console::mouse(bool& news) {
  const MouseState m = term_ ? term_->mouse() : MouseState{};
  const MouseState& s = seenMouse_;
  news = m.left != s.left || m.right != s.right || m.x != s.x || m.y != s.y;
  seenMouse_ = m;
  return m;
}
// A terminal cannot move the user's pointer: the position read back is only where
// the program put it, so it is taken as already seen.
void Console::moveMouse(int x, int y) {
  if (term_) term_->moveMouse(x, y);
  seenMouse_.x = x;
  seenMouse_.y = y;
}
void Console::showMouse(bool shown) {
  if (term_) term_->showMouse(shown);
}
void Console::beep() {
  if (term_) term_->beep();
}
void Console::tone999() { beep(); }  // the terminal bell stands in for the 55 ms tone

}  // namespace kl
