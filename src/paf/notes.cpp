#include "paf/notes.h"

#include <algorithm>
#include <unordered_set>

#include "core/run.h"
#include "paf/alloc.h"
#include "paf/files.h"
#include "paf/journal.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"

namespace kl {

namespace {

// The notional free text space shown by the debug lines of TextToNoteFormat.
constexpr int32_t kStringSpace = 65535;

const char kTooManyRecs[] =
    " The Number of notes for this individual is larger than 'NUMBER OF NOTE RECORDS PER INDIVIDUAL' in the "
    "'VARK.DEF' file ";
const char kTooManyLines[] =
    " The Number of note lines for this individual is larger than 'NUMBER OF NOTE LINES' in the 'VARK.DEF' file.  "
    "If you continue the notes for this individual will be truncated. ";

}  // namespace

void ReadNotes(Run& run, int16_t fileNo, int16_t noteNo, NoteRec& rec) {
  Trace t(run, "ReadNotes");
  if (noteNo <= 0) {
    rec = EmptyNote(noteNo);
    return;
  }
  NoteImage img{};
  if (fileNo != kNotes1 && fileNo != kNotes2)
    DisplayError(run, 15, "File number" + NumText(fileNo) + " out of range in ReadNotes");
  else ReadRecord(run, fileNo, noteNo, img);
  rec = DecodeNote(noteNo, img);
}

void WriteNotes(Run& run, int16_t fileNo, int16_t noteNo, const NoteRec& rec) {
  Trace t(run, "WriteNotes");
  if (noteNo <= 0) return;
  if (fileNo != kNotes1) {
    DisplayErrorG(run, 15, "File number" + NumText(fileNo) + " can't be written in WriteNotes");
    return;
  }
  if (!WriteRecord(run, fileNo, noteNo, EncodeNote(rec))) return;
  // A caller that relinks the free chain (giving a rewritten note's records back)
  // makes the records handed out so far reusable again.
  if (noteNo == 1 && !run.paf.allocatingNote) run.paf.handedOut[kNotes1].clear();
  if (run.settings.DebugFlag == 1) LogDebug(run, "Write Note #" + LogNum(noteNo));
}

void NoteChain(Run& run, int16_t fileNo, int16_t firstNote, int16_t& count, std::vector<NoteRec>& notes,
               size_t capacity) {
  Trace t(run, "NoteChain");
  count = 0;
  notes.clear();
  const int16_t fileCount = (fileNo == kNotes1 || fileNo == kNotes2) ? CountOf(run.paf, fileNo) : 0;
  // A loop is found among the records read so far: a short chain (the usual one) is
  // searched as it stands, a long one through a set.
  constexpr size_t kShortChain = 64;
  std::unordered_set<int16_t> seen;
  auto readBefore = [&](int16_t no) {
    if (notes.size() <= kShortChain)
      return std::any_of(notes.begin(), notes.end(), [&](const NoteRec& r) { return r.NoteNo == no; });
    if (seen.empty())
      for (const NoteRec& r : notes) seen.insert(r.NoteNo);
    return !seen.insert(no).second;
  };
  int16_t n = firstNote;
  while (n > 0) {
    if (count >= run.settings.NoteRecsPerIndiv || notes.size() >= capacity) {
      DisplayWarning(run, 10, kTooManyRecs);
      break;
    }
    if (n > fileCount) {
      NoteDamage(run);
      DisplayErrorG(run, 15, "Note #" + NumText(n) + " beyond the end of NOTES2.DAT; the note is read only so far");
      break;
    }
    if (readBefore(n)) {
      NoteDamage(run);
      DisplayErrorG(run, 15, "Note chain loops back to Note #" + NumText(n) + "; the note is read only so far");
      break;
    }
    NoteRec rec;
    ReadNotes(run, fileNo, n, rec);
    notes.push_back(rec);
    ++count;
    n = rec.NoteLink;
  }
}

bool NotesToString(Run& run, std::span<const NoteRec> notes, int16_t& count, std::vector<std::string>& lines) {
  Trace t(run, "NotesToString");
  lines.clear();
  count = 0;
  if (notes.empty()) return false;
  std::string joined;
  joined.reserve(notes.size() * kNoteTextLen);
  for (const NoteRec& n : notes) joined.append(n.text());
  UnpackedNote u = UnpackNoteText(TrimNote(run, joined), run.settings.NoteLines);
  if (u.longLineAt > 0)
    DisplayErrorG(run, 15, "TextLth = " + NumText(u.longLineAt) + "  Out of range in NotesToString");
  if (u.tooManyLines) DisplayWarning(run, 10, kTooManyLines);
  lines = std::move(u.lines);
  count = static_cast<int16_t>(lines.size());
  return u.tooManyLines;
}

namespace {

// The trace lines of TextToNoteFormat (DebugFlag 1): the notional space left before
// each line, and the lengths of each non-empty line and of the one after it.
template <typename Line>
void noteFormatTrace(Run& run, size_t n, std::span<const Line> lines) {
  if (run.settings.DebugFlag != 1) return;
  auto len = [&](size_t i) { return i < lines.size() ? static_cast<int32_t>(lines[i].size()) : 0; };
  int32_t used = 0;
  for (size_t i = 0; i < n; ++i) {
    LogLine(run, "DeBug:  TextToNoteFormat, String space =" + LogNum(std::max<int32_t>(kStringSpace - used, 0)));
    if (len(i) == 0) continue;
    used += len(i) + 2;
    LogLine(run, PrintZones("DeBug:  TextToNoteFormat, Length of A(i,i+1) =" + LogNum(len(i)), LogNum(len(i + 1))));
  }
}

}  // namespace

void TextToNoteFormat(Run& run, int16_t count, std::span<const std::string> lines, std::string& packed) {
  Trace t(run, "TextToNoteFormat");
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  packed = PackNoteLines(lines, n);
  noteFormatTrace(run, n, lines);
}

std::string TrimNote(Run& run, std::string_view text) {
  Trace t(run, "TrimNote$");
  return TrimNoteCore(text);
}

namespace {

// SaveNotes on Lines[0 .. N-1]; an entry beyond N is only seen by the trace.
void saveNotes(Run& run, int16_t fileNo, size_t n, std::span<const std::string_view> lines, int16_t& firstNote,
               int16_t& recsWritten) {
  Trace t(run, "SaveNotes");
  recsWritten = 0;
  if (fileNo != kNotes1) {
    DisplayErrorG(run, 15, "File number" + NumText(fileNo) + " can't be written in SaveNotes");
    return;
  }
  std::vector<uint8_t> bytes;
  size_t pieces = 0;
  {
    Trace format(run, "TextToNoteFormat");
    pieces = PackNoteImages(lines.first(std::min(n, lines.size())), bytes);
    noteFormatTrace(run, n, lines);
  }
  auto link = [&](size_t i, int16_t next) { PutInt16(std::span<uint8_t>(bytes).subspan(i * kNoteRecLen), 0, next); };
  // A note added at the end of the file goes there in one write, and the header after
  // it: a stop in between leaves records past the count, never a count past the records.
  // With the trace on, each record goes its own way so that the trace reads as ever.
  if (run.settings.DebugFlag != 1) {
    if (const int16_t first = NoteRecsAtEnd(run, pieces); first > 0) {
      for (size_t i = 0; i + 1 < pieces; ++i) link(i, static_cast<int16_t>(first + static_cast<int16_t>(i) + 1));
      if (!WriteRecord(run, fileNo, first, bytes)) return;
      WriteFile(run, kNotes1, run.paf.NumNote1, 0);
      firstNote = first;
      recsWritten = static_cast<int16_t>(pieces);
      return;
    }
  }
  for (size_t i = 0; i < pieces; ++i) {
    int16_t next = 0;
    const int16_t rec = NoteRecNumber(run, next);
    if (recsWritten == 0) firstNote = rec;
    const bool last = i + 1 == pieces;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + i * kNoteRecLen + 2, kNoteTextLen);
    WriteNotes(run, fileNo, rec, MakeNote(rec, last ? 0 : next, text));
    ++recsWritten;
  }
}

}  // namespace

void SaveNotes(Run& run, int16_t fileNo, int16_t count, std::span<const std::string> lines, int16_t& firstNote,
               int16_t& recsWritten) {
  // Lines[Count], when there, is only looked at by the trace: pass it on.
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  std::vector<std::string_view> views;
  views.reserve(std::min(n + 1, lines.size()));
  for (size_t i = 0; i < n + 1 && i < lines.size(); ++i) views.emplace_back(lines[i]);
  for (size_t i = lines.size(); i < n; ++i) views.emplace_back();
  saveNotes(run, fileNo, n, views, firstNote, recsWritten);
}

void SaveNotes(Run& run, int16_t fileNo, std::span<const std::string_view> lines, int16_t& firstNote,
               int16_t& recsWritten) {
  saveNotes(run, fileNo, lines.size(), lines, firstNote, recsWritten);
}

}  // namespace kl
