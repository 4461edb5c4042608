#pragma once
// The real screen: an ncurses terminal on /dev/tty showing one 25 x 80 page at a time,
// keys decoded into PC key codes, xterm mouse reports. The terminal is put back as it
// was on every way out: destruction, SIGTERM / SIGHUP / SIGINT / SIGQUIT, std::terminate.
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/terminal.h"

namespace kl {

class CursesTerminal : public Terminal {
 public:
  // Opens the terminal (after setlocale(LC_ALL, "")). Only one can be open at a time.
  // Null, with the reason in error, when there is no terminal to open.
  static std::unique_ptr<CursesTerminal> open(std::string& error);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void present(const Page& page, int border) override;
  int16_t readKey(int timeoutMs) override;
  bool mousePresent() override { return mouse_; }
  MouseState mouse() override;
  void moveMouse(int x, int y) override;
  void showMouse(bool shown) override { mouseShown_ = shown; }
  void beep() override;
  std::string_view lostReason() const override { return lost_; }
  void suspend() override;
  void resume() override;

  // Puts the terminal back now (idempotent); later calls draw nothing and read no key.
  void restore();
  bool utf8() const { return utf8_; }
  bool tooSmall() const { return tooSmall_; }

  // How long the rest of an escape sequence may take after the terminal library has
  // handed over its Esc (it has waited ESCDELAY already).
  static constexpr int kEscFollowMs = 10;
  // While a mouse button is held a wait without limit still ends this often, so that
  // a held button keeps scrolling.
  static constexpr int kHeldStepMs = 20;

 private:
  CursesTerminal() = default;
  bool start(std::string& error);
  void draw();
  void drawNotice();
  void send(std::string_view bytes);
  char* room(size_t n);  // at least n bytes free at the end of the frame
  void put(std::string_view bytes);
  void moveTo(int y, int x);
  char* attrAt(char* out, uint8_t attr);  // the colours of attr at out, where there is room for them
  char* putCells(char* out, const Cell* cells, int n);
  void paintBorder();
  void checkSize();
  void handBack();
  void decodePending(bool flushAll);
  int16_t lose(std::string reason);  // restores the terminal and keeps why; returns 0
  void applyMouse(const MouseReport& m);
  void onResize();

  struct Impl;
  std::unique_ptr<Impl> impl_;

  bool open_ = false;
  bool suspended_ = false;  // handed to a child program and not taken back
  bool utf8_ = false;
  bool colours16_ = false;
  bool colours_ = false;
  bool mouse_ = false;
  bool mouseShown_ = false;
  bool tooSmall_ = false;
  bool havePage_ = false;
  int rowOrigin_ = 0, colOrigin_ = 0;
  int cursorMode_ = -1;                   // cursor last made 0 hidden, 1 normal, 2 very visible
  int cursorStyle_ = -1;                  // last DECSCUSR style given
  int layoutLines_ = 0, layoutCols_ = 0;  // the window size the origins were made for
  // What the terminal shows now, so that a frame sends only the cells that changed.
  std::array<Cell, kRows * kCols> onScreen_{};
  bool screenKnown_ = false;
  int shownBorder_ = -1;
  int termAttr_ = -1;            // attribute in force on the terminal, -1 unknown
  int atRow_ = -1, atCol_ = -1;  // where the terminal's cursor is (0-based), -1 unknown
  std::string frame_;            // the bytes of one frame, sent in one write; it only grows
  size_t frameLen_ = 0;          // how much of it the frame being built uses
  Page page_;
  int border_ = 0;
  std::string pending_;  // raw bytes of a sequence still coming
  std::chrono::steady_clock::time_point lastByte_{};
  std::vector<InputEvent> events_;
  MouseState mouseState_;
  bool leftLatch_ = false, rightLatch_ = false;
  // The bytes that show each PC character; copied whole, counted by len.
  struct Glyph {
    char bytes[7] = {};
    uint8_t len = 0;
  };
  std::array<Glyph, 256> glyph_{};
  bool asciiGlyphs_ = false;  // every printable ASCII character is shown as its own byte
  std::string lost_;
};

// Owns the terminal of the program: opens it, and puts it back when it goes out of
// scope, so that main can catch ProgramEnd after the screen is restored and print
// the reason on a normal terminal.
class TerminalGuard {
 public:
  TerminalGuard();
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  bool ok() const { return terminal_ != nullptr; }
  const std::string& error() const { return error_; }
  CursesTerminal* terminal() { return terminal_.get(); }
  void restore();

 private:
  std::unique_ptr<CursesTerminal> terminal_;
  std::string error_;
};

}  // namespace kl
