#pragma once
// The key codes the terminal adapters produce and the console and screens compare
// against; one list, so that the decoder and its readers cannot drift apart.
#include <cstdint>

namespace kl {

// 16-bit key codes: an ordinary key is its character code, an extended key scan x 256.
namespace key {
constexpr int16_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
constexpr int16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
constexpr int16_t PgUp = 0x4900, PgDn = 0x5100, Home = 0x4700, End = 0x4F00;
constexpr int16_t Ins = 0x5200, Del = 0x5300, CtrlLeft = 0x7300, CtrlRight = 0x7400;
constexpr int16_t F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00;
constexpr int16_t F6 = 0x4000, F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400;
// The two user-defined trap keys. Ctrl+Break (Ctrl with scan code 70) is what the
// terminal delivers for Ctrl+C; Ctrl+Alt+Del (Ctrl+Alt with scan code 83) gets a code
// of its own so that it is not taken for a plain Del.
constexpr int16_t CtrlBreak = 0x4600;
constexpr int16_t CtrlAltDel = static_cast<int16_t>(0xA300);
constexpr int16_t ctrl(char letter) { return static_cast<int16_t>(letter & 0x1F); }
}  // namespace key

}  // namespace kl
