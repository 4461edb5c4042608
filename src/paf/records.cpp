/*
 * Turns the fixed-length images of individual, marriage, name and note records into structs and
 * back, reads and writes the two decimal fields at the start of record 0, and packs note lines
 * into zero-terminated text. Nothing here touches a file or the Run: callers read an image, decode
 * it, change the struct, encode it and write it. Every number inside a record goes through
 * GetInt16 and PutInt16, so the byte order is settled in one place. A note's text crosses record
 * boundaries, so its pieces must be joined in chain order before unpacking.
 */
#include "paf/records.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "platform/text.h"
#include "report/format.h"

namespace kl {

// Low byte first, whatever the machine: 2C 01 gives 300 and FF FF gives -1. Nothing checks the
// range, so offset + 1 must lie inside the span.
int16_t GetInt16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[offset]) | static_cast<uint16_t>(bytes[offset + 1]) << 8);
}

void PutInt16(std::span<uint8_t> bytes, size_t offset, int16_t value) {
  // Shifting the unsigned form keeps the bit pattern of negative numbers: -2 is stored as FE FF
  // and GetInt16 reads it back as -2.
  const auto u = static_cast<uint16_t>(value);
  bytes[offset] = static_cast<uint8_t>(u & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(u >> 8);
}

namespace {

// N comes from the field's own array, so the array size in the struct decides how many bytes are
// read at the offset; changing one without the other moves into the neighbouring field.
template <size_t N>
void getBytes(std::span<const uint8_t> img, size_t off, std::array<char, N>& out) {
  std::memcpy(out.data(), img.data() + off, N);
}
template <size_t N>
void putBytes(std::span<uint8_t> img, size_t off, const std::array<char, N>& in) {
  std::memcpy(img.data() + off, in.data(), N);
}
void getPlace(std::span<const uint8_t> img, size_t off, Place& p) {
  for (size_t k = 0; k < p.size(); ++k) p[k] = GetInt16(img, off + 2 * k);
}
void putPlace(std::span<uint8_t> img, size_t off, const Place& p) {
  for (size_t k = 0; k < p.size(); ++k) PutInt16(img, off + 2 * k, p[k]);
}

}  // namespace

// ---- Individuals ----

IndivRec DecodeIndiv(int16_t rin, std::span<const uint8_t, kIndivRecLen> img) {
  namespace o = indiv_off;
  IndivRec r;
  // The image does not hold its own number, so the caller must pass the one it read the record by.
  r.Rin = rin;
  for (size_t k = 0; k < r.NameNo.size(); ++k) r.NameNo[k] = GetInt16(img, o::NameNo + 2 * k);
  // Sex is put in capitals on the way in, so a record stored with "m" is written back with "M"
  // even when nothing else changed.
  r.Sex = UpperAscii(static_cast<char>(img[o::Sex]));
  getBytes(img, o::BirthDate, r.BirthDate);
  getPlace(img, o::BirthPlace, r.BirthPlace);
  getBytes(img, o::ChrDate, r.ChrDate);
  getPlace(img, o::ChrPlace, r.ChrPlace);
  getBytes(img, o::DeathDate, r.DeathDate);
  getPlace(img, o::DeathPlace, r.DeathPlace);
  getBytes(img, o::BurialDate, r.BurialDate);
  getPlace(img, o::BurialPlace, r.BurialPlace);
  getBytes(img, o::BaptDate, r.BaptDate);
  r.BaptTemple = GetInt16(img, o::BaptTemple);
  getBytes(img, o::EndowDate, r.EndowDate);
  r.EndowTemple = GetInt16(img, o::EndowTemple);
  getBytes(img, o::SealParDate, r.SealParDate);
  r.SealParTemple = GetInt16(img, o::SealParTemple);
  r.NextOlder = GetInt16(img, o::NextOlder);
  r.OwnMrin = GetInt16(img, o::OwnMrin);
  r.ParentMrin = GetInt16(img, o::ParentMrin);
  getBytes(img, o::IdNumber, r.IdNumber);
  r.NotePtr = GetInt16(img, o::NotePtr);
  return r;
}

IndivImage EncodeIndiv(const IndivRec& r) {
  namespace o = indiv_off;
  // Starts from zeros, so a byte that no field covers is written as zero and not carried over from
  // the old record. Rin is not stored.
  IndivImage img{};
  for (size_t k = 0; k < r.NameNo.size(); ++k) PutInt16(img, o::NameNo + 2 * k, r.NameNo[k]);
  img[o::Sex] = static_cast<uint8_t>(r.Sex);
  putBytes(img, o::BirthDate, r.BirthDate);
  putPlace(img, o::BirthPlace, r.BirthPlace);
  putBytes(img, o::ChrDate, r.ChrDate);
  putPlace(img, o::ChrPlace, r.ChrPlace);
  putBytes(img, o::DeathDate, r.DeathDate);
  putPlace(img, o::DeathPlace, r.DeathPlace);
  putBytes(img, o::BurialDate, r.BurialDate);
  putPlace(img, o::BurialPlace, r.BurialPlace);
  putBytes(img, o::BaptDate, r.BaptDate);
  PutInt16(img, o::BaptTemple, r.BaptTemple);
  putBytes(img, o::EndowDate, r.EndowDate);
  PutInt16(img, o::EndowTemple, r.EndowTemple);
  putBytes(img, o::SealParDate, r.SealParDate);
  PutInt16(img, o::SealParTemple, r.SealParTemple);
  PutInt16(img, o::NextOlder, r.NextOlder);
  PutInt16(img, o::OwnMrin, r.OwnMrin);
  PutInt16(img, o::ParentMrin, r.ParentMrin);
  putBytes(img, o::IdNumber, r.IdNumber);
  PutInt16(img, o::NotePtr, r.NotePtr);
  return img;
}

IndivImage EmptyIndivImage() {
  IndivImage img{};
  img[indiv_off::Sex] = 'Z';
  return img;
}

// Decoding the empty image, instead of filling a struct by hand, keeps the two forms of an empty
// record in step.
IndivRec EmptyIndiv(int16_t rin) { return DecodeIndiv(rin, EmptyIndivImage()); }

// ---- Marriages ----

MarrRec DecodeMarr(int16_t mrin, std::span<const uint8_t, kMarrRecLen> img) {
  namespace o = marr_off;
  MarrRec r;
  r.Mrin = mrin;
  r.Husband = GetInt16(img, o::Husband);
  r.Wife = GetInt16(img, o::Wife);
  r.LastChild = GetInt16(img, o::LastChild);
  getBytes(img, o::MarrDate, r.MarrDate);
  getPlace(img, o::MarrPlace, r.MarrPlace);
  getBytes(img, o::SealDate, r.SealDate);
  r.SealTemple = GetInt16(img, o::SealTemple);
  r.HusbNextMrin = GetInt16(img, o::HusbNextMrin);
  r.WifeNextMrin = GetInt16(img, o::WifeNextMrin);
  // Taken as stored, without the change to capitals that Sex gets.
  r.Divorced = static_cast<char>(img[o::Divorced]);
  return r;
}

MarrImage EncodeMarr(const MarrRec& r) {
  namespace o = marr_off;
  MarrImage img{};
  PutInt16(img, o::Husband, r.Husband);
  PutInt16(img, o::Wife, r.Wife);
  PutInt16(img, o::LastChild, r.LastChild);
  putBytes(img, o::MarrDate, r.MarrDate);
  putPlace(img, o::MarrPlace, r.MarrPlace);
  putBytes(img, o::SealDate, r.SealDate);
  PutInt16(img, o::SealTemple, r.SealTemple);
  PutInt16(img, o::HusbNextMrin, r.HusbNextMrin);
  PutInt16(img, o::WifeNextMrin, r.WifeNextMrin);
  img[o::Divorced] = static_cast<uint8_t>(r.Divorced);
  return img;
}

MarrImage EmptyMarrImage() {
  MarrImage img{};
  img[marr_off::Divorced] = 'Z';
  return img;
}

MarrRec EmptyMarr(int16_t mrin) { return DecodeMarr(mrin, EmptyMarrImage()); }

// ---- Names ----

NameRec DecodeName(std::span<const uint8_t, kNameRecLen> img) {
  NameRec r;
  r.LessLink = GetInt16(img, 0);
  // The explicit length keeps all 17 bytes, zero bytes and trailing blanks included. Link, text
  // and link take bytes 0-1, 2-18 and 19-20.
  r.NameText.assign(reinterpret_cast<const char*>(img.data() + 2), kNameTextLen);
  r.GreaterLink = GetInt16(img, 19);
  return r;
}

NameImage EncodeName(int16_t less, std::string_view text, int16_t greater) {
  NameImage img{};
  PutInt16(img, 0, less);
  for (size_t k = 0; k < kNameTextLen; ++k)
    img[2 + k] = k < text.size() ? static_cast<uint8_t>(text[k]) : static_cast<uint8_t>(' ');
  PutInt16(img, 19, greater);
  return img;
}

// ---- Notes ----

NoteRec DecodeNote(int16_t noteNo, std::span<const uint8_t, kNoteRecLen> img) {
  NoteRec r;
  r.NoteNo = noteNo;
  r.NoteLink = GetInt16(img, 0);
  std::memcpy(r.NoteText.data(), img.data() + 2, kNoteTextLen);
  return r;
}

NoteImage EncodeNote(const NoteRec& r) {
  NoteImage img{};
  PutInt16(img, 0, r.NoteLink);
  std::memcpy(img.data() + 2, r.NoteText.data(), kNoteTextLen);
  return img;
}

NoteRec MakeNote(int16_t noteNo, int16_t link, std::string_view piece) {
  NoteRec r;
  r.NoteNo = noteNo;
  r.NoteLink = link;
  // A longer piece is cut at kNoteTextLen, and a shorter one leaves the rest of a new record's
  // text as it was. The test for empty avoids handing memcpy the null pointer an empty view may
  // hold.
  if (!piece.empty()) std::memcpy(r.NoteText.data(), piece.data(), std::min<size_t>(piece.size(), kNoteTextLen));
  return r;
}

NoteRec EmptyNote(int16_t noteNo) {
  // The literal is in two parts because E is a hex digit and would otherwise be taken into the
  // \x01 escape. The 11 bytes are the marker and ten characters.
  return MakeNote(noteNo, 0,
                  std::string_view("\x01"
                                   "Empty Note",
                                   11));
}

// ---- Header ----

int16_t HeaderNumber(std::string_view field) {
  // Reads blanks, one optional sign and digits, and stops at the first other byte: " 123 " gives
  // 123, and a field without digits gives 0. Values beyond 16 bits are clamped, so "40000" gives
  // 32767 and "-40000" gives -32768.
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) {
    negative = field[i] == '-';
    ++i;
  }
  int32_t v = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    v = v * 10 + (field[i] - '0');
    if (v > 100000) v = 100000;  // far beyond 16 bits already; stop growing
  }
  if (negative) v = -v;
  return static_cast<int16_t>(
      std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

HeaderFields DecodeHeader(std::span<const uint8_t> rec0) {
  // A record shorter than the header fields is filled up with zero bytes, which are not digits, so
  // the absent part reads as 0.
  char bytes[kHeaderFieldsLen] = {};  // on the stack: every header write of a Merge reads one
  if (!rec0.empty()) std::memcpy(bytes, rec0.data(), std::min<size_t>(rec0.size(), kHeaderFieldsLen));
  const std::string_view sv(bytes, sizeof bytes);
  HeaderFields h;
  h.RecordCount = HeaderNumber(sv.substr(0, kRecordCountWidth));
  h.FirstDeleted = HeaderNumber(sv.substr(kRecordCountWidth, kFirstDeletedWidth));
  return h;
}

namespace {
// The sign (a blank or "-") and the digits, blanks after them up to Width. Put
// together on the stack: the header is written after every note saved.
void putDecimalField(std::span<uint8_t> rec0, size_t off, size_t width, int16_t value) {
  // The widest value, -32768, needs six characters. It is negated as an int because 32768 does not
  // fit in 16 bits.
  char t[8] = {value < 0 ? '-' : ' '};
  const size_t n =
      static_cast<size_t>(std::to_chars(t + 1, t + sizeof t, value < 0 ? -int{value} : int{value}).ptr - t);
  for (size_t k = 0; k < width && off + k < rec0.size(); ++k) rec0[off + k] = static_cast<uint8_t>(k < n ? t[k] : ' ');
}
}  // namespace

// Only the two fields are overwritten; the rest of record 0 stays, so the caller must pass its
// current bytes.
void EncodeHeader(std::span<uint8_t> rec0, int16_t count, int16_t firstDeleted) {
  putDecimalField(rec0, 0, kRecordCountWidth, count);
  putDecimalField(rec0, kRecordCountWidth, kFirstDeletedWidth, firstDeleted);
}

// ---- Texts ----

std::string UpToNul(std::string_view text) {
  const size_t z = text.find('\0');
  return std::string(z == std::string_view::npos ? text : text.substr(0, z));
}

// ---- Note packing ----

std::string TrimNoteCore(std::string_view text) {
  if (text.empty()) return {};
  // Leaves exactly one zero at the end: "ab" with three zeros becomes "ab" with one, and a text of
  // zeros only becomes a single zero. UnpackNoteText relies on this terminator for its last line.
  size_t end = text.size();
  while (end > 0 && text[end - 1] == '\0') --end;
  std::string out(text.substr(0, end));
  out.push_back('\0');
  return out;
}

namespace {

// Calls Put(marker, line) for each non-empty line of lines[0 .. count-1] in packed
// order; entries at or beyond lines.size() count as empty.
template <typename Line, typename Put>
void forEachPacked(std::span<const Line> lines, size_t count, Put put) {
  auto at = [&](size_t i) -> std::string_view {
    return i < lines.size() ? std::string_view(lines[i]) : std::string_view();
  };
  // The marker is \x01 for the first line and for one that follows an empty line, else zero. A, B,
  // empty, C gets the markers 1, 0, 1, 1 being also how the gap is kept, since empty lines are not
  // packed themselves; several in a row leave the same single mark.
  bool opening = true;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view line = at(i);
    if (line.empty()) continue;
    put(opening ? '\x01' : '\0', line);
    opening = at(i + 1).empty();
  }
}

}  // namespace

std::string PackNoteLines(std::span<const std::string> lines, size_t count) {
  std::string packed;
  forEachPacked(lines, count, [&](char marker, std::string_view line) {
    packed.push_back(marker);
    packed.append(line);
    packed.push_back('\0');
  });
  return packed;
}

size_t PackNoteImages(std::span<const std::string_view> lines, std::vector<uint8_t>& images) {
  // Sized first, then written in place: a change note is packed for every saved
  // person, and this spares the packed string and its pieces.
  size_t length = 0;
  forEachPacked(lines, lines.size(), [&](char, std::string_view line) { length += line.size() + 2; });
  // Rounds up, so kNoteTextLen + 1 bytes need two records. A note without text still takes one,
  // all zeros, and the result is never 0.
  const size_t pieces = length == 0 ? 1 : (length + kNoteTextLen - 1) / kNoteTextLen;
  // The link bytes stay zero here; the caller fills them in once it knows the record numbers.
  images.assign(pieces * kNoteRecLen, 0);
  constexpr size_t kText = kNoteTextLen, kRec = kNoteRecLen;
  size_t at = 0;  // position in the packed text
  // Maps a position in the packed text to its place in the images, stepping over each record's
  // 2-byte link: position kText lands at kRec + 2, the first text byte of the second record.
  auto byteAt = [&](size_t p) { return images.data() + p / kText * kRec + 2 + p % kText; };
  forEachPacked(lines, lines.size(), [&](char marker, std::string_view line) {
    *byteAt(at++) = static_cast<uint8_t>(marker);
    while (!line.empty()) {
      // Copies no further than the end of the current record's text, since a longer copy would run
      // over the next record's link.
      const size_t k = std::min(kText - at % kText, line.size());
      std::memcpy(byteAt(at), line.data(), k);
      at += k;
      line.remove_prefix(k);
    }
    ++at;  // the zero byte after the line: the images are zero already
  });
  return pieces;
}

UnpackedNote UnpackNoteText(std::string_view joined, int maxLines) {
  UnpackedNote out;
  if (joined.empty()) return out;
  const std::string trimmed = TrimNoteCore(joined);
  std::string_view s(trimmed);
  const size_t limit = maxLines > 0 ? static_cast<size_t>(maxLines) : 0;
  auto takeLine = [&]() {
    // The flag is set only when a line beyond the limit is needed, so a note of exactly maxLines
    // lines counts as complete. A limit of 0 or less gives no lines.
    if (out.lines.size() < limit) {
      out.lines.emplace_back();
      return true;
    }
    out.tooManyLines = true;
    return false;
  };
  while (!s.empty()) {
    // The search starts at 1 because byte 0 is the marker, which may itself be zero. With \x01 A 0
    // 0 B 0, the first round finds z = 2 and takes three bytes, the second does the same for B,
    // and the lines are an empty one, A and B.
    const size_t z = s.size() > 1 ? s.find('\0', 1) : std::string_view::npos;
    if (z == std::string_view::npos) break;  // the note held zero bytes only
    const size_t p = z + 1;                  // counted from 1
    // The limit covers marker, text and terminator together.
    if (p > kNoteTextLen) {
      // Cannot resynchronise on a line without its terminator: keep what was read.
      out.longLineAt = static_cast<int32_t>(p);
      break;
    }
    std::string_view f = s.substr(0, p - 1);
    const char c = f.empty() ? '\0' : f.front();
    // A first byte that is neither marker is kept as part of the text.
    if (c == '\0' || c == '\x01') f.remove_prefix(1);
    // \x01 stands for an empty line before this one, so it uses up two lines of the limit, and the
    // first line of a packed note comes back with an empty line above it.
    if (c == '\x01' && !takeLine()) break;
    if (!takeLine()) break;
    out.lines.back().assign(f);
    s.remove_prefix(p);
  }
  return out;
}

UnpackedNote UnpackNotes(std::span<const NoteRec> notes, int maxLines) {
  std::string joined;
  joined.reserve(notes.size() * kNoteTextLen);
  // Joined in the order given, without following links, because a line may begin in one record and
  // end in the next.
  for (const NoteRec& n : notes) joined.append(n.text());
  return UnpackNoteText(joined, maxLines);
}

std::vector<std::string> SplitPackedNote(std::string_view packed) {
  std::vector<std::string> pieces;
  // With > and not >=, a text of exactly kNoteTextLen bytes gives one piece without an empty one
  // after it; an empty text gives one piece of zeros, the same count as PackNoteImages.
  while (packed.size() > kNoteTextLen) {
    pieces.emplace_back(packed.substr(0, kNoteTextLen));
    packed.remove_prefix(kNoteTextLen);
  }
  std::string last(packed);
  last.resize(kNoteTextLen, '\0');
  pieces.push_back(std::move(last));
  return pieces;
}

}  // namespace kl
