/*
 * Plays a queued script of keys and mouse states to a program that polls for input, and keeps a
 * copy of each page it presents. The queueing calls append steps and return the terminal, so they
 * chain; readKey takes steps from the front, in order. The search helpers turn the cells of a
 * recorded page into UTF-8 text or hex colour digits.
 */
#include "support/scripted_terminal.h"

#include "platform/cp437.h"

namespace kl::test {

namespace {
// A program polling in a wait loop calls readKey many times; only a long run of
// empty waits means it is stuck waiting for a key the script lacks.
constexpr int kIdleWaitLimit = 200;
}  // namespace

ScriptedTerminal& ScriptedTerminal::keys(std::initializer_list<int16_t> ks) {
  for (int16_t k : ks) key(k);
  return *this;
}

ScriptedTerminal& ScriptedTerminal::key(int16_t k) {
  script_.push_back(Step{k, false, false, {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::keyDuringWork(int16_t k) {
  script_.push_back(Step{k, false, true, {}});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::type(const std::string& text) {
  for (unsigned char c : text) key(static_cast<int16_t>(c));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::mouseAt(int row, int col, bool left, bool right) {
  Step s;
  s.isMouse = true;
  // Positions count from 0 in units of 8 per cell: column 5, row 3 gives 32 and 16.
  s.mouse = MouseState{left, right, (col - 1) * 8, (row - 1) * 8};
  script_.push_back(s);
  return *this;
}

void ScriptedTerminal::present(const Page& page, int) { presented_.push_back(page); }

// Order is strict: an ordinary key at the front holds back a keyDuringWork step queued behind it
// until a waiting read takes that key.
int16_t ScriptedTerminal::readKey(int timeoutMs) {
  if (script_.empty()) {
    // Reads with a zero timeout are not counted; the 201st waiting read on an empty script throws.
    if (timeoutMs > 0 && ++idleWaits_ > kIdleWaitLimit)
      throw ScriptExhausted("the program waits for a key that the script does not have");
    return 0;
  }
  // A read that does not wait (a step point) takes only keys pressed during work.
  if (timeoutMs == 0 && !script_.front().atStepPoint) return 0;
  idleWaits_ = 0;
  Step s = script_.front();
  script_.pop_front();
  // A mouse step uses up this read and returns 0, as if no key came; the program learns the new
  // state from mouse().
  if (s.isMouse) {
    mouse_ = s.mouse;
    return 0;
  }
  return s.key;
}

std::string rowText(const Page& p, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out += cp437ToUtf8(p.at(row, c).ch);
  return out;
}

std::vector<std::string> pageText(const Page& p) {
  std::vector<std::string> rows;
  for (int r = 1; r <= kRows; ++r) rows.push_back(rowText(p, r));
  return rows;
}

bool pageHas(const Page& p, const std::string& utf8) {
  for (const std::string& row : pageText(p))
    if (row.find(utf8) != std::string::npos) return true;
  return false;
}

bool anyPageShows(const ScriptedTerminal& term, const std::string& utf8) {
  for (const Page& p : term.presented())
    if (pageHas(p, utf8)) return true;
  return false;
}

static std::string hexRow(const Page& p, int row, int from, int to, bool fg) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (int c = from; c <= to; ++c) {
    uint8_t a = p.at(row, c).attr;
    // The low four bits are the foreground, the next three the background, and bit 7 is dropped:
    // 0x9E gives E and 1.
    out += digits[fg ? (a & 15) : ((a >> 4) & 7)];
  }
  return out;
}

std::string rowFg(const Page& p, int row, int from, int to) { return hexRow(p, row, from, to, true); }
std::string rowBg(const Page& p, int row, int from, int to) { return hexRow(p, row, from, to, false); }

}  // namespace kl::test
