#pragma once
// The GEDCOM 5.5 subset that pafmake reads, parsed into a plain in-memory model.
// Texts in the model are PC (code page 437) bytes, already cut to the widths of
// the data files; dates are decoded into their parts but not yet packed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kl::ged {

// Widths of the texts in the data files.
constexpr size_t kNameWidth = 16;            // a name, place level or temple (what the name table keeps)
constexpr size_t kIdWidth = 10;              // ID #
constexpr size_t kTitleWidth = 80;           // report title
constexpr size_t kSubmitterWidth = 41;       // submitter's name and the first three further lines
constexpr size_t kSubmitterShortWidth = 26;  // the last two further lines

// Collects the warnings and errors of one input file, each naming its line.
// Both are given back in the order of their lines (those about the whole file
// last), whatever the order in which the reading found them.
class Diagnostics {
 public:
  explicit Diagnostics(std::string fileName) : file_(std::move(fileName)) {}
  // `kind` groups warnings of one sort so that a large file does not flood the output.
  void warn(int line, const std::string& kind, const std::string& text);
  void error(int line, const std::string& text);

  bool failed() const { return !errors_.empty(); }
  std::vector<std::string> errors() const;
  // The warnings, at most `perKind` of each kind, followed by a count of the rest.
  std::vector<std::string> warnings(size_t perKind) const;
  size_t warningCount() const { return warnings_.size(); }

 private:
  std::string where(int line) const;
  std::string file_;
  struct Entry {
    int line;
    std::string kind, text;
  };
  static std::vector<Entry> inLineOrder(std::vector<Entry> entries);
  std::vector<Entry> warnings_;
  std::vector<Entry> errors_;
};

// A date as a DATE line gives it. Qualifier: 0 before, 1 about, 2 none, 3 after.
struct DateValue {
  bool present = false;
  int year = 0, month = 0, day = 0, qualifier = 2, dual = 0;
  int status = 0;  // ordinance status code 13..24 instead of a date (ordinances only)
};

enum class DateParse { Ok, Unsupported, Malformed };
// Reads the value of a DATE line. Ordinance fields also take the status words.
// On Unsupported or Malformed, `problem` says why.
DateParse ParseDate(std::string_view text, bool ordinance, DateValue& out, std::string& problem);
// The ordinance status code of a STAT word (SUBMITTED, BIC, DNS/CAN, ...), 0 if none.
int StatusCode(std::string_view word);

struct Ref {
  std::string xref;
  int line = 0;
};

struct Event {
  DateValue date;
  std::array<std::string, 4> place;  // levels 1 to 4
};

struct Ordinance {
  DateValue date;
  std::string temple;
};

enum EventIndex { kBirth, kChristening, kDeath, kBurial };
enum OrdinanceIndex { kBaptism, kEndowment, kSealParents };

struct Person {
  std::string xref;
  int line = 0;
  bool deleted = false;             // _DEL: a deleted record in the chain of deleted individuals
  int rin = 0;                      // _RIN: the record number asked for, 0 = next free one
  std::array<std::string, 5> name;  // surname, given names 1 to 3, title
  char sex = 'U';
  std::array<Event, 4> events;
  std::array<Ordinance, 3> ordinances;
  std::string id;
  std::vector<std::string> noteLines;
  std::vector<Ref> fams, famc;
};

struct Family {
  std::string xref;
  int line = 0;
  bool deleted = false;  // _DEL
  int mrin = 0;          // _MRIN
  Ref husband, wife;
  std::vector<Ref> children;  // oldest first
  Event marriage;
  Ordinance sealing;
  char divorced = ' ';
};

// A `0 _FREE [n]` record: n free note records at this point of the note file.
struct FreeNotes {
  int line = 0;
  int count = 1;
};

struct Record {
  enum Kind { kPerson, kFamily, kFree } kind;
  size_t index;
};

struct Model {
  std::string title;
  std::string submitter;
  std::array<std::string, 5> submitterLines;
  std::vector<Person> people;
  std::vector<Family> families;
  std::vector<FreeNotes> freeNotes;
  std::vector<Record> order;  // every record above in file order
  std::map<std::string, size_t> personByXref, familyByXref;
};

// Parses a whole GEDCOM text. Problems go to `diag`; the model is complete only
// when diag.failed() is false.
// KeepRin: RIN lines of INDI and FAM records give the record numbers (as _RIN and
// _MRIN do), so that a file written from a data-file set comes back to the same numbers.
void ReadGedcom(std::string_view text, Model& model, Diagnostics& diag, bool keepRin = false);

}  // namespace kl::ged
