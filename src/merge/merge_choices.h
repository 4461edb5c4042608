#pragma once
// The merge choices: for one field whose two values differ, list the difference
// and, in Merge mode, let the user document it, replace the Source #1 value with
// the Source #2 value, or leave it. Names and places can also be merged part by
// part through a second menu.
//
// Every routine takes the caller's bookkeeping:
//   Row          the screen row of its window;
//   Changed      set to 1 when a Source #1 value was replaced, -1 on Esc, else left;
//   Doc          the documentation lines of the pass (NDoc = Doc.NDoc());
//   Differences  every call appends its label and ", ";
//   Changes      every replacement and every documented conflict appends its
//                text and ", ".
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
constexpr size_t kIndivDocRoom = 36;     // one pass of an individual compare
constexpr size_t kMarrDocRoom = 8;       // one pass of a marriage compare
constexpr size_t kPlaceLevelDocRoom = 4; // the second menu of a place
constexpr size_t kNamePartDocRoom = 5;   // the second menu of a name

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

// Appends a line when the list has room; otherwise the refusal above.
void AddDocLine(Run& run, DocList& doc, std::string line);

// Result (out): 1 = replace (the caller replaces), -1 = Esc, 0 otherwise. Value1 and
// Value2 come back in their prepared form: cut at the first code 0, trimmed of
// blanks, quoted. No window when Source #2 has no value or in Compare mode.
void MergeChoice(Run& run, int16_t row, std::string_view label, std::string& value1, std::string& value2,
                 int16_t& result, DocList& doc, std::string& differences, std::string& changes);

// Date1 (in/out) receives Date2 whole on a replacement.
void MergeDates4(Run& run, int16_t row, Date4& date1, const Date4& date2, std::string_view label,
                 int16_t& changed, DocList& doc, std::string& differences, std::string& changes);
void MergeDates3(Run& run, int16_t row, Date3& date1, const Date3& date2, std::string_view label,
                 int16_t& changed, DocList& doc, std::string& differences, std::string& changes);

// Ref1 and Ref2 are Source #1 name numbers; Ref1 (in/out) receives Ref2 on a replacement.
void MergeNames(Run& run, int16_t row, int16_t& ref1, int16_t ref2, std::string_view label, int16_t& changed,
                DocList& doc, std::string& differences, std::string& changes);

// The five name numbers of Indiv1 (in/out) against Indiv2's (Source #1 numbers).
void MergeName2(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, int16_t& changed, DocList& doc,
                std::string& differences, std::string& changes);

// The four levels of one place of Indiv1 (in/out) against Indiv2's.
void MergeBirthPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, int16_t& changed,
                     DocList& doc, std::string& differences, std::string& changes);
void MergeChristnPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, int16_t& changed,
                       DocList& doc, std::string& differences, std::string& changes);
void MergeDeathPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, int16_t& changed,
                     DocList& doc, std::string& differences, std::string& changes);
void MergeBurialPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, int16_t& changed,
                      DocList& doc, std::string& differences, std::string& changes);
void MergeMarriagePlace(Run& run, int16_t row, MarrRec& marr1, const MarrRec& marr2, int16_t& changed,
                        DocList& doc, std::string& differences, std::string& changes);

// Pure helpers shared with the compare routines.
// "\"" + text + "\"" where text is cut at its first code 0 and trimmed of blanks.
std::string QuotedValue(std::string_view text);
// "\"" + the first 65 characters of text + "\"".
std::string Quoted65(std::string_view text);

}  // namespace kl
