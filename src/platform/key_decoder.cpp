#include "platform/key_decoder.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace kl {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxSequence = 40;  // longer "sequences" are noise, not keys

int16_t scan(int s) { return static_cast<int16_t>(s << 8); }

// PC scan codes of Alt+letter (A..Z) and Alt+digit (1..9, 0).
constexpr std::array<uint8_t, 26> kAltLetter = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

bool hasShift(int m) { return m >= 2 && ((m - 1) & 1); }
bool hasAlt(int m) { return m >= 2 && ((m - 1) & 2); }
bool hasCtrl(int m) { return m >= 2 && ((m - 1) & 4); }

// What one escape sequence at the start of a buffer turned out to be.
struct Parsed {
  enum class State { Done, Incomplete, Invalid } state = State::Done;
  size_t length = 0;                // bytes used (Done, Invalid)
  std::optional<InputEvent> event;  // Done: may be empty for sequences that mean nothing here
};

Parsed done(size_t len, int16_t key) {
  Parsed p;
  p.length = len;
  if (key != 0) p.event = InputEvent{InputEvent::Kind::Key, key, {}};
  return p;
}
Parsed incomplete() { return Parsed{Parsed::State::Incomplete, 0, std::nullopt}; }
Parsed invalid(size_t len) { return Parsed{Parsed::State::Invalid, len, std::nullopt}; }

Parsed mouseEvent(size_t len, int cb, int col, int row, bool release) {
  Parsed p;
  p.length = len;
  MouseReport m;
  m.col = col;
  m.row = row;
  m.motion = (cb & 32) != 0;
  m.wheel = (cb & 64) != 0;
  m.button = cb & 3;
  m.press = !release && !(m.button == 3 && !m.wheel);
  if (m.wheel) m.press = false;  // wheel turns are not button presses
  p.event = InputEvent{InputEvent::Kind::Mouse, 0, m};
  return p;
}

std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  int cur = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      if (cur > 100000) cur = 100000;
    } else if (c == ';' || c == ':') {
      out.push_back(cur);
      cur = -1;
    }
  }
  out.push_back(cur);
  return out;
}

int param(const std::vector<int>& p, size_t i, int dflt) { return i < p.size() && p[i] >= 0 ? p[i] : dflt; }

// Final byte of a cursor or F1-F4 key (CSI or SS3 form) with a modifier.
int16_t letterKey(char final, int mod) {
  switch (final) {
    case 'A': return NavKeyCode(NavKey::Up, mod);
    case 'B': return NavKeyCode(NavKey::Down, mod);
    case 'C': return NavKeyCode(NavKey::Right, mod);
    case 'D': return NavKeyCode(NavKey::Left, mod);
    case 'H': return NavKeyCode(NavKey::Home, mod);
    case 'F': return NavKeyCode(NavKey::End, mod);
    case 'P': return FunctionKeyCode(1, mod);
    case 'Q': return FunctionKeyCode(2, mod);
    case 'R': return FunctionKeyCode(3, mod);
    case 'S': return FunctionKeyCode(4, mod);
    default: return 0;
  }
}

// "CSI n ~" keys (VT220 style), with the modifier; rxvt's $ ^ @ finals name it instead.
int16_t tildeKey(int n, int mod) {
  switch (n) {
    case 1:
    case 7: return NavKeyCode(NavKey::Home, mod);
    case 2: return NavKeyCode(NavKey::Ins, mod);
    case 3: return NavKeyCode(NavKey::Del, mod);
    case 4:
    case 8: return NavKeyCode(NavKey::End, mod);
    case 5: return NavKeyCode(NavKey::PgUp, mod);
    case 6: return NavKeyCode(NavKey::PgDn, mod);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return FunctionKeyCode(n - 10, mod);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return FunctionKeyCode(n - 11, mod);
    case 23:
    case 24: return FunctionKeyCode(n - 12, mod);
    default: return 0;  // bracketed paste marks (200, 201) and the like
  }
}

Parsed parseCsi(std::string_view b) {
  // b starts with ESC [
  if (b.size() < 3) return incomplete();
  if (b[2] == 'M') {  // old mouse encoding: three bytes, each value + 32
    if (b.size() < 6) return incomplete();
    int cb = static_cast<uint8_t>(b[3]) - 32, cx = static_cast<uint8_t>(b[4]) - 32,
        cy = static_cast<uint8_t>(b[5]) - 32;
    if (cb < 0 || cx < 1 || cy < 1) return invalid(6);
    return mouseEvent(6, cb, cx, cy, false);
  }
  if (b[2] == '[') {  // Linux console F1-F5
    if (b.size() < 4) return incomplete();
    char c = b[3];
    if (c >= 'A' && c <= 'E') return done(4, FunctionKeyCode(c - 'A' + 1, 1));
    return invalid(4);
  }
  size_t i = 2;
  while (i < b.size() && static_cast<uint8_t>(b[i]) >= 0x20 && static_cast<uint8_t>(b[i]) <= 0x3F) ++i;
  if (i >= b.size()) return incomplete();
  uint8_t fin = static_cast<uint8_t>(b[i]);
  if (fin < 0x40 || fin > 0x7E) return invalid(i);  // a control byte broke the sequence
  size_t len = i + 1;
  if (len > kMaxSequence) return done(len, 0);
  std::string_view params = b.substr(2, i - 2);
  char final = static_cast<char>(fin);

  if (!params.empty() && params[0] == '<') {  // SGR mouse report
    if (final != 'M' && final != 'm') return done(len, 0);
    auto p = numbers(params.substr(1));
    if (p.size() < 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return invalid(len);
    return mouseEvent(len, p[0], p[1], p[2], final == 'm');
  }
  if (!params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '=')) return done(len, 0);

  auto p = numbers(params);
  switch (final) {
    case '~': return done(len, tildeKey(param(p, 0, 0), param(p, 1, 1)));
    case '$': return done(len, tildeKey(param(p, 0, 0), 2));
    case '^': return done(len, tildeKey(param(p, 0, 0), 5));
    case '@': return done(len, tildeKey(param(p, 0, 0), 6));
    case 'Z': return done(len, scan(0x0F));  // Shift+Tab
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt Shift+arrows
      return done(len, letterKey(static_cast<char>(final - 'a' + 'A'), 2));
    default: return done(len, letterKey(final, param(p, 1, 1)));
  }
}

Parsed parseSs3(std::string_view b) {
  // b starts with ESC O
  size_t i = 2;
  while (i < b.size() && b[i] >= '0' && b[i] <= '9' && i < 6) ++i;
  if (i >= b.size()) return incomplete();
  int mod = i > 2 ? std::atoi(std::string(b.substr(2, i - 2)).c_str()) : 1;
  char c = b[i];
  size_t len = i + 1;
  if (c == 'M') return done(len, 13);                                                          // keypad Enter
  if (c >= 'a' && c <= 'd') return done(len, letterKey(static_cast<char>(c - 'a' + 'A'), 5));  // rxvt Ctrl+arrows
  // Keypad in application mode: j..y are * + , - . / 0..9, X is =.
  static constexpr std::string_view kPad = "*+,-./0123456789";
  if (c >= 'j' && c <= 'y') return done(len, static_cast<int16_t>(kPad[c - 'j']));
  if (c == 'X') return done(len, '=');
  if (static_cast<uint8_t>(c) < 0x40 || static_cast<uint8_t>(c) > 0x7E) return invalid(i);
  return done(len, letterKey(c, mod));
}

// Esc followed by an ordinary key: the Alt form of that key, when the PC has one.
int16_t altKey(uint8_t c) {
  if (c >= 'a' && c <= 'z') return scan(kAltLetter[c - 'a']);
  if (c >= 'A' && c <= 'Z') return scan(kAltLetter[c - 'A']);
  if (c >= '1' && c <= '9') return scan(0x78 + (c - '1'));
  if (c == '0') return scan(0x81);
  if (c == '-') return scan(0x82);
  if (c == '=') return scan(0x83);
  if (c == 8 || c == 127) return scan(0x0E);
  if (c == 13) return scan(0x1C);
  return 0;
}

Parsed parseEscape(std::string_view b) {
  if (b.size() < 2) return incomplete();
  uint8_t c = static_cast<uint8_t>(b[1]);
  if (c == '[') return parseCsi(b);
  if (c == 'O') return parseSs3(b);
  if (int16_t k = altKey(c)) return done(2, k);
  return done(1, kEsc);  // Esc, then the next byte on its own
}

// The code page 437 key for one typed character.
int16_t charKey(char32_t u) {
  if (u < 0x80) return static_cast<int16_t>(u);
  uint8_t b = unicodeToCp437(u);
  return static_cast<int16_t>(b ? b : '?');
}

int16_t controlKey(uint8_t c) {
  if (c == 127 || c == 8) return 8;  // both Backspace conventions
  if (c == 3) return key::CtrlBreak;
  if (c == 0) return scan(0x03);  // Ctrl+@ / Ctrl+Space
  return c;
}

}  // namespace

DecodeResult DecodeKeys(std::string_view b, int idleMs, int escTimeoutMs, bool utf8) {
  DecodeResult r;
  bool timedOut = idleMs >= escTimeoutMs;
  auto key = [&](int16_t k) {
    if (k != 0) r.events.push_back(InputEvent{InputEvent::Kind::Key, k, {}});
  };
  size_t i = 0;
  while (i < b.size()) {
    uint8_t c = static_cast<uint8_t>(b[i]);
    if (c == kEsc) {
      Parsed p = parseEscape(b.substr(i));
      if (p.state == Parsed::State::Incomplete) {
        if (!timedOut) break;
        size_t rest = b.size() - i;
        if (rest == 1) {
          key(kEsc);
        } else if (rest == 2) {
          // Esc [ or Esc O and nothing more: Alt with that key
          uint8_t next = static_cast<uint8_t>(b[i + 1]);
          if (int16_t alt = altKey(next)) {
            key(alt);
          } else {
            key(kEsc);
            key(charKey(next));
          }
        }
        i = b.size();  // an unfinished longer sequence is dropped
        continue;
      }
      if (p.event) r.events.push_back(*p.event);
      i += p.length;
      continue;
    }
    if (c < 0x20 || c == 127) {
      key(controlKey(c));
      ++i;
      continue;
    }
    if (c < 0x80 || !utf8) {
      key(charKey(c));
      ++i;
      continue;
    }
    // UTF-8
    size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0) {  // not a lead byte: take it as the PC byte it is
      key(c);
      ++i;
      continue;
    }
    char32_t u = c & (0x7F >> len);
    size_t k = 1;
    bool bad = false;
    for (; k < len && i + k < b.size(); ++k) {
      uint8_t cc = static_cast<uint8_t>(b[i + k]);
      if ((cc & 0xC0) != 0x80) {
        bad = true;
        break;
      }
      u = (u << 6) | (cc & 0x3F);
    }
    if (bad) {
      key(c);
      ++i;
      continue;
    }
    if (k < len) {  // the rest of the character is still coming
      if (!timedOut) break;
      i = b.size();
      continue;
    }
    key(charKey(u));
    i += len;
  }
  r.consumed = i;
  return r;
}

int16_t NavKeyCode(NavKey k, int mod) {
  // Plain, Ctrl and Alt scan codes of each key on a PC keyboard.
  struct Codes {
    uint8_t plain, ctrl, alt;
  };
  static constexpr Codes kCodes[] = {{0x48, 0x8D, 0x98}, {0x50, 0x91, 0xA0}, {0x4B, 0x73, 0x9B}, {0x4D, 0x74, 0x9D},
                                     {0x47, 0x77, 0x97}, {0x4F, 0x75, 0x9F}, {0x49, 0x84, 0x99}, {0x51, 0x76, 0xA1},
                                     {0x52, 0x92, 0xA2}, {0x53, 0x93, 0xA3}};
  const Codes& c = kCodes[static_cast<int>(k)];
  if (k == NavKey::Del && hasCtrl(mod) && hasAlt(mod)) return key::CtrlAltDel;
  if (hasCtrl(mod)) return scan(c.ctrl);
  if (hasAlt(mod)) return scan(c.alt);
  return scan(c.plain);
}

int16_t FunctionKeyCode(int n, int mod) {
  if (n < 1 || n > 12) return 0;
  if (n <= 10) {
    int base = hasCtrl(mod) ? 0x5E : hasAlt(mod) ? 0x68 : hasShift(mod) ? 0x54 : 0x3B;
    return scan(base + n - 1);
  }
  int base = hasCtrl(mod) ? 0x89 : hasAlt(mod) ? 0x8B : hasShift(mod) ? 0x87 : 0x85;
  return scan(base + n - 11);
}

int16_t KeyFromCursesName(std::string_view name) {
  struct Named {
    std::string_view name;
    int16_t code;
  };
  static const Named kNamed[] = {
      {"KEY_UP", NavKeyCode(NavKey::Up, 1)},
      {"KEY_DOWN", NavKeyCode(NavKey::Down, 1)},
      {"KEY_LEFT", NavKeyCode(NavKey::Left, 1)},
      {"KEY_RIGHT", NavKeyCode(NavKey::Right, 1)},
      {"KEY_HOME", NavKeyCode(NavKey::Home, 1)},
      {"KEY_END", NavKeyCode(NavKey::End, 1)},
      {"KEY_PPAGE", NavKeyCode(NavKey::PgUp, 1)},
      {"KEY_NPAGE", NavKeyCode(NavKey::PgDn, 1)},
      {"KEY_IC", NavKeyCode(NavKey::Ins, 1)},
      {"KEY_DC", NavKeyCode(NavKey::Del, 1)},
      {"KEY_SR", NavKeyCode(NavKey::Up, 1)},
      {"KEY_SF", NavKeyCode(NavKey::Down, 1)},
      {"KEY_SLEFT", NavKeyCode(NavKey::Left, 1)},
      {"KEY_SRIGHT", NavKeyCode(NavKey::Right, 1)},
      {"KEY_SHOME", NavKeyCode(NavKey::Home, 1)},
      {"KEY_SEND", NavKeyCode(NavKey::End, 1)},
      {"KEY_SPREVIOUS", NavKeyCode(NavKey::PgUp, 1)},
      {"KEY_SNEXT", NavKeyCode(NavKey::PgDn, 1)},
      {"KEY_SIC", NavKeyCode(NavKey::Ins, 1)},
      {"KEY_SDC", NavKeyCode(NavKey::Del, 1)},
      {"KEY_A1", NavKeyCode(NavKey::Home, 1)},
      {"KEY_A3", NavKeyCode(NavKey::PgUp, 1)},
      {"KEY_C1", NavKeyCode(NavKey::End, 1)},
      {"KEY_C3", NavKeyCode(NavKey::PgDn, 1)},
      {"KEY_BACKSPACE", 8},
      {"KEY_ENTER", 13},
      {"KEY_BTAB", scan(0x0F)},
  };
  for (const Named& n : kNamed)
    if (n.name == name) return n.code;

  // KEY_F(n): the terminal description numbers Shift, Ctrl and Alt forms of F1-F12 on
  // from F13 in steps of 12.
  if (name.size() > 7 && name.substr(0, 6) == "KEY_F(" && name.back() == ')') {
    int n = std::atoi(std::string(name.substr(6, name.size() - 7)).c_str());
    if (n < 1 || n > 60) return 0;
    static constexpr int kModForBlock[] = {1, 2, 5, 6, 3};  // none, Shift, Ctrl, Ctrl+Shift, Alt
    return FunctionKeyCode((n - 1) % 12 + 1, kModForBlock[(n - 1) / 12]);
  }

  // Extended names for modified keys: kLFT5 = Ctrl+Left, kDC7 = Ctrl+Alt+Del, ...
  struct Ext {
    std::string_view base;
    NavKey k;
  };
  static constexpr Ext kExt[] = {{"kUP", NavKey::Up},     {"kDN", NavKey::Down},  {"kLFT", NavKey::Left},
                                 {"kRIT", NavKey::Right}, {"kHOM", NavKey::Home}, {"kEND", NavKey::End},
                                 {"kPRV", NavKey::PgUp},  {"kNXT", NavKey::PgDn}, {"kIC", NavKey::Ins},
                                 {"kDC", NavKey::Del}};
  for (const Ext& e : kExt) {
    if (name.size() == e.base.size() + 1 && name.substr(0, e.base.size()) == e.base) {
      char d = name.back();
      if (d >= '2' && d <= '8') return NavKeyCode(e.k, d - '0');
      return 0;
    }
  }
  return 0;
}

}  // namespace kl
