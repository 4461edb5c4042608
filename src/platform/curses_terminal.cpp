#include "platform/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#undef lines
#undef columns
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>

#include "core/program_end.h"
#include "platform/cp437.h"
#include "platform/process.h"

namespace kl {

namespace {

using Clock = std::chrono::steady_clock;

// What a signal handler needs to put the terminal back: only async-signal-safe calls
// (write, tcsetattr) on data prepared while the terminal was opened.
struct Emergency {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  struct termios saved {};
  char reset[512] = {};
  size_t resetLen = 0;
  struct sigaction old[7] {};  // as they were before the terminal library came
  std::terminate_handler oldTerminate = nullptr;
};
Emergency gEmergency;  // one terminal per process; a signal handler has no other way in
// The first five end the program (handled here; SIGALRM is the end of the second a
// kept stop request has); the terminal library takes the last two while it runs, and
// all seven are put back as they were.
constexpr int kSignals[7] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGTSTP, SIGWINCH};
constexpr int kEndingSignals = 5;

void emergencyRestore() {
  if (!gEmergency.armed) return;
  gEmergency.armed = 0;
  if (gEmergency.resetLen > 0) {
    ssize_t ignored = ::write(gEmergency.fd, gEmergency.reset, gEmergency.resetLen);
    (void)ignored;
  }
  ::tcsetattr(gEmergency.fd, TCSANOW, &gEmergency.saved);
}

extern "C" void onFatalSignal(int sig) {
  if (sig == SIGALRM) {
    // A kept SIGTERM or SIGHUP whose safe point did not come in time.
    sig = StopRequested();
    if (sig == 0) return;
  } else if (DeferStopSignal(sig)) {
    return;
  }
  emergencyRestore();
  // End the way the signal would have ended the program.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void onTerminate() {
  emergencyRestore();
  if (gEmergency.oldTerminate) gEmergency.oldTerminate();
  std::abort();
}

void addReset(const char* cap) {
  const char* s = tigetstr(const_cast<char*>(cap));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
  size_t n = std::strlen(s);
  // Padding marks ("$<5>") do no harm left in; there is no terminal that needs them here.
  if (gEmergency.resetLen + n < sizeof gEmergency.reset) {
    std::memcpy(gEmergency.reset + gEmergency.resetLen, s, n);
    gEmergency.resetLen += n;
  }
}

void addResetText(const char* s) {
  size_t n = std::strlen(s);
  if (gEmergency.resetLen + n < sizeof gEmergency.reset) {
    std::memcpy(gEmergency.reset + gEmergency.resetLen, s, n);
    gEmergency.resetLen += n;
  }
}

bool gOpen = false;

// PC colour numbers have red and blue the other way round from curses.
int swapRedBlue(int c) { return (c & 2) | ((c & 1) << 2) | ((c & 4) >> 2); }

// Look-alikes for terminals that cannot show the PC characters.
char asciiLookAlike(uint8_t b) {
  char32_t u = cp437ToUnicode(b);
  if (u < 0x7F) return static_cast<char>(u < 0x20 ? ' ' : u);
  if (u >= 0x2500 && u <= 0x257F) {
    // Box drawing: straight lines keep their direction, everything else is a joint.
    static const char32_t kHorizontal[] = {0x2500, 0x2550};
    static const char32_t kVertical[] = {0x2502, 0x2551};
    for (char32_t h : kHorizontal)
      if (u == h) return '-';
    for (char32_t v : kVertical)
      if (u == v) return '|';
    return '+';
  }
  if (u >= 0x2580 && u <= 0x2593) return u == 0x2591 ? ':' : '#';  // blocks and shades
  static const char kAccented[] =  // 128..165
      "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao";
  if (b >= 128 && b < 128 + sizeof kAccented - 1) return kAccented[b - 128];
  switch (u) {
    case 0x25BA: case 0x2192: return '>';
    case 0x25B2: return '^';
    case 0x25C4: case 0x2190: return '<';
    case 0x2191: return '^';
    case 0x2193: case 0x25BC: return 'v';
    case 0x00B0: case 0x2219: case 0x00B7: case 0x2022: return '.';
    case 0x00B1: return '+';
    case 0x00F7: return '/';
    case 0x00A0: return ' ';
    case 0x00DF: return 'B';
    default: return '?';
  }
}

int64_t msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

}  // namespace

struct CursesTerminal::Impl {
  FILE* tty = nullptr;
  SCREEN* screen = nullptr;
  const char* cursorStyleCap = nullptr;  // DECSCUSR when the terminal description has it
};

// ------------------------------------------------------------------ opening

std::unique_ptr<CursesTerminal> CursesTerminal::open(std::string& error) {
  if (gOpen) {
    error = "the terminal is open already";
    return nullptr;
  }
  std::unique_ptr<CursesTerminal> t(new CursesTerminal());
  if (!t->start(error)) return nullptr;
  return t;
}

bool CursesTerminal::start(std::string& error) {
  std::setlocale(LC_ALL, "");
  const char* cs = nl_langinfo(CODESET);
  utf8_ = cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);

  impl_ = std::make_unique<Impl>();
  impl_->tty = std::fopen("/dev/tty", "r+e");
  if (!impl_->tty) {
    error = std::string("cannot open the terminal /dev/tty: ") + std::strerror(errno);
    return false;
  }
  int fd = fileno(impl_->tty);
  if (::tcgetattr(fd, &gEmergency.saved) != 0) {
    error = std::string("/dev/tty is not a terminal: ") + std::strerror(errno);
    std::fclose(impl_->tty);
    return false;
  }
  for (int i = 0; i < 7; ++i) ::sigaction(kSignals[i], nullptr, &gEmergency.old[i]);
  impl_->screen = newterm(nullptr, impl_->tty, impl_->tty);
  if (!impl_->screen) {
    const char* term = std::getenv("TERM");
    error = std::string("cannot use the terminal type '") + (term ? term : "") + "'";
    std::fclose(impl_->tty);
    return false;
  }
  set_term(impl_->screen);
  open_ = gOpen = true;

  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // Esc must answer at once; a value the user chose in ESCDELAY stands.
  if (!std::getenv("ESCDELAY")) set_escdelay(25);
  curs_set(0);
  cursorMode_ = 0;

  colours_ = has_colors();
  if (colours_) {
    start_color();
    // Pair 0 becomes the terminal's own colours, so that every pair we use (never 0)
    // sends white and black explicitly instead of trusting a light or dark default.
    use_default_colors();
    colours16_ = COLORS >= 16;
  }
  mouseinterval(0);  // no waiting for a possible double click
  mmask_t want = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED | REPORT_MOUSE_POSITION;
  mouse_ = mousemask(want, nullptr) != 0 && has_mouse();
  // Ask for SGR reports as well: exact cells at any size, and which button went up.
  // Reports the terminal library does not take come through the key decoder.
  if (mouse_) {
    std::fputs("\033[?1006h", impl_->tty);
    std::fflush(impl_->tty);
  }

  const char* ss = tigetstr(const_cast<char*>("Ss"));
  if (ss && ss != reinterpret_cast<const char*>(-1)) impl_->cursorStyleCap = ss;

  for (int b = 0; b < 256; ++b) {
    char32_t u = cp437ToUnicode(static_cast<uint8_t>(b));
    bool shown = utf8_;
    if (!shown && u >= 0x80) {
      // Another 8-bit locale may still have the character (Latin-1 has most accents).
      char mb[MB_LEN_MAX];
      std::mbstate_t st{};
      shown = std::wcrtomb(mb, static_cast<wchar_t>(u), &st) != static_cast<size_t>(-1);
    } else if (!shown) {
      shown = u >= 0x20;
    }
    glyph_[b] = shown ? static_cast<wchar_t>(u) : static_cast<wchar_t>(asciiLookAlike(static_cast<uint8_t>(b)));
  }

  // The emergency way back, for signals and std::terminate.
  gEmergency.fd = fd;
  gEmergency.resetLen = 0;
  if (mouse_) addResetText("\033[?1003l\033[?1002l\033[?1000l\033[?1006l");
  addReset("sgr0");
  addReset("cnorm");
  if (impl_->cursorStyleCap) addReset("Se");
  addReset("rmkx");
  addReset("rmcup");
  gEmergency.armed = 1;
  for (int i = 0; i < kEndingSignals; ++i) {
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    // A kept stop request returns to the program: its reads and writes go on.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ::sigaction(kSignals[i], &sa, nullptr);
  }
  gEmergency.oldTerminate = std::set_terminate(onTerminate);

  onResize();
  return true;
}

CursesTerminal::~CursesTerminal() { restore(); }

void CursesTerminal::restore() {
  if (!open_) return;
  open_ = false;
  if (impl_->cursorStyleCap) {
    const char* se = tigetstr(const_cast<char*>("Se"));
    if (se && se != reinterpret_cast<const char*>(-1)) putp(se);
  }
  // A terminal handed to a child program (the data-check report) is given back
  // already: ending it a second time would put the cursor back over the child's output.
  if (!suspended_) {
    if (mouse_) {
      std::fputs("\033[?1006l", impl_->tty);
      std::fflush(impl_->tty);
    }
    curs_set(1);
    endwin();
  }
  delscreen(impl_->screen);
  impl_->screen = nullptr;
  std::fclose(impl_->tty);
  impl_->tty = nullptr;
  gEmergency.armed = 0;
  for (int i = 0; i < 7; ++i) ::sigaction(kSignals[i], &gEmergency.old[i], nullptr);
  std::set_terminate(gEmergency.oldTerminate);
  gOpen = false;
}

void CursesTerminal::suspend() {
  if (!open_ || suspended_) return;
  suspended_ = true;
  def_prog_mode();
  if (mouse_) {
    std::fputs("\033[?1006l", impl_->tty);
    std::fflush(impl_->tty);
  }
  endwin();
}

void CursesTerminal::resume() {
  if (!open_ || !suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  if (mouse_) {
    std::fputs("\033[?1006h", impl_->tty);
    std::fflush(impl_->tty);
  }
  clearok(curscr, TRUE);
  cursorMode_ = cursorStyle_ = -1;
  onResize();
}

// ------------------------------------------------------------------ drawing

int CursesTerminal::pairFor(uint8_t attr, unsigned& extra) {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  extra = 0;
  if (!colours_) {
    // Monochrome: a coloured background is shown reversed, bright as bold.
    if (bg != 0) extra |= A_REVERSE;
    if (fg & 8) extra |= A_BOLD;
    return 0;
  }
  int cfg = swapRedBlue(fg & 7), cbg = swapRedBlue(bg);
  if (fg & 8) {
    if (colours16_)
      cfg += 8;
    else
      extra |= A_BOLD;  // eight-colour terminals show bright as bold
  }
  int pair = alloc_pair(cfg, cbg);
  return pair > 0 ? pair : 0;
}

void CursesTerminal::present(const Page& page, int border) {
  page_ = page;
  border_ = border & 15;
  havePage_ = true;
  if (!open_) return;
  if (tooSmall_)
    drawNotice();
  else
    draw();
}

void CursesTerminal::draw() {
  // Pairs are looked up once per colour per frame (alloc_pair may reuse old pairs).
  std::array<int, 256> pairs;
  std::array<unsigned, 256> extras{};
  pairs.fill(-1);
  auto look = [&](uint8_t a) {
    if (pairs[a] < 0) pairs[a] = pairFor(a, extras[a]);
  };

  // Around the page (a window larger than 80 x 25): the border colour.
  uint8_t borderAttr = static_cast<uint8_t>((border_ & 7) << 4);
  look(borderAttr);
  cchar_t blank;
  wchar_t sp[2] = {L' ', 0};
  setcchar(&blank, sp, extras[borderAttr], static_cast<short>(pairs[borderAttr]), nullptr);
  for (int y = 0; y < LINES; ++y) {
    if (y >= rowOrigin_ && y < rowOrigin_ + kRows) {
      if (colOrigin_ > 0) mvwhline_set(stdscr, y, 0, &blank, colOrigin_);
      int right = colOrigin_ + kCols;
      if (right < COLS) mvwhline_set(stdscr, y, right, &blank, COLS - right);
    } else {
      mvwhline_set(stdscr, y, 0, &blank, COLS);
    }
  }

  std::array<cchar_t, kCols + 1> row;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = page_.at(r, c);
      look(cell.attr);
      wchar_t w[2] = {glyph_[cell.ch], 0};
      setcchar(&row[c - 1], w, extras[cell.attr], static_cast<short>(pairs[cell.attr]), nullptr);
    }
    std::memset(&row[kCols], 0, sizeof row[kCols]);
    mvwadd_wchnstr(stdscr, rowOrigin_ + r - 1, colOrigin_, row.data(), kCols);
  }

  int mode = 0;
  if (page_.cursorVisible && !(page_.cursorStart & 0x20)) mode = (page_.cursorEnd - page_.cursorStart >= 3) ? 2 : 1;
  if (mode != cursorMode_) {
    curs_set(mode);
    cursorMode_ = mode;
  }
  if (mode) {
    wmove(stdscr, rowOrigin_ + std::clamp(page_.row, 1, kRows) - 1, colOrigin_ + std::clamp(page_.col, 1, kCols) - 1);
    leaveok(stdscr, FALSE);
  } else {
    leaveok(stdscr, TRUE);
  }
  wnoutrefresh(stdscr);
  doupdate();
  // Cursor shape where the terminal can show it: steady block or steady underline.
  if (mode && impl_->cursorStyleCap) {
    int style = mode == 2 ? 2 : 4;
    if (style != cursorStyle_) {
      putp(tiparm(impl_->cursorStyleCap, style));
      std::fflush(impl_->tty);
      cursorStyle_ = style;
    }
  }
}

void CursesTerminal::drawNotice() {
  werase(stdscr);
  char size[64];
  std::snprintf(size, sizeof size, "(this one is %d x %d)", COLS, LINES);
  const std::string lines[] = {"Kinloom needs a window of at least", "80 columns by 25 rows.",
                               "Please make the window larger.", size};
  int top = std::max(0, (LINES - 4) / 2);
  for (int i = 0; i < 4 && top + i < LINES; ++i) {
    const std::string& s = lines[i];
    int x = std::max(0, (COLS - static_cast<int>(s.size())) / 2);
    mvwaddnstr(stdscr, top + i, x, s.c_str(), std::max(0, COLS - x));
  }
  if (cursorMode_ != 0) {
    curs_set(0);
    cursorMode_ = 0;
  }
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::onResize() {
  if (!open_) return;
  tooSmall_ = LINES < kRows || COLS < kCols;
  rowOrigin_ = tooSmall_ ? 0 : (LINES - kRows) / 2;
  colOrigin_ = tooSmall_ ? 0 : (COLS - kCols) / 2;
  werase(stdscr);
  if (tooSmall_)
    drawNotice();
  else if (havePage_)
    draw();
}

// ------------------------------------------------------------------ keys and mouse

void CursesTerminal::decodePending(bool flushAll) {
  if (pending_.empty()) return;
  int idle = flushAll ? kEscFollowMs : static_cast<int>(std::min<int64_t>(msSince(lastByte_), 1 << 20));
  DecodeResult r = DecodeKeys(pending_, idle, kEscFollowMs, utf8_);
  pending_.erase(0, r.consumed);
  events_.insert(events_.end(), r.events.begin(), r.events.end());
  if (pending_.size() > 256) pending_.clear();  // never a key: noise on the line
}

void CursesTerminal::applyMouse(const MouseReport& m) {
  int col = std::clamp(m.col - colOrigin_, 1, kCols);
  int row = std::clamp(m.row - rowOrigin_, 1, kRows);
  mouseState_.x = (col - 1) * 8;
  mouseState_.y = (row - 1) * 8;
  if (m.wheel) return;
  if (m.press) {
    if (m.button == 0) mouseState_.left = leftLatch_ = true;
    if (m.button == 2) mouseState_.right = rightLatch_ = true;
  } else if (!m.motion || m.button == 3) {
    // Release (the old encoding does not say which button: both).
    if (m.button == 0 || m.button == 3) mouseState_.left = false;
    if (m.button == 2 || m.button == 3) mouseState_.right = false;
  }
}

MouseState CursesTerminal::mouse() {
  MouseState s = mouseState_;
  // A click that came and went between two looks is still seen once.
  s.left = s.left || leftLatch_;
  s.right = s.right || rightLatch_;
  leftLatch_ = rightLatch_ = false;
  return s;
}

void CursesTerminal::moveMouse(int x, int y) {
  // A terminal pointer cannot be moved; the position read back is where it was put.
  mouseState_.x = std::clamp(x, 0, (kCols - 1) * 8);
  mouseState_.y = std::clamp(y, 0, (kRows - 1) * 8);
}

void CursesTerminal::beep() {
  if (open_) ::beep();
}

int16_t CursesTerminal::readKey(int timeoutMs) {
  if (!open_) return 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  for (;;) {
    // Hand out what has been decoded: one key, or one mouse change (as "no key").
    while (!events_.empty()) {
      InputEvent e = events_.front();
      events_.erase(events_.begin());
      if (e.kind == InputEvent::Kind::Mouse) {
        applyMouse(e.mouse);
        return 0;
      }
      if (tooSmall_) continue;  // nothing is typed blind into an unseen screen
      return e.key;
    }
    decodePending(false);
    if (!events_.empty()) continue;

    // Rounded up: a wait cut to 0 ms would poll in a loop for the last fraction.
    int64_t leftUs = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    int wait = static_cast<int>(std::max<int64_t>(0, (leftUs + 999) / 1000));
    if (!pending_.empty()) wait = std::min<int>(wait, std::max<int>(1, kEscFollowMs - static_cast<int>(msSince(lastByte_))));
    wtimeout(stdscr, wait);
    auto asked = Clock::now();
    int c = wgetch(stdscr);
    if (c == ERR && wait > 0 && Clock::now() - asked < std::chrono::milliseconds(wait) / 2) {
      // Back early with nothing: a signal, or a terminal that has gone away (which
      // would otherwise make every wait return at once, for ever).
      pollfd p{fileno(impl_->tty), POLLIN, 0};
      if (::poll(&p, 1, 0) >= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        restore();
        throw ProgramEnd{1, "the terminal was closed"};
      }
    }
    if (c == ERR) {
      if (Clock::now() + std::chrono::milliseconds(1) > deadline) {
        decodePending(false);
        if (!events_.empty()) continue;
        return 0;
      }
      continue;
    }
    if (c == KEY_RESIZE) {
      onResize();
      continue;
    }
    if (c == KEY_MOUSE) {
      MEVENT ev;
      if (getmouse(&ev) == OK) {
        MouseReport m;
        m.col = ev.x + 1;
        m.row = ev.y + 1;
        if (ev.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) {
          m.button = 0;
        } else if (ev.bstate & BUTTON1_RELEASED) {
          m.button = 0;
          m.press = false;
        } else if (ev.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED)) {
          m.button = 2;
        } else if (ev.bstate & BUTTON3_RELEASED) {
          m.button = 2;
          m.press = false;
        } else {
          m.motion = true;
          m.press = false;
          m.button = 0;
        }
        decodePending(true);
        events_.push_back(InputEvent{InputEvent::Kind::Mouse, 0, m});
      }
      continue;
    }
    if (c >= KEY_MIN) {
      decodePending(true);  // whatever came before this key is complete
      const char* name = keyname(c);
      int16_t k = name ? KeyFromCursesName(name) : 0;
      if (k) events_.push_back(InputEvent{InputEvent::Kind::Key, k, {}});
      continue;
    }
    pending_ += static_cast<char>(c & 0xFF);
    lastByte_ = Clock::now();
  }
}

// ------------------------------------------------------------------ guard

TerminalGuard::TerminalGuard() : terminal_(CursesTerminal::open(error_)) {}
TerminalGuard::~TerminalGuard() { restore(); }
void TerminalGuard::restore() {
  if (terminal_) terminal_->restore();
}

}  // namespace kl
