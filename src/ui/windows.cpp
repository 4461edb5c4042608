#include "ui/windows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

#include "core/program_end.h"
#include "core/run.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"

namespace kl {

namespace {

constexpr int kTopPage = Console::kPages - 1;
constexpr uint8_t kShade = 176, kBlock = 219;
constexpr uint8_t kShadowAttr = 0x00;  // black on black

uint8_t attrOf(int fg, int bg) { return static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15)); }

struct FrameChars {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal;
};

// False for an unknown edge type; the frame is then drawn with character 0.
bool frameFor(int16_t edgeType, FrameChars& f) {
  switch (edgeType) {
    case 0: f = {' ', ' ', ' ', ' ', ' ', ' '}; return true;
    case 1: f = {218, 191, 192, 217, 179, 196}; return true;
    case 2: f = {201, 187, 200, 188, 186, 205}; return true;
    default: f = {0, 0, 0, 0, 0, 0}; return false;
  }
}

// Cells are written straight into the active page, a run of them at a time (a window
// is some hundreds of cells, drawn at every question): one clip and one page look-up
// per run. Cells outside the page are dropped, so a title wider than the screen cannot
// write outside it. When the active page is the one shown, the first cell written also
// goes through the console, which then knows that the screen must be brought up to date.
Page& activePage(Console& con) { return con.page(con.activePage()); }

void put(Console& con, int row, int col, uint8_t ch, uint8_t attr) { con.putCell(row, col, ch, attr); }

void markShown(Console& con, int row, int col) {
  if (con.activePage() != con.shownPage()) return;
  const Cell c = activePage(con).at(row, col);
  con.putCell(row, col, c.ch, c.attr);
}

// Runs of cells are written as bytes, character and attribute in turn: loops the
// compiler turns into wide stores (a frame row is some 80 cells).
static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 && offsetof(Cell, attr) == 1,
              "a cell is its character, then its attribute");

// Count copies of one cell from Out on; gives the cell after the last.
Cell* fillRun(Cell* out, int count, Cell c) {
  uint16_t both;
  std::memcpy(&both, &c, sizeof both);
  uint8_t* b = reinterpret_cast<uint8_t*>(out);
  for (int i = 0; i < count; ++i) std::memcpy(b + 2 * i, &both, sizeof both);
  return out + std::max(count, 0);
}

// The text's characters (at most a row) in one colour from Out on; gives the cell after
// the last.
Cell* putRun(Cell* out, std::string_view text, uint8_t attr) {
  const int n = static_cast<int>(text.size());
  cells::put<cells::Text>(out, text.data(), n, attr);
  return out + n;
}

// Text cut or padded with blanks to Count cells from (row, col) on; a negative count
// writes nothing.
void putPadded(Console& con, int row, int col, std::string_view text, int count, uint8_t attr) {
  if (row < 1 || row > kRows) return;
  const int from = std::max(col, 1), to = std::min(col + count - 1, kCols);
  if (from > to) return;
  Cell* out = &activePage(con).at(row, from);
  const int skip = from - col;  // cells cut at the left edge
  const int shown = std::clamp(static_cast<int>(text.size()) - skip, 0, to - from + 1);
  const std::string_view part =
      shown > 0 ? text.substr(static_cast<size_t>(skip), static_cast<size_t>(shown)) : std::string_view{};
  Cell* pad = putRun(out, part, attr);
  fillRun(pad, static_cast<int>(out + (to - from + 1) - pad), Cell{' ', attr});
  markShown(con, row, from);
}

void putText(Console& con, int row, int col, std::string_view text, uint8_t attr) {
  putPadded(con, row, col, text, static_cast<int>(text.size()), attr);
}

// The message box, then the end of the program whatever the answer.
[[noreturn]] void fatalWindowError(Run& run, const std::string& msg) {
  DisplayError(run, 10, msg);
  throw ProgramEnd{1, std::string(Trim(msg))};
}

// Makes the page above the one shown the page written to (a copy of the shown one)
// and returns the page shown; with no page left, ends the program.
int openWindowPage(Run& run, const char* routine) {
  int16_t mode = 0, cols = 0, page = 0;
  VideoState(run, mode, cols, page);
  if (page + 1 > kTopPage) {
    std::string msg = std::string("Error: ") + routine + " - not enough vidow pages ";
    run.console.setActivePage(0);
    run.console.print(msg);
    throw ProgramEnd{1, std::string(Trim(msg))};
  }
  run.console.copyPage(page, page + 1);
  run.console.setActivePage(page + 1);
  return page;
}

// Rounds num / den (both >= 0, den > 0) to the nearest whole number, a half to the even neighbour.
int32_t divRoundHalfEven(int32_t num, int32_t den) {
  int32_t q = num / den, r = num % den;
  if (2 * r > den || (2 * r == den && (q % 2) != 0)) ++q;
  return q;
}

// A wait loop polls without blocking when there is no terminal; rather than spin
// for ever, end the program as a key read without a terminal does.
void needTerminal(Run& run) {
  if (!run.console.terminal()) throw ProgramEnd{3, "no terminal to read a key from"};
}

bool strictlyInside(int col, int row, int left, int right, int top, int bottom) {
  return col > left && col < right && row > top && row < bottom;
}

bool sameMouse(const MouseState& a, const MouseState& b) {
  return a.left == b.left && a.right == b.right && a.x == b.x && a.y == b.y;
}

// Key codes: a letter key counts in either case.
int16_t upperKey(int16_t k) { return (k >= 'a' && k <= 'z') ? static_cast<int16_t>(k - 32) : k; }

struct Geometry {
  int row, col, bottom, right;
};

// Top edge, bottom edge and the shadow under the frame; the rows between are the
// caller's. The frame has been found on the page (onScreen), so its runs are unclipped.
void drawEdges(Console& con, const Geometry& g, const FrameChars& f, uint8_t edge) {
  Page& p = activePage(con);
  const int inner = g.right - g.col - 1;
  // The bottom edge is the top edge with other corners.
  Cell* top = &p.at(g.row, g.col);
  Cell* bottom = &p.at(g.bottom, g.col);
  fillRun(top + 1, inner, Cell{f.horizontal, edge});
  std::memcpy(bottom + 1, top + 1, sizeof(Cell) * static_cast<size_t>(inner));
  top[0] = Cell{f.topLeft, edge};
  top[inner + 1] = Cell{f.topRight, edge};
  bottom[0] = Cell{f.bottomLeft, edge};
  bottom[inner + 1] = Cell{f.bottomRight, edge};
  p.at(g.bottom, g.right + 1) = Cell{kShade, kShadowAttr};
  fillRun(&p.at(g.bottom + 1, g.col + 1), g.right - g.col + 1, Cell{kShade, kShadowAttr});
  markShown(con, g.row, g.col);
}

void drawCentred(Console& con, int row, const Geometry& g, std::string_view text, int fg, int bg) {
  if (text.empty()) return;
  int start = (g.col + g.right + 1 - static_cast<int>(text.size())) / 2;
  putText(con, row, start, text, attrOf(fg, bg));
}

// The frame and its shadow keep off the bottom row and the last column.
bool onScreen(const Geometry& g, int cols) {
  return g.row >= 1 && g.col >= 1 && g.bottom <= kRows - 1 && g.right <= cols - 1;
}

// The frame of an edge type. An unknown type is reported (its frame is blank cells of
// code 0); the message box came and went on the page above the one shown, so the
// window's page is started afresh from the screen as it is.
FrameChars frameOrReport(Run& run, int16_t edgeType, const char* routine) {
  FrameChars f;
  if (!frameFor(edgeType, f)) {
    DisplayError(run, 10, std::string(" ").append(routine).append(" - Edge line type incorrect "));
    openWindowPage(run, routine);
  }
  return f;
}

}  // namespace

void VideoState(Run& run, int16_t& mode, int16_t& cols, int16_t& page) {
  mode = static_cast<int16_t>(run.console.videoMode());
  cols = static_cast<int16_t>(run.console.screenCols());
  page = static_cast<int16_t>(run.console.shownPage());
}

void NewScreen(Run& run, int16_t& row, int16_t& col) {
  int16_t mode = 0, cols = 0, page = 0;
  VideoState(run, mode, cols, page);
  row = static_cast<int16_t>(run.console.row());
  col = static_cast<int16_t>(run.console.col());
  if (page + 1 > kTopPage) {
    std::string msg = "Error: NewScreen - not enough vidow pages ";
    run.console.setActivePage(0);
    run.console.print(msg);
    throw ProgramEnd{1, std::string(Trim(msg))};
  }
  run.console.setActivePage(page + 1);
  run.console.setShownPage(page + 1);
}

void RestoreScreen(Run& run) {
  int16_t mode = 0, cols = 0, page = 0;
  VideoState(run, mode, cols, page);
  MouseHide(run);
  if (page > 0) {
    run.console.setActivePage(page - 1);
    run.console.setShownPage(page - 1);
  }
  MouseShow(run);
}

// Every key read of the program comes here. The log keeps its lines a short while;
// before the program waits for the user, what it has logged goes to the disk. A key
// typed ahead (or a mouse change) is taken at once: the program does not wait for it.
int16_t KeyCode(Run& run) {
  if (LogHasUnwritten(run)) {
    const MouseState before = run.console.mouse();
    const int16_t k = run.console.inkey(0);
    if (k != 0 || !sameMouse(before, run.console.mouse())) return k;
    FlushLog(run);
  }
  return run.console.inkey();
}

int16_t WaitKey(Run& run) {
  if (LogHasUnwritten(run)) {
    const int16_t k = run.console.inkey(0);
    if (k != 0) return k;
    FlushLog(run);
  }
  return run.console.waitKey();
}

int16_t KeyOrClick(Run& run, int16_t left, int16_t right, int16_t top, int16_t bottom) {
  if (run.ui.UseMouse == 1) {
    int16_t l = 0, r = 0, x = 0, y = 0;
    MouseStatus(run, l, r, x, y);
    if (l) {
      int col = x / 8 + 1, row = y / 8 + 1;
      if (strictlyInside(col, row, left, right, top, bottom) && row >= 1 && row <= kRows && col >= 1 && col <= kCols)
        return run.console.page(run.console.shownPage()).at(row, col).ch;
      // A press elsewhere chooses nothing. Still read the keyboard: that is where the
      // terminal learns of the release, and it keeps the wait from spinning.
    }
  }
  return KeyCode(run);
}

void MouseReset(Run& run, int16_t& present) { present = run.console.mousePresent() ? 1 : 0; }

void MouseShow(Run& run) {
  if (run.ui.UseMouse != 1) return;
  run.console.showMouse(true);
  run.ui.MouseShown = 1;
}

void MouseHide(Run& run) {
  if (run.ui.UseMouse != 1) return;
  run.console.showMouse(false);
  run.ui.MouseShown = 0;
}

void MouseStatus(Run& run, int16_t& left, int16_t& right, int16_t& x, int16_t& y) {
  MouseState m = run.console.mouse();
  left = m.left ? 1 : 0;
  right = m.right ? 1 : 0;
  x = static_cast<int16_t>(m.x);
  y = static_cast<int16_t>(m.y);
}

void MouseMove(Run& run, int16_t x, int16_t y) { run.console.moveMouse(x, y); }

namespace {

// Windows for lines held as strings or as views.
template <typename Line>
void windowsOf(Run& run, WindowRec& w, std::span<const Line> text, std::string_view title, std::string_view bottom) {
  Console& con = run.console;
  w.Result = 0;
  int curRow = con.row(), curCol = con.col();
  MouseHide(run);
  const int page = openWindowPage(run, "Windows");
  const int cols = con.screenCols();

  if (text.empty()) fatalWindowError(run, " Windows - text array dimensioned incorrectly ");
  const int n = static_cast<int>(text.size());
  int width = 0;
  for (const Line& line : text) width = std::max(width, static_cast<int>(line.size()));
  const Geometry g{w.Row, w.Col, w.Row + n + 1, w.Col + width + 3};
  if (!onScreen(g, cols)) fatalWindowError(run, " Windows - part of window is off screen ");
  const FrameChars f = frameOrReport(run, w.EdgeType, "Windows");

  // A selection list's hot keys: the first character of each line, after its leading
  // blanks, that no line above has taken. Found before drawing, so that a list that
  // will be read is drawn with its highlight at once; a list without them is shown
  // without one, as it is when the program then ends.
  std::string hot;  // hot key of line i at hot[i - 1]
  bool hotKeys = true;
  for (size_t i = 0; w.Mode == 2 && hotKeys && i < text.size(); ++i) {
    const Line& line = text[i];
    const size_t start = std::min(line.find_first_not_of(' '), line.size());
    hotKeys = false;
    for (size_t j = start; j < line.size() && !hotKeys; ++j) {
      const char c = UpperAscii(line[j]);
      if (hot.find(c) == std::string::npos) {
        hot += c;
        hotKeys = true;
      }
    }
  }
  int16_t& sel = run.ui.SelectLine;
  if (w.Mode == 2 && (sel < 1 || sel > n)) sel = 1;
  const bool listRead = w.Mode == 2 && hotKeys && con.terminal();

  con.setCursorVisible(false);
  const uint8_t edge = attrOf(w.EdgeFg, w.EdgeBg), body = attrOf(w.TextFg, w.TextBg);
  const uint8_t select = attrOf(w.SelectFg, w.SelectBg);
  drawEdges(con, g, f, edge);
  // Each text row in one pass: edge, blank, the line padded to the width, blank, edge
  // and the shadow column.
  Page& p = activePage(con);
  for (int i = 1; i <= n; ++i) {
    Cell* out = &p.at(g.row + i, g.col);
    const Line& line = text[static_cast<size_t>(i - 1)];
    const uint8_t attr = listRead && i == sel ? select : body;
    out[0] = Cell{f.vertical, edge};
    out[1] = Cell{' ', body};
    Cell* pad = putRun(out + 2, line, attr);
    fillRun(pad, static_cast<int>(out + width + 2 - pad), Cell{' ', attr});
    out[width + 2] = Cell{' ', body};
    out[width + 3] = Cell{f.vertical, edge};
    out[width + 4] = Cell{kBlock, kShadowAttr};
  }
  markShown(con, g.row + 1, g.col);
  drawCentred(con, g.row, g, title, w.TitleFg, w.TitleBg);
  drawCentred(con, g.bottom, g, bottom, w.BottomFg, w.BottomBg);

  con.setShownPage(page + 1);
  MouseMove(run, static_cast<int16_t>((g.col - 1) * 8), static_cast<int16_t>((g.row - 1) * 8));
  MouseShow(run);

  if (w.Mode == 1 || w.Mode == 2) needTerminal(run);
  if (w.Mode == 1) {
    int16_t k = 0;
    while ((k = KeyOrClick(run, static_cast<int16_t>(g.col), static_cast<int16_t>(g.right), static_cast<int16_t>(g.row),
                           static_cast<int16_t>(g.bottom + 1))) == 0) {
    }
    w.Result = k;
  } else if (w.Mode == 2) {
    if (!hotKeys) fatalWindowError(run, " Windows - No unique character ");

    auto drawLine = [&](int line, uint8_t attr) {
      putPadded(con, g.row + line, g.col + 2, text[static_cast<size_t>(line - 1)], width, attr);
    };
    int drawn = sel;  // drawn highlighted above
    bool& latch = run.ui.ButtonLatch;
    while (w.Result == 0) {
      // Only what the terminal reported since the last pass steers the list: a pointer
      // at rest (or parked on a window's corner) leaves the keys in charge.
      bool news = false;
      const MouseState m = run.ui.MouseShown == 1 ? con.mouse(news) : MouseState{};
      if (news) {
        int col = m.x / 8 + 1, row = m.y / 8 + 1;
        if (strictlyInside(col, row, g.col, g.right, g.row, g.bottom)) {
          sel = static_cast<int16_t>(row - g.row);
          if (m.left && !latch) {
            w.Result = sel;
            latch = true;
          } else if (!m.left) {
            latch = false;
          }
        }
      }
      if (w.Result == 0) {
        int16_t k = upperKey(KeyCode(run));
        switch (k) {
          case key::Up:
            if (sel > 1) --sel;
            break;
          case key::Down:
            if (sel < n) ++sel;
            break;
          case key::PgUp:
          case key::Home: sel = 1; break;
          case key::PgDn:
          case key::End: sel = static_cast<int16_t>(n); break;
          case key::Enter: w.Result = sel; break;
          case key::Esc: w.Result = -1; break;
          default:
            if (k >= 1 && k <= 255) {
              size_t pos = hot.find(static_cast<char>(k));
              if (pos != std::string::npos) {
                w.Result = static_cast<int16_t>(pos + 1);
                sel = w.Result;
              }
            }
        }
      }
      if (sel != drawn) {
        drawLine(drawn, body);
        drawLine(sel, select);
        drawn = sel;
      }
    }
  }
  con.locate(curRow, curCol);
}

}  // namespace

void Windows(Run& run, WindowRec& w, const std::vector<std::string>& text, std::string_view title,
             std::string_view bottom) {
  windowsOf(run, w, std::span<const std::string>(text), title, bottom);
}

void Windows(Run& run, WindowRec& w, std::span<const std::string_view> text, std::string_view title,
             std::string_view bottom) {
  windowsOf(run, w, text, title, bottom);
}

void WindowsLarge(Run& run, WindowRec& w, int16_t width, int16_t rows, const std::vector<std::string>& text,
                  std::string_view title, std::string_view bottom) {
  Console& con = run.console;
  w.Result = 0;
  int curRow = con.row(), curCol = con.col();
  const int page = openWindowPage(run, "WindowsLarge");
  const int cols = con.screenCols();

  if (text.empty()) fatalWindowError(run, " WindowsLarge - text array dimensioned incorrectly ");
  const int n = static_cast<int>(text.size());
  const int visible = std::min<int>(rows, n);
  const Geometry g{w.Row, w.Col, w.Row + visible + 1, w.Col + width + 4};
  // A list without a visible row or with a negative width has no place on the screen either.
  if (!onScreen(g, cols) || visible < 1 || width < 0)
    fatalWindowError(run, " WindowsLarge - part of window is off screen ");
  const FrameChars f = frameOrReport(run, w.EdgeType, "WindowsLarge");

  con.setCursorVisible(false);
  const uint8_t edge = attrOf(w.EdgeFg, w.EdgeBg), body = attrOf(w.TextFg, w.TextBg);
  const uint8_t select = attrOf(w.SelectFg, w.SelectBg);
  drawEdges(con, g, f, edge);
  drawCentred(con, g.row, g, title, w.TitleFg, w.TitleBg);
  drawCentred(con, g.bottom, g, bottom, w.BottomFg, w.BottomBg);

  int offset = 0;
  int16_t& h = run.ui.SelectLineLarge;
  if (h < 1 || h > visible) h = 1;
  auto drawLine = [&](int r, uint8_t attr) { putPadded(con, g.row + r, g.col + 2, text[offset + r - 1], width, attr); };
  auto drawRows = [&] {
    for (int r = 1; r <= visible; ++r) {
      int y = g.row + r;
      put(con, y, g.col, f.vertical, edge);
      put(con, y, g.col + 1, ' ', body);
      drawLine(r, r == h ? select : body);
      put(con, y, g.right - 2, ' ', body);
      put(con, y, g.right - 1, kShade, body);
      put(con, y, g.right, f.vertical, edge);
      put(con, y, g.right + 1, kBlock, kShadowAttr);
    }
  };
  int oldThumb = 1, drawnOffset = -1, drawnH = h;
  auto draw = [&] {
    if (offset != drawnOffset) {
      drawRows();
      drawnOffset = offset;
    } else if (h != drawnH) {
      drawLine(drawnH, body);
      drawLine(h, select);
    }
    drawnH = h;
    int thumb = divRoundHalfEven((visible - 1) * (offset + h), n) + 1;
    con.putCell(g.row + oldThumb, g.right - 1, kShade, body);
    con.putCell(g.row + thumb, g.right - 1, kBlock, select);
    oldThumb = thumb;
  };

  draw();
  con.setShownPage(page + 1);
  needTerminal(run);
  bool& latch = run.ui.ButtonLatchLarge;
  const int lastOffset = n - visible;
  while (w.Result == 0) {
    // As in Windows, only a reported change steers; above or below the list a held
    // left button goes on scrolling, one line per pass.
    bool news = false;
    const MouseState m = run.ui.MouseShown == 1 ? con.mouse(news) : MouseState{};
    if (news || m.left) {
      int col = m.x / 8 + 1, row = m.y / 8 + 1;
      if (col > g.col && col < g.right) {
        if (row > g.row && row < g.bottom) {
          if (news) {
            h = static_cast<int16_t>(row - g.row);
            if (m.left && !latch) {
              w.Result = static_cast<int16_t>(offset + h);
              latch = true;
            } else if (!m.left) {
              latch = false;
            }
          }
        } else if (row < g.row) {
          if (offset >= 1) --offset;
        } else if (row > g.bottom) {
          if (offset < lastOffset) ++offset;
        }
      }
    }
    if (w.Result == 0) {
      int16_t k = upperKey(KeyCode(run));
      switch (k) {
        case key::Up:
          if (h > 1) --h;
          else if (offset >= 1) --offset;
          break;
        case key::Down:
          if (h < visible) ++h;
          else if (offset < lastOffset) ++offset;
          break;
        case key::PgUp:
          if (h != 1) h = 1;
          else offset = offset > visible + 1 ? offset - visible : 0;
          break;
        case key::PgDn:
          if (h != visible) h = static_cast<int16_t>(visible);
          else offset = offset < n - 2 * visible ? offset + visible : lastOffset;
          break;
        case key::Home:
          offset = 0;
          h = 1;
          break;
        case key::End:
          offset = lastOffset;
          h = static_cast<int16_t>(visible);
          break;
        case key::Enter:
        case 'Q': w.Result = static_cast<int16_t>(offset + h); break;
        case key::Esc: w.Result = -1; break;
        default: break;
      }
    }
    draw();
  }
  con.locate(curRow, curCol);
}

std::vector<std::string> FoldedLines(std::string_view text, int width) {
  std::vector<std::string> lines;
  for (std::string rest(text); !rest.empty();) {
    std::string line = rest, next;
    FoldLine(line, next, width);
    lines.emplace_back(TrimRight(line));
    if (next.size() >= rest.size()) break;  // no progress: never loop on a strange text
    rest = next;
  }
  return lines;
}

std::vector<std::string> BoxLines(std::string_view msg, size_t width) {
  if (msg.size() <= width) return {std::string(msg)};
  return FoldedLines(msg, static_cast<int>(width));
}

int16_t FittingRow(int16_t row, size_t lines) {
  const int lowest = kRows - 2 - static_cast<int>(lines);
  return static_cast<int16_t>(std::max(1, std::min<int>(row, lowest)));
}

namespace {

// The centred window of lines that all fit.
template <typename Line>
int16_t boxWindow(Run& run, int16_t row, std::string_view title, std::span<const Line> text, std::string_view bottom,
                  int16_t mode) {
  // A title or bottom text wider than the screen could not be centred on it.
  title = title.substr(0, std::min(title.size(), kWidestBoxLine + 3));
  bottom = bottom.substr(0, std::min(bottom.size(), kWidestBoxLine + 3));
  row = FittingRow(row, text.size());
  int width = 0;
  for (const Line& line : text) width = std::max(width, static_cast<int>(line.size()));
  width = std::max({width + 4, static_cast<int>(title.size()), static_cast<int>(bottom.size())});
  const Settings& s = run.settings;
  WindowRec w;
  w.Mode = mode;
  w.EdgeType = 2;
  w.Row = row;
  w.Col = static_cast<int16_t>(40 - divRoundHalfEven(width, 2));
  w.EdgeFg = w.TitleFg = w.BottomFg = s.ColTitles;
  w.EdgeBg = w.TitleBg = w.BottomBg = s.ColBorder;
  w.TextFg = s.ColChoice;
  w.TextBg = s.ColBorder;
  w.SelectFg = 15;
  w.SelectBg = s.ColChoice;
  windowsOf(run, w, text, title, bottom);
  if (mode != 0) RestoreScreen(run);
  return w.Result;
}

template <typename Line>
int16_t displayWindowOf(Run& run, int16_t row, std::string_view title, std::span<const Line> given,
                        std::string_view bottom, int16_t mode) {
  // Lines that fit are shown as given (a menu is drawn at every question): only a
  // window with a line too wide has its lines made again.
  if (std::all_of(given.begin(), given.end(), [](const Line& line) { return line.size() <= kWidestBoxLine; }))
    return boxWindow(run, row, title, given, bottom, mode);
  std::vector<std::string> folded;
  for (const Line& line : given) {
    if (line.size() <= kWidestBoxLine) {
      folded.emplace_back(line);
    } else if (mode == 2) {
      // A list's lines are its choices: each keeps its one line (and its number).
      folded.emplace_back(line.substr(0, kWidestBoxLine));
    } else {
      for (std::string& part : FoldedLines(line, static_cast<int>(kWidestBoxLine))) folded.push_back(std::move(part));
    }
  }
  return boxWindow(run, row, title, std::span<const std::string>(folded), bottom, mode);
}

}  // namespace

int16_t DisplayWindow(Run& run, int16_t row, std::string_view title, const std::vector<std::string>& given,
                      std::string_view bottom, int16_t mode) {
  return displayWindowOf(run, row, title, std::span<const std::string>(given), bottom, mode);
}

int16_t DisplayWindow(Run& run, int16_t row, std::string_view title, std::span<const std::string_view> given,
                      std::string_view bottom, int16_t mode) {
  return displayWindowOf(run, row, title, given, bottom, mode);
}

int16_t GetResponse(Run& run, int16_t row, std::string_view msg, std::string_view bottom) {
  const std::string_view line[] = {msg};
  int16_t k = DisplayWindow(run, row, "", line, bottom, 1);
  run.console.color(run.settings.ColText, run.settings.ColBackground, run.settings.ColBorder);
  return k;
}

bool AskYesNo(Run& run, int16_t row, std::string_view msg) {
  int16_t k = 0;
  do {
    k = GetResponse(run, row, msg, " y/n ");
  } while (!IsYes(k) && !IsNo(k));
  return IsYes(k);
}

bool AskYesNo(Run& run, int16_t row, std::string_view title, const std::vector<std::string>& lines) {
  int16_t k = 0;
  do {
    k = DisplayWindow(run, row, title, lines, " y/n ", 1);
  } while (!IsYes(k) && !IsNo(k));
  return IsYes(k);
}

}  // namespace kl
