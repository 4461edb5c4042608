#include "runctl/startup.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "core/program_end.h"
#include "core/run.h"
#include "core/version.h"
#include "match/match_tables.h"
#include "paf/names.h"
#include "platform/text.h"
#include "report/format.h"
#include "runctl/backup.h"
#include "runctl/config.h"
#include "runctl/ged_source.h"
#include "runctl/merge_guard.h"
#include "runctl/new_config.h"
#include "runctl/open_files.h"
#include "runctl/paths.h"
#include "runctl/progress.h"
#include "runctl/restart.h"
#include "runctl/work_copies.h"
#include "screens/notes_screen.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/text_file.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

namespace {

size_t Longest(const std::vector<std::string>& lines) {
  size_t w = 0;
  for (const auto& l : lines) w = std::max(w, l.size());
  return w;
}

// The widest menu line whose window, centred with rounding, still fits on the screen.
constexpr size_t kMenuWidest = 74;

// The options menu has fifteen lines without the rollback line.
constexpr size_t kMenuLines = 15;

bool HasRollbackEntry(const Run& run) {
  return !run.settings.PATH1.empty() && !ListBackups(ResolveDosPath(run.settings.PATH1)).empty();
}

// The bottom text of the selection windows: the Enter-key sign drawn with 196 and 217.
std::string SelectBottom() { return std::string(" <Character>   ") + char(196) + char(217) + " "; }

// Opens the configuration (or restart) file and reads its settings block. A file
// that cannot be opened goes to the common error trap (a missing one is reported
// there) and false is returned.
bool ReadConfiguration(Run& run, const std::string& name, std::unique_ptr<std::ifstream>& keepOpen) {
  run.CurrentFile = name;
  auto in = std::make_unique<std::ifstream>();
  if (int code = OpenDefFile(name, *in); code != 0) {
    CommonErrorTrap(run, code);
    return false;
  }
  ReadDefFile(run, *in, run.settings.StartRin1, run.settings.StartRin2, run.settings.Dirct, run.settings.VetckPath,
              run.settings.RestartFile);
  keepOpen = std::move(in);
  return true;
}

// The path settings with their drive letters put to folders.
void MapSettingsDrives(Run& run) {
  Settings& s = run.settings;
  for (std::string* p : {&s.PATH1, &s.PATH2, &s.LogFile, &s.RestartFile, &s.VetckPath})
    if (!p->empty()) UseDriveFolder(run, *p);
}

// A data directory typed in the menu: its menu form, the drive letter put to a folder.
std::string MenuPath(Run& run, std::string_view typed) {
  std::string p = NormaliseMenuPath(typed);
  UseDriveFolder(run, p);
  return NormaliseMenuPath(p);
}

void ApplyMouseSetting(Run& run) {
  int16_t present = 0;
  MouseReset(run, present);
  run.settings.UseMouse = (present == 1 && run.settings.UseMouse == 1) ? 1 : 0;
  run.ui.UseMouse = run.settings.UseMouse;
}

// Two menu paths naming the same folder ("\" and "/" alike, any letter case).
bool SamePath(const std::string& a, const std::string& b) { return UpperAscii(HostPath(a)) == UpperAscii(HostPath(b)); }

// A Compare run works on copies, whatever the menu has done to PATH1 since they were
// made: a PATH1 edited back to the copied directory (or read back from the edited
// configuration file) is pointed at the copies again instead of being compared in
// place, and only a different directory is copied anew.
void UseWorkingCopies(Run& run) {
  Settings& s = run.settings;
  RunCtlState& ctl = run.ctl;
  if (IsWorkingDir(s.PATH1, kTempDirName)) return;
  if (ctl.CopiesMade && SamePath(s.PATH1, ctl.CopiesFrom)) {
    s.PATH1 = ctl.CopiesPath;
    return;
  }
  const std::string from = s.PATH1;
  DisplayWindow(run, 10, " Please Wait ", {" Making temperary files "}, "", 0);
  run.console.present();  // seen while the copies are made, not only after
  bool made = MakeTempCopies(run);
  RestoreScreen(run);
  // A PATH1 that does not exist gets no copies; the opening reports its files missing.
  if (made) {
    ctl.CopiesMade = 1;
    ctl.CopiesFrom = from;
    ctl.CopiesPath = s.PATH1;
  }
}

}  // namespace

void BackUpReminder(Run& run, int16_t row) {
  if (row < 1 || row > 22) {
    run.console.print("Error in BackUpReminder Row% out of range " + NumText(row));
    return;
  }
  std::vector<std::string> lines = {
      " Have you made a back up of your PAF Data files? ",
      " This should be done before running this program! ",
      "",
      " Great care has been taken with this utility to avoid ",
      " damageing anyone's genealogy data.  However runing ",
      " this program may SCRAMBLE or DAMAGE your data files. ",
      " I will not take responsibility for any damage that ",
      " may occur. ",
  };
  // Since then the program makes one itself before every Merge run (unless told not to).
  if (run.settings.KeepBackups > 0) lines.push_back(" Kinloom backs up Source #1 in KLBACKUP before a Merge.");
  WindowRec w;
  w.Mode = 1;
  w.EdgeType = 2;
  w.Row = row;
  w.Col = static_cast<int16_t>(40 - static_cast<int>(Longest(lines) + 4) / 2);
  w.EdgeFg = w.TextFg = w.TitleFg = w.BottomFg = 7;
  w.EdgeBg = w.TextBg = w.TitleBg = w.BottomBg = 4;
  w.SelectFg = 12;
  w.SelectBg = 7;
  Windows(run, w, lines, " BackUp Reminder ", " Quit?  ...  y/[n] ");
  if (w.Result == 'y' || w.Result == 'Y') {
    MouseHide(run);
    throw ProgramEnd{kExitDone, "Kinloom ended at your request."};
  }
  RestoreScreen(run);
}

void TitleBox(Run& run) {
  const Settings& s = run.settings;
  SourceHeader(run, 11);
  DisplayDivider(run, 12);
  run.console.color(s.ColText, s.ColBackground);
  auto field = [](const std::string& text) {
    std::string f = text.substr(0, std::min<size_t>(text.size(), 24));
    f.resize(24, ' ');
    return f;
  };
  run.console.locate(12, 2);
  run.console.print(" Title     :" + field(run.paf.Title1));
  run.console.locate(13, 2);
  run.console.print(" Submitter :" + field(run.paf.Submitter1));
  run.console.locate(12, 40);
  run.console.print(" Title     :" + field(run.paf.Title2));
  run.console.locate(13, 40);
  run.console.print(" Submitter :" + field(run.paf.Submitter2));
}

void ShowLicense(Run& run, int16_t row, int16_t lineCount, std::string_view fileName) {
  std::vector<std::string> lines(static_cast<size_t>(std::max<int16_t>(lineCount, 1)));
  int16_t count = 0;
  bool opened = ReadTextFile(run, FindShownFile(run, fileName).string(), count, lines);
  run.CurrentFile = "???????.???";
  if (!opened) return;  // the missing file has been reported; there is nothing to show
  DisplayWindow(run, row, " License ", lines, " Press a key ", 1);
}

namespace {

// What a line of the options menu does. The value line under a heading does what the
// heading does.
enum class MenuAction {
  Continue,
  Source1Path,
  Source2Path,
  LogFile,
  FirstRin1,
  FirstRin2,
  LineOfSearch,
  Mode,
  EditConfig,
  Restart,
  Rollback,
  License,
  Quit,
};

struct MenuEntry {
  std::string text;
  MenuAction action;
  bool value = false;  // a value line: cut at its start, since its end names the folder
};

std::vector<MenuEntry> OptionsMenuEntries(const Run& run) {
  const Settings& s = run.settings;
  std::vector<MenuEntry> entries = {
      {"C - Continue", MenuAction::Continue},
      {"1 - Source #1 drive:\\[path]\\", MenuAction::Source1Path},
      {".   :" + s.PATH1, MenuAction::Source1Path, true},
      {"2 - Source #2 drive:\\[path]\\", MenuAction::Source2Path},
      {",   :" + s.PATH2, MenuAction::Source2Path, true},
      {"D - Log File ... <NUL>, <PRN>, <drive:\\[path]\\COMPARE.LOG> : ", MenuAction::LogFile},
      {"'   :" + s.LogFile, MenuAction::LogFile, true},
      {"F - First Individual Source #1 ... RIN # : " + NumText(s.StartRin1), MenuAction::FirstRin1},
      {"S - First Individual Source #2 ... RIN # : " + NumText(s.StartRin2), MenuAction::FirstRin2},
      {"L - Line of Search:  ..................  : " + s.Dirct, MenuAction::LineOfSearch},
      {std::string("M - Mode of Operation  ................  : ") + (s.CompareMode ? "Compare" : "Merge"),
       MenuAction::Mode},
      {"E - Edit Configuration File", MenuAction::EditConfig},
      {"R - Restart after stopping", MenuAction::Restart},
      {"A - A look at the License for VRK", MenuAction::License},
      {"Q - Quit", MenuAction::Quit},
  };
  // Only a Source #1 that has a backup can be rolled back; its line stands between R and A.
  if (HasRollbackEntry(run))
    entries.insert(entries.end() - 2, {"B - Back to the backup of Source #1 (undo whole runs)", MenuAction::Rollback});
  // A window wider than the screen cannot be shown and would end the program, and a
  // path of today easily outgrows the 61 columns the menu was drawn for: a long value
  // keeps its end, which names the folder, behind "...".
  for (MenuEntry& e : entries) {
    std::string& l = e.text;
    if (l.size() <= kMenuWidest) continue;
    if (e.value) l = l.substr(0, 5) + "..." + l.substr(l.size() - (kMenuWidest - 8));
    else l.resize(kMenuWidest);
  }
  return entries;
}

void ChooseLineOfSearch(Run& run) {
  std::vector<std::string> choices = {"Ancestors along Direct lines only",
                                      "Back, Descendants & Ancestors along Direct lines",
                                      "Descendants & Ancestors, Direct lines only"};
  int16_t r = DisplayWindow(run, 18, " Select the lines to be searched ", choices, SelectBottom(), 2);
  if (r >= 1 && r <= 3) run.settings.Dirct = FirstWord(choices[static_cast<size_t>(r - 1)]);
}

void ToggleMode(Run& run) {
  Settings& s = run.settings;
  const RunCtlState& ctl = run.ctl;
  s.CompareMode = s.CompareMode ? 0 : 1;
  // A Merge run changes the real Source #1, not the copies made for Compare.
  if (!s.CompareMode && ctl.CopiesMade && SamePath(s.PATH1, ctl.CopiesPath)) s.PATH1 = ctl.CopiesFrom;
}

void EditConfiguration(Run& run) {
  Settings& s = run.settings;
  const std::string toEdit = EditableConfigFile(run);
  if (toEdit.empty()) return;
  EditDefaults(run, toEdit);
  MouseHide(run);
  std::unique_ptr<std::ifstream> file;
  if (ReadConfiguration(run, run.ctl.ConfigFileToEdit(), file)) {
    MapSettingsDrives(run);
    // The paths read back are used as the menu shows them.
    s.PATH1 = NormaliseMenuPath(s.PATH1);
    s.PATH2 = NormaliseMenuPath(s.PATH2);
  }
  ApplyMouseSetting(run);
  MouseShow(run);
}

// True when the restart file named is open to continue its run.
bool ChooseRestart(Run& run) {
  Settings& s = run.settings;
  RunCtlState& ctl = run.ctl;
  ctl.RestartRequested = 1;
  ChangeValue(run, 10, " Path and file name for restart file:[path] ... :", s.RestartFile);
  s.RestartFile = std::string(TrimRight(s.RestartFile));
  UseDriveFolder(run, s.RestartFile);
  const std::string opened = s.RestartFile;  // its settings block names its own
  // No stopped run to continue (none, or a completed one whose file is gone, or a
  // file cut short): said plainly, and back to the menu.
  if (const std::string problem = RestartFileProblem(s.RestartFile); !problem.empty()) {
    DisplayError(run, 12, " " + problem + " ");
    ctl.RestartRequested = 0;
    return false;
  }
  std::unique_ptr<std::ifstream> file;
  if (!ReadConfiguration(run, opened, file)) {
    ctl.RestartRequested = 0;  // nothing to continue from: back to the menu
    return false;
  }
  MapSettingsDrives(run);
  ctl.RestartHandle = std::move(file);
  ctl.RestartFrom = opened;
  // The restart file's settings replace the configuration's, the mouse flag too.
  ApplyMouseSetting(run);
  return true;
}

// Does what a menu line stands for; true when the menu is done.
bool RunMenuAction(Run& run, MenuAction action) {
  Settings& s = run.settings;
  switch (action) {
    case MenuAction::Continue: return true;
    case MenuAction::Source1Path:
      ChangeValue(run, 12, " Source #1 drive:[path] ... :", s.PATH1);
      s.PATH1 = MenuPath(run, s.PATH1);
      return false;
    case MenuAction::Source2Path:
      ChangeValue(run, 12, " Source #2 drive:[path] ... :", s.PATH2);
      s.PATH2 = MenuPath(run, s.PATH2);
      return false;
    case MenuAction::LogFile:
      ChangeValue(run, 12, " Log File ... <NUL>, <PRN>, <drive:\\[path]\\VRKLOG> ...: ", s.LogFile);
      // The blanks the editor leaves after a shorter name would become part of it.
      s.LogFile = UpperAscii(TrimRight(s.LogFile));
      UseDriveFolder(run, s.LogFile);
      return false;
    case MenuAction::FirstRin1:
      ChangeInteger(run, 12, " First Individual to start Compare Source #1... RIN # : ", s.StartRin1);
      return false;
    case MenuAction::FirstRin2:
      ChangeInteger(run, 13, " First Individual to start Compare Source #2... RIN # : ", s.StartRin2);
      return false;
    case MenuAction::LineOfSearch: ChooseLineOfSearch(run); return false;
    case MenuAction::Mode: ToggleMode(run); return false;
    case MenuAction::EditConfig: EditConfiguration(run); return false;
    case MenuAction::Restart: return ChooseRestart(run);
    case MenuAction::Rollback: RollbackFromMenu(run); return false;
    case MenuAction::License: ShowLicense(run, 2, 20, "VARKLIC.TXT"); return false;
    case MenuAction::Quit:
      DisplayError(run, 15, "YOU Tried to QUIT the Program                ", BoxFor::UserQuit);
      return false;
  }
  return false;
}

}  // namespace

std::vector<std::string> OptionsMenuLines(const Run& run) {
  std::vector<std::string> lines;
  for (MenuEntry& e : OptionsMenuEntries(run)) lines.push_back(std::move(e.text));
  return lines;
}

void OptionsMenu(Run& run) {
  Settings& s = run.settings;
  run.ctl.RestartRequested = 0;
  s.PATH1 = NormaliseMenuPath(s.PATH1);
  s.PATH2 = NormaliseMenuPath(s.PATH2);

  for (bool done = false; !done;) {
    const std::vector<MenuEntry> entries = OptionsMenuEntries(run);
    std::vector<std::string> lines;
    for (const MenuEntry& e : entries) lines.push_back(e.text);
    WindowRec w;
    w.Mode = 2;
    w.EdgeType = 2;
    // With the rollback line the menu starts a row higher, so that its shadow leaves
    // the key legend on row 25 alone.
    w.Row = lines.size() > kMenuLines ? 6 : 7;
    w.Col = static_cast<int16_t>(RoundHalfEven(40.0 - (Longest(lines) + 4) / 2.0));
    w.EdgeFg = w.TitleFg = w.BottomFg = s.ColTitles;
    w.EdgeBg = w.TitleBg = w.BottomBg = s.ColBorder;
    w.TextFg = s.ColText;
    w.TextBg = s.ColBackground;
    w.SelectFg = 15;
    w.SelectBg = s.ColChoice;
    Windows(run, w, lines, "   Options & Directories   ", SelectBottom());

    // Esc and the keys of no line choose nothing.
    if (w.Result >= 1 && static_cast<size_t>(w.Result) <= entries.size())
      done = RunMenuAction(run, entries[static_cast<size_t>(w.Result - 1)].action);
    RestoreScreen(run);
  }
  s.Dirct = UpperAscii(s.Dirct);
}

}  // namespace kl

namespace kl {

namespace {

// The quit keys: until the name cross-reference is finished they offer only the
// immediate end; from the traversal on, the safe stop at the end of the family.
void QuitKeyHandler(Run& run) {
  if (run.ctl.QuitKeysStopSafely)
    DisplayWarning(run, 10, "         YOU Tried to QUIT the Program           ", BoxFor::UserQuit);
  else DisplayError(run, 10, "           YOU Tried to QUIT the Program         ", BoxFor::UserQuit);
}

void FamilyPageHandler(Run& run) {
  int16_t row = 0, col = 0;
  NewScreen(run, row, col);
  run.console.copyPage(0, run.console.activePage());
  FunKey(run, 7, 0);
  GetResponse(run, 1, " Press any key to Continue ", "");
  FunKey(run, 7, 1);
  RestoreScreen(run);
  run.console.locate(row, col);
}

}  // namespace

void InstallTraps(Run& run) {
  Console& con = run.console;
  // The help files are found here or among the installed files, like every shown file.
  con.installTrap(Trap::F1, [&run] { ShowHelpFile(run, run.HelpFile); });
  con.installTrap(Trap::F3, [&run] { QuitKeyHandler(run); });
  con.installTrap(Trap::CtrlBreak, [&run] { QuitKeyHandler(run); });
  con.installTrap(Trap::CtrlAltDel, [&run] { QuitKeyHandler(run); });
  con.installTrap(Trap::F5, [&run] {
    if (run.ctl.ProgressScreenOffered) ProgressScreen(run);
  });
  con.installTrap(Trap::F7, [&run] { FamilyPageHandler(run); });
  con.installTrap(Trap::F9, [&run] { SwapNotesHalves(run); });
}

void StartUp(Run& run, std::string_view cmdArg) {
  Settings& s = run.settings;
  RunCtlState& ctl = run.ctl;
  Console& con = run.console;

  InstallTraps(run);
  run.hooks.closeAllFiles = [&run] { CloseAllFiles(run); };
  con.color(7, 1, 1);
  con.cls();
  ShowFreeMemory(run);

  s = Settings{};  // default colours
  ctl.DefaultFile = "VARK.DEF";
  run.HelpFile = "Default.hlp";
  run.CurrentRoutine = "VRK Main";

  // The configuration file: the command line's name (upper-cased, as the command line
  // gives it), or VARK.DEF here or where the program's own files are installed. A
  // missing one is asked for again; any other failure to open it ends the program.
  std::string arg(TrimRight(UpperAscii(cmdArg)));
  while (!arg.empty() && arg.front() == ' ') arg.erase(arg.begin());
  if (!arg.empty()) ctl.DefaultFile = arg;
  bool lookAmongShownFiles = arg.empty();
  for (;;) {
    const std::string& name = ctl.DefaultFile;
    ctl.DefaultFilePath = lookAmongShownFiles ? FindShownFile(run, name).string() : name;
    // Only the installed copy was found: it is never written, so a copy here is offered.
    if (lookAmongShownFiles && IsInstalledFile(run, ctl.DefaultFilePath)) OfferLocalConfig(run);
    run.CurrentFile = name;
    std::ifstream in;
    int code = OpenDefFile(ctl.DefaultFilePath, in);
    if (code == 0) {
      ReadDefFile(run, in, s.StartRin1, s.StartRin2, s.Dirct, s.VetckPath, s.RestartFile);
      ctl.Drives = DrivesFor(ctl.DefaultFilePath, {s.PATH1, s.PATH2, s.LogFile, s.RestartFile, s.VetckPath});
      MapSettingsDrives(run);
      break;
    }
    if (code != err::FileNotFound && code != err::PathNotFound)
      throw ProgramEnd{kExitError, "Error" + NumText(static_cast<int16_t>(code)) + ": the configuration file \"" +
                                       name + "\" cannot be read (" +
                                       (code == err::PathFileAccess ? "a directory or no access" : "device error") +
                                       ")"};
    ChangeValue(run, 12, " Can't find default File,  Enter new file ", ctl.DefaultFile);
    ctl.DefaultFile = std::string(TrimRight(ctl.DefaultFile));
    int16_t k = GetResponse(run, 16, " Do you want to quit? ", " y/n ");
    if (k == 'y') throw ProgramEnd{kExitDone, "Kinloom ended at your request."};
    lookAmongShownFiles = false;
  }

  InstallCommonErrorTrap(run);
  ApplyMouseSetting(run);
  MouseShow(run);

  con.color(s.ColText, s.ColBackground, s.ColBorder);
  con.cls();
  if (s.DisplayFreeMemory) ShowFreeMemory(run);
  FunKey(run, 1, 1);
  FunKey(run, 3, 1);
  CenterTitle(run, 4, kVersionTitle);
  CenterTitle(run, 6, "for PAF DATA FILES 2.x");
  BackUpReminder(run, 12);
  ReportUnworkableSettings(run);

  run.HelpFile = "VARK.HLP";
  ctl.Answer = 0;
  ctl.CopiesMade = 0;
  while (ctl.Answer != 'Y' && ctl.Answer != 'y') {
    OptionsMenu(run);
    UseGedcomSource2(run);
    if (s.CompareMode && !ctl.RestartRequested && !s.PATH1.empty()) UseWorkingCopies(run);
    if (ctl.Answer != 0) CloseAllFiles(run);
    OpenDataFiles(run);
    if (run.paf.Title2.empty()) ChangeValue(run, 15, "Warning!  Please add new 'Title' for PAF data; ", run.paf.Title2);
    if (run.paf.Submitter2.empty())
      ChangeValue(run, 15, "Warning!  Please add 'Submitters name' for PAF data; ", run.paf.Submitter2);
    TitleBox(run);
    ctl.Answer = GetResponse(run, 16, "Are these the Correct data files?", " y/[n] ");
    // A Merge run writes into Source #1: it must be another database than Source #2,
    // and sound, or the user decides what happens.
    if (IsYes(ctl.Answer)) {
      const GuardChoice g = CheckBeforeMerge(run);
      if (g == GuardChoice::Compare) s.CompareMode = 1;
      if (g != GuardChoice::Go) ctl.Answer = 'n';
    }
  }
  ctl.ErrorTrapActive = false;
  NoteGedcomSource2ForLog(run);
  BackupBeforeMerge(run);

  // The run tables. Too little memory for them is the memory check's failure.
  try {
    CreateNameTables(run);
    AllocateMatchTables(run);
  } catch (const std::bad_alloc&) {
    DisplayError(run, 15, "Not Enough Memory See VARK.HLP for more information ");
    run.paf.NameTable = {};
    run.paf.NameCross = {};
    ReleaseMatchTables(run);
    s.HelpLines = 250;
    ShowHelpFile(run, "VARK.HLP");
    throw ProgramEnd{kExitError, "not enough memory for the run tables"};
  }
  if (s.DisplayFreeMemory) ShowFreeMemory(run);
}

}  // namespace kl
