#pragma once
// Opening and checking both data-file sets.
namespace kl {

struct Run;

// Reads both titles and submitters, opens the eight main files (Source #1: 1, 3, 7, 5;
// Source #2: 2, 4, 8, 6), starts the RIN list when asked for, and runs the data checks,
// each failing check offering the configuration editor.
void OpenDataFiles(Run& run);

// Closes the data files, the RIN list and the log: the dialogs' "close all files".
void CloseAllFiles(Run& run);

}  // namespace kl
