#include "merge/merge_choices.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/run.h"
#include "paf/dates.h"
#include "paf/names.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

namespace kl {

namespace {

// The widest line a centred window of DisplayWindow can hold: with 74 characters
// it runs from column 1 to 78 and its shadow fills column 79. A longer line (two
// quoted 65-character places, two double-dated qualified dates) would put the
// window off the screen, which ends the program; such lines are shown cut. The
// documentation lines keep the whole values.
constexpr size_t kWindowLine = 74;

// Line = the parts one after the other, cut to what a window shows; its room is
// kept from the question before.
void setShown(std::string& line, std::initializer_list<std::string_view> parts) {
  line.clear();
  for (std::string_view p : parts) line += p;
  if (line.size() > kWindowLine) line.resize(kWindowLine);
}

std::string joined(std::initializer_list<std::string_view> parts) {
  size_t n = 0;
  for (std::string_view p : parts) n += p.size();
  std::string s;
  s.reserve(n);
  for (std::string_view p : parts) s += p;
  return s;
}

// Text cut at its first code 0 and trimmed of blanks, in place.
void cutAndTrim(std::string& s) {
  s.resize(std::min(s.size(), s.find('\0')));
  const size_t b = s.find_last_not_of(' ');
  if (b == std::string::npos) {
    s.clear();
    return;
  }
  s.resize(b + 1);
  s.erase(0, s.find_first_not_of(' '));
}

// S = Quoted65(text), in the room S has.
void setQuoted65(std::string& s, std::string_view text) {
  text = text.substr(0, 65);
  s.clear();
  s.reserve(text.size() + 2);
  s += '"';
  s += text;
  s += '"';
}

void quote(std::string& s) {
  s.insert(0, 1, '"');
  s += '"';
}

bool mergeMode(const Run& run) { return run.settings.CompareMode != 1; }

// The lists of a pair grow item by item: room for a few items at once.
constexpr size_t kListRoom = 256;

void appendItem(std::string& list, std::string_view item) {
  if (list.capacity() < kListRoom) list.reserve(kListRoom);
  list += item;
  list += ", ";
}

// The two documentation lines of a whole value, Head + OldText and Joint + NewText,
// which are also one item of the changes.
void documentWhole(Run& run, MergeOutcome& out, std::string_view head, std::string_view oldText, std::string_view joint,
                   std::string_view newText) {
  std::string first = joined({head, oldText}), second = joined({joint, newText});
  if (out.changes.capacity() < kListRoom) out.changes.reserve(kListRoom);
  out.changes += first;
  appendItem(out.changes, second);
  AddDocLine(run, out.doc, std::move(first));
  AddDocLine(run, out.doc, std::move(second));
}

// What tells the place and name routines apart.
struct PartsMerge {
  const char* label;       // Differences item
  const char* title;       // information window title
  const char* documentAs;  // first documentation line of Document
  const char* replaceAs;   // first documentation line of Replace and of the second menu
  size_t minShown;         // the menu comes only when the quoted Source #2 value is longer
  std::array<std::string, 5> partLabels;
  size_t parts;  // 4 place levels, 5 name parts
  size_t privateRoom;
};

const PartsMerge kName{"Individual's Name",
                       " Individual's Name ",
                       "Conflicting Name: ",
                       "Name changed from; ",
                       3,
                       {"Last Name", "Name #1", "Name #2", "Name #3", "Title"},
                       5,
                       kNamePartDocRoom};

PartsMerge placeMerge(const char* label, const char* title, const char* documentAs, const char* replaceAs) {
  std::string l(label);
  return PartsMerge{
      label, title, documentAs, replaceAs, 8, {l + " #1", l + " #2", l + " #3", l + " #4", ""}, 4, kPlaceLevelDocRoom};
}

const PartsMerge kBirth =
    placeMerge("Birth Place", " Birth Place ", "Conflicting Birth Place: ", "Birth Place changed from; ");
const PartsMerge kChristening = placeMerge("Christening Place", " Christening Place ",
                                           "Conflicting Christening Place: ", "Christening Place changed from; ");
const PartsMerge kDeath =
    placeMerge("Death Place", " Death Place ", "Conflicting Death Place: ", "Death Place changed from; ");
const PartsMerge kBurial =
    placeMerge("Burial Place", " Burial Place ", "Conflicting Burial Place: ", "Burial Place changed from; ");
const PartsMerge kMarriage =
    placeMerge("Marriage Place", " Marriage Place ", "Conflicting Marriage Place: ", "Marriage Place changed from; ");

// The second menu: part by part, with bookkeeping of its own. The replacements are
// documented as one change of the whole value, the parts the user documented each by
// its own line, so that a Document choice here is not lost either.
template <size_t N, typename TextOf>
void mergeEachPart(Run& run, const PartsMerge& m, int16_t row, std::array<int16_t, N>& parts1,
                   const std::array<int16_t, N>& parts2, TextOf textOf, const std::string& oldText, MergeOutcome& out) {
  MergeOutcome own(m.privateRoom);
  std::vector<std::string> documented;
  int16_t outcome = 0;
  for (size_t k = 0; k < m.parts && k < N; ++k) {
    if (parts1[k] == parts2[k]) continue;
    own.changed = 0;
    const int16_t before = own.doc.NDoc();
    MergeNames(run, static_cast<int16_t>(row + 3), parts1[k], parts2[k], m.partLabels[k], own);
    if (own.changed == 0 && own.doc.NDoc() > before) documented.push_back(own.doc.lines.back());
    if (own.changed != 0) outcome = own.changed;
    if (own.changed == -1) break;
  }
  if (outcome == -1) {
    out.changed = -1;
    return;
  }
  if (outcome == 1) {
    documentWhole(run, out, m.replaceAs, oldText, " to ", Quoted65(textOf(parts1)));
    out.changed = 1;
  }
  for (std::string& line : documented) {
    out.changes += line + ", ";
    AddDocLine(run, out.doc, std::move(line));
  }
}

// The model of all place routines and of the name merge. Parts1 / Parts2 are the
// name numbers of the field (4 levels or 5 name parts); TextOf gives the shown text
// of a record's field from its numbers.
template <size_t N, typename TextOf>
void mergeParts(Run& run, const PartsMerge& m, int16_t row, std::array<int16_t, N>& parts1,
                const std::array<int16_t, N>& parts2, TextOf textOf, MergeOutcome& out) {
  appendItem(out.differences, m.label);
  std::string& oldText = run.merge.partsOld;
  std::string& newText = run.merge.partsNew;
  setQuoted65(oldText, textOf(parts1));
  setQuoted65(newText, textOf(parts2));
  if (newText.size() <= m.minShown || !mergeMode(run)) return;

  static constexpr std::string_view kMenu[] = {"Document;  Source #1 is different from Source #2",
                                               "Replace;  Source #1 with Source #2", "2nd Menu, Each name seperately ",
                                               "No change or Documentation "};
  const HelpFileFor help(run, kMergeHelp);
  std::vector<std::string>& info = run.merge.partsInfo.lines;
  info.resize(2);
  setShown(info[0], {" Source #1: ", oldText});
  setShown(info[1], {" Source #2: ", newText});
  DisplayWindow(run, row, m.title, info, "", 0);
  const int16_t choice = DisplayWindow(run, static_cast<int16_t>(row + 3), "", kMenu, " Press d/r/n/2/<ESC>", 2);
  switch (choice) {
    case -1: out.changed = -1; break;
    case 1: documentWhole(run, out, m.documentAs, oldText, " vs. ", newText); break;
    case 2:
      parts1 = parts2;
      out.changed = 1;
      documentWhole(run, out, m.replaceAs, oldText, " to ", newText);
      break;
    case 3: mergeEachPart(run, m, row, parts1, parts2, textOf, oldText, out); break;
    default: break;
  }
  RestoreScreen(run);  // the information window
}

template <typename Date, typename TextOf>
void mergeDate(Run& run, int16_t row, Date& date1, const Date& date2, std::string_view label, TextOf textOf,
               MergeOutcome& out) {
  MergeValue(run, row, label, textOf(date1), textOf(date2), out, [&] { date1 = date2; });
}

auto placeOf(Run& run) {
  return [&run](const Place& p) { return PlaceText(run, p); };
}

}  // namespace

std::string QuotedValue(std::string_view text) {
  std::string s(text);
  cutAndTrim(s);
  quote(s);
  return s;
}

std::string Quoted65(std::string_view text) {
  std::string s;
  setQuoted65(s, text);
  return s;
}

void AddDocLine(Run& run, DocList& doc, std::string line) {
  if (doc.lines.size() < doc.room) {
    // A pass makes a few lines: room for them at the first.
    if (doc.lines.capacity() == 0) doc.lines.reserve(std::min<size_t>(doc.room, 8));
    doc.lines.push_back(std::move(line));
    return;
  }
  if (doc.refused < INT16_MAX) ++doc.refused;
  if (doc.refused == 1)
    DisplayWarning(run, 15,
                   "The documentation list is full (" + std::to_string(doc.room) +
                       " lines); this line and any further ones of this comparison are not kept: " + line);
}

void MergeChoice(Run& run, int16_t row, std::string_view label, std::string& value1, std::string& value2,
                 int16_t& result, MergeOutcome& out) {
  Trace t(run, "MergeChoice");
  appendItem(out.differences, label);
  cutAndTrim(value1);
  quote(value1);
  cutAndTrim(value2);
  quote(value2);
  result = 0;
  if (value2.size() <= 2 || !mergeMode(run)) return;
  const HelpFileFor help(run, kMergeHelp);
  MergeState::WindowText& w = run.merge.valueMenu;
  w.title.clear();
  w.title.append(" Merge ").append(label).append(" Information ");
  w.lines.resize(2);
  setShown(w.lines[0], {"Document ", value1, " is different from ", value2, " "});
  setShown(w.lines[1], {"Replace ", value1, " with ", value2, " "});
  const std::string_view menu[] = {w.lines[0], w.lines[1], "No change or Documentation "};
  const int16_t choice = DisplayWindow(run, row, w.title, menu, "  d/r/[n]/<ESC>  ", 2);
  if (choice == -1) {
    result = -1;
  } else if (choice == 1) {
    // A documented conflict is a change of the notes: it is logged with the out.changes.
    std::string line = joined({"Conflicting ", label, "; ", value1, " vs. ", value2});
    appendItem(out.changes, line);
    AddDocLine(run, out.doc, std::move(line));
  } else if (choice == 2) {
    std::string line = joined({label, " Changed from ", value1, " to ", value2});
    appendItem(out.changes, line);
    AddDocLine(run, out.doc, std::move(line));
    result = 1;
  }
}

void MergeDates4(Run& run, int16_t row, Date4& date1, const Date4& date2, std::string_view label, MergeOutcome& out) {
  Trace t(run, "MergeDates4");
  auto text = [&run](const Date4& d) {
    int16_t year = 0;
    return DATE4(run, DateBytes(d), year);
  };
  mergeDate(run, row, date1, date2, label, text, out);
}

void MergeDates3(Run& run, int16_t row, Date3& date1, const Date3& date2, std::string_view label, MergeOutcome& out) {
  Trace t(run, "MergeDates3");
  auto text = [&run](const Date3& d) { return DATE3(run, DateBytes(d)); };
  mergeDate(run, row, date1, date2, label, text, out);
}

void MergeNames(Run& run, int16_t row, int16_t& ref1, int16_t ref2, std::string_view label, MergeOutcome& out) {
  Trace t(run, "MergeNames");
  MergeValue(run, row, label, NameTableEntry(run, ref1), NameTableEntry(run, ref2), out, [&] { ref1 = ref2; });
}

void MergeName2(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, MergeOutcome& out) {
  Trace t(run, "MergeName2");
  auto text = [&run](const std::array<int16_t, 5>& names) {
    IndivRec r;
    r.NameNo = names;
    return IndivName(run, r, 1);
  };
  mergeParts(run, kName, row, indiv1.NameNo, indiv2.NameNo, text, out);
}

void MergeBirthPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, MergeOutcome& out) {
  Trace t(run, "MergeBirthPlace");
  mergeParts(run, kBirth, row, indiv1.BirthPlace, indiv2.BirthPlace, placeOf(run), out);
}

void MergeChristnPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, MergeOutcome& out) {
  Trace t(run, "MergeChristnPlace");
  mergeParts(run, kChristening, row, indiv1.ChrPlace, indiv2.ChrPlace, placeOf(run), out);
}

void MergeDeathPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, MergeOutcome& out) {
  Trace t(run, "MergeDeathPlace");
  mergeParts(run, kDeath, row, indiv1.DeathPlace, indiv2.DeathPlace, placeOf(run), out);
}

void MergeBurialPlace(Run& run, int16_t row, IndivRec& indiv1, const IndivRec& indiv2, MergeOutcome& out) {
  Trace t(run, "MergeBurialPlace");
  mergeParts(run, kBurial, row, indiv1.BurialPlace, indiv2.BurialPlace, placeOf(run), out);
}

void MergeMarriagePlace(Run& run, int16_t row, MarrRec& marr1, const MarrRec& marr2, MergeOutcome& out) {
  Trace t(run, "MergeMarriagePlace");
  mergeParts(run, kMarriage, row, marr1.MarrPlace, marr2.MarrPlace, placeOf(run), out);
}

}  // namespace kl
