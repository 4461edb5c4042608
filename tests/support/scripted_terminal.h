#pragma once
// A terminal for tests: keys (and mouse states) come from a script, every presented
// page is recorded, and a wait for a key the script does not have fails the test.
#include <deque>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/terminal.h"

namespace kl::test {

// Thrown when the program waits for a key the script lacks.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedTerminal : public Terminal {
 public:
  struct Step {
    int16_t key = 0;
    bool isMouse = false;
    bool atStepPoint = false;  // delivered by a read that does not wait (a step point of long work)
    MouseState mouse;
  };

  // Queue keys (key codes) or text (each byte one key).
  ScriptedTerminal& keys(std::initializer_list<int16_t> ks);
  ScriptedTerminal& key(int16_t k);
  ScriptedTerminal& type(const std::string& text);
  // A key pressed while the program works: taken at the next step point (or key read).
  ScriptedTerminal& keyDuringWork(int16_t k);
  // Queue a mouse state; it becomes current when reached in the script, taking the place
  // of one key read.
  ScriptedTerminal& mouseAt(int row, int col, bool left, bool right = false);
  bool exhausted() const { return script_.empty(); }
  size_t remaining() const { return script_.size(); }

  void present(const Page& page, int border) override;
  int16_t readKey(int timeoutMs) override;
  bool mousePresent() override { return hasMouse_; }
  MouseState mouse() override { return mouse_; }
  void moveMouse(int x, int y) override {
    mouse_.x = x;
    mouse_.y = y;
  }
  void showMouse(bool shown) override { mouseShown_ = shown; }
  void beep() override { ++beeps_; }

  void setMousePresent(bool p) { hasMouse_ = p; }
  int beeps() const { return beeps_; }
  const std::vector<Page>& presented() const { return presented_; }

 private:
  std::deque<Step> script_;
  std::vector<Page> presented_;
  MouseState mouse_;
  bool hasMouse_ = false;
  bool mouseShown_ = false;
  int beeps_ = 0;
  int idleWaits_ = 0;
};

// The 25 text rows of a page, PC characters shown as UTF-8.
std::vector<std::string> pageText(const Page& p);
// One row (1-based), optionally columns from..to.
std::string rowText(const Page& p, int row, int from = 1, int to = kCols);
// Foreground / background rows: one hex digit per cell.
std::string rowFg(const Page& p, int row, int from = 1, int to = kCols);
std::string rowBg(const Page& p, int row, int from = 1, int to = kCols);
// Some row of the page holds the text (UTF-8, as rowText gives it).
bool pageHas(const Page& p, const std::string& utf8);
// Some row of some page the terminal was shown holds the text.
bool anyPageShows(const ScriptedTerminal& term, const std::string& utf8);

}  // namespace kl::test
