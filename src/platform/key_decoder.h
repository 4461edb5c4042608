#pragma once
// Terminal input -> 16-bit PC key codes (character code, or scan code x 256 for an
// extended key). Pure functions over bytes and names, so the whole table of terminal
// sequences can be tested without a terminal.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// One xterm mouse report, cells 1-based.
struct MouseReport {
  int col = 1, row = 1;
  int button = 0;       // 0 left, 1 middle, 2 right, 3 none (release in the old encoding)
  bool press = true;    // false: the button went up
  bool motion = false;  // pointer moved (with or without a button held)
  bool wheel = false;
};

struct InputEvent {
  enum class Kind { Key, Mouse } kind = Kind::Key;
  int16_t key = 0;
  MouseReport mouse;
};

struct DecodeResult {
  std::vector<InputEvent> events;
  size_t consumed = 0;  // bytes used; the rest is the start of a sequence still coming
};

// Decodes raw terminal bytes. A sequence cut off at the end of `bytes` is left
// unconsumed while idleMs (time since the last byte came) is below escTimeoutMs;
// after that a lone Esc is the Esc key and an unfinished sequence is dropped.
// utf8: typed characters arrive as UTF-8 (else as Latin-1); either way they are
// turned into code page 437 bytes ('?' when the PC character set has none).
DecodeResult DecodeKeys(std::string_view bytes, int idleMs, int escTimeoutMs, bool utf8 = true);

// Keys whose PC code depends on Shift / Alt / Ctrl.
enum class NavKey { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };
// xterm modifier parameter: 1 none, 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Shift+Ctrl,
// 7 Alt+Ctrl, 8 all three.
int16_t NavKeyCode(NavKey k, int modifier);
// F1..F12 with an xterm modifier parameter; 0 for numbers out of range.
int16_t FunctionKeyCode(int n, int modifier);

// The key code for a key the terminal library has decoded, by the library's name for
// it ("KEY_UP", "KEY_F(5)", "kLFT5", ...); 0 for names without a PC key.
int16_t KeyFromCursesName(std::string_view name);

}  // namespace kl
