#include "runctl/open_files.h"

#include <initializer_list>
#include <string>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/files.h"
#include "paf/journal.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "runctl/config.h"
#include "runctl/paths.h"
#include "runctl/work_copies.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

namespace kl {

namespace {

// The editor on the user's configuration file (never on the installed one).
void EditConfiguration(Run& run) {
  if (const std::string file = EditableConfigFile(run); !file.empty()) EditDefaults(run, file);
}

// A failing check: the error box (where the user may end the program), then the
// configuration editor so that the setting can be raised. The edited file is read
// again only through menu entry E.
void FailedCheck(Run& run, const std::string& msg) {
  DisplayError(run, 15, msg);
  EditConfiguration(run);
}

// The six files of a PAF 2.x data-file set.
constexpr const char* kSetFiles[] = {"INDIV2.DAT", "MARR2.DAT",    "NAME2.DAT",
                                     "NOTES2.DAT", "REPTITL2.DAT", "NAMADD2.DAT"};

// Whether the files of a source are to be opened from Dir. An empty path names no
// folder; a folder without any of the six files is no database, and opening Source #1
// there would create empty files: only a Merge run may do so, when the user asks for
// a new empty database. A folder that does not exist is left to the opening, which
// reports it.
bool FolderToOpen(Run& run, int source, const std::string& dir) {
  const std::string n = std::to_string(source);
  if (Trim(dir).empty()) {
    DisplayError(run, 15, " No folder is named for Source #" + n + " (PATH" + n + "$ is empty): menu entry " + n + " ");
    return false;
  }
  const std::string host = HostPath(dir);
  if (!DirectoryExists(host.empty() ? "." : host)) return true;
  for (const char* f : kSetFiles)
    if (FileExists(host + f)) return true;
  if (source == 2) return true;  // never created: the opening reports the missing files
  const std::string shown = dir.size() > 60 ? "..." + dir.substr(dir.size() - 57) : dir;
  if (run.settings.CompareMode) {
    DisplayError(run, 15, " Source #1 holds no PAF data files: " + shown.substr(0, 38) + " ");
    return false;
  }
  return IsYes(DisplayWindow(
      run, 14, " No database ",
      {" Source #1 " + shown + " ", " holds no PAF data files.  Make a new empty database there? "}, " y/[n] ", 1));
}

// The four main files of one database, in the order they are opened.
struct SourceFiles {
  int16_t marr, indiv, names, notes;
};
constexpr SourceFiles kSource1Files{kMarr1, kIndiv1, kNames1, kNotes1};
constexpr SourceFiles kSource2Files{kMarr2, kIndiv2, kNames2, kNotes2};

void OpenSourceFiles(Run& run, const SourceFiles& f, const std::string& dir) {
  OpenMarrFile(run, f.marr, dir);
  OpenIndivFile(run, f.indiv, dir);
  OpenNameFile(run, f.names, dir);
  OpenNotesFile(run, f.notes, dir);
}

// The files of a source that was not opened: empty, like files that failed to open.
void NotOpened(Run& run, const SourceFiles& files) {
  for (int16_t f : {files.marr, files.indiv, files.names, files.notes}) {
    CloseDataFile(run, f);
    CountOf(run.paf, f) = 0;
    run.paf.FirstDeleted[f] = 0;
  }
}

// A journal left in Source #1 by a Merge run that died in the middle of a family is
// put back before anything of Source #1 is read. One that does not fit these files
// is refused and the program ends without writing. In Compare mode Dir holds the
// working copies, with the journal copied beside them: the copies are put back, and
// Source #1 itself waits for the next Merge run.
void RecoverSource1(Run& run, const std::string& dir, bool copies) {
  std::string why;
  switch (RecoverJournal(dir, why)) {
    case Recovery::None: return;
    case Recovery::Committed:
      run.paf.journal.notice =
          "The last Merge run into Source #1 stopped right after a family was saved; nothing was undone";
      return;
    case Recovery::RolledBack:
      if (copies) {
        run.paf.journal.notice =
            "The last Merge run into Source #1 stopped in the middle of a family; this Compare run works on copies "
            "with the family's changes undone. Source #1 itself is put right when a Merge run opens it";
        DisplayWindow(run, 12, " Source #1 ",
                      {" The last Merge run into Source #1 stopped in the middle of a family. ",
                       " This Compare run works on copies with the family's changes undone; ",
                       " Source #1 itself is put right when a Merge run opens it.           "},
                      " Press a key ", 1);
      } else {
        run.paf.journal.notice =
            "The last Merge run into Source #1 stopped in the middle of a family; the family's changes were undone";
        DisplayWindow(run, 12, " Source #1 ",
                      {" The last Merge run into Source #1 stopped in the middle of a family; ",
                       " the family's changes were undone. Menu R continues that run.        "},
                      " Press a key ", 1);
      }
      RestoreScreen(run);
      return;
    case Recovery::Refused:
      DisplayWindow(run, 12, " Error: ",
                    {" The journal in Source #1 was refused; nothing was written: ", " " + why.substr(0, 68)},
                    " Press a key ", 1);
      RestoreScreen(run);
      throw ProgramEnd{1, "The journal in Source #1 was refused, nothing was written: " + why};
    case Recovery::Failed:
      DisplayWindow(run, 12, " Error: ",
                    {" The last Merge run into Source #1 stopped in the middle of a family, ",
                     " and its changes cannot be undone now: ", " " + why.substr(0, 68)},
                    " Press a key ", 1);
      RestoreScreen(run);
      throw ProgramEnd{1, "The journal in Source #1 cannot be put back: " + why};
  }
}

}  // namespace

void OpenDataFiles(Run& run) {
  Settings& s = run.settings;
  PafState& paf = run.paf;
  InstallCommonErrorTrap(run);

  const bool use1 = FolderToOpen(run, 1, s.PATH1);
  const bool use2 = FolderToOpen(run, 2, s.PATH2);
  int16_t extra = 0, baseRin = 0, baseMrin = 0;
  std::string l1, l2, l3, l4, l5;
  if (use1) {
    paf.Title1 = ReadReportTitle(run, s.PATH1, extra, baseRin, baseMrin);
    paf.Submitter1 = ReadSubmitter(run, s.PATH1, l1, l2, l3, l4, l5);
  }
  if (use2) {
    paf.Title2 = ReadReportTitle(run, s.PATH2, extra, baseRin, baseMrin);
    paf.Submitter2 = ReadSubmitter(run, s.PATH2, l1, l2, l3, l4, l5);
  }

  if (use1) {
    // Compare runs work on copies and keep no journal.
    if (s.CompareMode == 0) {
      RecoverSource1(run, s.PATH1, false);
      StartJournal(run, s.PATH1, ResolveDosPath(s.RestartFile).string());
    } else if (IsWorkingDir(s.PATH1, kTempDirName)) {
      RecoverSource1(run, s.PATH1, true);
    }
    OpenSourceFiles(run, kSource1Files, s.PATH1);
  } else {
    NotOpened(run, kSource1Files);
  }
  if (use2) OpenSourceFiles(run, kSource2Files, s.PATH2);
  else NotOpened(run, kSource2Files);
  if (!use1 || !use2) paf.Title1 = paf.Title2 = "Files Not Open";
  CheckHeaderCounts(run);

  if (s.ListRinsToChange) StartRinList(run);

  if (paf.FirstDeleted[kNames1] != 0)
    FailedCheck(run, "Program can't handle Deleted records in Source #1 NAME2.DAT file");
  if (paf.FirstDeleted[kNames2] != 0)
    FailedCheck(run, "Program can't handle Deleted records in Source #2 NAME2.DAT file");
  if (s.MaxNameSize < paf.NumNames1)
    FailedCheck(run, "Increase 'Max Name Size' in VRK.DEF to be larger than " + NumText(paf.NumNames1));
  if (s.MaxIndivSize < paf.NumIndiv1)
    FailedCheck(run, "Increase 'Max Individual Size' in VRK.DEF to be larger than " + NumText(paf.NumIndiv1));
  if (s.MaxMarrSize < paf.NumMarr1)
    FailedCheck(run, "Increase 'Max Marriage Size' in VRK.DEF to be larger than " + NumText(paf.NumMarr1));
  // The tables are indexed by Source #2 numbers too; a Source #2 that outgrows them
  // is reported the same way (the message is the check's own).
  if (!CheckSource2Sizes(run)) EditConfiguration(run);
}

void CloseAllFiles(Run& run) {
  CloseDataFiles(run);
  if (run.ctl.RinList.is_open()) run.ctl.RinList.close();
  CloseLog(run);
}

}  // namespace kl
