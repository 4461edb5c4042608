// The GEDCOM writer over file sets built byte by byte: the cases a GEDCOM file cannot
// produce (deleted records, broken links, dates without a GEDCOM form, padded names).
#include "gedcom/export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "paf/dates.h"
#include "paf/records.h"

namespace kl::gedcom {
namespace {

// A file set in memory: records are added in number order from 1.
class SetBuilder {
 public:
  SetBuilder() {
    for (auto* f : {&img.indiv, &img.marr, &img.notes}) f->clear();
    img.hasIndiv = img.hasMarr = img.hasNames = img.hasNotes = img.hasTitle = img.hasSubmitter = true;
    img.indiv.assign(kIndivRecLen, 0);
    img.marr.assign(kMarrRecLen, 0);
    img.names.assign(kNameRecLen, 0);
    img.notes.assign(kNoteRecLen * 2, 0);  // record 1 heads the free chain
    img.title.assign(kTitleRecLen * 2, 0);
    img.submitter.assign(kSubmitterRecLen * 2, 0);
  }
  // Name texts as the program writes them: blank-padded to 17 bytes.
  int16_t name(const std::string& pc) {
    const NameImage n = EncodeName(0, pc, 0);
    img.names.insert(img.names.end(), n.begin(), n.end());
    return static_cast<int16_t>(img.names.size() / kNameRecLen - 1);
  }
  void indiv(IndivRec r) {
    const IndivImage i = EncodeIndiv(r);
    img.indiv.insert(img.indiv.end(), i.begin(), i.end());
  }
  void marr(MarrRec m) {
    const MarrImage i = EncodeMarr(m);
    img.marr.insert(img.marr.end(), i.begin(), i.end());
  }
  int16_t note(int16_t link, const std::string& packed) {
    const NoteImage i = EncodeNote(MakeNote(0, link, packed));
    img.notes.insert(img.notes.end(), i.begin(), i.end());
    return static_cast<int16_t>(img.notes.size() / kNoteRecLen - 1);
  }
  FileSetImage done(int16_t firstDeletedMarr = 0) {
    auto head = [](std::vector<uint8_t>& f, int len, int16_t firstDel) {
      EncodeHeader(std::span<uint8_t>(f), static_cast<int16_t>(f.size() / len - 1), firstDel);
    };
    head(img.indiv, kIndivRecLen, 0);
    head(img.marr, kMarrRecLen, firstDeletedMarr);
    head(img.names, kNameRecLen, 0);
    head(img.notes, kNoteRecLen, 0);
    return img;
  }
  FileSetImage img;
};

IndivRec Person(int16_t surname, char sex) {
  IndivRec r;
  r.NameNo[0] = surname;
  r.Sex = sex;
  return r;
}

bool Has(const ExportResult& r, const std::string& text) { return r.text.find(text) != std::string::npos; }
bool Warned(const ExportResult& r, const std::string& part) {
  return std::any_of(r.warnings.begin(), r.warnings.end(),
                     [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

TEST(GedcomDate, PackedBytesToGedcomForms) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{0x73, 0xA1, 0x96, 0x00}, "5 MAR 1850"},
      {{0x73, 0xA1, 0x95, 0x00}, "ABT 5 MAR 1850"},
      {{0x73, 0xA1, 0x94, 0x00}, "BEF 5 MAR 1850"},
      {{0x73, 0xA1, 0x97, 0x00}, "AFT 5 MAR 1850"},
      {{0x73, 0xA1, 0x82, 0x00}, "MAR 1850"},  // no day
      {{0x73, 0xA0, 0x02, 0x00}, "1850"},      // a year alone
      {{0x6A, 0x40, 0x02, 0x01}, "1700/01"},   // double date
      {{0x6A, 0x30, 0x02, 0x01}, "1699/00"},   // into the next century
      {{0x75, 0x80, 0x02, 0x05}, "1880/85"},
      {{0x6A, 0x40, 0x02, 0xC8}, "1700/1900"},  // too far apart for two digits
      {{0x00, 0x03, 0x9E, 0x00}, "7 JUL"},      // a day and a month without a year
      {{0x00, 0x00, 0x00, 0x00}, ""},           // no date
      {{0x73, 0xA1, 0x96}, "5 MAR 1850"},       // a 3-byte ordinance date
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(GedcomDate(std::string_view(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size()), out))
        << c.text;
    EXPECT_EQ(out, c.text);
  }
  // Layouts with no GEDCOM form.
  const std::vector<std::vector<uint8_t>> none = {
      {0x00, 0x00, 0x14, 0x00},  // a day without month or year
      {0x73, 0xA7, 0x02, 0x00},  // an ordinance status (14) in an event date
      {0x73, 0xA2, 0x7E, 0x00},  // 31 February
      {0x00, 0x00, 0x00, 0x01},  // only a dual year
      {0x00, 0x01, 0x82, 0x00},  // a month alone
      {0x73, 0xAD, 0x02, 0x00},  // month 26: no month
  };
  for (const auto& b : none) {
    std::string out;
    EXPECT_FALSE(GedcomDate(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), out))
        << int(b[1]) << " " << int(b[2]);
  }
  // The encoder agrees with the table's bytes.
  const Date4 d = MakeDate4(1700, 0, 0, qual::None, 1);
  std::string out;
  ASSERT_TRUE(GedcomDate(DateBytes(d), out));
  EXPECT_EQ(out, "1700/01");
}

TEST(ExportGedcom, DeletedRecordsAndBrokenLinksAreLeftOutWithAWarning) {
  SetBuilder b;
  const int16_t smith = b.name("Smith");
  IndivRec husband = Person(smith, 'M');
  husband.OwnMrin = 1;
  b.indiv(husband);                // RIN 1
  IndivRec gone = Person(0, 'D');  // RIN 2: deleted
  b.indiv(gone);
  IndivRec child = Person(smith, 'F');  // RIN 3, child of 1 whose older sibling is the deleted 2
  child.ParentMrin = 1;
  child.NextOlder = 2;
  b.indiv(child);
  MarrRec m;
  m.Husband = 1;
  m.Wife = 2;  // the deleted one
  m.LastChild = 3;
  m.HusbNextMrin = 2;  // the deleted marriage
  b.marr(m);
  MarrRec deleted;  // MRIN 2, the head of the deleted chain
  deleted.Husband = 0;
  b.marr(deleted);
  const ExportResult r = ExportGedcom(b.done(2));
  EXPECT_EQ(r.people, 2);
  EXPECT_EQ(r.families, 1);
  EXPECT_FALSE(Has(r, "@I2@"));
  EXPECT_FALSE(Has(r, "@F2@"));
  EXPECT_TRUE(Has(r, "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I3@\n1 RIN 1\n"));
  EXPECT_TRUE(Has(r, "1 FAMS @F1@\n0 @I3@ INDI"));
  EXPECT_TRUE(Warned(r, "MRIN 1: WIFE RIN 2 is no individual"));
  EXPECT_TRUE(Warned(r, "MRIN 1: the chain of children reaches RIN 2"));
  EXPECT_TRUE(Warned(r, "RIN 1: the chain of marriages reaches MRIN 2"));
  EXPECT_EQ(r.text.substr(r.text.size() - 7), "0 TRLR\n");
}

TEST(ExportGedcom, TextsAreTrimmedAndConvertedFromThePcCharacterSet) {
  SetBuilder b;
  IndivRec r = Person(b.name("M\x81ller"), 'M');  // blank-padded to 17 bytes as the program writes it
  r.NameNo[1] = b.name("Jos\x82");
  r.NameNo[4] = b.name("Sir");
  r.BirthPlace = {b.name("K\x94ln"), 0,
                  b.name("Preu\xE1"
                         "en"),
                  0};                // an empty level between two
  r.BirthDate = MakeDate4(0, 0, 5);  // a day alone: no GEDCOM form
  std::copy_n("A-17 ", 5, r.IdNumber.begin());
  r.NotePtr = b.note(0, std::string("\x01"
                                    "\xC9\xCD\xBB \xB3 box\0",
                                    11));
  b.indiv(r);
  const FileSetImage img = b.done();
  const ExportResult out = ExportGedcom(img);
  EXPECT_TRUE(Has(out, "1 NAME José /Müller/\n2 GIVN José\n2 SURN Müller\n2 NSFX Sir\n1 SEX M\n"));
  EXPECT_TRUE(Has(out, "1 BIRT\n2 DATE (5)\n2 PLAC Köln, , Preußen\n"));
  EXPECT_TRUE(Warned(out, "RIN 1 BIRT: the date [00 00 16 00] has no GEDCOM form"));
  EXPECT_TRUE(Has(out, "1 REFN A-17\n1 RIN 1\n1 NOTE ╔═╗ │ box\n"));
  EXPECT_EQ(ExportGedcom(img).text, out.text) << "the same set gives the same text";

  const ExportResult ascii = ExportGedcom(img, {.ascii = true});
  EXPECT_TRUE(Has(ascii, "1 CHAR ASCII\n"));
  EXPECT_TRUE(Has(ascii, "1 NAME Jose /Muller/\n"));
  EXPECT_TRUE(Has(ascii, "2 PLAC Koln, , Preussen\n"));
  EXPECT_TRUE(Has(ascii, "1 NOTE +=+ | box\n"));
  EXPECT_TRUE(std::all_of(ascii.text.begin(), ascii.text.end(), [](char c) { return (c & 0x80) == 0; }));
  EXPECT_TRUE(Warned(ascii, "RIN 1 name: \"Müller\" written as \"Muller\""));
  EXPECT_TRUE(Warned(ascii, "RIN 1 note: \"╔═╗ │ box\" written as \"+=+ | box\""));
}

TEST(ExportGedcom, NoteChainsThatLoopOrLeaveTheFileAreWrittenUpToThere) {
  SetBuilder b;
  IndivRec looped = Person(b.name("Loop"), 'F');
  looped.NotePtr = 2;
  // The packed text runs on from one record into the next.
  b.note(3, std::string("\x01"
                        "first\0\0",
                        8) +
                std::string(245, 'x') + '\0');  // 2 -> 3
  b.note(2, std::string("\x00"
                        "second\0",
                        8));  // 3 -> 2: a loop
  b.indiv(looped);
  IndivRec outside = Person(b.name("Out"), 'M');
  outside.NotePtr = 40;
  b.indiv(outside);
  const ExportResult r = ExportGedcom(b.done());
  EXPECT_TRUE(Has(r, "1 NOTE first\n2 CONT " + std::string(80, 'x'))) << r.text;
  EXPECT_TRUE(Has(r, "x\n2 CONT second\n0 @I2@")) << r.text;
  EXPECT_TRUE(Warned(r, "RIN 1: the note chain runs in a loop at record 2"));
  EXPECT_TRUE(Warned(r, "RIN 2: the note chain leaves NOTES2.DAT at record 40"));
  EXPECT_TRUE(Has(r, "1 RIN 2\n0 TRLR\n"));
}

}  // namespace
}  // namespace kl::gedcom
