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

// One record of file file1 or file2 (of one kind) into rec. A number of 0 or less, a
// wrong file number or a skipped read gives the empty record.
template <typename Rec, typename EmptyImage, typename Decode>
void readOne(Run& run, const char* routine, int16_t fileNo, int16_t recNo, int16_t file1, int16_t file2,
             EmptyImage emptyImage, Decode decode, Rec& rec) {
  Trace t(run, routine);
  auto img = emptyImage();
  if (recNo > 0 && fileIs(run, fileNo, file1, file2, routine) && !ReadRecord(run, fileNo, recNo, img))
    img = emptyImage();
  rec = decode(recNo, img);
}

// Rec as record recNo of the Source #1 file file1, with the debug line after it.
// Record 0 (or less) is refused: the message, then the end of the program.
template <typename Rec, typename Encode, typename DebugLine>
bool writeOne(Run& run, const char* routine, int16_t fileNo, int16_t recNo, int16_t file1, const Rec& rec,
              Encode encode, DebugLine debugLine, const char* record0Message) {
  Trace t(run, routine);
  const auto img = encode(rec);
  if (recNo > 0) {
    if (!writableSource1(run, fileNo, file1, routine)) return false;
    if (!WriteRecord(run, fileNo, recNo, img)) return false;
    if (run.settings.DebugFlag == 1) LogDebug(run, debugLine());
    return true;
  }
  DisplayErrorG(run, 15, record0Message);
  EndAfterRecord0(run);
  return false;
}

}  // namespace

void ReadIndiv(Run& run, int16_t fileNo, int16_t rin, IndivRec& rec) {
  readOne(run, "ReadIndiv", fileNo, rin, kIndiv1, kIndiv2, EmptyIndivImage, DecodeIndiv, rec);
}

void WriteIndiv(Run& run, int16_t fileNo, int16_t rin, const IndivRec& rec) {
  // Kept current here: the exact-counterpart search trusts it for the rest of the run.
  if (writeOne(
          run, "WriteIndiv", fileNo, rin, kIndiv1, rec, EncodeIndiv,
          [&] { return "Write Ind #" + LogNum(rec.Rin) + IndivName(run, rec, 1); },
          "Trying to over write Record 0 with a Individual. "))
    run.paf.Indiv1ByName.Update(rin, rec);
}

void ReadMarrg(Run& run, int16_t fileNo, int16_t mrin, MarrRec& rec) {
  readOne(run, "ReadMarrg", fileNo, mrin, kMarr1, kMarr2, EmptyMarrImage, DecodeMarr, rec);
}

void WriteMarrg(Run& run, int16_t fileNo, int16_t mrin, const MarrRec& rec) {
  writeOne(
      run, "WriteMarrg", fileNo, mrin, kMarr1, rec, EncodeMarr,
      [&] {
        const std::string couple = MarriageNames(run, kIndiv1, rec.Husband, rec.Wife);
        return "Write Mrg #" + LogNum(rec.Mrin) + ":" + couple;
      },
      "Trying to over write Record 0 with a Marriage. ");
}

std::string MarriageNames(Run& run, int16_t selector, int16_t husbandRin, int16_t wifeRin) {
  const std::string husband = ReadIndivName(run, selector, husbandRin);
  return husband + " & " + ReadIndivName(run, selector, wifeRin);
}

}  // namespace kl
