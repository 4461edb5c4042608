// Notes: a NOTES2.DAT of arbitrary bytes is walked from an arbitrary first note
// through NoteChain and unpacked by NotesToString; lines packed from arbitrary text
// unpack to the paragraph form the packing promises.
#include <string>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "fuzz_support.h"
#include "paf/files.h"
#include "paf/notes.h"
#include "paf/records.h"

using namespace kl;

namespace {

void walkFile(const uint8_t* data, size_t size) {
  if (size < 4) return;
  const auto first = static_cast<int16_t>(data[0] | data[1] << 8);
  const int16_t limit = static_cast<int16_t>(data[2] % 40);
  const int16_t noteLines = static_cast<int16_t>(data[3]);
  const auto dir = fuzz::ScratchDir();
  fuzz::WriteBytes(dir / "notes2.dat", data + 4, size - 4);

  fuzz::AnswerTerminal term;
  Run run(&term);
  run.settings.NoteRecsPerIndiv = limit;
  run.settings.NoteLines = noteLines;
  run.hooks.commonErrorTrap = [](int) {};
  try {
    OpenNotesFile(run, kNotes2, dir.string() + "/");
    std::vector<NoteRec> recs;
    int16_t count = 0;
    NoteChain(run, kNotes2, first, count, recs, 30);
    fuzz::Check(count >= 0 && count <= limit && count <= 30 && recs.size() == static_cast<size_t>(count),
                "chain within its limits");
    std::vector<std::string> lines;
    int16_t nlines = 0;
    NotesToString(run, recs, nlines, lines);
    fuzz::Check(nlines >= 0 && nlines <= std::max<int16_t>(noteLines, 0), "lines within NoteLines");
    // A line without a marker byte keeps its first byte: 253 at most.
    for (const std::string& l : lines) fuzz::Check(l.size() <= 253 && l.find('\0') == std::string::npos, "line shape");
  } catch (const ProgramEnd&) {
  }
}

void packRoundTrip(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\0' && lines.back().size() < 252) {
      lines.back() += c;
    }
  }
  const std::string packed = PackNoteLines(lines, lines.size());
  std::vector<std::string> expected;
  bool opening = true;
  for (const std::string& l : lines) {
    if (l.empty()) {
      opening = true;
      continue;
    }
    if (opening) expected.emplace_back();
    expected.push_back(l);
    opening = false;
  }
  // Pieces as SaveNotes writes them, read back as NotesToString reads them.
  std::vector<NoteRec> recs;
  for (const std::string& piece : SplitPackedNote(packed)) recs.push_back(MakeNote(0, 0, piece));
  const UnpackedNote u = UnpackNotes(recs, 1 << 20);
  fuzz::Check(!u.tooManyLines && u.longLineAt == 0 && u.lines == expected, "pack then unpack");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walkFile(data, size);
  packRoundTrip(data, size);
  return 0;
}
