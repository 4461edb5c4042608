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
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>

#include "platform/changed_cells.h"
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
  struct sigaction old[7]{};  // as they were before the terminal library came
  std::terminate_handler oldTerminate = nullptr;
};
Emergency gEmergency;  // one terminal per process; a signal handler has no other way in

// A resize wakes the key wait through this pipe (a signal that came just before the wait
// began would otherwise be noticed only at the next key); the terminal library's own
// handler still runs after ours.
volatile int gWakeFd = -1;
struct sigaction gWinchNext {};

extern "C" void onResizeSignal(int sig, siginfo_t* info, void* ctx) {
  const int saved = errno;
  if (gWakeFd >= 0) {
    ssize_t ignored = ::write(gWakeFd, "w", 1);
    (void)ignored;
  }
  if (gWinchNext.sa_flags & SA_SIGINFO) {
    if (gWinchNext.sa_sigaction) gWinchNext.sa_sigaction(sig, info, ctx);
  } else if (gWinchNext.sa_handler != SIG_DFL && gWinchNext.sa_handler != SIG_IGN && gWinchNext.sa_handler) {
    gWinchNext.sa_handler(sig);
  }
  errno = saved;
}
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
  static const char kAccented[] =                                  // 128..165
      "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao";
  if (b >= 128 && b < 128 + sizeof kAccented - 1) return kAccented[b - 128];
  switch (u) {
    case 0x25BA:
    case 0x2192: return '>';
    case 0x25B2: return '^';
    case 0x25C4:
    case 0x2190: return '<';
    case 0x2191: return '^';
    case 0x2193:
    case 0x25BC: return 'v';
    case 0x00B0:
    case 0x2219:
    case 0x00B7:
    case 0x2022: return '.';
    case 0x00B1: return '+';
    case 0x00F7: return '/';
    case 0x00A0: return ' ';
    case 0x00DF: return 'B';
    default: return '?';
  }
}

// A capability without its padding marks ("$<5>"): no terminal here needs the delays.
std::string unpadded(const char* s) {
  std::string out;
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string cap(const char* name) { return unpadded(tigetstr(const_cast<char*>(name))); }

bool flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

std::string param(const std::string& c, int a) { return c.empty() ? c : unpadded(tiparm(c.c_str(), a)); }
std::string param(const std::string& c, int a, int b) { return c.empty() ? c : unpadded(tiparm(c.c_str(), a, b)); }

std::string utf8Of(char32_t u) {
  std::string out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

int64_t msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

}  // namespace

static_assert(sizeof(Cell) == 2, "a row of cells is compared as bytes");

namespace {

// A terminal sequence, and the same in a block of fixed size when it fits: a block is
// copied whole in a few instructions (the frame has room for it), its length counted.
template <size_t N>
struct Seq {
  std::string text;
  char block[N] = {};
  void set(std::string s) {
    text = std::move(s);
    if (text.size() <= N) std::memcpy(block, text.data(), text.size());
  }
  size_t room() const { return std::max(N, text.size()); }
  char* put(char* out) const {
    if (text.size() <= N) std::memcpy(out, block, N);
    else std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
};
using Move = Seq<16>;
using Colour = Seq<32>;

}  // namespace

struct CursesTerminal::Impl {
  FILE* tty = nullptr;
  SCREEN* screen = nullptr;
  int fd = -1;
  int wake[2] = {-1, -1};  // resize signals: read end, write end
  // The terminal's own sequences, looked up once.
  std::string cup, sgr0, clear, civis, cnorm, cvvis;
  std::string cursorStyle, cursorStyleEnd;  // DECSCUSR when the terminal description has it
  bool lastCellScrolls = false;             // writing the bottom right cell scrolls the screen
  // Per PC attribute: everything from plain text, and the two colour parts alone.
  std::array<Colour, 256> attrFull, attrFg, attrBg;
  std::array<uint8_t, 256> attrModes{};  // bold and reverse: only sgr0 takes them off
  std::vector<Move> moves;               // cursor moves by cell of the window, made when first used
  Move farMove;                          // a move outside the window
  const Move& move(int y, int x, int cols) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(std::max(cols, 1)) + static_cast<size_t>(x);
    if (at >= moves.size()) {
      farMove.set(param(cup, y, x));
      return farMove;
    }
    if (moves[at].text.empty()) moves[at].set(param(cup, y, x));
    return moves[at];
  }
  size_t cellRoom = 0;  // the most bytes one cell can need: its colours and its character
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

  Impl& im = *impl_;
  im.fd = fd;
  im.cup = cap("cup");
  im.sgr0 = cap("sgr0");
  im.clear = cap("clear");
  im.civis = cap("civis");
  im.cnorm = cap("cnorm");
  im.cvvis = cap("cvvis");
  if (im.cvvis.empty()) im.cvvis = im.cnorm;
  im.cursorStyle = cap("Ss");
  if (!im.cursorStyle.empty()) im.cursorStyleEnd = cap("Se");
  im.lastCellScrolls = flag("am") && !flag("xenl");
  const std::string setaf = cap("setaf"), setab = cap("setab"), bold = cap("bold"), rev = cap("rev");
  if (setaf.empty() || setab.empty()) colours_ = false;
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 15, bg = (a >> 4) & 7;
    bool useBold = false, useRev = false;
    if (!colours_) {
      // Monochrome: a coloured background is shown reversed, bright as bold.
      useRev = bg != 0;
      useBold = (fg & 8) != 0;
    } else {
      int cfg = swapRedBlue(fg & 7);
      if (fg & 8) {
        if (colours16_) cfg += 8;
        else useBold = true;  // eight-colour terminals show bright as bold
      }
      im.attrFg[a].set(param(setaf, cfg));
      im.attrBg[a].set(param(setab, swapRedBlue(bg)));
    }
    im.attrModes[a] = static_cast<uint8_t>((useBold ? 1 : 0) | (useRev ? 2 : 0));
    im.attrFull[a].set(im.sgr0 + (useBold ? bold : "") + (useRev ? rev : "") + im.attrFg[a].text + im.attrBg[a].text);
  }

  asciiGlyphs_ = true;
  for (int b = 0; b < 256; ++b) {
    std::string glyph;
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
    if (!shown) {
      glyph = std::string(1, asciiLookAlike(static_cast<uint8_t>(b)));
    } else if (utf8_) {
      glyph = utf8Of(u < 0x20 ? U' ' : u);
    } else {
      char mb[MB_LEN_MAX];
      std::mbstate_t st{};
      size_t n = std::wcrtomb(mb, static_cast<wchar_t>(u), &st);
      glyph = n == static_cast<size_t>(-1) || u < 0x20 ? std::string(1, asciiLookAlike(static_cast<uint8_t>(b)))
                                                       : std::string(mb, n);
    }
    // A character no encoding here needs more than a few bytes for; one that did is shown by its look-alike.
    if (glyph.size() > sizeof glyph_[b].bytes) glyph = std::string(1, asciiLookAlike(static_cast<uint8_t>(b)));
    glyph_[b].len = static_cast<uint8_t>(glyph.size());
    std::memcpy(glyph_[b].bytes, glyph.data(), glyph.size());
    if (b >= kPlainFirst && b <= kPlainLast && glyph != std::string(1, static_cast<char>(b))) asciiGlyphs_ = false;
  }
  // A cell writes its colours (the whole attribute, or its two parts) and a whole glyph.
  size_t longestAttr = 0;
  for (int a = 0; a < 256; ++a)
    longestAttr = std::max(longestAttr, im.attrFull[a].room() + im.attrFg[a].room() + im.attrBg[a].room());
  im.cellRoom = longestAttr + sizeof(Glyph);

  // The emergency way back, for signals and std::terminate.
  gEmergency.fd = fd;
  gEmergency.resetLen = 0;
  if (mouse_) addResetText("\033[?1003l\033[?1002l\033[?1000l\033[?1006l");
  addReset("sgr0");
  addReset("cnorm");
  if (!im.cursorStyle.empty()) addReset("Se");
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

  if (::pipe2(im.wake, O_NONBLOCK | O_CLOEXEC) == 0) {
    gWakeFd = im.wake[1];
    ::sigaction(SIGWINCH, nullptr, &gWinchNext);
    struct sigaction sa {};
    sa.sa_sigaction = onResizeSignal;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGWINCH, &sa, nullptr);
  }

  // Curses clears the screen once; from then on every frame is ours alone.
  leaveok(stdscr, TRUE);
  onResize();
  return true;
}

CursesTerminal::~CursesTerminal() { restore(); }

void CursesTerminal::restore() {
  if (!open_) return;
  open_ = false;
  // A terminal handed to a child program (the data-check report) is given back
  // already: ending it a second time would put the cursor back over the child's output.
  if (!suspended_) {
    handBack();
    if (mouse_) {
      std::fputs("\033[?1006l", impl_->tty);
      std::fflush(impl_->tty);
    }
    curs_set(1);
    endwin();
  }
  gWakeFd = -1;
  ::sigaction(SIGWINCH, &gWinchNext, nullptr);
  for (int& w : impl_->wake) {
    if (w >= 0) ::close(w);
    w = -1;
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
  handBack();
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

void CursesTerminal::handBack() {
  // Plain colours, the shape the terminal had, and the cursor on the last line, where
  // the terminal library ends too (it has not seen our frames).
  std::string out = impl_->sgr0;
  if (cursorStyle_ >= 0) out += impl_->cursorStyleEnd;
  out += param(impl_->cup, LINES - 1, 0);
  send(out);
  cursorStyle_ = -1;
  termAttr_ = -1;
  atRow_ = atCol_ = -1;
  screenKnown_ = false;
}

// ------------------------------------------------------------------ drawing

void CursesTerminal::present(const Page& page, int border) {
  page_ = page;
  border_ = border & 15;
  havePage_ = true;
  if (!open_ || suspended_) return;
  if (tooSmall_) drawNotice();
  else draw();
}

void CursesTerminal::send(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(impl_->fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{impl_->fd, POLLOUT, 0};
      if (::poll(&p, 1, 1000) <= 0) return;  // the terminal takes nothing: the key wait notices
    } else {
      return;  // gone: the key wait ends the program
    }
  }
}

void CursesTerminal::moveTo(int y, int x) {
  // Moves are made from the terminal description once per cell of the window.
  const Move& move = impl_->move(y, x, COLS);
  if (frame_.size() - frameLen_ < move.room()) room(move.room());
  frameLen_ = static_cast<size_t>(move.put(frame_.data() + frameLen_) - frame_.data());
  atRow_ = y;
  atCol_ = x;
}

char* CursesTerminal::attrAt(char* out, uint8_t attr) {
  attr &= 0x7F;
  if (termAttr_ == attr) return out;
  const Impl& im = *impl_;
  if (termAttr_ < 0 || im.attrModes[termAttr_] != im.attrModes[attr]) {
    out = im.attrFull[attr].put(out);
  } else {
    if ((termAttr_ & 0x0F) != (attr & 0x0F)) out = im.attrFg[attr].put(out);
    if ((termAttr_ & 0x70) != (attr & 0x70)) out = im.attrBg[attr].put(out);
  }
  termAttr_ = attr;
  return out;
}

// Around the page (a window larger than 80 x 25): the border colour.
void CursesTerminal::paintBorder() {
  frameLen_ =
      static_cast<size_t>(attrAt(room(impl_->cellRoom), static_cast<uint8_t>((border_ & 7) << 4)) - frame_.data());
  auto blank = [&](int y, int x, int n) {
    if (impl_->lastCellScrolls && y == LINES - 1 && x + n == COLS) --n;
    if (n <= 0) return;
    moveTo(y, x);
    std::memset(room(static_cast<size_t>(n)), ' ', static_cast<size_t>(n));
    frameLen_ += static_cast<size_t>(n);
    atCol_ = x + n;
    if (atCol_ >= COLS) atRow_ = -1;  // at the margin the next character may wrap
  };
  for (int y = 0; y < LINES; ++y) {
    if (y >= rowOrigin_ && y < rowOrigin_ + kRows) {
      blank(y, 0, colOrigin_);
      blank(y, colOrigin_ + kCols, COLS - colOrigin_ - kCols);
    } else {
      blank(y, 0, COLS);
    }
  }
  shownBorder_ = border_;
}

char* CursesTerminal::room(size_t n) {
  if (frame_.size() - frameLen_ < n) frame_.resize(std::max(2 * frame_.size(), frameLen_ + n + 4096));
  return frame_.data() + frameLen_;
}

void CursesTerminal::put(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
  frameLen_ += bytes.size();
}

// The cells at out, in their colours; the room for them is made.
char* CursesTerminal::putCells(char* out, const Cell* cells, int n) {
  int attrNow = termAttr_;
  bool plainBefore = false;  // the eight cells before k went as eight bytes
  for (int k = 0; k < n;) {
    // Eight cells of plain text in the colour in force go as their eight bytes. The
    // last few of a run go the same way with the cells before them, sent again over
    // their own bytes, when those went as plain text too.
    if (n - k >= 8) {
      if ((cells[k].attr & 0x7F) != attrNow) {
        out = attrAt(out, cells[k].attr);
        attrNow = termAttr_;
      }
      if (asciiGlyphs_ && PlainText8(cells + k, attrNow, out)) {
        out += 8;
        k += 8;
        plainBefore = true;
        continue;
      }
    } else if (plainBefore && PlainText8(cells + n - 8, attrNow, out - (8 - (n - k)))) {
      return out + (n - k);
    }
    // Anything else cell by cell, eight at a time.
    plainBefore = false;
    for (const int stop = std::min(n, k + 8); k < stop; ++k) {
      const Cell w = cells[k];
      if ((w.attr & 0x7F) != attrNow) {
        out = attrAt(out, w.attr);
        attrNow = termAttr_;
      }
      const Glyph& gl = glyph_[w.ch];
      std::memcpy(out, &gl, sizeof gl);  // whole: the bytes after its length are written over
      out += gl.len;
    }
  }
  return out;
}

void CursesTerminal::draw() {
  Impl& im = *impl_;
  frameLen_ = 0;
  const bool full = !screenKnown_;
  const int lines = LINES, cols = COLS;
  const bool bordered = lines > kRows || cols > kCols;
  if (full) {
    put(im.sgr0);
    put(im.clear);
    termAttr_ = -1;
    atRow_ = atCol_ = -1;
  }
  if (bordered && (full || shownBorder_ != border_)) paintBorder();

  constexpr int kBridgeBytes = 5;
  const Glyph* glyphs = glyph_.data();
  for (int r = 0; r < kRows; ++r) {
    const Cell* want = &page_.cells[static_cast<size_t>(r) * kCols];
    Cell* shown = &onScreen_[static_cast<size_t>(r) * kCols];
    RowCells todo = full ? kWholeRow : ChangedCells(want, shown);
    if (!todo) continue;
    const int y = rowOrigin_ + r;
    // The bottom right cell of a terminal that scrolls there is never written.
    if (const int skip = cols - 1 - colOrigin_; im.lastCellScrolls && y == lines - 1 && skip < kCols)
      todo &= ~(RowCells{1} << skip);
    // A short run of unchanged cells in the colour in force, sent again, costs less than
    // a move: looked at in a fixed number of steps (a loop as long as the gap mispredicts).
    auto bridges = [&](int from, int to, int attr) {
      const int gap = to - from;
      if (gap <= 0 || gap > kBridgeBytes) return false;
      size_t bytes = 0;
      bool inForce = true;
      for (int i = 0; i < kBridgeBytes; ++i) {
        const bool inGap = i < gap;
        const Cell k = want[inGap ? from + i : to];  // the gap is unchanged: what is shown
        bytes += inGap ? glyphs[k.ch].len : 0;
        inForce &= !inGap || (k.attr & 0x7F) == attr;
      }
      return inForce && bytes <= kBridgeBytes;
    };
    // Each run of changed cells: the cursor follows it by itself.
    while (todo) {
      const int c = LowestCell(todo);
      const int x = colOrigin_ + c;
      int bridge = 0;  // unchanged cells before the run sent again
      const Move* move = nullptr;
      if (atRow_ != y || atCol_ != x) {
        if (atRow_ == y && atCol_ > colOrigin_ && bridges(atCol_ - colOrigin_, c, termAttr_)) bridge = x - atCol_;
        else move = &im.move(y, x, cols);
      }
      // The runs after this one that a bridge would join go with it: after a run the
      // colour in force is its last cell's.
      int end = c + LowestCell(~(todo >> c));
      todo &= ~RowCells{0} << end;
      while (todo) {
        const int next = LowestCell(todo);
        if (!bridges(end, next, want[end - 1].attr & 0x7F)) break;
        end = next + LowestCell(~(todo >> next));
        todo &= ~RowCells{0} << end;
      }
      // Room for the whole run is made once; the end of the frame and the colour in
      // force are kept in locals (the bytes written could otherwise be the members). A
      // bridge is sent as part of the run: its cells are in the colour in force.
      const size_t need = (move ? move->room() : 0) + im.cellRoom * static_cast<size_t>(end - c + bridge);
      if (frame_.size() - frameLen_ < need) room(need);
      char* out = frame_.data() + frameLen_;
      if (move) out = move->put(out);
      out = putCells(out, want + c - bridge, end - c + bridge);
      frameLen_ = static_cast<size_t>(out - frame_.data());
      atRow_ = y;
      atCol_ = colOrigin_ + end;
      if (atCol_ >= cols) atRow_ = -1;  // at the margin the next character may wrap
    }
    std::memcpy(shown, want, sizeof(Cell) * kCols);  // the cells not sent were alike already
  }
  screenKnown_ = true;

  int mode = 0;
  if (page_.cursorVisible && !(page_.cursorStart & 0x20)) mode = (page_.cursorEnd - page_.cursorStart >= 3) ? 2 : 1;
  if (mode != cursorMode_) {
    put(mode == 0 ? im.civis : mode == 2 ? im.cvvis : im.cnorm);
    cursorMode_ = mode;
  }
  if (mode) {
    const int y = rowOrigin_ + std::clamp(page_.row, 1, kRows) - 1;
    const int x = colOrigin_ + std::clamp(page_.col, 1, kCols) - 1;
    if (atRow_ != y || atCol_ != x) moveTo(y, x);
    // Cursor shape where the terminal can show it: steady block or steady underline.
    const int style = mode == 2 ? 2 : 4;
    if (!im.cursorStyle.empty() && style != cursorStyle_) {
      put(param(im.cursorStyle, style));
      cursorStyle_ = style;
    }
  }
  if (frameLen_ > 0) send(std::string_view(frame_.data(), frameLen_));
}

void CursesTerminal::drawNotice() {
  // Curses draws the notice; it must not trust its idea of a screen it has not drawn.
  std::string out = impl_->sgr0;
  if (cursorMode_ != 0) out += impl_->civis;
  send(out);
  cursorMode_ = 0;
  termAttr_ = -1;
  atRow_ = atCol_ = -1;
  screenKnown_ = false;
  clearok(curscr, TRUE);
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
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTerminal::onResize() {
  if (!open_) return;
  layoutLines_ = LINES;
  layoutCols_ = COLS;
  impl_->moves.assign(static_cast<size_t>(std::max(LINES, 0)) * static_cast<size_t>(std::max(COLS, 0)), Move());
  tooSmall_ = LINES < kRows || COLS < kCols;
  rowOrigin_ = tooSmall_ ? 0 : (LINES - kRows) / 2;
  colOrigin_ = tooSmall_ ? 0 : (COLS - kCols) / 2;
  screenKnown_ = false;
  if (tooSmall_) {
    drawNotice();
    return;
  }
  // Let curses settle its own screen (it has nothing to draw after this), then ours.
  std::string out = impl_->sgr0;
  send(out);
  termAttr_ = -1;
  clearok(curscr, TRUE);
  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();
  if (havePage_) draw();
}

void CursesTerminal::checkSize() {
  winsize ws{};
  if (::ioctl(impl_->fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      is_term_resized(ws.ws_row, ws.ws_col))
    resizeterm(ws.ws_row, ws.ws_col);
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

int16_t CursesTerminal::lose(std::string reason) {
  restore();
  lost_ = std::move(reason);
  return 0;
}

int16_t CursesTerminal::readKey(int timeoutMs) {
  if (!open_) return 0;
  const bool unlimited = timeoutMs >= kUntilEvent;
  const auto deadline = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : std::max(0, timeoutMs));
  int idleInput = 0;  // waits that said "input" and gave none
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

    // Whatever the terminal library holds already, without waiting.
    wtimeout(stdscr, 0);
    const int c = wgetch(stdscr);
    if (c != ERR) {
      idleInput = 0;
      if (c == KEY_RESIZE) {
        onResize();
      } else if (c == KEY_MOUSE) {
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
      } else if (c >= KEY_MIN) {
        decodePending(true);  // whatever came before this key is complete
        const char* name = keyname(c);
        int16_t k = name ? KeyFromCursesName(name) : 0;
        if (k) events_.push_back(InputEvent{InputEvent::Kind::Key, k, {}});
      } else {
        pending_ += static_cast<char>(c & 0xFF);
        lastByte_ = Clock::now();
      }
      continue;
    }
    if (LINES != layoutLines_ || COLS != layoutCols_) {
      onResize();  // resized without a resize key
      continue;
    }

    // Nothing to hand out: block on the terminal and the resize pipe. Only three
    // timers end the wait: the caller's limit, the rest of an escape sequence, and
    // the step of a held mouse button.
    int wait = -1;
    if (!unlimited) {
      const int64_t leftUs = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
      if (leftUs <= 0) return 0;
      wait = static_cast<int>((leftUs + 999) / 1000);  // rounded up: no spinning on the last fraction
    }
    auto shorten = [&](int ms) {
      if (wait < 0 || ms < wait) wait = ms;
    };
    const bool escape = !pending_.empty();
    if (escape) shorten(std::max<int>(1, kEscFollowMs - static_cast<int>(msSince(lastByte_))));
    const bool held = mouseState_.left || mouseState_.right;
    if (held) shorten(kHeldStepMs);

    pollfd p[2] = {{impl_->fd, POLLIN, 0}, {impl_->wake[0], POLLIN, 0}};
    const int n = ::poll(p, impl_->wake[0] >= 0 ? 2 : 1, wait);
    if (n < 0) {
      // A kept SIGTERM or SIGHUP that ends the program at once: no longer wait.
      if (errno == EINTR && EndAtOnceRequested()) return 0;
      if (errno == EINTR) continue;
      return lose(std::string("the terminal cannot be read: ") + std::strerror(errno));
    }
    if ((p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) || ((p[0].revents & POLLIN) && ++idleInput > 1000)) {
      // A terminal that has gone away would otherwise end every wait at once, for ever.
      return lose("the terminal was closed");
    }
    if (n > 0 && (p[1].revents & POLLIN)) {
      char buf[64];
      while (::read(impl_->wake[0], buf, sizeof buf) > 0) {
      }
      checkSize();
      continue;
    }
    if (n == 0) {
      decodePending(false);
      if (!events_.empty()) continue;
      if (held && !escape) return 0;  // the caller looks at the held button again
    }
  }
}

// ------------------------------------------------------------------ guard

TerminalGuard::TerminalGuard() : terminal_(CursesTerminal::open(error_)) {}
TerminalGuard::~TerminalGuard() { restore(); }
void TerminalGuard::restore() {
  if (terminal_) terminal_->restore();
}

}  // namespace kl
