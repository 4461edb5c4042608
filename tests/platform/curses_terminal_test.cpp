// The curses terminal on a pseudo terminal: a child process gets the pty as its
// controlling terminal, the test plays the user on the other side.
#include "platform/curses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/program_end.h"

namespace kl {
namespace {

struct Pty {
  int master = -1;
  pid_t pid = -1;
  std::string seen;  // everything the child drew

  // Runs body in a child whose /dev/tty is the pty; the child's exit code is body's result.
  explicit Pty(const std::function<int()>& body) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(master);
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::close(slave);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LANG", "C.UTF-8", 1);
      int rc = 99;
      try {
        rc = body();
      } catch (...) {
        rc = 98;
      }
      ::_exit(rc);
    }
    ::close(slave);
  }
  // Reads what the child writes until text has been seen (or 5 s passed).
  bool waitFor(const std::string& text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > until) return false;
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char buf[4096];
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<size_t>(n));
      }
    }
    return true;
  }
  // Reads until nothing has come for a while; what came is appended to seen.
  void drain(int quietMs = 150) {
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, quietMs) <= 0) return;
      char buf[4096];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) return;
      seen.append(buf, static_cast<size_t>(n));
    }
  }
  void send(const std::string& bytes) { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  int exitCode() {
    // Keep draining so the child never blocks on a full pty.
    for (int i = 0; i < 500; ++i) {
      int st = 0;
      if (::waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      pollfd p{master, POLLIN, 0};
      char buf[4096];
      if (::poll(&p, 1, 20) > 0 && ::read(master, buf, sizeof buf) <= 0) ::usleep(20 * 1000);  // closed: it is ending
    }
    ::kill(pid, SIGKILL);
    return -1;
  }
};

Page textPage(const std::string& text) {
  Page p;
  for (size_t i = 0; i < text.size(); ++i) p.at(1, static_cast<int>(i) + 1).ch = static_cast<uint8_t>(text[i]);
  return p;
}

TEST(CursesTerminal, KeysArriveDecodedAndTheTerminalModesComeBack) {
  Pty pty([] {
    termios before{};
    ::tcgetattr(0, &before);
    std::string err;
    auto t = CursesTerminal::open(err);
    if (!t) return 10;
    std::string again;
    if (CursesTerminal::open(again) != nullptr) return 11;  // only one at a time
    t->present(textPage("READY \xC9\xCD\xBB"), 0);
    int16_t want[] = {0x4800, 0x7300, 27, 0x4600, static_cast<int16_t>(0xA300), 0x82};
    for (int16_t w : want) {
      int16_t k = 0;
      for (int i = 0; i < 100 && k == 0; ++i) k = t->readKey(50);
      if (k != w) return 20;
    }
    if (!t->mousePresent()) return 21;
    MouseState m{};
    for (int i = 0; i < 100 && !m.left; ++i) {
      t->readKey(50);
      m = t->mouse();
    }
    if (m.x != 72 || m.y != 32) return 22;
    t.reset();
    termios after{};
    ::tcgetattr(0, &after);
    bool same = before.c_lflag == after.c_lflag && before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag;
    return same ? 0 : 30;
  });
  ASSERT_GT(pty.pid, 0);
  ASSERT_TRUE(pty.waitFor("READY")) << pty.seen;
  EXPECT_NE(pty.seen.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"), std::string::npos);  // ╔═╗ as UTF-8
  EXPECT_NE(pty.seen.find("\x1b[?1006h"), std::string::npos);                           // SGR mouse asked for
  // Up, Ctrl+Left, a lone Esc, Ctrl+C, Ctrl+Alt+Del, é; each after the last was taken.
  for (const char* k : {"\x1b[A", "\x1b[1;5D", "\x1b", "\x03", "\x1b[3;7~", "\xc3\xa9"}) {
    pty.send(k);
    ::usleep(120 * 1000);
  }
  pty.send("\x1b[<0;10;5M");
  EXPECT_EQ(pty.exitCode(), 0);
}

TEST(CursesTerminal, AClosedTerminalEndsTheProgramInsteadOfSpinning) {
  Pty pty([] {
    std::string err;
    auto t = CursesTerminal::open(err);
    if (!t) return 10;
    ::signal(SIGHUP, SIG_IGN);  // as under nohup: only the closed line is left to notice
    t->present(textPage("WAITING"), 0);
    // The terminal says why it is gone and the console ends the program on that.
    for (int i = 0; i < 400; ++i) {  // 20 s: far longer than the test waits
      if (t->readKey(50) != 0) continue;
      if (!t->lostReason().empty()) return t->lostReason().find("closed") != std::string::npos ? 0 : 31;
    }
    return 30;
  });
  ASSERT_GT(pty.pid, 0);
  ASSERT_TRUE(pty.waitFor("WAITING"));
  auto t0 = std::chrono::steady_clock::now();
  ::close(pty.master);
  int st = 0;
  ASSERT_EQ(::waitpid(pty.pid, &st, 0), pty.pid);
  EXPECT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

int16_t keyWithin(CursesTerminal& t, int ms = 5000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until)
    if (int16_t k = t.readKey(kUntilEvent)) return k;
  return 0;
}

Page startPage() {
  Page a = textPage("READY");
  a.at(25, 80).ch = '#';
  return a;
}

// What the terminal is sent for the pages Then, shown one after the other once the
// child has shown a start page and read a key; the last of them shows an 'X'.
std::string FramesAfterTheFirst(const std::vector<Page>& then) {
  Pty pty([&then] {
    std::string err;
    auto t = CursesTerminal::open(err);
    if (!t) return 10;
    t->present(startPage(), 0);
    if (keyWithin(*t) != 'a') return 20;
    for (const Page& p : then) t->present(p, 0);
    return keyWithin(*t) == 'q' ? 0 : 21;
  });
  if (pty.pid <= 0 || !pty.waitFor("#")) {
    ADD_FAILURE() << "the start page did not come: " << pty.seen;
    return {};
  }
  pty.drain();
  const size_t before = pty.seen.size();
  pty.send("a");
  EXPECT_TRUE(pty.waitFor("X"));
  pty.drain();
  pty.send("q");
  EXPECT_EQ(pty.exitCode(), 0);
  return pty.seen.substr(before);
}

TEST(CursesTerminal, AFrameSendsOnlyTheCellsThatChanged) {
  Page b = startPage();
  b.at(10, 10) = Cell{'X', 0x1E};  // bright yellow on blue
  // The start page again sends nothing; then the move to the cell, the two colours,
  // the character: nothing else.
  const std::string delta = FramesAfterTheFirst({startPage(), b});
  EXPECT_EQ(delta, "\x1b[10;10H\x1b[93m\x1b[44mX") << delta;
}

TEST(CursesTerminal, ChangedRunsJoinOverShortGapsInTheColourInForceAndMoveOverLongOnes) {
  // Changed: columns 1-3 and 6-20 (two blanks between, as shown), then one cell far on.
  Page b = startPage();
  const std::string text = "abc  fghijklmnopqrst";
  for (size_t i = 0; i < text.size(); ++i) b.at(3, static_cast<int>(i) + 1).ch = static_cast<uint8_t>(text[i]);
  b.at(3, 40) = Cell{'X', 0x1E};
  // The two blanks are sent again instead of a move; the last cells of the long run go
  // as plain text like the rest of it.
  const std::string delta = FramesAfterTheFirst({b});
  EXPECT_EQ(delta, "\x1b[3;1Habc  fghijklmnopqrst\x1b[3;40H\x1b[93m\x1b[44mX") << delta;
}

// A terminal description with cursor shapes (the stock xterm one has none).
std::string ShapeTerminfo() {
  char dir[] = "/tmp/kinloom-terminfo-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return "";
  const std::string src = std::string(dir) + "/kltest.src";
  FILE* f = std::fopen(src.c_str(), "w");
  if (!f) return "";
  std::fputs("kltest|test terminal with cursor shapes,\n\tSs=\\E[%p1%d q, Se=\\E[0 q, use=xterm-256color,\n", f);
  std::fclose(f);
  const std::string cmd = "tic -x -o '" + std::string(dir) + "' '" + src + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 ? std::string(dir) : "";
}

TEST(CursesTerminal, CursorShapesGoToTheTerminalNotToRedirectedOutput) {
  const std::string terminfo = ShapeTerminfo();
  if (terminfo.empty()) GTEST_SKIP() << "tic cannot build a terminal description";
  const std::string out = terminfo + "/stdout";
  Pty pty([&] {
    int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0) return 9;
    ::dup2(file, 1);  // kinloom > file
    ::close(file);
    ::setenv("TERMINFO", terminfo.c_str(), 1);
    ::setenv("TERM", "kltest", 1);
    std::string err;
    auto t = CursesTerminal::open(err);
    if (!t) return 10;
    Page p = textPage("INSERT");
    p.cursorVisible = true;
    p.cursorStart = 6;  // insert: underline
    t->present(p, 0);
    if (keyWithin(*t) != 'o') return 20;
    p = textPage("OVERWRITE");
    p.cursorVisible = true;
    p.cursorStart = 1;  // overwrite: block
    t->present(p, 0);
    return keyWithin(*t) == 'q' ? 0 : 21;
  });
  ASSERT_GT(pty.pid, 0);
  ASSERT_TRUE(pty.waitFor("INSERT")) << pty.seen;
  pty.drain();
  EXPECT_NE(pty.seen.find("\x1b[4 q"), std::string::npos);
  pty.send("o");
  ASSERT_TRUE(pty.waitFor("\x1b[2 q")) << "the overwrite shape never reached the screen";
  pty.send("q");
  EXPECT_TRUE(pty.waitFor("\x1b[0 q")) << "the shape is not put back at the end";
  EXPECT_EQ(pty.exitCode(), 0);
  std::ifstream in(out, std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_EQ(file.str(), "");
  std::filesystem::remove_all(terminfo);
}

TEST(CursesTerminal, AWaitWithoutLimitStillFollowsResizesAndAHeldButton) {
  Pty pty([] {
    std::string err;
    auto t = CursesTerminal::open(err);
    if (!t) return 10;
    t->present(textPage("WAITING"), 0);
    // Made too small and large again while waiting: the notice, then the page; the key
    // typed into the notice is not taken.
    if (keyWithin(*t) != 'k') return 20;
    // A press that is held: the wait keeps ending so that the caller sees it held.
    int16_t k = t->readKey(kUntilEvent);
    if (k != 0 || !t->mouse().left) return 30;
    for (int i = 0; i < 3; ++i)
      if (t->readKey(kUntilEvent) != 0) return 31;
    return 0;
  });
  ASSERT_GT(pty.pid, 0);
  ASSERT_TRUE(pty.waitFor("WAITING"));
  pty.drain();
  winsize ws{};
  ws.ws_row = 20;
  ws.ws_col = 70;
  ::ioctl(pty.master, TIOCSWINSZ, &ws);
  ASSERT_TRUE(pty.waitFor("80 columns by 25 rows")) << "no notice while the wait had no limit";
  pty.drain();
  pty.send("x");
  pty.drain();
  const size_t before = pty.seen.size();
  ws.ws_row = 25;
  ws.ws_col = 80;
  ::ioctl(pty.master, TIOCSWINSZ, &ws);
  pty.drain(300);
  EXPECT_NE(pty.seen.find("WAITING", before), std::string::npos) << "the page did not come back";
  pty.send("k");
  pty.drain();
  pty.send("\x1b[<0;10;5M");  // pressed, never released
  EXPECT_EQ(pty.exitCode(), 0);
}

TEST(CursesTerminal, NoTerminalIsAnErrorNotACrash) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal: /dev/tty cannot be opened
    std::string err;
    auto t = CursesTerminal::open(err);
    ::_exit(t == nullptr && err.find("/dev/tty") != std::string::npos ? 0 : 1);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  EXPECT_EQ(WEXITSTATUS(st), 0);
}

}  // namespace
}  // namespace kl
