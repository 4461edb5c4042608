/*
 * Turns raw terminal bytes into PC key codes and mouse events and compares them with tables, then
 * does the same for curses key names. Key cases go through keysOf, which reports the buffer as
 * idle for the full timeout so that no unfinished sequence is held back. The cut-off cases decode
 * the same bytes just below the timeout and again at it. Mouse cases call DecodeKeys directly,
 * because keysOf drops events that are not keys.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include "ui/console.h"

namespace kl {
namespace {

// The cases depend on how the idle time compares with this limit: 0 and 24 are below it and may
// leave bytes waiting, 25 reaches it and settles them.
constexpr int kTimeout = 25;

// Keys of a buffer that has been idle long enough for every sequence to be complete.
std::vector<int16_t> keysOf(std::string_view bytes, bool utf8 = true) {
  DecodeResult r = DecodeKeys(bytes, kTimeout, kTimeout, utf8);
  // At the timeout nothing may stay in the buffer, not even bytes that give no key; a leftover
  // would be met again on the next call.
  EXPECT_EQ(r.consumed, bytes.size()) << "for " << testing::PrintToString(std::string(bytes));
  std::vector<int16_t> out;
  for (const InputEvent& e : r.events)
    if (e.kind == InputEvent::Kind::Key) out.push_back(e.key);
  return out;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<int16_t> keys;
};

TEST(DecodeKeys, TerminalSequencesGiveThePcKeyCodes) {
  // These codes carry the key number in the high byte and zero in the low byte. From 0x8000 up
  // they do not fit a signed 16-bit value, hence the casts: 0x8500 is stored as -31488.
  const int16_t kShiftTab = 0x0F00, kCtrlUp = static_cast<int16_t>(0x8D00), kShiftF1 = 0x5400, kCtrlF10 = 0x6700,
                kAltF4 = 0x6B00, kF11 = static_cast<int16_t>(0x8500), kF12 = static_cast<int16_t>(0x8600),
                kCtrlDel = static_cast<int16_t>(0x9300), kAltX = 0x2D00, kAlt1 = 0x7800;
  // The modifier parameter of xterm is 1 plus Shift 1, Alt 2 and Ctrl 4. So 5 is Ctrl, 7 is
  // Ctrl+Alt and 8 is all three, which still counts as Ctrl+Alt+Del. Where a digit follows an
  // escape byte the literal is split, because a hex escape takes in all hex digits after it.
  const Case cases[] = {
      {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {key::Up, key::Down, key::Right, key::Left}},
      {"application-mode arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {key::Up, key::Down, key::Right, key::Left}},
      {"Home and End, three forms",
       "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {key::Home, key::End, key::Home, key::End, key::Home, key::End, key::Home, key::End}},
      {"editing block", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {key::Ins, key::Del, key::PgUp, key::PgDn}},
      {"F1-F4 (SS3)", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key::F1, key::F2, key::F3, key::F4}},
      {"F1-F5 (VT220)", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {key::F1, key::F2, key::F3, key::F4, key::F5}},
      {"F6-F12",
       "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {key::F6, key::F7, key::F8, key::F9, key::F10, kF11, kF12}},
      {"Linux console F1-F5", "\x1b[[A\x1b[[C\x1b[[E", {key::F1, key::F3, key::F5}},
      {"Ctrl+Left/Right (xterm)", "\x1b[1;5D\x1b[1;5C", {key::CtrlLeft, key::CtrlRight}},
      {"Ctrl+Left/Right (rxvt)", "\x1bOd\x1bOc", {key::CtrlLeft, key::CtrlRight}},
      {"Shift+arrows are arrows", "\x1b[1;2A\x1b[a", {key::Up, key::Up}},
      {"Ctrl+Up", "\x1b[1;5A", {kCtrlUp}},
      {"modified F-keys", "\x1b[1;2P\x1b[21;5~\x1b[1;3S", {kShiftF1, kCtrlF10, kAltF4}},
      {"Ctrl+Del is not Ctrl+Alt+Del", "\x1b[3;5~\x1b[3^", {kCtrlDel, kCtrlDel}},
      {"Ctrl+Alt+Del", "\x1b[3;7~\x1b[3;8~", {key::CtrlAltDel, key::CtrlAltDel}},
      {"Shift+Tab", "\x1b[Z", {kShiftTab}},
      {"Enter, Tab, keypad Enter", "\r\t\x1bOM", {key::Enter, key::Tab, key::Enter}},
      {"both Backspace bytes", std::string("\x7f\x08"), {key::Backspace, key::Backspace}},
      {"Ctrl+C is Ctrl+Break", "\x03", {key::CtrlBreak}},
      {"Ctrl+letters", "\x01\x1a", {key::ctrl('A'), key::ctrl('Z')}},
      {"Alt+letter and Alt+digit",
       "\x1bx\x1b"
       "1",
       {kAltX, kAlt1}},
      {"Esc Esc is two Esc keys", "\x1b\x1b", {key::Esc, key::Esc}},
      {"Esc then a key that has no Alt form", "\x1b,", {key::Esc, ','}},
      {"keypad digits in application mode", "\x1bOq\x1bOk", {'1', '+'}},
      {"UTF-8 letters become PC bytes", "\xc3\xa9\xc3\x9c\xc3\x9f", {0x82, 0x9A, 0xE1}},
      {"box drawing typed", "\xe2\x95\x94", {0xC9}},
      {"no PC form", "\xc5\x82", {'?'}},
      {"printable ASCII", "aZ ~", {'a', 'Z', ' ', '~'}},
      {"focus, paste marks and queries mean nothing", "\x1b[I\x1b[O\x1b[200~\x1b[?1;2c", {}},
      {"unknown sequence is swallowed, next key kept", "\x1b[99Xq", {'q'}},
  };
  for (const Case& c : cases) EXPECT_EQ(keysOf(c.bytes), c.keys) << c.what;
}

TEST(DecodeKeys, LatinOneInputWhenTheLocaleIsNotUtf8) {
  // In Latin-1 each byte is a whole letter, here e acute and u umlaut. Read as UTF-8, E9 would
  // instead announce a three-byte character.
  EXPECT_EQ(keysOf("\xe9\xfc", false), (std::vector<int16_t>{0x82, 0x81}));
}

TEST(DecodeKeys, CutOffSequencesWaitForTheRestUntilTheEscTimeout) {
  struct Wait {
    std::string bytes;
    // Counts the bytes that are settled at once. In the case of a letter followed by Esc it is 1:
    // the letter is taken, while Esc stays because it may begin a sequence.
    size_t consumedBefore;           // idle below the timeout
    std::vector<int16_t> keysAfter;  // idle at the timeout
  };
  const Wait cases[] = {
      {"\x1b", 0, {key::Esc}}, {"a\x1b", 1, {'a', key::Esc}}, {"\x1b[", 0, {key::Esc, '['}},
      {"\x1bO", 0, {0x1800}},  // Alt+O
      {"\x1b[1;5", 0, {}},     // unfinished: dropped, never half a key
      {"\xc3", 0, {}},         {"\x1b[<0;10", 0, {}},
  };
  for (const Wait& w : cases) {
    // One unit below the limit, so the unfinished tail must stay in the buffer for the caller to
    // extend.
    DecodeResult early = DecodeKeys(w.bytes, kTimeout - 1, kTimeout);
    EXPECT_EQ(early.consumed, w.consumedBefore) << testing::PrintToString(w.bytes);
    EXPECT_EQ(keysOf(w.bytes), w.keysAfter) << testing::PrintToString(w.bytes);
  }
  // A sequence completed by later bytes decodes as one key.
  DecodeResult r = DecodeKeys("\x1b[1;5D", 0, kTimeout);
  // The idle time was 0 here, so a complete sequence needs no wait. The size is asserted first
  // because the next line reads the first element.
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].key, key::CtrlLeft);
}

TEST(DecodeKeys, MouseReportsGiveCellsAndButtons) {
  struct M {
    std::string bytes;
    int col, row, button;
    bool press, motion, wheel;
  };
  // In the form with "<" the low two bits of the first number are the button, 32 marks motion and
  // 64 the wheel; 35 = 32 + 3 is motion with no button held. A final M is a press and m a release.
  // The older form adds 32 to each value, so column 12 is sent as byte 44, and button 3 means
  // release.
  const M cases[] = {
      {"\x1b[<0;10;5M", 10, 5, 0, true, false, false},
      {"\x1b[<0;10;5m", 10, 5, 0, false, false, false},
      {"\x1b[<2;80;25M", 80, 25, 2, true, false, false},
      {"\x1b[<32;3;4M", 3, 4, 0, true, true, false},   // drag with left held
      {"\x1b[<35;7;8M", 7, 8, 3, false, true, false},  // plain motion
      {"\x1b[<64;1;1M", 1, 1, 0, false, false, true},
      {std::string("\x1b[M") + char(32 + 0) + char(32 + 12) + char(32 + 3), 12, 3, 0, true, false, false},
      {std::string("\x1b[M") + char(32 + 3) + char(32 + 12) + char(32 + 3), 12, 3, 3, false, false, false},
  };
  for (const M& m : cases) {
    DecodeResult r = DecodeKeys(m.bytes, 0, kTimeout);
    ASSERT_EQ(r.events.size(), 1u) << testing::PrintToString(m.bytes);
    const InputEvent& e = r.events[0];
    // Asserted before the mouse fields are read, since they describe the event only when it is of
    // this kind.
    ASSERT_EQ(e.kind, InputEvent::Kind::Mouse);
    EXPECT_EQ(e.mouse.col, m.col);
    EXPECT_EQ(e.mouse.row, m.row);
    EXPECT_EQ(e.mouse.button, m.button);
    EXPECT_EQ(e.mouse.press, m.press) << testing::PrintToString(m.bytes);
    EXPECT_EQ(e.mouse.motion, m.motion);
    EXPECT_EQ(e.mouse.wheel, m.wheel);
  }
}

// keysOf also checks in each case that the whole buffer is consumed, so a broken sequence cannot
// sit at the front and block the keys behind it.
TEST(DecodeKeys, NoiseNeverBecomesAKeyOrStallsTheDecoder) {
  // A control byte inside a sequence ends it; a runaway parameter string is dropped.
  EXPECT_EQ(keysOf("\x1b[1;\x03"), (std::vector<int16_t>{key::CtrlBreak}));
  // The final ~ belongs to the dropped sequence and must go with it; decoding resumes at x.
  EXPECT_EQ(keysOf("\x1b[" + std::string(100, '1') + "~x"), (std::vector<int16_t>{'x'}));
  EXPECT_EQ(keysOf("\x1b[<1;2M"), (std::vector<int16_t>{}));  // mouse report with a field missing
}

TEST(KeyFromCursesName, LibraryKeyNamesMapToPcCodes) {
  // Curses counts function keys in groups of twelve: 13 is Shift+F1, 34 = 24 + 10 is Ctrl+F10 and
  // 49 = 48 + 1 is Alt+F1. The digit at the end of names such as kDC7 is the xterm modifier, 7 for
  // Ctrl+Alt. A result of 0 means that the name has no key code.
  const std::pair<const char*, int16_t> cases[] = {
      {"KEY_UP", key::Up},
      {"KEY_NPAGE", key::PgDn},
      {"KEY_DC", key::Del},
      {"KEY_IC", key::Ins},
      {"KEY_BACKSPACE", 8},
      {"KEY_ENTER", 13},
      {"KEY_F(1)", key::F1},
      {"KEY_F(10)", key::F10},
      {"KEY_F(13)", 0x5400},  // Shift+F1
      {"KEY_F(34)", 0x6700},
      {"KEY_F(49)", 0x6800},  // Ctrl+F10, Alt+F1
      {"kLFT5", key::CtrlLeft},
      {"kRIT5", key::CtrlRight},
      {"kDC7", key::CtrlAltDel},
      {"kDC5", static_cast<int16_t>(0x9300)},
      {"kUP2", key::Up},
      {"KEY_MOUSE", 0},
      {"kFOO5", 0},
      {"KEY_F(99)", 0},
  };
  for (auto& [name, code] : cases) EXPECT_EQ(KeyFromCursesName(name), code) << name;
}

}  // namespace
}  // namespace kl
