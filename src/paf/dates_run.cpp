// The named date routines: thin wrappers over the pure cores of dates.cpp that
// report a wrong field length and write the trace.
#include <string>

#include "core/run.h"
#include "paf/dates.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"

namespace kl {

// The wrong length is only reported: if the dialog returns, the text is still built, with the
// field cut or zero-filled to four bytes.
void DATE4(Run& run, std::string_view date, int16_t& year, DateBuf& out) {
  if (date.size() != 4)
    DisplayErrorG(run, 15, "LT= " + NumText(static_cast<int32_t>(date.size())) + " out of range in DATE4");
  Date4Text(date, year, out);
}

void DATE3(Run& run, std::string_view date, DateBuf& out) {
  if (date.size() != 3)
    DisplayErrorG(run, 15, "Length= " + NumText(static_cast<int32_t>(date.size())) + " out of range in DATE3");
  Date3Text(date, out);
}

// The length check sits in the overload called here, so a bad field is reported once.
std::string DATE4(Run& run, std::string_view date, int16_t& year) {
  DateBuf t;
  DATE4(run, date, year, t);
  return t.str();
}

std::string DATE3(Run& run, std::string_view date) {
  DateBuf t;
  DATE3(run, date, t);
  return t.str();
}

// Both record widths are accepted; for another length the core returns 0 after the report.
int32_t Str2LngInt(Run& run, std::string_view date) {
  Trace t(run, "Str2LngInt&");
  if (date.size() != 3 && date.size() != 4)
    DisplayErrorG(run, 15, "LEN(X$)= " + NumText(static_cast<int32_t>(date.size())) + " out of range in Str2LngInt");
  return Str2LngIntCore(date);
}

// A selector outside 1 to 4 gives 0 with no report and no trace. An all-zero date gives 0 too, so
// the result alone does not tell the two apart.
int32_t EventDate(Run& run, int16_t which, const IndivRec& rec) {
  switch (which) {
    case 1: return Str2LngInt(run, DateBytes(rec.BirthDate));
    case 2: return Str2LngInt(run, DateBytes(rec.ChrDate));
    case 3: return Str2LngInt(run, DateBytes(rec.DeathDate));
    case 4: return Str2LngInt(run, DateBytes(rec.BurialDate));
    default: return 0;
  }
}

}  // namespace kl
