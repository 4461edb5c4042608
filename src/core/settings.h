#pragma once
// The record of all configuration values (read from VARK.DEF or a restart file by
// runctl/config.h, which holds the table of keys). Numbers and flags start at 0 and
// texts empty; the colours start at their defaults.
#include <cstdint>
#include <string>

namespace kl {

struct Settings {
  int16_t MaxNameSize = 0;
  int16_t MaxIndivSize = 0;
  int16_t MaxMarrSize = 0;
  int16_t NoteLines = 0;
  int16_t HelpLines = 0;
  int16_t MarriagesPerIndiv = 0;
  int16_t ChildrenWithMarriage = 0;
  int16_t NoteRecsPerIndiv = 0;
  int16_t DebugFlag = 0;
  std::string PATH1;  // upper-cased; ends in its separator once the options menu has normalised it
  std::string PATH2;
  int16_t UseIdNumber = 0;
  int16_t UseMouse = 0;  // the setting as read; after start-up only 1 when a mouse is present
  std::string LogFile;
  int16_t PrintFamily = 0;
  int16_t ListRinsToChange = 0;
  int16_t DocInNotes = 0;
  int16_t CompareNotes = 0;
  int16_t DisplayFreeMemory = 0;
  int16_t CompareMode = 0;
  // Backups of Source #1 kept (one is made before each fresh Merge run); 0 = none made.
  int16_t KeepBackups = 3;
  std::string ExportGedcom;  // GEDCOM file offered at the end of a Merge run; empty: no question
  // 1 = a candidate equal to the Source #2 record in names, sex, every date and
  // place is paired without asking when it is the only such candidate.
  int16_t PairIdentical = 0;
  // The file where the pairing answers of this pair of databases are kept; empty:
  // the log's name with ".DEC"; "NUL": none.
  std::string DecisionsFile;

  // Kept by the caller of ReadDefFile rather than in the settings record proper,
  // but they live for the whole run, so they sit here.
  int16_t StartRin1 = 0;
  int16_t StartRin2 = 0;
  std::string Dirct;  // line of search
  std::string VetckPath;
  std::string RestartFile;

  // Colours (PC colour numbers).
  int16_t ColBackground = 1;
  int16_t ColBorder = 3;
  int16_t ColText = 7;
  int16_t ColTitles = 5;
  int16_t ColHelp = 2;
  int16_t ColError = 4;
  int16_t ColWarning = 0;
  int16_t ColChoice = 0;
};

}  // namespace kl
