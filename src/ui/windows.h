#pragma once
// Framed windows with a drop shadow, each on a copy of the current screen one
// display page higher; removed by going back one page.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

struct Run;

struct WindowRec {
  int16_t Mode = 0;      // 0 draw and return, 1 wait for a key or click, 2 selection list
  int16_t EdgeType = 0;  // 0 blanks, 1 single line, 2 double line
  int16_t Row = 0, Col = 0;
  int16_t EdgeFg = 0, EdgeBg = 0;
  int16_t TextFg = 0, TextBg = 0;
  int16_t SelectFg = 0, SelectBg = 0;
  int16_t TitleFg = 0, TitleBg = 0;
  int16_t BottomFg = 0, BottomBg = 0;
  int16_t Result = 0;
};

// Text lines are the window's lines 1..n in order (text[0] is line 1); an empty
// list is the "dimensioned incorrectly" error. Titles and bottoms: empty = none.
void Windows(Run& run, WindowRec& w, const std::vector<std::string>& text, std::string_view title,
             std::string_view bottom);
// The same for lines the caller holds as views (no list of strings built for a window).
void Windows(Run& run, WindowRec& w, std::span<const std::string_view> text, std::string_view title,
             std::string_view bottom);
void WindowsLarge(Run& run, WindowRec& w, int16_t width, int16_t rows, const std::vector<std::string>& text,
                  std::string_view title, std::string_view bottom);
void NewScreen(Run& run, int16_t& row, int16_t& col);
void RestoreScreen(Run& run);
void VideoState(Run& run, int16_t& mode, int16_t& cols, int16_t& page);

int16_t KeyCode(Run& run);
int16_t WaitKey(Run& run);
int16_t KeyOrClick(Run& run, int16_t left, int16_t right, int16_t top, int16_t bottom);

void MouseReset(Run& run, int16_t& present);
void MouseShow(Run& run);
void MouseHide(Run& run);
void MouseStatus(Run& run, int16_t& left, int16_t& right, int16_t& x, int16_t& y);
void MouseMove(Run& run, int16_t x, int16_t y);

// The widest text line every centred window can hold: DisplayWindow centres a
// 78-wide window from column 40 - 39 = 1 to 1 + 74 + 3 = 78, which leaves room for
// the shadow.
constexpr size_t kWidestBoxLine = 74;
// A text folded at its blanks into lines of at most Width characters (a word longer
// than that is cut), each without trailing blanks; an empty text gives no line.
std::vector<std::string> FoldedLines(std::string_view text, int width);
// The lines a box shows for a message: the message itself when it fits the width,
// else its folded lines, so that no message of the program is cut at the edge.
std::vector<std::string> BoxLines(std::string_view msg, size_t width = kWidestBoxLine);
// A window of n lines whose top row is Row must end on row 24 at the lowest: the row
// it is drawn at, lifted if need be.
int16_t FittingRow(int16_t row, size_t lines);

// Lines longer than a window can hold are folded (in a selection list, Mode 2, cut:
// one line per choice); a window that would reach below row 24 is lifted.
int16_t DisplayWindow(Run& run, int16_t row, std::string_view title, const std::vector<std::string>& text,
                      std::string_view bottom, int16_t mode);
int16_t DisplayWindow(Run& run, int16_t row, std::string_view title, std::span<const std::string_view> text,
                      std::string_view bottom, int16_t mode);
int16_t GetResponse(Run& run, int16_t row, std::string_view msg, std::string_view bottom);

// The answers Y and N to a question window, in either case.
inline bool IsYes(int16_t k) { return k == 'Y' || k == 'y'; }
inline bool IsNo(int16_t k) { return k == 'N' || k == 'n'; }
// A question (GetResponse with " y/n ") asked again until it is answered Y or N; true for yes.
bool AskYesNo(Run& run, int16_t row, std::string_view msg);
// The same for a window of lines under a title (DisplayWindow, Mode 1).
bool AskYesNo(Run& run, int16_t row, std::string_view title, const std::vector<std::string>& lines);

}  // namespace kl
