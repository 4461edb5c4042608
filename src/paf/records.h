#pragma once
// The record images of the data-file set and their codecs: pure functions over
// bytes, no file access and no run state. Integers in the files are signed 16-bit
// little-endian; texts are fixed-width PC-byte fields.
//
// Index convention: the fixed tables of a record are 0-based in memory, so
// NameNo[0] is name part 1 (the surname), NameNo[4] part 5 (the title),
// BirthPlace[0] is place level 1.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// Record lengths of the files.
constexpr int kMarrRecLen = 28;
constexpr int kIndivRecLen = 92;
constexpr int kNoteRecLen = 256;
constexpr int kNameRecLen = 21;
constexpr int kTitleRecLen = 92;       // REPTITL2.DAT
constexpr int kSubmitterRecLen = 224;  // NAMADD2.DAT

constexpr int kNoteTextLen = 254;  // bytes of packed note text per note record
constexpr int kNameTextLen = 17;   // bytes of NameText in a name record
constexpr int kNameTableLen = 16;  // bytes of a name kept in NameTable
constexpr int kIdNumberLen = 10;

// Header of record 0: two decimal text fields.
constexpr int kRecordCountWidth = 11;
constexpr int kFirstDeletedWidth = 10;
constexpr int kHeaderFieldsLen = kRecordCountWidth + kFirstDeletedWidth;  // 21

using Date4 = std::array<char, 4>;  // event dates
using Date3 = std::array<char, 3>;  // ordinance dates or statuses
using Place = std::array<int16_t, 4>;

template <size_t N>
using Image = std::array<uint8_t, N>;
using IndivImage = Image<kIndivRecLen>;
using MarrImage = Image<kMarrRecLen>;
using NoteImage = Image<kNoteRecLen>;
using NameImage = Image<kNameRecLen>;

inline std::string_view DateBytes(const Date4& d) { return {d.data(), d.size()}; }
inline std::string_view DateBytes(const Date3& d) { return {d.data(), d.size()}; }

// Little-endian 16-bit fields.
int16_t GetInt16(std::span<const uint8_t> bytes, size_t offset);
void PutInt16(std::span<uint8_t> bytes, size_t offset, int16_t value);

// ---- Individuals (INDIV2.DAT) ----------------------------------------------

struct IndivRec {
  int16_t Rin = 0;                  // in memory only: the record's position
  std::array<int16_t, 5> NameNo{};  // [0] surname (next deleted RIN in a deleted record), [1..3] given names, [4] title
  char Sex = 0;                     // 'M', 'F', other = unknown; 'D' deleted; 'Z' the empty individual
  Date4 BirthDate{};
  Place BirthPlace{};
  Date4 ChrDate{};
  Place ChrPlace{};
  Date4 DeathDate{};
  Place DeathPlace{};
  Date4 BurialDate{};
  Place BurialPlace{};
  Date3 BaptDate{};
  int16_t BaptTemple = 0;
  Date3 EndowDate{};
  int16_t EndowTemple = 0;
  Date3 SealParDate{};
  int16_t SealParTemple = 0;
  int16_t NextOlder = 0;
  int16_t OwnMrin = 0;
  int16_t ParentMrin = 0;
  std::array<char, kIdNumberLen> IdNumber{};
  int16_t NotePtr = 0;

  bool operator==(const IndivRec&) const = default;
};

// Field offsets in the 92-byte image.
namespace indiv_off {
constexpr int NameNo = 0, Sex = 10, BirthDate = 11, BirthPlace = 15, ChrDate = 23, ChrPlace = 27, DeathDate = 35,
              DeathPlace = 39, BurialDate = 47, BurialPlace = 51, BaptDate = 59, BaptTemple = 62, EndowDate = 64,
              EndowTemple = 67, SealParDate = 69, SealParTemple = 72, NextOlder = 74, OwnMrin = 76, ParentMrin = 78,
              IdNumber = 80, NotePtr = 90;
}

// Decodes an image; Sex is upper-cased.
IndivRec DecodeIndiv(int16_t rin, std::span<const uint8_t, kIndivRecLen> image);
// Builds the image; Sex as held, without case change.
IndivImage EncodeIndiv(const IndivRec& rec);
// 92 zero bytes with 'Z' as Sex: what a RIN of 0 or less reads as.
IndivImage EmptyIndivImage();
IndivRec EmptyIndiv(int16_t rin);

// ---- Marriages (MARR2.DAT) -------------------------------------------------

struct MarrRec {
  int16_t Mrin = 0;     // in memory only
  int16_t Husband = 0;  // next deleted MRIN in a deleted record
  int16_t Wife = 0;
  int16_t LastChild = 0;
  Date4 MarrDate{};
  Place MarrPlace{};
  Date3 SealDate{};
  int16_t SealTemple = 0;
  int16_t HusbNextMrin = 0;
  int16_t WifeNextMrin = 0;
  char Divorced = 0;

  bool operator==(const MarrRec&) const = default;
};

namespace marr_off {
constexpr int Husband = 0, Wife = 2, LastChild = 4, MarrDate = 6, MarrPlace = 10, SealDate = 18, SealTemple = 21,
              HusbNextMrin = 23, WifeNextMrin = 25, Divorced = 27;
}

MarrRec DecodeMarr(int16_t mrin, std::span<const uint8_t, kMarrRecLen> image);
MarrImage EncodeMarr(const MarrRec& rec);
// 28 zero bytes with 'Z' as Divorced: what an MRIN of 0 or less reads as.
MarrImage EmptyMarrImage();
MarrRec EmptyMarr(int16_t mrin);

// ---- Names (NAME2.DAT) -----------------------------------------------------

struct NameRec {
  int16_t LessLink = 0;
  std::string NameText;  // the 17 raw bytes
  int16_t GreaterLink = 0;
};

NameRec DecodeName(std::span<const uint8_t, kNameRecLen> image);
// NameText is padded with blanks, or cut, to 17 bytes.
NameImage EncodeName(int16_t less, std::string_view text, int16_t greater);

// ---- Notes (NOTES2.DAT) ----------------------------------------------------

struct NoteRec {
  int16_t NoteNo = 0;  // in memory only
  int16_t NoteLink = 0;
  std::array<char, kNoteTextLen> NoteText{};

  bool operator==(const NoteRec&) const = default;
  std::string_view text() const { return {NoteText.data(), NoteText.size()}; }
};

NoteRec DecodeNote(int16_t noteNo, std::span<const uint8_t, kNoteRecLen> image);
NoteImage EncodeNote(const NoteRec& rec);
// Link 0 and the text: byte 1, "Empty Note", 243 zero bytes.
NoteRec EmptyNote(int16_t noteNo);
// Builds a note record from a piece of packed text (cut or zero-filled to 254 bytes).
NoteRec MakeNote(int16_t noteNo, int16_t link, std::string_view piece);

// ---- Header fields of record 0 ---------------------------------------------

struct HeaderFields {
  int16_t RecordCount = 0;
  int16_t FirstDeleted = 0;
};

// A decimal text field read as a number: leading blanks skipped, an optional sign,
// the digits up to the first other byte; no digits reads as 0. Values beyond the
// 16-bit range are clamped to it.
int16_t HeaderNumber(std::string_view field);
// The two fields of a record 0 image (at least 21 bytes; shorter reads as zeros).
HeaderFields DecodeHeader(std::span<const uint8_t> record0);
// Writes the two fields as decimal texts (blank or "-", digits) padded with blanks
// into bytes 0..20; the rest of the image is left as it is.
void EncodeHeader(std::span<uint8_t> record0, int16_t count, int16_t firstDeleted);

// ---- Texts -------------------------------------------------------------------

// The part of a text before its first zero byte (the whole text when it has none).
std::string UpToNul(std::string_view text);

// ---- Note packing (pure cores of NotesToString / TextToNoteFormat / TrimNote) -

// Text without its trailing zero bytes, then one zero byte; empty stays empty.
std::string TrimNoteCore(std::string_view text);

// Packs lines[0 .. count-1]: each non-empty line as a marker (1 opens a
// paragraph, 0 continues one), its bytes, a zero byte. Entries at or beyond
// lines.size() count as empty.
std::string PackNoteLines(std::span<const std::string> lines, size_t count);

// The packed text of all Lines laid out straight as the images of a chain, as
// SplitPackedNote cuts it: Images (replaced) holds the pieces' 256-byte images one
// after the other, their links 0. Returns the number of pieces (at least 1).
size_t PackNoteImages(std::span<const std::string_view> lines, std::vector<uint8_t>& images);

struct UnpackedNote {
  std::vector<std::string> lines;
  bool tooManyLines = false;  // stopped at maxLines
  int32_t longLineAt = 0;     // > 0: a line without terminator within 254 bytes (the position found)
};
// Unpacks the joined texts of the records. A paragraph marker yields an empty line
// before its line. At most maxLines lines (negative = 0).
UnpackedNote UnpackNoteText(std::string_view joinedTexts, int maxLines);
UnpackedNote UnpackNotes(std::span<const NoteRec> notes, int maxLines);

// Cuts a packed string into the 254-byte pieces of a chain (the last zero-filled);
// an empty string is one piece of zero bytes.
std::vector<std::string> SplitPackedNote(std::string_view packed);

}  // namespace kl
