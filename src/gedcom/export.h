#pragma once
// A PAF 2.x data-file set written out as a GEDCOM 5.5.1 file. The writer works on
// the files read whole (FileSetImage), needs no run state and changes nothing, so
// the pafged tool and the end of a Merge run share it.
#include <string>
#include <vector>

#include "paf/check.h"

namespace kl::gedcom {

struct ExportOptions {
  // 7-bit text: letters outside ASCII are written as their nearest ASCII form
  // (with a warning per changed text) and the file says CHAR ASCII.
  bool ascii = false;
};

struct ExportResult {
  std::string text;                   // the whole GEDCOM file
  std::vector<std::string> warnings;  // one line each, already in UTF-8
  int people = 0, families = 0;       // the records written
};

// The GEDCOM text of a loaded file set. The same set always gives the same text.
ExportResult ExportGedcom(const FileSetImage& image, const ExportOptions& options = {});

// Loads the file set in Dir and writes it to File (a temporary file renamed over
// the target, so a failed write never leaves half a file). False and Error when
// the set cannot be read or the file cannot be written.
bool ExportFileSet(const std::string& dir, const std::string& file, const ExportOptions& options, ExportResult& result,
                   std::string& error);

// The GEDCOM value of a 4-byte (or 3-byte) date: "ABT 5 MAR 1850", "1700/01",
// "JUN 1900". Empty when the bytes hold no date; false when the date has no GEDCOM
// form (a day without a month, a status code in an event date, ...).
bool GedcomDate(std::string_view date, std::string& out);

// Writes Text as File: a temporary file beside it, renamed over it once complete.
bool WriteWholeFile(const std::string& file, const std::string& text, std::string& error);

}  // namespace kl::gedcom
