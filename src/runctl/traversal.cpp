#include "runctl/traversal.h"

#include <fstream>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "core/scoped_value.h"
#include "match/cross_ref.h"
#include "match/decisions.h"
#include "match/family_stack.h"
#include "merge/compare_family.h"
#include "merge/compare_indiv.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/journal.h"
#include "paf/names.h"
#include "platform/process.h"
#include "platform/text.h"
#include "report/doc.h"
#include "report/format.h"
#include "report/log.h"
#include "runctl/backup.h"
#include "runctl/config.h"
#include "runctl/merge_guard.h"
#include "runctl/name_xref.h"
#include "runctl/open_files.h"
#include "runctl/paths.h"
#include "runctl/progress.h"
#include "runctl/restart.h"
#include "screens/record_screens.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/toolkit.h"
#include "ui/windows.h"

namespace kl {

namespace {

// Before each family in debug mode: a run that ends abnormally can go on from the
// family it was working on.
void DebugSave(Run& run) {
  if (run.settings.DebugFlag != 1) return;
  const Settings& s = run.settings;
  LogLine(run, "DeBug:  Saving Common Arrays ");
  std::string why;
  if (!SaveCommonArrays(run, s.RestartFile, run.ctl.DefaultFile, s.StartRin1, s.StartRin2, s.Dirct, s.VetckPath, why))
    LogLine(run, "DeBug:  The restart file was not written: " + why);
}

// A Source #2 family that is done already (compared, added, or not to be added) is
// not offered again. After a restart a family can meet the stack twice: the pushed
// marks are not kept in the restart file, and a family the user declined to add
// counts as not compared for the push.
// The family boundary of a Merge run: everything the family wrote is on the disk, the
// run state is saved as the restart file, and the journal is cleared for the next
// family (its header written over it). A run that dies later goes on with menu R
// from here and ends as an uninterrupted one would.
void Boundary(Run& run) {
  if (!JournalActive(run)) {
    DebugSave(run);
    return;
  }
  const Settings& s = run.settings;
  if (s.DebugFlag == 1) LogLine(run, "DeBug:  Saving Common Arrays ");
  CommitFamily(run, [&run, &s](std::string& why) {
    return SaveCommonArrays(run, s.RestartFile, run.ctl.DefaultFile, s.StartRin1, s.StartRin2, s.Dirct, s.VetckPath,
                            why);
  });
  // SIGTERM or SIGHUP came during the family: this is the safe stop it waited for.
  if (const int sig = StopRequested()) {
    StopRequestHonoured();
    const std::string line = "Stopped by signal" + NumText(static_cast<int16_t>(sig)) +
                             " at the end of a family; menu R continues the run from " + s.RestartFile;
    LogLine(run, line);
    CloseAllFiles(run);
    throw ProgramEnd{kExitStopped, line};
  }
}

// What the opening of Source #1 put back, once the log is open.
void LogJournalNotice(Run& run) {
  if (run.paf.journal.notice.empty()) return;
  LogLine(run, run.paf.journal.notice);
  run.paf.journal.notice.clear();
}

// A family that met damage in either source is not kept: its writes are put back from
// the journal, the run state goes back to the boundary before it (the restart file
// just saved), and the run goes on with the next family on the stack.
void UndoDamagedFamily(Run& run, int16_t marr1, int16_t marr2) {
  UndoFamily(run);
  const Settings& s = run.settings;
  const int16_t errors = run.counters.XError, warnings = run.counters.Warning;
  std::ifstream file(ResolveDosPath(s.RestartFile), std::ios::binary);
  const size_t settingsLines =
      SettingsBlockLines(s, s.StartRin1, s.StartRin2, s.Dirct, s.VetckPath, s.RestartFile).size();
  std::string line;
  // The state part starts at the empty line that closes the settings block.
  for (size_t i = 0; i + 1 < settingsLines && std::getline(file, line); ++i) {
  }
  std::string defaultFile = run.ctl.DefaultFile;
  RecallCommonArrays(run, file, defaultFile, s.RestartFile);
  run.ctl.RestartNotice.clear();
  // The errors met stay counted.
  run.counters.XError = errors;
  run.counters.Warning = warnings;
  for (int16_t f : kJournalFiles) {
    int16_t count = 0;
    RdFileHeader(run, f, count);
  }
  run.paf.Indiv1ByName.Clear();
  // The saved stack still holds the family on top; it stays marked as pushed, so it
  // is not queued again.
  MatchState& m = run.match;
  if (m.NumStack > 0 && m.NumStack <= m.StackCapacity()) {
    const FamilyPair& top = m.FamilyStack[static_cast<size_t>(m.NumStack)];
    if (top.Marr1 == marr1 && top.Marr2 == marr2) --m.NumStack;
  }
  LogLine(run, "Damage was met in the family of Source #1 MRIN #" + LogNum(marr1) + " and Source #2 MRIN #" +
                   LogNum(marr2) + "; the family's changes were undone, the run goes on with the next family");
}

bool AlreadyDone(const Run& run, int16_t marr2) {
  if (marr2 <= 0) return false;
  const int16_t done = run.match.MarrCmpd[marr2];
  return done > 0 || done == kDeclined;
}

void NextFamily(Run& run, int16_t descend) {
  Boundary(run);
  int16_t marr1 = 0, marr2 = 0;
  Pop(run, marr1, marr2);
  if (AlreadyDone(run, marr2)) {
    LogDebug(run, "Source #2 MRIN" + NumText(marr2) + " was processed before; not again");
    return;
  }
  {
    // Missing files and paths met while a family runs are reported and the failed
    // step skipped instead of ending the program.
    const ScopedValue trap(run.ctl.ErrorTrapActive, true);
    if (run.ctl.FamilyStep) run.ctl.FamilyStep(run, run.settings.Dirct, marr1, marr2, descend);
    else CompMergFamily(run, run.settings.Dirct, marr1, marr2, descend);
  }
  if (DamageMet(run)) UndoDamagedFamily(run, marr1, marr2);
}

void Loop(Run& run, int16_t descend) {
  while (run.match.NumStack > 0) {
    if (run.QuitFlag == 1) break;
    NextFamily(run, descend);
  }
}

}  // namespace

SearchLine LineOfSearch(std::string_view dirct) {
  const std::string code = UpperAscii(dirct.substr(0, 4));
  if (code == "ANCE") return SearchLine::Ancestors;
  if (code == "DESC") return SearchLine::Descendants;
  if (code == "BACK") return SearchLine::Back;
  if (code == "MULT") return SearchLine::Multiple;
  return SearchLine::Unknown;
}

std::string RestartedLine(std::string_view date, std::string_view time) {
  return std::string(17, ' ') + "Restarted " + std::string(date) + " " + std::string(time);
}

void StartTraversal(Run& run) {
  PafState& p = run.paf;
  Counters& c = run.counters;
  if (p.NumNote1 > 0) CountUp(c.NumNoteCompared1);
  if (p.NumNote2 > 0) CountUp(c.NumNoteCompared2);
  run.ctl.StartTime = run.clock.timer();
  DrawRunScreen(run);
  ShowBackupOnRunScreen(run);
  CrossRefNames(run, run.ctl.RestartRequested);
  run.ctl.QuitKeysStopSafely = true;
}

void RestartedRun(Run& run) {
  Settings& s = run.settings;
  RunCtlState& ctl = run.ctl;
  if (ctl.RestartHandle) {
    RecallCommonArrays(run, *ctl.RestartHandle, ctl.DefaultFile, s.RestartFile);
    ctl.RestartHandle.reset();
  }
  OpenLog(run, true);
  LogLine(run, RestartedLine(run.clock.date(), run.clock.time()));
  LogLine(run, std::string(76, '*'));
  LogLine(run);
  LogJournalNotice(run);
  LogGuardNotes(run);
  if (!ctl.RestartNotice.empty()) DisplayWarning(run, 15, ctl.RestartNotice);
  OpenDecisions(run, true);
}

void FreshRun(Run& run, SearchLine line) {
  Settings& s = run.settings;
  PafState& p = run.paf;

  FamilyScreenFrame(run, s.Dirct, s.ColTitles);

  OpenLog(run, false);
  LogJournalNotice(run);
  DocHeading h;
  h.Title1 = p.Title1, h.Title2 = p.Title2, h.Submitter1 = p.Submitter1, h.Submitter2 = p.Submitter2;
  h.NumNames1 = p.NumNames1, h.NumIndiv1 = p.NumIndiv1, h.NumMarr1 = p.NumMarr1, h.NumNote1 = p.NumNote1;
  h.NumNames2 = p.NumNames2, h.NumIndiv2 = p.NumIndiv2, h.NumMarr2 = p.NumMarr2, h.NumNote2 = p.NumNote2;
  h.Date = run.clock.date();
  PtTotals(run, h);
  LogGuardNotes(run);
  OpenDecisions(run, false);

  std::vector<IndivRec> list2(1), list1(1);
  ReadIndiv(run, kIndiv2, s.StartRin2, list2[0]);
  NameCrossIndiv(run, list2[0]);
  const std::string name2 = IndivName(run, list2[0], 1);
  ReadIndiv(run, kIndiv1, s.StartRin1, list1[0]);
  const std::string name1 = IndivName(run, list1[0], 1);

  LogLine(run, "First Individual of line was Source #1 RIN #" + LogNum(s.StartRin1) + name1);
  LogLine(run, "First Individual of line was Source #2 RIN #" + LogNum(s.StartRin2) + name2);
  LogLine(run);

  // The starting individuals are shown without their family blocks in the log.
  const int16_t printFamily = s.PrintFamily;
  s.PrintFamily = 0;
  const IndivRec none = EmptyIndiv(0);
  DisplayFamily(run, 4, 40, 0, none, none, 1, list2);
  DisplayFamily(run, 4, 1, 0, none, none, 1, list1);
  s.PrintFamily = printFamily;

  const IndivRec indiv2 = list2[0];
  int16_t result = 0;
  CrossRefIndiv(run, indiv2, name2, 1, list1, result, 1);
  if (result > 0) CompMergeIndiv(run, list1[0], indiv2, name2);
  else DisplayErrorG(run, 15, "Not valid first person to start comparison, No Comparable individual ");

  if (indiv2.ParentMrin > 0) {
    Push(run, list1[0].ParentMrin, indiv2.ParentMrin);
    if (line == SearchLine::Descendants || line == SearchLine::Multiple) Push(run, list1[0].OwnMrin, indiv2.OwnMrin);
  } else {
    DisplayErrorG(run, 15, "Not valid first person to start comparison, No parents ");
  }
}

void FamilyLoop(Run& run, SearchLine line) {
  switch (line) {
    case SearchLine::Ancestors: Loop(run, 0); return;
    case SearchLine::Descendants: Loop(run, 1); return;
    case SearchLine::Back:
      // The parents' family, once begun, is always processed; descendants after it.
      if (run.match.NumStack > 0) NextFamily(run, 0);
      Loop(run, 1);
      return;
    case SearchLine::Multiple:
      DisplayErrorG(run, 15, "Multiple Marriages & Descendants & Ancestors  ... Not tested is this Version ");
      CloseAllFiles(run);
      MouseHide(run);
      throw ProgramEnd{1, "the line of search for multiple marriages is not available in this version"};
    case SearchLine::Unknown: break;
  }
  DisplayErrorG(run, 15, "Dirct$ out of range in VARK " + run.settings.Dirct);
}

void Traverse(Run& run) {
  StartTraversal(run);
  // A Merge run stops at a family boundary when told to end.
  AllowStopRequests(JournalActive(run));
  // The line of search is taken once the restart file, if any, has given it back.
  SearchLine line = SearchLine::Unknown;
  if (run.ctl.RestartRequested == 1) {
    RestartedRun(run);
    line = LineOfSearch(run.settings.Dirct);
  } else {
    line = LineOfSearch(run.settings.Dirct);
    FreshRun(run, line);
  }
  FamilyLoop(run, line);
  // The last family is committed before the run end.
  if (JournalActive(run)) Boundary(run);
  AllowStopRequests(false);
}

}  // namespace kl
