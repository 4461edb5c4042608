#include "paf/indiv.h"

#include "core/run.h"
#include "paf/files.h"
#include "paf/names.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"

namespace kl {

namespace {

bool fileIs(Run& run, int16_t fileNo, int16_t a, int16_t b, const char* routine) {
  if (fileNo == a || fileNo == b) return true;
  DisplayError(run, 15, "File number" + NumText(fileNo) + " out of range in " + routine);
  return false;
}

// Source #2 is only read; a write to it is a fault of the caller.
bool writableSource1(Run& run, int16_t fileNo, int16_t want, const char* routine) {
  if (fileNo == want) return true;
  DisplayErrorG(run, 15, "File number" + NumText(fileNo) + " can't be written in " + routine);
  return false;
}

}  // namespace

void ReadIndiv(Run& run, int16_t fileNo, int16_t rin, IndivRec& rec) {
  Trace t(run, "ReadIndiv");
  IndivImage img = EmptyIndivImage();
  if (rin > 0 && fileIs(run, fileNo, fileno::Indiv1, fileno::Indiv2, "ReadIndiv") &&
      !ReadRecord(run, fileNo, rin, img))
    img = EmptyIndivImage();
  rec = DecodeIndiv(rin, img);
}

void WriteIndiv(Run& run, int16_t fileNo, int16_t rin, const IndivRec& rec) {
  Trace t(run, "WriteIndiv");
  const IndivImage img = EncodeIndiv(rec);
  if (rin > 0) {
    if (!writableSource1(run, fileNo, fileno::Indiv1, "WriteIndiv")) return;
    if (!WriteRecord(run, fileNo, rin, img)) return;
    if (run.settings.DebugFlag == 1) LogDebug(run, "Write Ind #" + LogNum(rec.Rin) + IndivName(run, rec, 1));
    return;
  }
  DisplayErrorG(run, 15, "Trying to over write Record 0 with a Individual. ");
  EndAfterRecord0(run);
}

void ReadMarrg(Run& run, int16_t fileNo, int16_t mrin, MarrRec& rec) {
  Trace t(run, "ReadMarrg");
  MarrImage img = EmptyMarrImage();
  if (mrin > 0 && fileIs(run, fileNo, fileno::Marr1, fileno::Marr2, "ReadMarrg") &&
      !ReadRecord(run, fileNo, mrin, img))
    img = EmptyMarrImage();
  rec = DecodeMarr(mrin, img);
}

void WriteMarrg(Run& run, int16_t fileNo, int16_t mrin, const MarrRec& rec) {
  Trace t(run, "WriteMarrg");
  const MarrImage img = EncodeMarr(rec);
  if (mrin > 0) {
    if (!writableSource1(run, fileNo, fileno::Marr1, "WriteMarrg")) return;
    if (!WriteRecord(run, fileNo, mrin, img)) return;
    if (run.settings.DebugFlag == 1) {
      const std::string couple = MarriageNames(run, fileno::Indiv1, rec.Husband, rec.Wife);
      LogDebug(run, "Write Mrg #" + LogNum(rec.Mrin) + ":" + couple);
    }
    return;
  }
  DisplayErrorG(run, 15, "Trying to over write Record 0 with a Marriage. ");
  EndAfterRecord0(run);
}

std::string MarriageNames(Run& run, int16_t selector, int16_t husbandRin, int16_t wifeRin) {
  const std::string husband = ReadIndivName(run, selector, husbandRin);
  return husband + " & " + ReadIndivName(run, selector, wifeRin);
}

}  // namespace kl
