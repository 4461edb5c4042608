// The start-up flow driven end to end over the scripted terminal: title, back-up
// reminder, options menu, verification loop, working copies, missing files, and
// configuration files that are missing or full of mistakes.
#include "runctl/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/program_end.h"
#include "report/format.h"
#include "runctl/open_files.h"
#include "startup_fixture.h"

namespace kl {
namespace {

namespace fs = std::filesystem;
using test::rowBg;
using test::rowFg;
using test::rowText;

constexpr int16_t kCtrlY = key::ctrl('Y');

class StartUpFlow : public test::StartUpTest {
 protected:
  // On an unexpected end the last screen helps more than the exception alone.
  void start() {
    try {
      StartUp(run, configPath());
    } catch (...) {
      if (!term.presented().empty())
        for (const std::string& r : test::pageText(term.presented().back())) std::fprintf(stderr, "|%s\n", r.c_str());
      throw;
    }
  }
  void share(kl::Run& r) { r.ctl.ShareDirs = run.ctl.ShareDirs; }
  // StartUp is expected to end the program; returns its exit code.
  int startExpectingEnd(std::string* reason = nullptr) {
    try {
      StartUp(run, configPath());
    } catch (const ProgramEnd& end) {
      if (reason) *reason = end.reason;
      return end.exitCode;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
};

// The newcomer's path: n at the reminder, C in the menu, y at the title box.
TEST_F(StartUpFlow, TitleReminderMenuAndTitleBoxLeadToOpenFilesAndTables) {
  term.keys({'n', 'C', 'y'});
  start();
  EXPECT_TRUE(term.exhausted());

  const Page& reminder = lastPageWith(" BackUp Reminder ");
  EXPECT_EQ(rowText(reminder, 4, 31, 49), " Kinloom, Ver 2.03 ");
  EXPECT_EQ(rowText(reminder, 6, 28, 51), " for PAF DATA FILES 2.x ");
  // Centred at column 40 - (55 + 4) / 2 = 11, white on red throughout.
  EXPECT_EQ(rowText(reminder, 12, 11, 11), "╔");
  const char* const lines[] = {" Have you made a back up of your PAF Data files? ",
                               " This should be done before running this program! ",
                               "",
                               " Great care has been taken with this utility to avoid ",
                               " damageing anyone's genealogy data.  However runing ",
                               " this program may SCRAMBLE or DAMAGE your data files. ",
                               " I will not take responsibility for any damage that ",
                               " may occur. "};
  for (int i = 0; i < 8; ++i) {
    std::string want = lines[i];
    EXPECT_EQ(rowText(reminder, 13 + i, 13, 12 + static_cast<int>(want.size())), want) << "line " << i + 1;
  }
  // A line of its own tells that a backup is made before a Merge run.
  EXPECT_EQ(rowText(reminder, 21, 13, 67), " Kinloom backs up Source #1 in KLBACKUP before a Merge.");
  EXPECT_NE(rowText(reminder, 22).find(" Quit?  ...  y/[n] "), std::string::npos);
  EXPECT_EQ(rowFg(reminder, 14, 11, 68), std::string(58, '7'));
  EXPECT_EQ(rowBg(reminder, 14, 11, 68), std::string(58, '4'));
  EXPECT_EQ(rowText(reminder, 25, 1, 32), " F1 - HELP   F3 = STOP PROGRAM  ");

  // The menu: 15 lines at row 8, the window at column 40 - (61 + 4) / 2 = 7.5 -> 8.
  const Page& menu = lastPageWith("Options & Directories");
  EXPECT_NE(rowText(menu, 7).find("═   Options & Directories   ═"), std::string::npos);
  EXPECT_EQ(rowText(menu, 8, 8, 8), "║");
  const std::string menuLines[] = {
      "C - Continue",
      "1 - Source #1 drive:\\[path]\\",
      ".   :" + menuPath("one"),
      "2 - Source #2 drive:\\[path]\\",
      ",   :" + menuPath("two"),
      "D - Log File ... <NUL>, <PRN>, <drive:\\[path]\\COMPARE.LOG> : ",
      "'   :NUL",
      "F - First Individual Source #1 ... RIN # :  1",
      "S - First Individual Source #2 ... RIN # :  1",
      "L - Line of Search:  ..................  : Ancestors",
      "M - Mode of Operation  ................  : Merge",
      "E - Edit Configuration File",
      "R - Restart after stopping",
      "A - A look at the License for VRK",
      "Q - Quit",
  };
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(rowText(menu, 8 + i, 10, 9 + static_cast<int>(menuLines[i].size())), menuLines[i]) << "line " << i + 1;
  EXPECT_NE(rowText(menu, 23).find(" <Character>   ─┘ "), std::string::npos);
  // Highlighted line bright white on CHOICE (black), the others TEXT on BACKGROUND, the
  // edge TITLES on BORDER.
  EXPECT_EQ(rowFg(menu, 8, 10, 21), std::string(12, 'F'));
  EXPECT_EQ(rowBg(menu, 8, 10, 21), std::string(12, '0'));
  EXPECT_EQ(rowFg(menu, 9, 10, 21), std::string(12, '7'));
  EXPECT_EQ(rowBg(menu, 9, 10, 21), std::string(12, '1'));
  EXPECT_EQ(rowFg(menu, 9, 8, 8) + rowBg(menu, 9, 8, 8), "53");

  // The title box under the question.
  const Page& box = lastPageWith("Are these the Correct data files?");
  EXPECT_EQ(rowText(box, 11, 4, 25), " Original / Source #1 ");
  EXPECT_EQ(rowText(box, 11, 56, 77), " Compared / Source #2 ");
  auto field = [](std::string label, std::string text) { return label + text + std::string(24 - text.size(), ' '); };
  EXPECT_EQ(rowText(box, 12, 2, 37), field(" Title     :", "Fixture family one"));
  EXPECT_EQ(rowText(box, 13, 2, 37), field(" Submitter :", "Ann Tester"));
  EXPECT_EQ(rowText(box, 12, 39, 75), "*" + field(" Title     :", "Fixture family two"));
  EXPECT_EQ(rowText(box, 13, 40, 75), field(" Submitter :", "Bob Tester"));
  EXPECT_NE(rowText(box, 17).find("Are these the Correct data files?"), std::string::npos);
  EXPECT_NE(rowText(box, 18).find(" y/[n] "), std::string::npos);

  EXPECT_EQ(run.HelpFile, "VARK.HLP");
  EXPECT_EQ(run.CurrentRoutine, "VRK Main");
  EXPECT_FALSE(run.ctl.ErrorTrapActive);
  EXPECT_TRUE(run.hooks.closeAllFiles);
  EXPECT_EQ(run.paf.NumIndiv1, 3);
  EXPECT_EQ(run.paf.NumIndiv2, 4);
  EXPECT_EQ(run.paf.NumMarr1, 1);
  for (int f = 1; f <= 8; ++f) EXPECT_TRUE(run.paf.files[f].isOpen()) << "file " << f;
  EXPECT_EQ(run.paf.NameTable.size(), 501u);
  EXPECT_EQ(run.settings.Dirct, "ANCESTORS");

  // The registered "close all files" closes the data files.
  run.hooks.closeAllFiles();
  for (int f = 1; f <= 8; ++f) EXPECT_FALSE(run.paf.files[f].isOpen()) << "file " << f;
}

TEST_F(StartUpFlow, BackUpReminderEndsTheProgramOnYesOnly) {
  for (int16_t k : {int16_t('y'), int16_t('Y')}) {
    term.key(k);
    EXPECT_THROW(BackUpReminder(run, 12), ProgramEnd) << "key " << k;
  }
  run.console.setActivePage(0);
  run.console.setShownPage(0);
  for (int16_t k : {int16_t('n'), key::Esc, key::Enter}) {
    term.key(k);
    BackUpReminder(run, 12);
    EXPECT_EQ(run.console.activePage(), 0) << "key " << k;
  }
}

TEST_F(StartUpFlow, BackUpReminderOutsideItsRowsOnlyNamesTheRow) {
  run.console.locate(1, 1);
  BackUpReminder(run, 23);  // no window, so no key is waited for
  run.console.present();
  EXPECT_EQ(rowText(lastPageWith("BackUpReminder"), 1, 1, 45), "Error in BackUpReminder Row% out of range  23");
  EXPECT_FALSE(shown("BackUp Reminder"));
}

// n at the question: the files are closed and the menu comes again; a different
// Source #2 chosen there is what the second title box shows.
TEST_F(StartUpFlow, RejectedFilesAreClosedAndTheMenuComesAgain) {
  makeDb("three", test::kGedThree);
  const int descriptors = openDescriptors();
  term.keys({'n', 'C', 'n', ',', kCtrlY});
  term.type((root_ / "three").string());
  term.keys({key::Enter, 'C', 'y'});
  start();
  EXPECT_TRUE(term.exhausted());
  EXPECT_EQ(timesShown("Options & Directories"), 2);
  EXPECT_EQ(timesShown("Are these the Correct data files?"), 2);
  EXPECT_TRUE(shown("Fixture family two"));
  const Page& box = lastPageWith("Are these the Correct data files?");
  EXPECT_EQ(rowText(box, 12, 52, 71), "Fixture family three");
  EXPECT_EQ(rowText(box, 13, 52, 60), "Cy Tester");
  EXPECT_EQ(run.settings.PATH2, menuPath("three").substr(0, menuPath("three").size() - 1) + "\\");
  EXPECT_EQ(run.paf.NumIndiv2, 2);
  // Eight data files open, not sixteen: the first pass's were closed.
  EXPECT_EQ(openDescriptors(), descriptors + 8);
}

// Compare mode: TEMPVARK under Source #1 holds a copy of every data file, the run
// opens the copies, and Source #1 itself is byte for byte as it was.
TEST_F(StartUpFlow, CompareModeOpensCopiesAndLeavesSourceOneUntouched) {
  writeConfig({"COMPARE / MERGE = Y"});
  const auto original = snapshot(root_ / "one");
  ASSERT_EQ(original.size(), 6u);
  term.keys({'n', 'C', 'y'});
  start();
  EXPECT_TRUE(shown("M - Mode of Operation  ................  : Compare"));
  EXPECT_EQ(timesShown(" Making temperary files "), 1);
  EXPECT_TRUE(shown(" Please Wait "));
  EXPECT_EQ(run.settings.PATH1, menuPath("one") + "TEMPVARK/");
  EXPECT_EQ(snapshot(root_ / "one" / "TEMPVARK"), original);
  EXPECT_EQ(rowText(lastPageWith("Are these the Correct data files?"), 12, 14, 31), "Fixture family one");
  run.hooks.closeAllFiles();
  EXPECT_EQ(snapshot(root_ / "one"), original);
}

// Rejected files in Compare mode: the copies are not made a second time, also when
// PATH1 is edited back to the copied folder (that would compare in place).
TEST_F(StartUpFlow, CompareModeMakesItsCopiesOnce) {
  struct Case {
    const char* name;
    bool editPath1Back;
  };
  for (const Case c : {Case{"menu shown again", false}, Case{"PATH1 edited back", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "one" / "TEMPVARK");
    writeConfig({"COMPARE / MERGE = Y"});
    const auto original = snapshot(root_ / "one");
    test::ScriptedTerminal t;
    kl::Run r(&t);
    share(r);
    t.keys({'n', 'C', 'n'});
    if (c.editPath1Back) {
      t.keys({'.', kCtrlY});
      t.type((root_ / "one").string());
      t.key(key::Enter);
    }
    t.keys({'C', 'y'});
    StartUp(r, configPath());
    EXPECT_TRUE(t.exhausted());
    EXPECT_EQ(r.settings.PATH1, menuPath("one") + "TEMPVARK/");
    EXPECT_FALSE(fs::exists(root_ / "one" / "TEMPVARK" / "TEMPVARK"));
    EXPECT_EQ(snapshot(root_ / "one" / "TEMPVARK"), original);
    CloseAllFiles(r);
    EXPECT_EQ(snapshot(root_ / "one"), original);
  }
}

// Switching to Merge after the copies were made merges into the real Source #1.
TEST_F(StartUpFlow, MergeChosenAfterTheCopiesUsesSourceOneItself) {
  writeConfig({"COMPARE / MERGE = Y"});
  term.keys({'n', 'C', 'n', 'M', 'C', 'y'});
  start();
  EXPECT_EQ(run.settings.CompareMode, 0);
  EXPECT_EQ(run.settings.PATH1, menuPath("one"));
}

// A Source #2 folder that does not exist: each failed open names its file, the
// titles read "Files Not Open", and the files can be rejected and the path mended.
TEST_F(StartUpFlow, MissingFolderIsNamedAndTheFilesCanBeRejected) {
  writeConfig({"PATH2$ = " + (root_ / "missing").string() + "/"});
  term.keys({'n', 'C'});
  // Three boxes for the title (the path, base RIN, base MRIN), one for the submitter,
  // two for each of the four main files, and the empty submitter.
  for (int i = 0; i < 13; ++i) term.key(key::Enter);
  term.keys({'n', ',', kCtrlY});
  term.type((root_ / "two").string());
  term.keys({key::Enter, 'C', 'y'});
  start();
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(shown(" Path to \"" + menuPath("missing") + "REPTITL2.DAT\" not found "));
  EXPECT_TRUE(shown(" Path to \"" + menuPath("missing") + "INDIV2.DAT\" not found "));
  EXPECT_TRUE(shown("Missing data files or incorrect path statement"));
  EXPECT_TRUE(shown(" Title     :Files Not Open"));
  EXPECT_EQ(rowText(lastPageWith("Are these the Correct data files?"), 12, 52, 69), "Fixture family two");
  EXPECT_EQ(run.paf.NumIndiv2, 4);
}

// A missing submitter file is named; the empty title and submitter are asked for and
// the answers shown in the title box.
TEST_F(StartUpFlow, MissingTitleAndSubmitterAreAskedFor) {
  makeDb("two", test::kGedBare);
  term.keys({'n', 'C'});
  term.type("Bare family");
  term.key(key::Enter);
  term.type("Some One");
  term.keys({key::Enter, 'y'});
  start();
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(shown("Warning!  Please add new 'Title' for PAF data; "));
  EXPECT_TRUE(shown("Warning!  Please add 'Submitters name' for PAF data; "));
  const Page& box = lastPageWith("Are these the Correct data files?");
  EXPECT_EQ(rowText(box, 12, 52, 62), "Bare family");
  EXPECT_EQ(rowText(box, 13, 52, 59), "Some One");

  // A Source #2 main file missing (Source #1 ones would be created empty).
  makeDb("two", test::kGedTwo);
  fs::remove(root_ / "two" / "INDIV2.DAT");
  test::ScriptedTerminal t;
  kl::Run r(&t);
  share(r);
  // The file's box, "Missing data files", then the link check's window: merged anyway.
  t.keys({'n', 'C', key::Enter, key::Enter, 'y', 'M', 'y'});
  StartUp(r, configPath());
  EXPECT_TRUE(t.exhausted());
  EXPECT_TRUE(test::anyPageShows(t, "/TWO/INDIV2.DAT\" not found, Place in default Dir. "));
  EXPECT_EQ(r.paf.Title1, "Files Not Open");
  EXPECT_EQ(r.paf.Title2, "Files Not Open");
}

// The configuration file at start: a missing one is asked for again under a new
// name (blanks the editor leaves after a shorter name do not count); only a
// lower-case y to the question ends the program.
TEST_F(StartUpFlow, MissingConfigurationFileIsAskedForAgain) {
  const std::string missing = (root_ / "nothere.def").string();
  term.keys({key::Enter, 'Y', kCtrlY});
  term.type(configPath());
  term.keys({key::Enter, 'n', 'y'});
  try {
    StartUp(run, missing);
    ADD_FAILURE() << "the reminder's y should end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
  }
  EXPECT_TRUE(term.exhausted());
  EXPECT_EQ(timesShown(" Can't find default File,  Enter new file "), 2);
  EXPECT_TRUE(shown(menuPath("nothere.def").substr(0, menuPath("nothere.def").size() - 1)));  // upper-cased
  EXPECT_TRUE(shown(" Do you want to quit? "));
  EXPECT_EQ(run.settings.MaxNameSize, 500);  // read from the file named the second time

  test::ScriptedTerminal t;
  kl::Run r(&t);
  share(r);
  t.keys({key::Enter, 'y'});
  try {
    StartUp(r, missing);
    ADD_FAILURE() << "y should end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 0);
  }
}

TEST_F(StartUpFlow, FolderAsConfigurationFileEndsTheProgramWithItsReason) {
  fs::create_directories(root_ / "folder.def");
  std::string reason;
  try {
    StartUp(run, (root_ / "folder.def").string());
    ADD_FAILURE() << "a folder cannot be read as configuration";
  } catch (const ProgramEnd& end) {
    EXPECT_NE(end.exitCode, 0);
    reason = end.reason;
  }
  EXPECT_NE(reason.find("FOLDER.DEF"), std::string::npos) << reason;
  EXPECT_FALSE(shown("Can't find default File"));
}

// Unknown keys, a bad colour, binary garbage, a number out of range and a 10 MB line:
// each is reported (or ignored) and the reading goes on to the reminder.
TEST_F(StartUpFlow, ConfigurationFullOfMistakesIsReportedAndReadOn) {
  writeConfig({"COLOUR OF SKY = blue", "MAX  NAME SIZE = 5", "TEXT = plaid", "MAX INDIVIDUAL SIZE = 99999",
               std::string("\x01\xFE\xFF=\x7F\x00 zz", 9), std::string("\x00\x01\x02 garbage without equals", 26),
               "LOG FILE = " + std::string(10 << 20, 'A'), "DOCDEBUG = Y"});
  term.keys({key::Enter, key::Esc, key::Enter, key::Esc, key::Enter, key::Enter, key::Enter, key::Esc, 'y'});
  EXPECT_EQ(startExpectingEnd(), 0);  // at the reminder
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(shown("\"COLOUR OF SKY\" Variable NOT valid in 'VRK.def' file "));
  EXPECT_TRUE(shown("\"MAX  NAME SIZE\" Variable NOT valid in 'VRK.def' file "));
  EXPECT_TRUE(shown("\"plaid\" is NOT a valid color"));
  EXPECT_EQ(timesShown("<<<<< HELP >>>>>"), 3);  // after each unknown key
  EXPECT_EQ(run.settings.ColText, 14);
  EXPECT_EQ(run.settings.MaxNameSize, 500);
  EXPECT_EQ(run.settings.MaxIndivSize, 32767);
  EXPECT_EQ(run.settings.LogFile.substr(0, 4), "AAAA");
  EXPECT_LE(run.settings.LogFile.size(), 4096u);
  EXPECT_EQ(run.settings.DebugFlag, 1);  // the line after the long one
}

TEST_F(StartUpFlow, UseMouseIsTheSettingAndAMousePresent) {
  struct Case {
    bool present;
    const char* flag;
    int16_t want;
  };
  for (const Case c : {Case{true, "Y", 1}, Case{true, "N", 0}, Case{false, "Y", 0}}) {
    SCOPED_TRACE(std::string(c.present ? "mouse, " : "no mouse, ") + c.flag);
    writeConfig({std::string("USE MOUSE IF PRESENT = ") + c.flag});
    test::ScriptedTerminal t;
    t.setMousePresent(c.present);
    kl::Run r(&t);
    share(r);
    t.key('y');
    EXPECT_THROW(StartUp(r, configPath()), ProgramEnd);
    EXPECT_EQ(r.settings.UseMouse, c.want);
    EXPECT_EQ(r.ui.UseMouse, c.want);
  }
}

// F1 shows the help file of the moment (found among the installed files); F3 asks
// the start-up quit question, where only Y ends the program.
TEST_F(StartUpFlow, HelpAndQuitKeysAtStartUp) {
  term.keys({key::F1, key::Esc, 'n', key::F1, key::Esc, key::F3, 'n', 'C', 'y'});
  start();
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(shown("<<<<< HELP >>>>>"));
  EXPECT_TRUE(shown("Kinloom - help"));  // VARK.HLP, after the reminder
  const Page& quit = lastPageWith("YOU Tried to QUIT the Program");
  EXPECT_EQ(rowText(quit, 11, 14, 66), "║            YOU Tried to QUIT the Program          ║");

  test::ScriptedTerminal t;
  kl::Run r(&t);
  share(r);
  t.keys({'n', key::F3, 'Y'});
  EXPECT_THROW(StartUp(r, configPath()), ProgramEnd);
}

// Each failing data check is shown and brings up the configuration editor.
TEST_F(StartUpFlow, DataChecksReportAndOfferTheEditor) {
  auto patchFirstDeleted = [&](const char* db) {
    std::fstream f(root_ / db / "NAME2.DAT", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(11);
    f.write(" 2        ", 10);
  };
  // Source #1 holds 5 names, 3 individuals, 1 marriage; Source #2 6, 4 and 1. A
  // failing check of Source #1 takes Enter (its box) and F4 (the editor); the Source #2
  // counts are checked too, each failure a counted error, then one editor.
  const std::vector<int16_t> one = {key::Enter, key::F4};
  const std::vector<int16_t> oneAndTwo = {key::Enter, key::F4, key::Enter, key::F4};
  struct Case {
    const char* name;
    std::vector<std::string> config;
    const char* db;  // whose NAME2.DAT gets a deleted record, or null
    std::vector<std::string> messages;
    std::vector<int16_t> keys;
    bool reportedMissing = false;  // a size of 0 is also said at start, before the menu
  };
  const std::vector<Case> cases = {
      {"names",
       {"MAX NAME SIZE = 4"},
       nullptr,
       {"Increase 'Max Name Size' in VRK.DEF to be larger than  5",
        "Source #2 NAME2.DAT holds 6 records: increase 'Max Name Size' in VARK.DEF"},
       oneAndTwo},
      {"individuals",
       {"MAX INDIVIDUAL SIZE = 2"},
       nullptr,
       {"Increase 'Max Individual Size' in VRK.DEF to be larger than  3"},
       oneAndTwo},
      {"marriages",
       {"MAX MARRIAGE SIZE = 0"},
       nullptr,
       {"Increase 'Max Marriage Size' in VRK.DEF to be larger than  1"},
       oneAndTwo,
       true},
      {"deleted names 1", {}, "one", {"Program can't handle Deleted records in Source #1 NAME2.DAT file"}, one},
      {"deleted names 2", {}, "two", {"Program can't handle Deleted records in Source #2 NAME2.DAT file"}, one},
      {"Source #1 just fits, Source #2 does not",
       {"MAX NAME SIZE = 5", "MAX INDIVIDUAL SIZE = 3", "MAX MARRIAGE SIZE = 1"},
       nullptr,
       {"Source #2 NAME2.DAT holds 6 records", "Source #2 INDIV2.DAT holds 4 records"},
       {key::Enter, key::Enter, key::F4}},
      {"both just fit", {"MAX NAME SIZE = 6", "MAX INDIVIDUAL SIZE = 4", "MAX MARRIAGE SIZE = 1"}, nullptr, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeDb("one", test::kGedOne);
    makeDb("two", test::kGedTwo);
    if (c.db) patchFirstDeleted(c.db);
    writeConfig(c.config);
    test::ScriptedTerminal t;
    kl::Run r(&t);
    share(r);
    t.key('n');
    if (c.reportedMissing) t.key(key::Enter);
    t.key('C');
    for (int16_t k : c.keys) t.key(k);
    t.key('y');
    // A deleted name record is damage the link check names before a Merge: merged anyway.
    if (c.db) t.keys({'M', 'y'});
    StartUp(r, configPath());
    EXPECT_TRUE(t.exhausted());
    const std::string editor =
        "Editing Default file: " + menuPath("vark.def").substr(0, menuPath("vark.def").size() - 1);
    auto seen = [&](const std::string& text) { return test::anyPageShows(t, text); };
    EXPECT_EQ(seen(editor), !c.messages.empty());
    for (const std::string& m : c.messages) EXPECT_TRUE(seen(m)) << m;
  }
}

}  // namespace
}  // namespace kl
