#pragma once
// The merge choices: for one field whose two values differ, list the difference
// and, in Merge mode, let the user document it, replace the Source #1 value with
// the Source #2 value, or leave it. Names and places can also be merged part by
// part through a second menu.
//
// Every routine takes the row of its window and the outcome of the pass (below).
// A Document choice makes documentation lines without replacing anything: the
// compare routines save a pass that made any line, so that it is never lost.
// Values are shown quoted; names and places are cut to 65 characters inside the quotes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paf/records.h"

namespace kl {

struct Run;

// Rooms of the documentation lists.
constexpr size_t kIndivDocRoom = 36;      // one pass of an individual compare
constexpr size_t kMarrDocRoom = 8;        // one pass of a marriage compare
constexpr size_t kPlaceLevelDocRoom = 4;  // the second menu of a place
constexpr size_t kNamePartDocRoom = 5;    // the second menu of a name

// A documentation list with a fixed room. A line that does not fit is refused:
// the first refusal of a list is reported through a counted warning, later ones
// are only counted, and nothing is ever stored beyond the room.
struct DocList {
  explicit DocList(size_t room_) : room(room_) {}
  std::vector<std::string> lines;  // entries 1..NDoc are lines[0..NDoc-1]
  size_t room;
  int16_t refused = 0;

  int16_t NDoc() const { return static_cast<int16_t>(lines.size()); }
  void clear() {
    lines.clear();
    refused = 0;
  }
};

// What one compare pass gathered, passed to every merge choice:
//   changed      set to 1 when a Source #1 value was replaced, -1 on Esc, else left;
//   doc          the documentation lines of the pass;
//   differences  every call appends its label and ", ";
//   changes      every replacement and every documented conflict appends its
//                text and ", ".
struct MergeOutcome {
  explicit MergeOutcome(size_t docRoom) : doc(docRoom) {}
  int16_t changed = 0;
  DocList doc;
  std::string differences, changes;
};

// Appends a line when the list has room; otherwise the refusal above.
void AddDocLine(Run& run, DocList& doc, std::string line);

// Result (out): 1 = replace (the caller replaces), -1 = Esc, 0 otherwise. Value1 and
// Value2 come back in their prepared form: cut at the first code 0, trimmed of
// blanks, quoted. No window when Source #2 has no value or in Compare mode.
void MergeChoice(Run& run, int16_t row, std::string_view label, std::string& value1, std::string& value2,
                 int16_t& result, MergeOutcome& out);

// MergeChoice on two values; on Replace, replace() puts the Source #2 value in and
// the outcome is changed, on Esc it is -1.
template <typename Replace>
void MergeValue(Run& run, int16_t row, std::string_view label, std::string value1, std::string value2,
                MergeOutcome& out, Replace replace) {
  int16_t result = 0;
  MergeChoice(run, row, label, value1, value2, result, out);
  if (result == 1) {
    replace();
    out.changed = 1;
  } else if (result == -1) {
    out.changed = -1;
  }
}

// Date1 (in/out) receives Date2 whole on a replacement.
void MergeDates4(Run& run, int16_t row, Date4& date1, const Date4& date2, std::string_view label, MergeOutcome& out);
void MergeDates3(Run& run, int16_t row, Date3& date1, const Date3& date2, std::string_view label, MergeOutcome& out);

// Ref1 and Ref2 are Source #1 name numbers; Ref1 (in/out) receives Ref2 on a replacement.
void MergeNames(Run& run, int16_t row, int16_t& ref1, int16_t ref2, std::string_view label, MergeOutcome& out);

// The five name numbers of Indiv1 (in/out) against Indiv2's (Source #1 numbers).
void MergeName2(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, MergeOutcome& out);

// The four levels of one place of Indiv1 (in/out) against Indiv2's.
void MergeBirthPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, MergeOutcome& out);
void MergeChristnPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, MergeOutcome& out);
void MergeDeathPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, MergeOutcome& out);
void MergeBurialPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, MergeOutcome& out);
void MergeMarriagePlace(Run& run, int16_t row, MarrRec& marr1, const MarrRec& marr2, MergeOutcome& out);

// Pure helpers shared with the compare routines.
// "\"" + text + "\"" where text is cut at its first code 0 and trimmed of blanks.
std::string QuotedValue(std::string_view text);
// "\"" + the first 65 characters of text + "\"".
std::string Quoted65(std::string_view text);

}  // namespace kl
