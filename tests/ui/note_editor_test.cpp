/*
 * Checks inserting and deleting lines in a note list directly, and the full-screen editor through
 * scripted keys. The size of the list is its capacity, a separate count tells how many entries are
 * text, and the entries after them are empty. An editor test builds its list, queues keys that end
 * in F2 or F4, and runs the editor until that key makes it return. It then compares the list, the
 * count, the saved flag and the last page shown.
 */
#include "ui/note_editor.h"

#include <gtest/gtest.h>

#include "core/run.h"
#include "support/scripted_terminal.h"

namespace kl {
namespace {

constexpr int16_t kCtrlHome = 0x7700, kCtrlEnd = 0x7500, kCtrlBackspace = 127;

// A list of `size` entries holding `text` as lines 1..n.
std::vector<std::string> listOf(std::vector<std::string> text, size_t size) {
  // Pads with empty entries up to the capacity; a size below the number of lines would cut text
  // off.
  text.resize(size);
  return text;
}

std::vector<std::string> numbered(int n, size_t size) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return listOf(lines, size);
}

// Runs the editor on rows 2..24 over the list with the scripted keys.
struct Editing {
  explicit Editing(std::vector<std::string> list, int16_t n) : lines(std::move(list)), count(n), run(&term) {}
  Editing& keys(std::initializer_list<int16_t> ks) {
    term.keys(ks);
    return *this;
  }
  Editing& type(const std::string& s) {
    term.type(s);
    return *this;
  }
  // The keys must be queued before this call, since the editor runs to its end inside it.
  Editing& edit(std::string_view title = "Notes") {
    NoteEditor(run, title, 2, 24, count, lines, saved);
    // Keys left over mean that the editor returned earlier than the script intended.
    EXPECT_TRUE(term.exhausted());
    return *this;
  }
  const Page& shown() const { return term.presented().back(); }

  std::vector<std::string> lines;
  int16_t count;
  // Starts at a value the tests don't expect, so a 0 or 1 found later was set by the editor.
  int16_t saved = -1;
  // Declared before run, which is constructed with its address.
  test::ScriptedTerminal term;
  kl::Run run;
};

TEST(InsertALine, MovesTheFollowingLinesDown) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  auto lines = numbered(7, 10);
  int16_t count = 7;
  InsertALine(run, count, 5, lines, "");
  EXPECT_EQ(count, 8);
  EXPECT_EQ(lines, listOf({"line 1", "line 2", "line 3", "line 4", "", "line 5", "line 6", "line 7"}, 10));
  // Beyond the text: the empty lines before it become lines of the text.
  InsertALine(run, count, 10, lines, "far");
  EXPECT_EQ(count, 10);
  EXPECT_EQ(lines[9], "far");
  EXPECT_EQ(term.beeps(), 0);
}

TEST(InsertALine, FullListRefusesWithTheErrorTone) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  auto lines = numbered(3, 3);
  int16_t count = 3;
  InsertALine(run, count, 1, lines, "x");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(lines, numbered(3, 3));
  EXPECT_EQ(term.beeps(), 1);
}

TEST(DeleteALine, MovesTheFollowingLinesUp) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  auto lines = numbered(4, 6);
  int16_t count = 4;
  std::string cut;
  DeleteALine(run, count, 2, lines, cut);
  EXPECT_EQ(cut, "line 2");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(lines, listOf({"line 1", "line 3", "line 4"}, 6));
  EXPECT_EQ(term.beeps(), 0);
}

TEST(DeleteALine, RefusesTheLastLineAndKeepsTextWhenBeyondIt) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  auto lines = numbered(1, 4);
  int16_t count = 1;
  std::string cut = "before";
  // A text keeps at least one line. The refusal also leaves the cut text alone, so an earlier cut
  // can still be pasted.
  DeleteALine(run, count, 1, lines, cut);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(lines[0], "line 1");
  EXPECT_EQ(cut, "before");
  EXPECT_EQ(term.beeps(), 1);

  // A line below the text: the counted lines must not move (the last one would be lost).
  lines = numbered(3, 6);
  count = 3;
  DeleteALine(run, count, 5, lines, cut);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(lines, numbered(3, 6));
  // Unlike the refusal above, a cut below the text does replace the cut text, with an empty one.
  EXPECT_EQ(cut, "");
}

TEST(NoteEditor, EnterInsertsAnEmptyLineUnderTheCursor) {
  Editing e(listOf({"", "two", "three", "four", "five", "six", "seven"}, 30), 7);
  e.keys({key::Down, key::Down, key::Down, key::Down, key::Enter, key::F2}).edit();
  EXPECT_EQ(e.saved, 1);
  EXPECT_EQ(e.count, 8);
  EXPECT_EQ(e.lines, listOf({"", "two", "three", "four", "", "five", "six", "seven"}, 30));
  // The cursor stayed on the new empty line.
  EXPECT_EQ(test::rowText(e.shown(), 1, 1, 8), " Line: 5");
}

TEST(NoteEditor, CutAndPasteMovesALineDownTwoPlaces) {
  Editing e(listOf({"", "two", "three", "four", "five"}, 30), 5);
  e.keys({key::Down, key::ctrl('D'), key::Down, key::Down, key::ctrl('R'), key::F2}).edit();
  EXPECT_EQ(e.count, 5);
  EXPECT_EQ(e.lines, listOf({"", "three", "four", "two", "five"}, 30));
}

TEST(NoteEditor, CtrlBackspaceCutsAndEmptyCutPastesNothing) {
  Editing e(listOf({"", "two", "three"}, 30), 3);
  // The first paste has nothing to insert and leaves the count at 3. The cut lowers it to 2, and
  // two pastes raise it to 4, since pasting doesn't use up the cut text.
  e.keys({key::ctrl('R'), key::Down, kCtrlBackspace, key::ctrl('R'), key::ctrl('R'), key::F2}).edit();
  EXPECT_EQ(e.count, 4);
  EXPECT_EQ(e.lines, listOf({"", "two", "two", "three"}, 30));
}

TEST(NoteEditor, F4LeavesUnsavedAndF2Saved) {
  Editing e(listOf({"", "two"}, 30), 2);
  // Typing inserts at the cursor rather than overwriting, so "two" becomes "my two".
  e.keys({key::Down}).type("my ").keys({key::F4}).edit();
  EXPECT_EQ(e.saved, 0);
  // The list is changed in place either way; the caller keeps it only when saved.
  EXPECT_EQ(e.lines[1], "my two");
}

TEST(NoteEditor, TextTypedBelowTheLastLineIsKept) {
  Editing e(listOf({"", "a", "b"}, 30), 3);
  e.keys({key::Down, key::Down, key::Down, key::Down, key::Down}).type("new").keys({key::F2}).edit();
  EXPECT_EQ(e.count, 6);
  EXPECT_EQ(e.lines, listOf({"", "a", "b", "", "", "new"}, 30));
}

TEST(NoteEditor, CutOnAnEmptyRowBelowTheTextKeepsTheLastLine) {
  Editing e(listOf({"", "a", "b"}, 30), 3);
  e.keys({key::Down, key::Down, key::Down, key::Down, key::ctrl('D'), key::F2}).edit();
  EXPECT_EQ(e.count, 3);
  EXPECT_EQ(e.lines, listOf({"", "a", "b"}, 30));
}

TEST(NoteEditor, LongLineKeepsItsTailWhenTypedIn) {
  // Longer than the 80 columns of the screen, so part of the line is out of sight while it is
  // edited.
  const std::string longLine(200, 'a');
  Editing e(listOf({"", longLine}, 30), 2);
  e.keys({key::Down}).type("X").keys({key::F2}).edit();
  EXPECT_EQ(e.lines[1], "X" + longLine);
}

TEST(NoteEditor, LeavingPutsAnEmptyFirstLineInFrontOfText) {
  Editing withText(listOf({"Title", "x"}, 30), 2);
  // The empty first line is added on leaving with F4 as well as with F2.
  withText.keys({key::F4}).edit();
  EXPECT_EQ(withText.count, 3);
  EXPECT_EQ(withText.lines, listOf({"", "Title", "x"}, 30));

  Editing empty(listOf({"", "x"}, 30), 2);
  empty.keys({key::F2}).edit();
  EXPECT_EQ(empty.count, 2);
  EXPECT_EQ(empty.lines, listOf({"", "x"}, 30));

  // A full list grows by the one line rather than losing line 1 to the caller.
  Editing full(std::vector<std::string>(23, "z"), 23);
  full.keys({key::F2}).edit();
  EXPECT_EQ(full.count, 24);
  // Stops here if the list did not grow, before its entries are indexed.
  ASSERT_EQ(full.lines.size(), 24u);
  EXPECT_EQ(full.lines[0], "");
  EXPECT_EQ(full.lines[1], "z");
}

TEST(NoteEditor, ShowsStatusLineAndTextArea) {
  Editing e(numbered(30, 40), 30);
  e.keys({key::Down, key::Down, key::F2}).edit("Edit New Notes for - Ann Smith");
  const Page& p = e.shown();
  const std::string status = " Line: 3      Edit New Notes for - Ann Smith";
  EXPECT_EQ(test::rowText(p, 1), status + std::string(80 - status.size(), ' '));
  EXPECT_EQ(test::rowFg(p, 1), std::string(80, '0'));
  EXPECT_EQ(test::rowBg(p, 1), std::string(80, '3'));
  for (int row = 2; row <= 24; ++row) {
    const std::string text = "line " + std::to_string(row - 1);
    EXPECT_EQ(test::rowText(p, row), text + std::string(80 - text.size(), ' '));
    EXPECT_EQ(test::rowFg(p, row), std::string(80, '7'));
    EXPECT_EQ(test::rowBg(p, row), std::string(80, '1'));
  }
  EXPECT_EQ(p.row, 4);
}

TEST(NoteEditor, CursorAndScrollKeys) {
  struct Case {
    const char* name;
    std::vector<int16_t> keys;
    int line;     // line under the cursor
    int topLine;  // list line on the first text row
  };
  std::vector<int16_t> downs(22, key::Down);
  std::vector<int16_t> downs23 = downs;
  downs23.push_back(key::Down);
  const std::vector<Case> cases = {
      {"up at the top stays", {key::Up}, 1, 1},
      {"page down near the end shows the last page", {key::PgDn}, 18, 18},
      {"page up from there goes to the top", {key::PgDn, key::PgUp}, 1, 1},
      {"ctrl end", {kCtrlEnd}, 40, 18},
      {"down at the last line stays", {kCtrlEnd, key::Down}, 40, 18},
      {"up from the last line", {kCtrlEnd, key::Up}, 39, 18},
      {"ctrl home", {kCtrlEnd, kCtrlHome}, 1, 1},
      {"down to the bottom row", downs, 23, 1},
      {"down past the bottom row scrolls", downs23, 24, 2},
  };
  for (const Case& c : cases) {
    Editing e(numbered(40, 60), 40);
    for (int16_t k : c.keys) e.term.key(k);
    e.keys({key::F4}).edit();
    const Page& p = e.shown();
    EXPECT_EQ(test::rowText(p, 1, 1, 10), (" Line: " + std::to_string(c.line) + "    ").substr(0, 10)) << c.name;
    EXPECT_EQ(test::rowText(p, 2, 1, 8), ("line " + std::to_string(c.topLine) + "   ").substr(0, 8)) << c.name;
  }
}

TEST(NoteEditor, MeaninglessKeyGivesTheErrorTone) {
  Editing e(listOf({"", "x"}, 30), 2);
  e.keys({key::Tab, key::F2}).edit();
  EXPECT_EQ(e.term.beeps(), 1);
  EXPECT_EQ(e.lines, listOf({"", "x"}, 30));
}

}  // namespace
}  // namespace kl
