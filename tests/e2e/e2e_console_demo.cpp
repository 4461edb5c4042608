// A small program for the terminal e2e test: draws a framed window with a shadow and a
// few PC letters on the real terminal, then shows the code of every key read and the
// mouse state, until 'q' (or 'v', which ends after a child program as a Merge run does).
#include <cstdio>
#include <string>

#include "platform/curses_terminal.h"
#include "platform/process.h"
#include "ui/console.h"

namespace {

std::string bytes(std::initializer_list<int> bs) {
  std::string s;
  for (int b : bs) s += static_cast<char>(b);
  return s;
}

void drawBox(kl::Console& con, int top, int left, int width, int height) {
  con.color(14, 1);
  con.locate(top, left);
  con.print(bytes({201}) + std::string(width - 2, '\xCD') + bytes({187}));
  for (int r = top + 1; r < top + height - 1; ++r) {
    con.locate(r, left);
    con.print(bytes({186}) + std::string(width - 2, ' ') + bytes({186}));
    con.putCell(r, left + width, 219, 0x00);
  }
  con.locate(top + height - 1, left);
  con.print(bytes({200}) + std::string(width - 2, '\xCD') + bytes({188}));
  con.putCell(top + height - 1, left + width, 176, 0x00);
  for (int c = left + 1; c <= left + width; ++c) con.putCell(top + height, c, 176, 0x00);
}

}  // namespace

int main() {
  kl::TerminalGuard guard;
  if (!guard.ok()) {
    std::fprintf(stderr, "e2e_console_demo: %s\n", guard.error().c_str());
    return 2;
  }
  kl::Console con(guard.terminal());
  con.color(7, 0);
  con.cls();
  drawBox(con, 3, 5, 40, 6);
  con.color(15, 1);
  con.locate(5, 7);
  con.print("Kinloom console demo");
  con.locate(6, 7);
  // M\x81ller \x8Fsa G\x94ran \xA5\xA3\xA4ez: accented letters in PC bytes
  con.print(
      "M\x81ller \x8Fsa G\x94ran \xA5\xA3\xA4"
      "ez");
  con.color(7, 0);
  con.locate(12, 1);
  con.print("Ready. Press keys; q ends.");
  con.locate(25, 1);
  con.color(0, 7);
  con.print(" F1 Help  F3 Stop ");
  con.color(7, 0);

  bool mousePresent = con.mousePresent();
  con.locate(15, 1);
  con.print(mousePresent ? "Mouse: present" : "Mouse: none");
  kl::MouseState last;
  int count = 0;
  for (;;) {
    int16_t k = con.inkey(200);
    if (mousePresent) {
      kl::MouseState m = con.mouse();
      if (m.x != last.x || m.y != last.y || m.left != last.left || m.right != last.right) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "Mouse: x=%d y=%d %s%s          ", m.x, m.y, m.left ? "L" : "-",
                      m.right ? "R" : "-");
        con.locate(15, 1);
        con.print(buf);
        last = m;
      }
    }
    if (k == 0) continue;
    if (k == 'q') break;
    if (k == 's') {
      // Hand the screen to a child program, as the data-check program at the end gets it.
      int status = -1;
      guard.terminal()->suspend();
      kl::RunProgram({"sh", "-c", "echo child-ran-$((40+2)); sleep 0.5"}, status);
      guard.terminal()->resume();
      con.locate(14, 1);
      con.print("Child status " + std::to_string(status));
      continue;
    }
    if (k == 'v') {
      // The end of a Merge run: the data-check program's report is left on the screen.
      int status = -1;
      guard.terminal()->suspend();
      kl::RunProgram({"sh", "-c", "echo child-report-1; echo child-report-2"}, status);
      return 0;
    }
    char buf[80];
    std::snprintf(buf, sizeof buf, "Key #%d: %04X   ", ++count, static_cast<unsigned>(static_cast<uint16_t>(k)));
    con.locate(13, 1);
    con.print(buf);
  }
  return 0;
}
