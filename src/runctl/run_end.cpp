/*
 * Brings a run to its close: it logs the final summary, redraws the progress screen with the error
 * counts and execution time, and saves the restart file when the run was stopped. It then closes
 * the files and, outside compare mode, offers the data check and the GEDCOM export. RunEnd drives
 * these steps in a fixed order and the functions above it supply text, paths and the two offers.
 * What the user is told at the end gathers in run.ctl.EndMessage, which RunEnd sets once and the
 * later steps only append to.
 */
#include "runctl/run_end.h"

#include <filesystem>

#include "core/run.h"
#include "gedcom/export.h"
#include "platform/process.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "runctl/backup.h"
#include "runctl/open_files.h"
#include "runctl/paths.h"
#include "runctl/progress.h"
#include "runctl/restart.h"
#include "runctl/work_copies.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

namespace kl {

namespace {

constexpr double kSecondsPerDay = 86400;

// A format that is applied to both sources: each copy is 39 columns wide, so the
// Source #2 value starts in column 40.
std::string Column(std::string_view head) {
  std::string f(head);
  // Pads a short head and cuts a long one, so the second column cannot shift.
  f.resize(39, ' ');
  return f;
}

// A text field of Width columns between the two backslashes.
std::string TextField(std::string_view label, int width) {
  // Width counts both backslashes, so it must be at least 2. "Title : " with 30 and "Submitter : "
  // with 26 both come to 38 characters, and Column adds the one blank that parts the sources.
  return Column(std::string(label) + "\\" + std::string(static_cast<size_t>(width - 2), ' ') + "\\");
}

std::string TwoCounts(std::string_view head, int16_t a, int16_t b) {
  return FormatUsing(Column(head), {double(a), double(b)});
}

std::string OneCount(std::string_view format, int16_t n) { return FormatUsing(format, {double(n)}); }

std::string CountsLine(const Counters& c) {
  // The trailing blanks part the counts from the execution time printed after them; RunEnd trims
  // them for the end message.
  return LogNum(c.XError) + " Errors  &  " + LogNum(c.Warning) + " Warnings   ";
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Text that goes on after what is on the cursor's row; when it does not fit there it
// starts the next row instead of being cut at column 80.
void PrintAfter(Console& con, std::string_view text) {
  // The 33 characters of the execution time fit exactly from column 48 (48 + 33 = 81) and move to
  // the next row from column 49. On the last row there is nowhere to go, so the text is printed
  // where the cursor stands.
  if (con.col() + static_cast<int>(text.size()) > kCols + 1 && con.row() < kRows) con.locate(con.row() + 1, 1);
  con.print(text);
}

// True tells the caller that the check program was given the terminal, whatever its outcome, so a
// later prompt must resume the terminal first. False leaves the terminal as it was.
bool RunVetck(Run& run) {
  const Settings& s = run.settings;
  Console& con = run.console;
  con.color(s.ColText, s.ColBackground, s.ColBorder);
  con.cls();
  con.present();
  const std::string program = VetckProgram(s.VetckPath, ExecutableDirectory());
  if (program.empty()) {
    DisplayError(run, 12, " The data-check program vetck was not found. ");
    run.ctl.EndMessage += "\nThe data-check program vetck was not found (set VETCK PATH).";
    return false;
  }
  // The report is the check program's own; its screen stays when Kinloom ends.
  if (Terminal* t = con.terminal()) t->suspend();
  int status = 0;
  RunProgram(std::vector<std::string>{program, ResolveDosPath(s.PATH1).string()}, status);
  return true;
}

// The merged Source #1 as a GEDCOM file, when the configuration names one. Written in
// the program (no shell) from the closed data files.
void OfferGedcomExport(Run& run, bool terminalSuspended) {
  const Settings& s = run.settings;
  if (s.ExportGedcom.empty()) return;
  Console& con = run.console;
  // The question below needs the program's own screen back after the check program has used the
  // terminal.
  if (terminalSuspended)
    if (Terminal* t = con.terminal()) t->resume();
  const std::filesystem::path target = GedcomExportPath(ResolveDosPath(s.PATH1), s.ExportGedcom);
  std::string shown = target.filename().string();
  // Keeps the question short: a name of more than 40 characters becomes its first 37 and three
  // dots, 40 again.
  if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
  const int16_t k = GetResponse(run, 2, " Write Source #1 as the GEDCOM file " + shown + "?  ", "y/n");
  if (!IsYes(k)) return;
  gedcom::ExportResult result;
  std::string error;
  if (!gedcom::ExportFileSet(ResolveDosPath(s.PATH1).string(), target.string(), {}, result, error)) {
    DisplayError(run, 12, " The GEDCOM file could not be written. ");
    run.ctl.EndMessage += "\nThe GEDCOM file was not written: " + error;
    return;
  }
  std::string& msg = run.ctl.EndMessage;
  std::error_code ec;
  const std::filesystem::path shownPath = std::filesystem::absolute(target, ec);
  // When no absolute path can be formed, the target is named as it was resolved.
  msg += "\nSource #1 written as GEDCOM: " + (ec ? target : shownPath).string() + " (" + std::to_string(result.people) +
         " individuals, " + std::to_string(result.families) + " families";
  if (!result.warnings.empty()) msg += ", " + std::to_string(result.warnings.size()) + " warnings";
  msg += ")";
  // At most ten warnings are listed, with the full number given above them; twelve give ten lines
  // and then the dots.
  for (size_t i = 0; i < result.warnings.size() && i < 10; ++i) msg += "\n  " + result.warnings[i];
  if (result.warnings.size() > 10) msg += "\n  ...";
}

}  // namespace

std::vector<std::string> FinalSummaryLines(const Run& run) {
  const PafState& p = run.paf;
  const Counters& c = run.counters;
  const std::string margin(22, ' ');
  // As wide as the heading text between the side bars, 18 characters; a changed heading needs a
  // changed rule.
  const std::string rule(18, '\xCD');
  return {
      "",
      std::string(79, '*'),
      margin + '\xC9' + rule + '\xBB',
      margin + '\xBA' + "  FINAL SUMMARY   " + '\xBA',
      margin + '\xC8' + rule + '\xBC',
      "Number of Source #1 Compared           Number of Source #2 Compared",
      "",
      FormatUsing(TextField("Title : ", 30), {p.Title1, p.Title2}),
      FormatUsing(TextField("Submitter : ", 26), {p.Submitter1, p.Submitter2}),
      TwoCounts("##### Name Entries", p.NumNames1, p.NumNames2),
      TwoCounts("##### RIN Entries", c.NumIndivCompared1, c.NumIndivCompared2),
      TwoCounts("##### MRIN Entries", c.NumMarrCompared1, c.NumMarrCompared2),
      TwoCounts("##### Note Segments", c.NumNoteCompared1, c.NumNoteCompared2),
      "",
      "The following CHANGES were made!",
      OneCount("##### Names added to NAMES2.DAT file.        ", c.NameAddedCtr),
      OneCount("##### RIN Entries added to INDIV2.DAT file.  ", c.RINAddedCtr),
      OneCount("##### MRIN Entries added to MARR2.DAT file.  ", c.MRINAddedCtr),
      OneCount("##### Note Entries added to NOTES2.DAT file. ", c.NoteAddedCtr),
      OneCount("##### RIN Entries Changed.                   ", c.RINChangeCtr),
      OneCount("##### MRIN Entries Changed.                  ", c.MRINChangeCtr),
      OneCount("##### Identical individuals paired unasked.  ", c.IdenticalPairedCtr),
      OneCount("##### Pairing & adding questions asked.      ", c.DecisionsAsked),
      OneCount("##### Answers taken from the decisions file. ", c.DecisionsRemembered),
      "",
      CountsLine(c),
      std::string(79, '*'),
  };
}

void FinalSummary(Run& run) {
  Trace trace(run, "FinalSummary");
  for (const std::string& line : FinalSummaryLines(run)) LogLine(run, line);
}

double ExecutionMinutes(double startTime, double now) {
  // Times are seconds since midnight, so a smaller end time means midnight has passed. From 86100
  // to 300 the start becomes -300, and 600 seconds give 10 minutes. Only one midnight is allowed
  // for, so the run must be shorter than a day.
  if (now < startTime) startTime -= kSecondsPerDay;
  return (now - startTime) / 60;
}

std::string ExecutionTimeText(double minutes) { return FormatUsing("Execution time was ###.# minutes ", {minutes}); }

// An absolute name is used as it is; a relative one is placed beside the Source #1 folder, not in
// it. With Source #1 in data/one/ and the name out.ged, the result is data/out.ged before
// ResolveDosPath.
std::filesystem::path GedcomExportPath(const std::filesystem::path& source1, std::string_view name) {
  const std::filesystem::path file(HostPath(name));
  if (file.is_absolute()) return ResolveDosPath(file.string());
  std::filesystem::path dir = source1;
  if (!dir.has_filename()) dir = dir.parent_path();  // the folder itself, without its final separator
  return ResolveDosPath((dir.parent_path() / file).string());
}

// Looks in the configured folder, or, when none is set, beside the executable and then by the bare
// name. A configured folder is final: if the program is not there, the other places are not tried.
// An empty result means not found.
std::string VetckProgram(std::string_view vetckPath, const std::string& exeDir) {
  if (!vetckPath.empty()) {
    std::string dir(vetckPath);
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    std::string p = ResolveDosPath(dir + "vetck").string();
    // Keeps a separator in the path, so a program in the configured folder is not looked up by its
    // bare name as in the last step.
    if (p.find('/') == std::string::npos) p = "./" + p;
    return FindProgram(p);
  }
  if (!exeDir.empty()) {
    std::string beside = FindProgram(exeDir + (exeDir.back() == '/' ? "" : "/") + "vetck");
    if (!beside.empty()) return beside;
  }
  return FindProgram("vetck");
}

void RunEnd(Run& run) {
  Settings& s = run.settings;
  Console& con = run.console;
  Counters& c = run.counters;
  RunCtlState& ctl = run.ctl;

  FinalSummary(run);

  con.color(s.ColText, s.ColBackground, s.ColBorder);
  con.cls();
  ProgressDisplay(run);
  ShowBackupOnRunScreen(run);
  // Row 23 holds the note counts of both sources: the errors and warnings go below
  // them, with the execution time after them and the closing sentence on the last row.
  con.locate(24, 1);
  const std::string counts = CountsLine(c);
  con.print(counts);

  const std::string time = ExecutionTimeText(ExecutionMinutes(ctl.StartTime, run.clock.timer()));
  PrintAfter(con, time);
  LogLine(run, time);
  std::string last = time;
  // Zero means the run was not stopped; otherwise its state is saved so that it can be continued.
  if (run.QuitFlag == 0) {
    const char* sentence = c.XError == 0 ? "Successfully completed Comparing data."
                                         : " Errors were found examine data closely before using it! ";
    PrintAfter(con, sentence);
    LogLine(run, sentence);
    last += sentence;
  } else {
    std::string why;
    if (SaveCommonArrays(run, s.RestartFile, ctl.DefaultFile, s.StartRin1, s.StartRin2, s.Dirct, s.VetckPath, why)) {
      last += "\nStopped; the restart file is " + ResolveDosPath(s.RestartFile).string();
    } else {
      // A failed save does not break off the closing: the reason goes to the log and the end
      // message, a dialog is shown, and the files are still closed below.
      LogLine(run, "The restart file " + s.RestartFile + " could not be written: " + why);
      last += "\nThe restart file could not be written: " + why;
      con.present();
      DisplayError(run, 12, " The restart file could not be written: " + s.RestartFile + " ");
    }
  }
  con.present();
  // This assignment replaces the whole message, so it must come before the data check and the
  // export, which append to it.
  ctl.EndMessage = TrimRight(counts) + "\n" + TrimRight(last);
  if (!ctl.BackupMade.empty())
    ctl.EndMessage += "\nSource #1 as it was before this run: " + ctl.BackupMade + " (kinloom --rollback puts it back)";

  // A printer log gets its form feed as it is closed.
  CloseAllFiles(run);

  if (s.CompareMode) {
    // A stopped run keeps its temporary folder, since its restart file names the working copies.
    if (run.QuitFlag == 0) RemoveTempDir(run);
  } else {
    const int16_t k = GetResponse(run, 2, " Do you Want the check data Files?  ", "y/n");
    // The check runs only after the files are closed, as it reads them from PATH1 itself. The
    // export is not offered for a stopped run, whose merge is not finished.
    const bool checked = (k == 'Y' || k == 'y') && RunVetck(run);
    if (run.QuitFlag == 0) OfferGedcomExport(run, checked);
  }
  MouseHide(run);
}

}  // namespace kl
