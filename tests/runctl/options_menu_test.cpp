// The options menu, each line's action chosen by its hot key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/program_end.h"
#include "runctl/config.h"
#include "runctl/startup.h"
#include "runctl/work_copies.h"
#include "startup_fixture.h"

namespace kl {
namespace {

namespace fs = std::filesystem;
using test::rowText;

constexpr int16_t kCtrlY = key::ctrl('Y');

class OptionsMenuTest : public test::StartUpTest {
 protected:
  OptionsMenuTest() {
    Settings& s = run.settings;
    s.PATH1 = "c:\\one";
    s.PATH2 = "";
    s.LogFile = "COMPARE.LOG";
    s.Dirct = "Ancestors ";
    run.ctl.DefaultFilePath = configPath();
    // The drive letters of the paths below stand for these folders.
    run.ctl.Drives = {{'C', "/c"}, {'D', "/d"}, {'E', "/e"}, {'X', "/x"}, {'Y', "/y"}};
    InstallCommonErrorTrap(run);
  }
};

TEST_F(OptionsMenuTest, PathsAreNormalisedOnEntry) {
  term.key('C');
  OptionsMenu(run);
  EXPECT_EQ(run.settings.PATH1, "C:\\ONE\\");
  EXPECT_EQ(run.settings.PATH2, "");  // no folder named: not the root
  EXPECT_EQ(run.console.activePage(), 0);
}

// The value lines: the line itself and its value line (hot keys ".", ",", "'") edit
// the same value in a box on the given row.
TEST_F(OptionsMenuTest, ValueLinesEditTheirValues) {
  struct Case {
    int16_t hotKey;
    const char* typed;
    const char* prompt;
    int row;
    std::function<std::string(const Settings&)> value;
    const char* want;
  };
  auto path1 = [](const Settings& s) { return s.PATH1; };
  auto path2 = [](const Settings& s) { return s.PATH2; };
  auto log = [](const Settings& s) { return s.LogFile; };
  const char* const p1 = " Source #1 drive:[path] ... :";
  const char* const p2 = " Source #2 drive:[path] ... :";
  const char* const pl = " Log File ... <NUL>, <PRN>, <drive:\\[path]\\VRKLOG> ...: ";
  const Case cases[] = {
      {'1', "c:\\paf", p1, 12, path1, "/C/PAF\\"},  // the drive letter's folder
      {'.', "d", p1, 12, path1, "/D/"},             // a bare drive letter
      {'2', "e:/x/", p2, 12, path2, "/E/X/"},
      {',', "", p2, 12, path2, ""},
      {'D', "new.log", pl, 12, log, "NEW.LOG"},  // no blanks left over from the longer name
      {'\'', "prn", pl, 12, log, "PRN"},
      {'F', "12.5", " First Individual to start Compare Source #1... RIN # : ", 12,
       [](const Settings& s) { return std::to_string(s.StartRin1); }, "12"},
      {'S', "13.5", " First Individual to start Compare Source #2... RIN # : ", 13,
       [](const Settings& s) { return std::to_string(s.StartRin2); }, "14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("hot key ") + char(c.hotKey));
    test::ScriptedTerminal t;
    kl::Run r(&t);
    r.settings = run.settings;
    r.ctl.Drives = run.ctl.Drives;
    t.keys({c.hotKey, kCtrlY});
    t.type(c.typed);
    t.keys({key::Enter, 'C'});
    OptionsMenu(r);
    EXPECT_TRUE(t.exhausted());
    EXPECT_EQ(c.value(r.settings), c.want);
    const Page* box = nullptr;
    for (const Page& p : t.presented())
      if (test::pageHas(p, c.prompt)) box = &p;
    ASSERT_NE(box, nullptr) << "prompt not shown: " << c.prompt;
    EXPECT_NE(rowText(*box, c.row).find("Change this Value"), std::string::npos);
  }
}

// L: one of three lines; its first word is stored, upper-cased when the menu ends.
TEST_F(OptionsMenuTest, LineOfSearchStoresTheFirstWordUpperCased) {
  struct Case {
    int16_t key;
    const char* want;
  };
  for (const Case c :
       {Case{'A', "ANCESTORS "}, Case{'B', "BACK, "}, Case{'D', "DESCENDANTS "}, Case{key::Esc, "DESCENDANTS "}}) {
    SCOPED_TRACE(c.want);
    test::ScriptedTerminal t;
    kl::Run r(&t);
    r.settings.Dirct = "Descendants ";
    t.keys({'L', c.key, 'C'});
    OptionsMenu(r);
    EXPECT_TRUE(t.exhausted());
    EXPECT_EQ(r.settings.Dirct, c.want);
    const Page* list = nullptr;
    for (const Page& p : t.presented())
      if (rowText(p, 18).find(" Select the lines to be searched ") != std::string::npos) list = &p;
    ASSERT_NE(list, nullptr);
    EXPECT_NE(rowText(*list, 19).find("║ Ancestors along Direct lines only "), std::string::npos);
    EXPECT_NE(rowText(*list, 20).find("║ Back, Descendants & Ancestors along Direct lines ║"), std::string::npos);
    EXPECT_NE(rowText(*list, 21).find("║ Descendants & Ancestors, Direct lines only "), std::string::npos);
    EXPECT_NE(rowText(*list, 22).find(" <Character>   ─┘ "), std::string::npos);
  }
}

TEST_F(OptionsMenuTest, ModeLineTogglesCompareAndMerge) {
  term.keys({'M', 'C'});
  OptionsMenu(run);
  EXPECT_EQ(run.settings.CompareMode, 1);
  EXPECT_TRUE(shown("M - Mode of Operation  ................  : Compare"));
  term.keys({'m', 'C'});  // hot keys in either case
  OptionsMenu(run);
  EXPECT_EQ(run.settings.CompareMode, 0);
}

TEST_F(OptionsMenuTest, EscAndOtherKeysChangeNothing) {
  const Settings before = run.settings;
  term.keys({key::Esc, 'Z', key::F10, 'C'});
  OptionsMenu(run);
  EXPECT_TRUE(term.exhausted());
  EXPECT_EQ(run.settings.LogFile, before.LogFile);
  EXPECT_EQ(run.settings.CompareMode, before.CompareMode);
  EXPECT_EQ(run.ctl.RestartRequested, 0);
}

TEST_F(OptionsMenuTest, QuitAsksAndOnlyYesEnds) {
  term.keys({'Q', 'n', 'C'});
  OptionsMenu(run);
  EXPECT_TRUE(shown("║ YOU Tried to QUIT the Program                 ║"));
  term.keys({'Q', 'Y'});
  EXPECT_THROW(OptionsMenu(run), ProgramEnd);
}

TEST_F(OptionsMenuTest, LicenceIsShownAndAMissingOneNamed) {
  term.keys({'A', 'x', 'C'});
  OptionsMenu(run);
  EXPECT_TRUE(term.exhausted());
  const Page& w = lastPageWith("═ License ═");
  EXPECT_NE(rowText(w, 3).find("Kinloom - licence"), std::string::npos);
  EXPECT_NE(rowText(w, 23).find(" Press a key "), std::string::npos);  // 20 lines, some empty
  EXPECT_EQ(run.CurrentFile, "???????.???");

  run.ctl.ShareDirs.clear();  // and none in the current directory
  term.keys({'A', key::Enter, 'C'});
  OptionsMenu(run);
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(shown(" File \"VARKLIC.TXT\" not found, Place in default Dir. "));
  EXPECT_EQ(run.CurrentFile, "???????.???");
}

// E: the editor, then the file is read again (paths normalised) and the mouse setting
// recomputed into both places that use it.
TEST_F(OptionsMenuTest, EditReadsTheFileAgainAndRecomputesTheMouse) {
  writeConfig({"USE MOUSE IF PRESENT = Y", "LOG FILE = FROMFILE.LOG", "PATH1$ = c:\\edited"});
  term.setMousePresent(true);
  term.keys({'E', key::F4, 'C'});
  OptionsMenu(run);
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(shown("Editing Default file: "));
  EXPECT_EQ(run.settings.LogFile, "FROMFILE.LOG");
  EXPECT_EQ(run.settings.PATH1, "/C/EDITED\\");
  EXPECT_EQ(run.settings.UseMouse, 1);
  EXPECT_EQ(run.ui.UseMouse, 1);

  term.setMousePresent(false);
  term.keys({'E', key::F4, 'C'});
  OptionsMenu(run);
  EXPECT_EQ(run.settings.UseMouse, 0);
  EXPECT_EQ(run.ui.UseMouse, 0);
}

// R: the restart file's settings block replaces the settings and the file stays open
// after it; a missing one is named and the menu comes again.
TEST_F(OptionsMenuTest, RestartReadsTheSettingsBlockAndKeepsTheFileOpen) {
  Settings saved;
  saved.PATH1 = "X:\\SAVED\\";
  saved.PATH2 = "Y:\\OTHER\\";
  saved.LogFile = "SAVED.LOG";
  const std::string file = (root_ / "stopped.vrk").string();
  {
    std::ofstream out(file, std::ios::binary);
    // The block names the file the next stop writes; the run continues from this one.
    for (const std::string& line : SettingsBlockLines(saved, 7, 9, "Back, ", "", (root_ / "next.vrk").string()))
      out << line << "\r\n";
    out << "the run state follows\r\n";
  }
  term.keys({'R', kCtrlY});
  term.type(file);
  term.key(key::Enter);
  OptionsMenu(run);  // ends without C
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(shown(" Path and file name for restart file:[path] ... :"));
  EXPECT_EQ(run.ctl.RestartRequested, 1);
  EXPECT_EQ(run.settings.PATH1, "/x/SAVED\\");
  EXPECT_EQ(run.settings.StartRin1, 7);
  EXPECT_EQ(run.ctl.RestartFrom, file);  // removed once the continued run completes
  EXPECT_EQ(run.settings.StartRin2, 9);
  EXPECT_EQ(run.settings.Dirct, "BACK,");  // the reader trims the line
  ASSERT_TRUE(run.ctl.RestartHandle && run.ctl.RestartHandle->is_open());
  std::string empty, next;  // the block ends with an empty line
  std::getline(*run.ctl.RestartHandle, empty);
  std::getline(*run.ctl.RestartHandle, next);
  EXPECT_EQ(empty, "\r");
  EXPECT_EQ(next, "the run state follows\r");

  test::ScriptedTerminal t;
  kl::Run r(&t);
  InstallCommonErrorTrap(r);
  t.keys({'R', kCtrlY});
  t.type((root_ / "nothere.vrk").string());
  t.keys({key::Enter, key::Enter, 'C'});
  OptionsMenu(r);
  EXPECT_TRUE(t.exhausted());
  EXPECT_EQ(r.ctl.RestartRequested, 0);
  EXPECT_FALSE(r.ctl.RestartHandle);
  EXPECT_TRUE(test::anyPageShows(t, "No stopped run to continue: there is no restart file"));
}

// A path longer than the screen is wide keeps its end in the menu instead of ending
// the program with a window off the screen.
TEST_F(OptionsMenuTest, LongPathsAreShortenedToFitTheScreen) {
  const std::string tail = "\\GENEALOGY\\FAMILY-TREE-2024\\SOURCE-ONE\\";
  run.settings.PATH1 = "C:\\USERS\\SOMEONE\\DOCUMENTS\\RESEARCH\\ARCHIVE" + tail;
  term.key('C');
  OptionsMenu(run);
  const std::string line = OptionsMenuLines(run)[2];
  EXPECT_EQ(line.size(), 74u);
  EXPECT_EQ(line.substr(0, 8), ".   :...");
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
  EXPECT_TRUE(shown(line.substr(0, 30)));
}

}  // namespace
}  // namespace kl
