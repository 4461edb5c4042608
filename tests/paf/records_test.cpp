/*
 * Checks the conversion between fixed-length byte images and record structs, the number fields at
 * the head of record 0, and the packing of note lines into 254-byte texts. Hand-written images are
 * decoded field by field and then encoded again, so a mistake that the decoder and encoder share
 * still shows against the literal bytes. The note tests lead from a list of lines through
 * PackNoteLines and SplitPackedNote to pieces, and back through UnpackNoteText. The last test
 * holds that route against PackNoteImages, which writes the images directly.
 */
#include "paf/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kl {
namespace {

// Takes ints so that characters and values such as 0xFF can stand in one list without narrowing
// errors. N has to be named by the caller, and the list may hold at most N values; a shorter one
// leaves zeros at the end.
template <size_t N>
std::array<uint8_t, N> bytesOf(std::initializer_list<int> v) {
  std::array<uint8_t, N> a{};
  size_t i = 0;
  for (int b : v) a[i++] = static_cast<uint8_t>(b);
  return a;
}

// Keeps zero bytes, at which a string made from a plain literal would end. It also avoids hex
// escapes that swallow the next letter: "\x01a" is the single byte 0x1A, while S({1, 'a'}) is two
// bytes.
std::string S(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

// Every field distinct and at its own offset; negative and high-byte values catch
// byte-order and sign mistakes.
const IndivImage kIndivImage = bytesOf<kIndivRecLen>({
    0x01, 0x00, 0x02, 0x01, 0x03, 0x00, 0x04, 0x00, 0xFF, 0xFF,  // 0: NameNo 1, 258, 3, 4, -1
    'F',                                                         // 10: Sex
    0x73, 0xA1, 0x96, 0x00,                                      // 11: BirthDate
    0x0B, 0x00, 0x0C, 0x00, 0x0D, 0x00, 0x0E, 0x00,              // 15: BirthPlace 11..14
    0x11, 0x12, 0x13, 0x14,                                      // 23: ChrDate
    0x15, 0x00, 0x16, 0x00, 0x17, 0x00, 0x18, 0x00,              // 27: ChrPlace 21..24
    0x21, 0x22, 0x23, 0x24,                                      // 35: DeathDate
    0x1F, 0x00, 0x20, 0x00, 0x21, 0x00, 0x22, 0x00,              // 39: DeathPlace 31..34
    0x31, 0x32, 0x33, 0x34,                                      // 47: BurialDate
    0x29, 0x00, 0x2A, 0x00, 0x2B, 0x00, 0x2C, 0x00,              // 51: BurialPlace 41..44
    0x41, 0x42, 0x43,                                            // 59: BaptDate
    0x33, 0x00,                                                  // 62: BaptTemple 51
    0x51, 0x52, 0x53,                                            // 64: EndowDate
    0x34, 0x00,                                                  // 67: EndowTemple 52
    0x61, 0x62, 0x63,                                            // 69: SealParDate
    0x35, 0x00,                                                  // 72: SealParTemple 53
    0x10, 0x27,                                                  // 74: NextOlder 10000
    0x00, 0x80,                                                  // 76: OwnMrin -32768
    0xFF, 0x7F,                                                  // 78: ParentMrin 32767
    'A',  'F',  'N',  '1',  '2',  0,    0,    0,    0,    0,     // 80: IdNumber
    0x2A, 0x01,                                                  // 90: NotePtr 298
});

// Numbers are stored low byte first: 0x02, 0x01 is 2 + 1 * 256 = 258, where the wrong order would
// give 513. The record number 7 comes from the caller, as the image has no bytes for it.
TEST(IndivCodec, DecodesEveryFieldAtItsOffset) {
  const IndivRec r = DecodeIndiv(7, kIndivImage);
  EXPECT_EQ(r.Rin, 7);
  EXPECT_EQ(r.NameNo, (std::array<int16_t, 5>{1, 258, 3, 4, -1}));
  EXPECT_EQ(r.Sex, 'F');
  // Dates are compared as raw bytes, without reading them as a day or year. The first four dates
  // take four bytes each, the three temple dates three.
  EXPECT_EQ(DateBytes(r.BirthDate), S({0x73, 0xA1, 0x96, 0x00}));
  EXPECT_EQ(r.BirthPlace, (Place{11, 12, 13, 14}));
  EXPECT_EQ(DateBytes(r.ChrDate), S({0x11, 0x12, 0x13, 0x14}));
  EXPECT_EQ(r.ChrPlace, (Place{21, 22, 23, 24}));
  EXPECT_EQ(DateBytes(r.DeathDate), S({0x21, 0x22, 0x23, 0x24}));
  EXPECT_EQ(r.DeathPlace, (Place{31, 32, 33, 34}));
  EXPECT_EQ(DateBytes(r.BurialDate), S({0x31, 0x32, 0x33, 0x34}));
  EXPECT_EQ(r.BurialPlace, (Place{41, 42, 43, 44}));
  EXPECT_EQ(DateBytes(r.BaptDate), S({0x41, 0x42, 0x43}));
  EXPECT_EQ(r.BaptTemple, 51);
  EXPECT_EQ(DateBytes(r.EndowDate), S({0x51, 0x52, 0x53}));
  EXPECT_EQ(r.EndowTemple, 52);
  EXPECT_EQ(DateBytes(r.SealParDate), S({0x61, 0x62, 0x63}));
  EXPECT_EQ(r.SealParTemple, 53);
  EXPECT_EQ(r.NextOlder, 10000);
  // The two ends of the 16-bit range lie side by side, 0x8000 and 0x7FFF, so a lost sign or an
  // offset wrong by one byte changes both values.
  EXPECT_EQ(r.OwnMrin, -32768);
  EXPECT_EQ(r.ParentMrin, 32767);
  // The length 10 is given because the field is padded with zeros; without it the string would end
  // after "AFN12" and the padding would go unchecked.
  EXPECT_EQ(std::string(r.IdNumber.data(), 10), S({'A', 'F', 'N', '1', '2', 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.NotePtr, 298);
}

// Compares the whole array, so a byte that no field writes back would show here even if every
// decoded value above were right.
TEST(IndivCodec, EncodeReproducesTheImageExactly) { EXPECT_EQ(EncodeIndiv(DecodeIndiv(7, kIndivImage)), kIndivImage); }

// Reading and writing are not mirror images for this field: an image with 'm' at offset 10 comes
// back with 'M', so decoding and encoding it alters one byte. A lower-case letter set in the
// struct afterwards is written unchanged.
TEST(IndivCodec, SexIsUpperCasedWhenReadButWrittenAsHeld) {
  IndivImage img = kIndivImage;
  img[10] = 'm';
  IndivRec r = DecodeIndiv(1, img);
  EXPECT_EQ(r.Sex, 'M');
  EXPECT_EQ(EncodeIndiv(r)[10], 'M');
  r.Sex = 'f';
  EXPECT_EQ(EncodeIndiv(r)[10], 'f');
}

// An empty individual differs from an all-zero record in one byte, the 'Z' at offset 10.
// EmptyIndiv keeps the record number it is given, even a negative one.
TEST(IndivCodec, EmptyIndividualIsZerosWithSexZ) {
  IndivImage expected{};
  expected[10] = 'Z';
  EXPECT_EQ(EmptyIndivImage(), expected);
  const IndivRec r = EmptyIndiv(-3);
  EXPECT_EQ(r.Rin, -3);
  EXPECT_EQ(r.Sex, 'Z');
  EXPECT_EQ(r.NameNo, (std::array<int16_t, 5>{}));
  EXPECT_EQ(DateBytes(r.BirthDate), std::string(4, '\0'));
  EXPECT_EQ(r.NotePtr, 0);
}

// As in the individual's image, fields hold different values, and several numbers have two
// different halves: Wife is 0x06, 0x01, that is 6 + 256 = 262. The offsets add up to 28 bytes,
// with Divorced as the last.
const MarrImage kMarrImage = bytesOf<kMarrRecLen>({
    0x05, 0x00,                                      // 0: Husband 5
    0x06, 0x01,                                      // 2: Wife 262
    0xFE, 0xFF,                                      // 4: LastChild -2
    0x73, 0xA1, 0x96, 0x01,                          // 6: MarrDate
    0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,  // 10: MarrPlace 1..4
    0x0A, 0x0B, 0x0C,                                // 18: SealDate
    0x09, 0x00,                                      // 21: SealTemple 9
    0x34, 0x12,                                      // 23: HusbNextMrin 0x1234
    0x00, 0x02,                                      // 25: WifeNextMrin 512
    'Y',                                             // 27: Divorced
});

// One test covers both directions. The field checks come first, because encoding back alone would
// also pass if two fields of equal size were swapped in both directions.
TEST(MarrCodec, DecodesEveryFieldAtItsOffsetAndEncodesBack) {
  const MarrRec r = DecodeMarr(12, kMarrImage);
  EXPECT_EQ(r.Mrin, 12);
  EXPECT_EQ(r.Husband, 5);
  EXPECT_EQ(r.Wife, 262);
  EXPECT_EQ(r.LastChild, -2);
  EXPECT_EQ(DateBytes(r.MarrDate), S({0x73, 0xA1, 0x96, 0x01}));
  EXPECT_EQ(r.MarrPlace, (Place{1, 2, 3, 4}));
  EXPECT_EQ(DateBytes(r.SealDate), S({0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(r.SealTemple, 9);
  EXPECT_EQ(r.HusbNextMrin, 0x1234);
  EXPECT_EQ(r.WifeNextMrin, 512);
  EXPECT_EQ(r.Divorced, 'Y');
  EXPECT_EQ(EncodeMarr(r), kMarrImage);
}

// The marriage follows the same rule as the empty individual: zeros everywhere except a 'Z' in its
// one letter field, here at offset 27.
TEST(MarrCodec, EmptyMarriageIsZerosWithDivorcedZ) {
  MarrImage expected{};
  expected[27] = 'Z';
  EXPECT_EQ(EmptyMarrImage(), expected);
  const MarrRec r = EmptyMarr(0);
  EXPECT_EQ(r.Husband, 0);
  EXPECT_EQ(r.Wife, 0);
  EXPECT_EQ(r.LastChild, 0);
  EXPECT_EQ(r.Divorced, 'Z');
  EXPECT_EQ(DateBytes(r.MarrDate), std::string(4, '\0'));
}

// A name record is 2 bytes of link, 17 of text and 2 of link, 21 in all. Decoding does not stop at
// the zero after "Smith": the "xx" behind it stays in NameText, which is what lets the same image
// be built again.
TEST(NameCodec, DecodesLinksAndRawTextAndPadsTextWithBlanks) {
  const NameImage img =
      bytesOf<kNameRecLen>({0x02, 0x00, 'S', 'm', 'i', 't', 'h', 0, 'x', 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x01});
  const NameRec r = DecodeName(img);
  EXPECT_EQ(r.LessLink, 2);
  EXPECT_EQ(r.GreaterLink, 259);
  EXPECT_EQ(r.NameText, S({'S', 'm', 'i', 't', 'h', 0, 'x', 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(EncodeName(r.LessLink, r.NameText, r.GreaterLink), img);

  // Short text is filled up with blanks, not zeros: "Ann" gets 14 of them to reach 17. The link -1
  // follows as 0xFF, 0xFF.
  EXPECT_EQ(EncodeName(0, "Ann", -1), bytesOf<kNameRecLen>({0,   0,   'A', 'n', 'n', ' ', ' ', ' ', ' ',  ' ', ' ',
                                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0xFF, 0xFF}));
  // Of these 21 letters only the first 17, up to Q, fit. Byte 19 must still be 0, since text
  // running on would overwrite the second link.
  const NameImage cut = EncodeName(1, "ABCDEFGHIJKLMNOPQRSTU", 0);
  EXPECT_EQ(std::string(cut.begin() + 2, cut.begin() + 19), "ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(cut[19], 0);
}

// The two link bytes come first, so NoteText[i] is byte i + 2 of the image: the 'z' in the last
// byte, 255, is NoteText[253].
TEST(NoteCodec, LinkThenTextAndTheEmptyNote) {
  NoteImage img{};
  img[0] = 0x28;
  img[1] = 0x01;
  img[2] = 1;
  img[3] = 'H';
  img[255] = 'z';
  const NoteRec r = DecodeNote(9, img);
  EXPECT_EQ(r.NoteNo, 9);
  EXPECT_EQ(r.NoteLink, 296);
  EXPECT_EQ(r.NoteText[0], 1);
  EXPECT_EQ(r.NoteText[1], 'H');
  EXPECT_EQ(r.NoteText[253], 'z');
  EXPECT_EQ(EncodeNote(r), img);

  // The text is the marker byte 1, ten characters and 243 zeros, 254 in all. The literal is split
  // after the marker because the E of "Empty" is a hex digit and would be read as part of the
  // escape.
  const NoteRec e = EmptyNote(-1);
  EXPECT_EQ(e.NoteLink, 0);
  EXPECT_EQ(std::string(e.text()), std::string("\x01"
                                               "Empty Note") +
                                       std::string(243, '\0'));
}

// Leading blanks are skipped and reading stops at the first character that is not a digit, so "
// 7x9" gives 7. A field without digits gives 0, and values outside 16 bits are held at the nearest
// end of the range instead of wrapping. A field shorter than 11 characters, such as "+5", is
// accepted.
TEST(HeaderFields, ReadAsNumbers) {
  struct Case {
    std::string field;
    int16_t value;
  } cases[] = {
      {" 345       ", 345}, {std::string(11, '\0'), 0}, {"-12        ", -12},    {"  7x9      ", 7},
      {"           ", 0},   {"99999999999", 32767},     {"-99999     ", -32768}, {"+5", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderNumber(c.field), c.value) << c.field;
}

// The header is two text fields, 11 and then 10 bytes. Each starts with a minus sign or a blank
// and is filled up with blanks after the digits.
TEST(HeaderFields, WrittenAsPaddedDecimalTextLeavingTheRestUntouched) {
  IndivImage rec0;
  // The filler 0xAB is neither a blank, a digit nor zero, so any byte written beyond the 21 header
  // bytes is noticed.
  rec0.fill(0xAB);
  EncodeHeader(rec0, 345, 0);
  EXPECT_EQ(std::string(rec0.begin(), rec0.begin() + 21),
            " 345       "
            " 0        ");
  for (size_t i = 21; i < rec0.size(); ++i) ASSERT_EQ(rec0[i], 0xAB) << i;
  const HeaderFields h = DecodeHeader(rec0);
  EXPECT_EQ(h.RecordCount, 345);
  EXPECT_EQ(h.FirstDeleted, 0);

  // An empty record 0 (a new file) reads as zeros.
  EXPECT_EQ(DecodeHeader({}).RecordCount, 0);

  // A name record is exactly as long as the header, so here the two fields fill the record and a
  // longer one would not fit.
  NameImage name0{};
  EncodeHeader(name0, -4, 17);
  EXPECT_EQ(std::string(name0.begin(), name0.end()),
            "-4         "
            " 17       ");

  // The ends of the range, and numbers of one digit more or less.
  const std::vector<std::pair<int16_t, std::string>> ends = {
      {32767, " 32767     "}, {-32768, "-32768     "}, {10, " 10        "}, {9, " 9         "}, {-1, "-1         "}};
  // The same buffer is used for each value, so short numbers are written over long ones: 10
  // follows -32768, and digits left from the earlier text would show.
  for (const auto& [value, text] : ends) {
    EncodeHeader(rec0, value, value);
    // The second field is one byte shorter than the first, hence the same text without its last
    // blank.
    EXPECT_EQ(std::string(rec0.begin(), rec0.begin() + 21), text + text.substr(0, 10)) << value;
    EXPECT_EQ(DecodeHeader(rec0).RecordCount, value);
  }
}

// A zero in front gives an empty string, and text without a zero is returned whole. Trailing
// blanks stay, so a caller that wants them gone must trim them itself.
TEST(UpToNul, CutsAtTheFirstZeroByte) {
  EXPECT_EQ(UpToNul(S({0, 'a'})), "");
  EXPECT_EQ(UpToNul(S({'a', 'b', 0, 'c', 0})), "ab");
  EXPECT_EQ(UpToNul("Title   "), "Title   ");
}

// Each packed line is a marker byte, the text and a zero. The marker is 1 for the first line of a
// paragraph and 0 for a continuation. Empty lines are not stored: they only make the next line
// start a paragraph, so the two between "a" and "b" count as one.
TEST(NotePacking, ParagraphsAndContinuationLines) {
  const std::vector<std::string> lines = {"a", "", "", "b"};
  EXPECT_EQ(PackNoteLines(lines, lines.size()), S({1, 'a', 0, 1, 'b', 0}));
  const std::vector<std::string> para = {"First", "second", "", "Third"};
  EXPECT_EQ(PackNoteLines(para, para.size()), std::string("\x01"
                                                          "First",
                                                          6) +
                                                  '\0' + '\0' + "second" + '\0' + '\x01' + "Third" + '\0');
  // Only `count` lines are packed; entries beyond the table count as empty.
  EXPECT_EQ(PackNoteLines(para, 1), S({1, 'F', 'i', 'r', 's', 't', 0}));
  // A count beyond the table adds nothing: 7 bytes for "First", 8 for "second" and 7 for "Third"
  // make 22.
  EXPECT_EQ(PackNoteLines(para, 9).size(), 22u);
  EXPECT_EQ(PackNoteLines({}, 0), "");
}

// Packing and unpacking is not an exact round trip. Marker 1 always yields an empty line first,
// even at the top of the note, so the four lines of para come back as five.
TEST(NotePacking, UnpackingGivesAnEmptyLineBeforeEachParagraph) {
  const UnpackedNote u = UnpackNoteText(S({1, 'a', 0, 1, 'b', 0}) + std::string(248, '\0'), 50);
  EXPECT_EQ(u.lines, (std::vector<std::string>{"", "a", "", "b"}));
  EXPECT_FALSE(u.tooManyLines);

  const std::vector<std::string> para = {"First", "second", "", "Third"};
  EXPECT_EQ(UnpackNoteText(PackNoteLines(para, 4), 50).lines,
            (std::vector<std::string>{"", "First", "second", "", "Third"}));
}

TEST(NotePacking, UnpackingEdgeCases) {
  // Zero bytes only: no lines; nothing at all: no lines.
  EXPECT_TRUE(UnpackNoteText(std::string(254, '\0'), 50).lines.empty());
  EXPECT_TRUE(UnpackNoteText("", 50).lines.empty());
  // The empty note reads back as an empty line and "Empty Note".
  const NoteRec e = EmptyNote(0);
  EXPECT_EQ(UnpackNotes({&e, 1}, 50).lines, (std::vector<std::string>{"", "Empty Note"}));
  // A chain of two records: the text of the first, zeros in the second.
  NoteRec two[2] = {MakeNote(2, 3, S({1, 'A', 'b', 'c', 0})), MakeNote(3, 0, "")};
  // Zeros after the last terminator are padding and give no lines, also when they fill a whole
  // further record.
  EXPECT_EQ(UnpackNotes(two, 50).lines, (std::vector<std::string>{"", "Abc"}));
  // A text without any marker byte is one line.
  EXPECT_EQ(UnpackNoteText(S({'x', 'y', 0}), 50).lines, (std::vector<std::string>{"xy"}));
}

// The limit counts the empty lines too. With room for 3, the lines "", "a" and "b" fill it, "c" is
// dropped and the flag is set; what was unpacked until then is kept.
TEST(NotePacking, UnpackingStopsAtTheLineLimit) {
  const UnpackedNote u = UnpackNoteText(S({1, 'a', 0, 0, 'b', 0, 0, 'c', 0}), 3);
  EXPECT_EQ(u.lines, (std::vector<std::string>{"", "a", "b"}));
  EXPECT_TRUE(u.tooManyLines);
  // The paragraph's empty line itself may be the one that does not fit.
  const UnpackedNote v = UnpackNoteText(S({1, 'a', 0, 1, 'b', 0}), 3);
  // The empty line of the second paragraph takes the third place, so the result ends with it and
  // "b" is lost.
  EXPECT_EQ(v.lines, (std::vector<std::string>{"", "a", ""}));
  EXPECT_TRUE(v.tooManyLines);
}

TEST(NotePacking, LineLengthLimit) {
  // Marker + 252 characters + terminator fit (terminator at position 254).
  const std::string ok = '\x01' + std::string(252, 'x') + '\0';
  const UnpackedNote u = UnpackNoteText(ok, 50);
  ASSERT_EQ(u.lines.size(), 2u);
  EXPECT_EQ(u.lines[1].size(), 252u);
  // Zero means that no line was too long.
  EXPECT_EQ(u.longLineAt, 0);
  // One more character is too long; lines before it are kept.
  const std::string bad = S({1, 'a', 0}) + '\0' + std::string(253, 'y') + '\0';
  const UnpackedNote v = UnpackNoteText(bad, 50);
  EXPECT_EQ(v.lines, (std::vector<std::string>{"", "a"}));
  // The position is counted from the marker of the long line itself: marker 1, text 2 to 254,
  // terminator 255. In the whole string that terminator is byte 258, after the three bytes of the
  // first line.
  EXPECT_EQ(v.longLineAt, 255);
}

// The result ends in exactly one zero: surplus ones are cut and a missing one is added. Only the
// empty string stays as it is, without a terminator.
TEST(NotePacking, TrimNote) {
  EXPECT_EQ(TrimNoteCore(""), "");
  EXPECT_EQ(TrimNoteCore(S({'a', 0, 0, 0})), S({'a', 0}));
  EXPECT_EQ(TrimNoteCore("ab"), S({'a', 'b', 0}));
  EXPECT_EQ(TrimNoteCore(S({0, 0})), S({0}));
}

// An empty note still gives one piece, all zeros, while a text of exactly 254 bytes gives no
// second, empty piece. The last piece is filled up with zeros.
TEST(NotePacking, SplitInto254BytePieces) {
  EXPECT_EQ(SplitPackedNote(""), (std::vector<std::string>{std::string(254, '\0')}));
  const std::string p254(254, 'a');
  EXPECT_EQ(SplitPackedNote(p254), (std::vector<std::string>{p254}));
  const std::string p255 = p254 + 'b';
  EXPECT_EQ(SplitPackedNote(p255), (std::vector<std::string>{p254, 'b' + std::string(253, '\0')}));
}

// The images packed in place hold what the packed string cut into pieces holds, on
// lines that end exactly at a record's end, cross it, or leave nothing to pack.
TEST(NotePacking, ImagesPackedInPlaceMatchThePiecesOfThePackedString) {
  // With marker and terminator these lines take 254 and 253 bytes: the first fills a record
  // exactly, the second leaves one byte for the next marker.
  const std::string l252(252, 'a'), l251(251, 'b');
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"", ""},
      {"First", "second", "", "Third"},
      {l252},                       // 254 packed bytes: one full record
      {l252, "c"},                  // the second line starts the second record
      {l251, "cd"},                 // the second line's marker ends the first record
      {"x", l252, l252, "", l251},  // lines crossing two record ends
  };
  for (const auto& lines : cases) {
    SCOPED_TRACE(lines.size());
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    std::vector<uint8_t> images;
    const size_t pieces = PackNoteImages(views, images);
    // For the last case the packed length is 3 + 254 + 254 + 253 = 764 bytes. Three pieces hold
    // 762, so a fourth is needed for the final two bytes.
    const std::vector<std::string> expected = SplitPackedNote(PackNoteLines(lines, lines.size()));
    ASSERT_EQ(pieces, expected.size());
    ASSERT_EQ(images.size(), pieces * kNoteRecLen);
    for (size_t i = 0; i < pieces; ++i) {
      const std::span<const uint8_t, kNoteRecLen> img(images.data() + i * kNoteRecLen, kNoteRecLen);
      // The expected record has link 0, so this also checks that PackNoteImages leaves the link
      // bytes zero; the links of a chain are not set by packing.
      EXPECT_EQ(DecodeNote(0, img), MakeNote(0, 0, expected[i])) << "piece " << i;
    }
  }
}

}  // namespace
}  // namespace kl
