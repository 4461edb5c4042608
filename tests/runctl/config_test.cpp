/*
 * Checks how the configuration text becomes settings and how settings become text again.
 * ReadDefLine takes a line from the stream, SplitDefLine cuts it into key and value, and
 * ApplyDefLine stores the value and returns what kind of line it was. Most tests run that chain
 * silently through the Reading helper; the ones near the end use ReadDefFile, which adds message
 * boxes answered by scripted keys. SettingsBlockLines goes the opposite way, and its output must
 * read back to the same settings. Reading goes on after a mistake unless the user chooses to stop.
 */
#include "runctl/config.h"

#include "core/program_end.h"
#include "core/run.h"
#include "runctl/work_copies.h"
#include "support/screen.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kl {
namespace {

// Applies a whole file text the way ReadDefFile does, without the message boxes.
struct Reading {
  Settings s;
  // These two numbers and the three texts below belong to the caller: their keys are stored here
  // and not in Settings.
  int16_t rin1 = 0, rin2 = 0;
  std::string dirct, vetck, restart;
  std::vector<DefLineResult> reports;  // every line that was not simply stored or blank

  // Hands out references to this object's own fields, so applied lines show up in them directly.
  // The result must not outlive the Reading.
  DefTargets targets() { return {s, rin1, rin2, dirct, vetck, restart}; }
  // Stops at the end marker or at the end of the text. Earlier values are kept, so fields set
  // before the call act as defaults for keys the text does not name.
  void read(const std::string& text) {
    std::istringstream in(text);
    std::string line, key, value;
    while (ReadDefLine(in, line)) {
      SplitDefLine(line, key, value);
      DefLineResult r = ApplyDefLine(targets(), key, value);
      if (r.kind == DefLineKind::End) break;
      if (r.kind != DefLineKind::Stored && r.kind != DefLineKind::Blank) reports.push_back(r);
    }
  }
};

// The line itself is trimmed in place as well, which the fourth column checks. A line with no
// equals sign gets the key "Blank Line" and the value "0", so remarks and empty lines take the
// same path; "=value" has a sign and keeps an empty key.
TEST(SplitDefLine, SplitsAtTheFirstEqualsSignAndTrims) {
  struct Case {
    std::string line, key, value, trimmed;
  } cases[] = {
      {"  LOG FILE   =   a.log  ", "LOG FILE", "a.log", "LOG FILE   =   a.log"},
      {"X = a=b", "X", "a=b", "X = a=b"},
      {"KEY=", "KEY", "", "KEY="},
      {"=value", "", "value", "=value"},
      {"just a remark", "Blank Line", "0", "just a remark"},
      {"", "Blank Line", "0", ""},
  };
  for (const Case& c : cases) {
    std::string line = c.line, key, value;
    SplitDefLine(line, key, value);
    EXPECT_EQ(key, c.key) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
    EXPECT_EQ(line, c.trimmed) << c.line;
  }
}

TEST(ReadDefNumber, ReadsLikeANumericConversionWithHalvesToEven) {
  struct Case {
    const char* text;
    int16_t value;
    bool clamped;
  } cases[] = {
      {"300", 300, false},
      {"12.5", 12, false},
      {"13.5", 14, false},
      {"12.51", 13, false},
      {"12.4999", 12, false},
      {"-2.5", -2, false},
      {"-3.5", -4, false},
      {"0.5", 0, false},
      {".7", 1, false},
      {"12abc", 12, false},
      {"abc", 0, false},
      {"", 0, false},
      {"-", 0, false},
      {"+7", 7, false},
      {"  42", 42, false},
      {"32767", 32767, false},
      {"-32768", -32768, false},
      {"32767.5", 32767, true},
      {"32768", 32767, true},
      {"-32769", -32768, true},
      {"99999999999999999999999", 32767, true},
      {"-32768.5", -32768, false},
  };
  for (const Case& c : cases) {
    DefNumber n = ReadDefNumber(c.text);
    EXPECT_EQ(n.value, c.value) << c.text;
    EXPECT_EQ(n.clamped, c.clamped) << c.text;
  }
}

// Blanks around a name are ignored but the one inside it counts, so "lightblue" is unknown and
// gives -1. The message trims the name it quotes and keeps its own trailing blanks.
TEST(ColorIndex, NamesInAnyCaseAndBlanksAroundThem) {
  EXPECT_EQ(ColorIndex("black"), 0);
  EXPECT_EQ(ColorIndex("Light Blue"), 9);
  EXPECT_EQ(ColorIndex("  BRIGHT WHITE "), 15);
  EXPECT_EQ(ColorIndex("yellow"), 14);
  EXPECT_EQ(ColorIndex("lightblue"), -1);
  EXPECT_EQ(ColorIndex("purple"), -1);
  EXPECT_EQ(BadColourMessage(" purple "), "\"purple\" is NOT a valid color              ");
}

// Reading is stricter than writing: only the single letter Y in either case sets a flag, so "Yes"
// and "1" mean off, whereas any nonzero flag is written as "Y".
TEST(DefFlagAndYesNo, OnlyYSetsAFlag) {
  for (const char* v : {"Y", "y"}) EXPECT_EQ(DefFlag(v), 1) << v;
  for (const char* v : {"Yes", "1", "N", "", "YY", "T"}) EXPECT_EQ(DefFlag(v), 0) << v;
  EXPECT_EQ(YesNo(1), "Y");
  EXPECT_EQ(YesNo(-3), "Y");
  EXPECT_EQ(YesNo(0), "N");
}

TEST(ApplyDefLine, EveryKeyReachesItsSettingWithItsType) {
  Reading r;
  // Values are mostly given in lower case to show which ones are changed: paths and file names are
  // stored in upper case, while the LINES TO COMPARE text is not.
  r.read(
      "max name size = 8000\n"
      "MAX INDIVIDUAL SIZE = 7000\n"
      "MAX MARRIAGE SIZE = 4000\n"
      "NUMBER OF NOTE LINES = 200\n"
      "NUMBER OF HELP LINES = 201\n"
      "NUMBER OF MARRIAGES PER INDIVIDUAL = 20\n"
      "NUMBER OF CHILDREN WITH MARRIAGE = 30\n"
      "NUMBER OF NOTE RECORDS PER INDIVIDUAL = 40\n"
      "DocDebug = y\n"
      "PATH1$ = demo1/\n"
      "PATH2$ = c:\\paf\\two\\\n"
      "USE ID NUMBER = Y\n"
      "USE MOUSE IF PRESENT = Y\n"
      "LOG FILE = compare.log\n"
      "VETCK PATH = c:\\vetck\\\n"
      "SAVE FOR RESTART FILE NAME = restart.vrk\n"
      "PRINT FAMILY TO DOC = Y\n"
      "LIST RINS TO CHANGE = Y\n"
      "DOCUMENT IN NOTES = Y\n"
      "COMPARE THE NOTES = Y\n"
      "DISPLAY FREE MEMORY = Y\n"
      "COMPARE / MERGE = Y\n"
      "LINES TO COMPARE = Back, \n"
      "SOURCE#1 FIRST RIN # = 12.5\n"
      "SOURCE#2 FIRST RIN # = 13.5\n"
      "BACKGROUND = black\n"
      "BORDER = blue\n"
      "TEXT = Light Blue\n"
      "TITLES = green\n"
      "HELP = cyan\n"
      "ERROR = light red\n"
      "WARNING = brown\n"
      "CHOICE = grey\n");
  // No reports means that not one key was unknown, no colour was misspelt and no number was
  // clamped.
  EXPECT_TRUE(r.reports.empty());
  const Settings& s = r.s;
  EXPECT_EQ(s.MaxNameSize, 8000);
  EXPECT_EQ(s.MaxIndivSize, 7000);
  EXPECT_EQ(s.MaxMarrSize, 4000);
  EXPECT_EQ(s.NoteLines, 200);
  EXPECT_EQ(s.HelpLines, 201);
  EXPECT_EQ(s.MarriagesPerIndiv, 20);
  EXPECT_EQ(s.ChildrenWithMarriage, 30);
  EXPECT_EQ(s.NoteRecsPerIndiv, 40);
  EXPECT_EQ(s.DebugFlag, 1);
  EXPECT_EQ(s.PATH1, "DEMO1/");
  EXPECT_EQ(s.PATH2, "C:\\PAF\\TWO\\");
  EXPECT_EQ(s.UseIdNumber, 1);
  EXPECT_EQ(s.UseMouse, 1);
  EXPECT_EQ(s.LogFile, "COMPARE.LOG");
  EXPECT_EQ(r.vetck, "C:\\VETCK\\");
  EXPECT_EQ(r.restart, "RESTART.VRK");
  EXPECT_EQ(s.PrintFamily, 1);
  EXPECT_EQ(s.ListRinsToChange, 1);
  EXPECT_EQ(s.DocInNotes, 1);
  EXPECT_EQ(s.CompareNotes, 1);
  EXPECT_EQ(s.DisplayFreeMemory, 1);
  EXPECT_EQ(s.CompareMode, 1);
  EXPECT_EQ(r.dirct, "Back,");  // the line is trimmed, the text keeps its case
  // Both values end in a half and round to even, 12.5 down to 12 and 13.5 up to 14, so the numeric
  // keys share the rules of ReadDefNumber.
  EXPECT_EQ(r.rin1, 12);
  EXPECT_EQ(r.rin2, 14);
  EXPECT_EQ(s.ColBackground, 0);
  EXPECT_EQ(s.ColBorder, 1);
  EXPECT_EQ(s.ColText, 9);
  EXPECT_EQ(s.ColTitles, 2);
  EXPECT_EQ(s.ColHelp, 3);
  EXPECT_EQ(s.ColError, 12);
  EXPECT_EQ(s.ColWarning, 6);
  EXPECT_EQ(s.ColChoice, 8);
  // The caller's five values did not land in Settings.
  EXPECT_EQ(s.StartRin1, 0);
  EXPECT_EQ(s.Dirct, "");
}

// The two blanks inside "MAX  NAME SIZE" make it an unknown key, while a missing blank before the
// equals sign does no harm because both sides are trimmed. The flags given as "Yes" and "1" are
// stored as off without a report.
TEST(ApplyDefLine, KeysMustMatchExactlyApartFromCase) {
  Reading r;
  r.read("MAX  NAME SIZE = 300\nDOCDEBUG = Yes\nUSE ID NUMBER = 1\nMAX NAME SIZE= 5\n");
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0].kind, DefLineKind::UnknownKey);
  EXPECT_EQ(r.reports[0].message, "\"MAX  NAME SIZE\" Variable NOT valid in 'VRK.def' file ");
  EXPECT_EQ(r.s.MaxNameSize, 5);
  EXPECT_EQ(r.s.DebugFlag, 0);
  EXPECT_EQ(r.s.UseIdNumber, 0);
}

TEST(ApplyDefLine, UnknownKeyIsQuotedWithItsFirst35CharactersAsWritten) {
  Reading r;
  r.read(std::string("this key is far longer than thirty-five characters = 1\n"));
  ASSERT_EQ(r.reports.size(), 1u);
  // The quoted part stops after the hyphen, the 35th character, and keeps the lower case of the
  // file although keys are matched without regard to case.
  EXPECT_EQ(r.reports[0].message, "\"this key is far longer than thirty-\" Variable NOT valid in 'VRK.def' file ");
}

// A bad name does not leave the old colour in place: the setting becomes 14, yellow. Good lines
// between the bad ones are still stored, and the reports keep the order of the lines.
TEST(ApplyDefLine, BadColourGivesYellowAndIsReportedEachTime) {
  Reading r;
  r.read("TEXT = white\nBORDER = purple\nHELP = green\nCHOICE = not a colour\n");
  ASSERT_EQ(r.reports.size(), 2u);
  EXPECT_EQ(r.reports[0].kind, DefLineKind::BadColour);
  EXPECT_EQ(r.reports[0].message, "\"purple\" is NOT a valid color              ");
  EXPECT_EQ(r.reports[1].message, "\"not a colour\" is NOT a valid color              ");
  EXPECT_EQ(r.s.ColText, 7);
  EXPECT_EQ(r.s.ColBorder, 14);
  EXPECT_EQ(r.s.ColHelp, 2);
  EXPECT_EQ(r.s.ColChoice, 14);
}

// Clamping stores the nearest limit and still reports the line. 32767 is the largest value that
// fits, so it passes without a report.
TEST(ApplyDefLine, NumberOutsideSixteenBitsIsClampedAndReported) {
  Reading r;
  r.read("MAX NAME SIZE = 40000\nSOURCE#1 FIRST RIN # = -99999\nMAX MARRIAGE SIZE = 32767\n");
  ASSERT_EQ(r.reports.size(), 2u);
  EXPECT_EQ(r.reports[0].kind, DefLineKind::OutOfRange);
  EXPECT_EQ(r.reports[0].message, "\"MAX NAME SIZE\" value out of range, set to 32767 ");
  EXPECT_EQ(r.reports[1].message, "\"SOURCE#1 FIRST RIN #\" value out of range, set to -32768 ");
  EXPECT_EQ(r.s.MaxNameSize, 32767);
  EXPECT_EQ(r.rin1, -32768);
  EXPECT_EQ(r.s.MaxMarrSize, 32767);
}

TEST(ApplyDefLine, LastOfDuplicatesWinsAndUnnamedKeysKeepTheirValues) {
  Reading r;
  // Set before reading, to show that a key absent from the text leaves its setting alone.
  r.s.HelpLines = 77;
  r.read("MAX NAME SIZE = 1\nMAX NAME SIZE = 2\nthis remark has no equals sign\n\n");
  EXPECT_TRUE(r.reports.empty());
  EXPECT_EQ(r.s.MaxNameSize, 2);
  EXPECT_EQ(r.s.HelpLines, 77);
  EXPECT_EQ(r.s.ColBackground, 1);  // defaults of the colours stay
  EXPECT_EQ(r.s.ColBorder, 3);
}

// Nothing may be read ahead: the end marker leaves the stream at the start of the following line,
// where the reader of the next section takes over.
TEST(ReadDefLine, EndDefFileStopsAndLeavesTheRestForTheNextReader) {
  std::istringstream in("MAX NAME SIZE = 9\r\nend def file = True\r\nNumStack # = 3\r\n");
  Reading r;
  std::string line, key, value;
  DefLineKind last{};
  while (ReadDefLine(in, line)) {
    SplitDefLine(line, key, value);
    last = ApplyDefLine(r.targets(), key, value).kind;
    if (last == DefLineKind::End) break;
  }
  EXPECT_EQ(last, DefLineKind::End);
  EXPECT_EQ(r.s.MaxNameSize, 9);
  ASSERT_TRUE(ReadDefLine(in, line));
  EXPECT_EQ(line, "NumStack # = 3");
  EXPECT_FALSE(ReadDefLine(in, line));
}

// CR LF and a bare LF both end a line, and the last line needs no ending. A line over the limit is
// cut to kMaxDefLine and its remainder skipped; otherwise the rest would come back as further
// lines and "last" would not be next.
TEST(ReadDefLine, LineEndsAndOverlongLines) {
  std::string big(10 * 1024 * 1024, 'x');
  std::istringstream in("a\r\nb\nMAX NAME SIZE = 3" + big + "\nlast");
  std::string line;
  ASSERT_TRUE(ReadDefLine(in, line));
  EXPECT_EQ(line, "a");
  ASSERT_TRUE(ReadDefLine(in, line));
  EXPECT_EQ(line, "b");
  ASSERT_TRUE(ReadDefLine(in, line));
  EXPECT_EQ(line.size(), kMaxDefLine);
  ASSERT_TRUE(ReadDefLine(in, line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(ReadDefLine(in, line));
}

TEST(ApplyDefLine, BinaryGarbageOnlyGivesReports) {
  std::string garbage;
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    // A fixed start value gives the same bytes on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps around by definition, and the shift takes bits 16 to 23 as the next byte.
    x = x * 1103515245u + 12345u;
    garbage.push_back(static_cast<char>(x >> 16));
  }
  Reading r;
  r.read(garbage);
  for (const DefLineResult& rep : r.reports) EXPECT_FALSE(rep.message.empty());
}

// Blanks count here. Texts follow the equals sign directly, while numbers end in a blank and have
// a leading one for the sign: 1 gives "= 1 " and -5 gives "=-5 ".
TEST(SettingsBlockLines, DefaultsGiveTheExactBlock) {
  Settings s;
  s.MaxNameSize = 300;
  s.PATH1 = "DEMO1\\";
  s.LogFile = "COMPARE.LOG";
  std::vector<std::string> expected = {
      "PATH1$ =DEMO1\\",
      "PATH2$ =",
      "LOG FILE =COMPARE.LOG",
      "VETCK PATH =",
      "SAVE FOR RESTART FILE NAME =RESTART.VRK",
      "SOURCE#1 FIRST RIN # = 1 ",
      "SOURCE#2 FIRST RIN # =-5 ",
      "MAX NAME SIZE = 300 ",
      "MAX INDIVIDUAL SIZE = 0 ",
      "MAX MARRIAGE SIZE = 0 ",
      "NUMBER OF NOTE LINES = 0 ",
      "NUMBER OF HELP LINES = 0 ",
      "NUMBER OF MARRIAGES PER INDIVIDUAL = 0 ",
      "NUMBER OF CHILDREN WITH MARRIAGE = 0 ",
      "NUMBER OF NOTE RECORDS PER INDIVIDUAL = 0 ",
      "DOCDEBUG =N",
      "DOCUMENT IN NOTES =N",
      "COMPARE THE NOTES =N",
      "USE ID NUMBER =N",
      "PRINT FAMILY TO DOC =N",
      "LIST RINS TO CHANGE =N",
      "DISPLAY FREE MEMORY =N",
      "COMPARE / MERGE =N",
      "LINES TO COMPARE =Ancestors ",
      "USE MOUSE IF PRESENT =N",
      "PAIR IDENTICAL RECORDS =N",
      "BACKGROUND =blue",
      "BORDER =cyan",
      "TEXT =white",
      "TITLES =magenta",
      "HELP =green",
      "ERROR =red",
      "WARNING =black",
      "CHOICE =black",
      "END DEF FILE = True",
      "",
  };
  EXPECT_EQ(SettingsBlockLines(s, 1, -5, "Ancestors ", "", "RESTART.VRK"), expected);

  // The two texts written only when set have their own places in the block.
  s.ExportGedcom = "Out.ged";
  s.DecisionsFile = "D.TXT";
  // Inserting invalidates iterators into the vector, so each insertion looks up its own position.
  // The new line goes in front of the one found.
  expected.insert(std::find(expected.begin(), expected.end(), "LINES TO COMPARE =Ancestors "),
                  "EXPORT GEDCOM AFTER MERGE =Out.ged");
  expected.insert(std::find(expected.begin(), expected.end(), "BACKGROUND =blue"), "DECISIONS FILE =D.TXT");
  EXPECT_EQ(SettingsBlockLines(s, 1, -5, "Ancestors ", "", "RESTART.VRK"), expected);
}

// Compares the written forms instead of single fields, which covers all the settings the block
// contains. The sample paths and names are in upper case already, because reading would change
// them otherwise.
TEST(SettingsBlockLines, ReadsBackToTheSameSettings) {
  Settings s;
  s.MaxNameSize = 8000;
  s.NoteRecsPerIndiv = -40;
  s.DebugFlag = 1;
  s.CompareMode = 1;
  s.UseMouse = 1;
  s.PairIdentical = 1;
  s.PATH2 = "DEMO2/";
  s.ColText = 15;
  s.ColChoice = 9;
  std::string text;
  for (const std::string& line : SettingsBlockLines(s, 7, 8, "Back, ", "V\\", "R.VRK")) text += line + "\r\n";
  Reading r;
  // The extra line stands after END DEF FILE and must produce no report.
  r.read(text + "Title1$ =not read\r\n");
  EXPECT_TRUE(r.reports.empty());
  EXPECT_EQ(SettingsBlockLines(r.s, r.rin1, r.rin2, r.dirct, r.vetck, r.restart),
            SettingsBlockLines(s, 7, 8, "Back,", "V\\", "R.VRK"));
}

// Guards the configuration file in the share directory: a misspelt key or colour there would show
// up as a report.
TEST(ShippedConfiguration, ReadsCleanlyAndFitsTheEditor) {
  std::ifstream in(std::string(KINLOOM_SOURCE_DIR) + "/share/VARK.DEF", std::ios::binary);
  ASSERT_TRUE(in);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Reading r;
  r.read(text);
  // The message after the check is evaluated only on failure, when there is a first report to
  // show; with an empty list it is not touched.
  EXPECT_TRUE(r.reports.empty()) << r.reports[0].message;
  EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 50);
  EXPECT_EQ(r.s.PATH1, "DEMO1/");
  EXPECT_EQ(r.s.PATH2, "DEMO2/");
  EXPECT_EQ(r.s.LogFile, "COMPARE.LOG");
  EXPECT_EQ(r.s.MaxNameSize, 8000);
  EXPECT_EQ(r.s.NoteLines, 200);
  EXPECT_EQ(r.dirct, "Ancestors");
  EXPECT_EQ(r.rin1, 1);
}

// A missing file and a missing directory give different numbers, and a directory in place of the
// file gives a third. The stream must be closed after all three failures.
TEST(OpenDefFile, MissingFilesAndDirectoriesGiveTheirErrorNumbers) {
  namespace fs = std::filesystem;
  const test::TempDir tmp("kl_open_def");
  const fs::path& dir = tmp.path();
  // A directory with a file-like name, since a plain stream may open one without complaint on some
  // systems.
  fs::create_directories(dir / "Sub.Def");
  std::ofstream(dir / "Mine.def") << "MAX NAME SIZE = 4\n";
  std::ifstream f;
  EXPECT_EQ(OpenDefFile((dir / "none.def").string(), f), err::FileNotFound);
  EXPECT_EQ(OpenDefFile((dir / "nodir" / "x.def").string(), f), err::PathNotFound);
  EXPECT_EQ(OpenDefFile((dir / "Sub.Def").string(), f), err::PathFileAccess);
  EXPECT_FALSE(f.is_open());
  // The backslash is taken as a separator and "MINE.DEF" finds "Mine.def", so a path in the old
  // style works where file names are case-sensitive.
  ASSERT_EQ(OpenDefFile(dir.string() + "\\MINE.DEF", f), 0);
  std::string line;
  EXPECT_TRUE(ReadDefLine(f, line));
  EXPECT_EQ(line, "MAX NAME SIZE = 4");
  f.close();
  fs::remove_all(dir);
}

using test::anyPageShows;

TEST(ReadDefFile, MistakesAreShownAndReadingGoesOn) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  // Points the help lookup at the source tree's share directory, where the help shown after the
  // unknown key comes from.
  run.ctl.ShareDirs = {std::string(KINLOOM_SOURCE_DIR) + "/share"};
  run.settings.HelpLines = 200;
  // n: go on after the unknown key; Esc: leave the help; n: go on after the colour and the number.
  term.keys({'n', key::Esc, 'n', 'n'});
  std::istringstream in(
      "MAX NAME SIZES = 1\r\nTEXT = purple\r\nMAX NAME SIZE = 70000\r\nHELP = red\r\n"
      "END DEF FILE = True\r\nBORDER = black\r\n");
  int16_t rin1 = 0, rin2 = 0;
  std::string dirct, vetck, restart;
  ReadDefFile(run, in, rin1, rin2, dirct, vetck, restart);
  // All four keys must be used up: a missing box would leave one over, so this also checks how
  // many times the user was asked.
  EXPECT_TRUE(term.exhausted());
  EXPECT_TRUE(anyPageShows(term, "\"MAX NAME SIZES\" Variable NOT valid in 'VRK.def' file "));
  EXPECT_TRUE(anyPageShows(term, "Kinloom - starting up"));  // the DEFAULT.HLP help
  EXPECT_TRUE(anyPageShows(term, "\"purple\" is NOT a valid color"));
  EXPECT_TRUE(anyPageShows(term, "\"MAX NAME SIZE\" value out of range, set to 32767 "));
  EXPECT_EQ(run.settings.ColText, 14);
  EXPECT_EQ(run.settings.MaxNameSize, 32767);
  EXPECT_EQ(run.settings.ColHelp, 4);
  EXPECT_EQ(run.settings.ColBorder, 3);  // after the end of the settings
}

// The program ends at the offending line, before the next one is applied, so MaxNameSize keeps its
// initial 0.
TEST(ReadDefFile, AnsweringYesToAnUnknownKeyEndsTheProgram) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  term.keys({'y'});
  std::istringstream in("NO SUCH KEY = 1\nMAX NAME SIZE = 5\n");
  int16_t rin1 = 0, rin2 = 0;
  std::string dirct, vetck, restart;
  EXPECT_THROW(ReadDefFile(run, in, rin1, rin2, dirct, vetck, restart), ProgramEnd);
  EXPECT_EQ(run.settings.MaxNameSize, 0);
}

TEST(ReadDefFile, HugeAndBinaryLinesDoNotStopTheReading) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  // The line is cut before its "=1" is reached, so it counts as a remark without a key.
  std::string text = std::string(10 * 1024 * 1024, 'x') + "=1\n";
  // The length is given because the bytes begin with a zero, at which a plain C string would end.
  // The 0x1A byte must not be taken for the end of the file either, or the setting after it would
  // be lost.
  text += std::string("\0\x01\xff\x1a\r\r\n", 7);
  text += "MAX NAME SIZE = 5\n";
  std::istringstream in(text);
  int16_t rin1 = 0, rin2 = 0;
  std::string dirct, vetck, restart;
  ReadDefFile(run, in, rin1, rin2, dirct, vetck, restart);  // no box: neither line has a key
  EXPECT_EQ(run.settings.MaxNameSize, 5);
}

TEST(ColorNumber, UnknownNameIsReportedAndGivesYellow) {
  test::ScriptedTerminal term;
  kl::Run run(&term);
  // One key for two calls: the known colour must not ask anything, and the unknown one uses the
  // answer to carry on with 14.
  term.keys({'n'});
  EXPECT_EQ(ColorNumber(run, "Light Magenta"), 13);
  EXPECT_EQ(ColorNumber(run, "mauve"), 14);
  EXPECT_TRUE(anyPageShows(term, "\"mauve\" is NOT a valid color"));
}

}  // namespace
}  // namespace kl
