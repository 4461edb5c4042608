#include "runctl/restart.h"

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/files.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "runctl/config.h"
#include "runctl/paths.h"
#include "ui/dialogs.h"

namespace kl {

namespace {

// Labels of the state part, as written (the reader compares them with their case).
constexpr std::string_view kFirstDeleted = "FirstDeleted%(i) #";
constexpr std::string_view kNameCross = "NameCross(i) #";
constexpr std::string_view kIndivCmpd = "IndivCmpd(i) #";
constexpr std::string_view kIndiv1To2Ptr = "Indiv1To2Ptr(i) #";
constexpr std::string_view kMarrCmpd = "MarrCmpd(i) #";
constexpr std::string_view kMarrCross = "MarrCross(i) #";
constexpr std::string_view kNumStack = "NumStack #";
constexpr std::string_view kVersionKey = "Version$";
// The last line of the layout: a check sum of every state line before it. A file that
// has it is whole and unchanged; an older file without it must at least reach the
// stack, its last part.
constexpr std::string_view kChecksumKey = "StateChecksum";
// The first line of the state part in files that end with the check sum: such a file
// without its check sum was cut short.
constexpr std::string_view kLayoutKey = "RestartLayout";
constexpr int16_t kLayout = 2;

// The one-value lines of the state part, in the order they are written. The reader
// takes them in any order.
enum class LineKind {
  Layout,       // kLayout
  Text,         // stored as it is read
  Version,      // kRestartVersion; another is shown
  Number,       // stored as it is read
  Count1,       // a record count of Source #1: read and compared with the headers, never stored
  Count2,       // the same for Source #2, which is never written: it must match
  Retired,      // a value nothing keeps any more: written as 0 so the layout stays, passed over when read
  DefaultFile,  // the caller's configuration file name
};

struct StateLine {
  std::string_view label;
  LineKind kind;
  int16_t& (*number)(Run&) = nullptr;    // Number, Count1, Count2
  std::string& (*text)(Run&) = nullptr;  // Text
  bool written = true;                   // false: only older files hold it
};

constexpr StateLine Num(std::string_view label, int16_t& (*f)(Run&), LineKind kind = LineKind::Number) {
  return {label, kind, f, nullptr};
}
constexpr StateLine Text(std::string_view label, std::string& (*f)(Run&)) {
  return {label, LineKind::Text, nullptr, f};
}
constexpr StateLine OlderNum(std::string_view label, int16_t& (*f)(Run&)) {
  return {label, LineKind::Number, f, nullptr, false};
}

constexpr std::string_view kTitle1Key = "Title1$";

constexpr StateLine kStateLines[] = {
    {kLayoutKey, LineKind::Layout},
    Text(kTitle1Key, [](Run& r) -> std::string& { return r.paf.Title1; }),
    Text("Submitter1$", [](Run& r) -> std::string& { return r.paf.Submitter1; }),
    Text("Title2$", [](Run& r) -> std::string& { return r.paf.Title2; }),
    Text("Submitter2$", [](Run& r) -> std::string& { return r.paf.Submitter2; }),
    Num("NumIndivCompared1", [](Run& r) -> int16_t& { return r.counters.NumIndivCompared1; }),
    Num("NumMarrCompared1", [](Run& r) -> int16_t& { return r.counters.NumMarrCompared1; }),
    Num("NumNoteCompared1", [](Run& r) -> int16_t& { return r.counters.NumNoteCompared1; }),
    Num("NumIndivCompared2", [](Run& r) -> int16_t& { return r.counters.NumIndivCompared2; }),
    Num("NumMarrCompared2", [](Run& r) -> int16_t& { return r.counters.NumMarrCompared2; }),
    Num("NumNoteCompared2", [](Run& r) -> int16_t& { return r.counters.NumNoteCompared2; }),
    {kVersionKey, LineKind::Version},
    Num("Aut0", [](Run& r) -> int16_t& { return r.merge.Aut0; }),
    Num(
        "NumNames1", [](Run& r) -> int16_t& { return r.paf.NumNames1; }, LineKind::Count1),
    Num(
        "NumIndiv1", [](Run& r) -> int16_t& { return r.paf.NumIndiv1; }, LineKind::Count1),
    Num(
        "NumMarr1", [](Run& r) -> int16_t& { return r.paf.NumMarr1; }, LineKind::Count1),
    Num(
        "NumNote1", [](Run& r) -> int16_t& { return r.paf.NumNote1; }, LineKind::Count1),
    {"ANote", LineKind::Retired},
    Num(
        "NumNames2", [](Run& r) -> int16_t& { return r.paf.NumNames2; }, LineKind::Count2),
    Num(
        "NumIndiv2", [](Run& r) -> int16_t& { return r.paf.NumIndiv2; }, LineKind::Count2),
    Num(
        "NumMarr2", [](Run& r) -> int16_t& { return r.paf.NumMarr2; }, LineKind::Count2),
    Num(
        "NumNote2", [](Run& r) -> int16_t& { return r.paf.NumNote2; }, LineKind::Count2),
    Num("RINChangeCtr", [](Run& r) -> int16_t& { return r.counters.RINChangeCtr; }),
    Num("MRINChangeCtr", [](Run& r) -> int16_t& { return r.counters.MRINChangeCtr; }),
    Num("NameAddedCtr", [](Run& r) -> int16_t& { return r.counters.NameAddedCtr; }),
    Num("RINAddedCtr", [](Run& r) -> int16_t& { return r.counters.RINAddedCtr; }),
    Num("MRINAddedCtr", [](Run& r) -> int16_t& { return r.counters.MRINAddedCtr; }),
    Num("NoteAddedCtr", [](Run& r) -> int16_t& { return r.counters.NoteAddedCtr; }),
    Num("NPush", [](Run& r) -> int16_t& { return r.match.NPush; }),
    // The decisions file: its counts, whether its answers are used, and where this
    // run's own answers begin in it.
    Num("DecisionsAsked", [](Run& r) -> int16_t& { return r.counters.DecisionsAsked; }),
    Num("DecisionsRemembered", [](Run& r) -> int16_t& { return r.counters.DecisionsRemembered; }),
    Num("DecisionsUse", [](Run& r) -> int16_t& { return r.match.decisions.Use; }),
    Num("DecisionsFrom", [](Run& r) -> int16_t& { return r.match.decisions.From; }),
    {"DefaultFile$", LineKind::DefaultFile},
    Num("XError", [](Run& r) -> int16_t& { return r.counters.XError; }),
    Num("Warning", [](Run& r) -> int16_t& { return r.counters.Warning; }),
    OlderNum("PrintFamily", [](Run& r) -> int16_t& { return r.settings.PrintFamily; }),
    OlderNum("DocInNotes", [](Run& r) -> int16_t& { return r.settings.DocInNotes; }),
};

constexpr size_t kStateLineCount = std::size(kStateLines);

const StateLine* FindStateLine(std::string_view key) {
  for (const StateLine& l : kStateLines)
    if (l.label == key) return &l;
  return nullptr;
}

size_t IndexOf(const StateLine& l) { return static_cast<size_t>(&l - kStateLines); }

// The accessors only read here: the writer and the checks take the run as const.
int16_t NumberOf(const Run& run, const StateLine& l) { return l.number(const_cast<Run&>(run)); }
const std::string& TextOf(const Run& run, const StateLine& l) { return l.text(const_cast<Run&>(run)); }

std::string PairLine(int32_t a, int32_t b) { return PrintZones(LogNum(a), LogNum(b)); }

// FNV-1a over the state lines, each followed by one line feed, so that the sum does
// not depend on the line ends (the reader takes LF as well as CR LF). Empty lines are
// left out: the reader passes over them.
class StateHash {
 public:
  void add(std::string_view line) {
    if (line.empty()) return;
    for (char c : line) mix(static_cast<uint8_t>(c));
    mix('\n');
  }
  uint32_t value() const { return h_; }

 private:
  void mix(uint8_t b) { h_ = (h_ ^ b) * 16777619u; }
  uint32_t h_ = 2166136261u;
};

std::string HexSum(uint32_t v) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
  return s;
}

// The lines of the state part, each added to the check sum as it is read.
class LineSource {
 public:
  explicit LineSource(std::istream& in) : in_(in) {}
  bool next(std::string& line) {
    if (!ReadDefLine(in_, line)) return false;
    hash_.add(line);
    return true;
  }
  // The sum of the lines before the last one read.
  uint32_t sumBeforeLast() const { return before_; }
  void mark() { before_ = hash_.value(); }

 private:
  std::istream& in_;
  StateHash hash_;
  uint32_t before_ = 2166136261u;
};

// The table and stack lines: numbers one after the other, separated by blanks, commas
// and line ends.
class NumberReader {
 public:
  explicit NumberReader(LineSource& in) : in_(in) {}

  // False at the end of the file or on a token that is not a number (Why says which).
  bool next(int32_t& value, std::string& why) {
    while (tokens_.empty()) {
      std::string line;
      in_.mark();
      if (!in_.next(line)) {
        why = "the file ends inside a table";
        return false;
      }
      split(line);
    }
    std::string t = std::move(tokens_.front());
    tokens_.pop_front();
    const char c = t[0];
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.')) {
      why = "\"" + t.substr(0, 20) + "\" is not a number";
      return false;
    }
    DefNumber n = ReadDefNumber(t);
    if (n.clamped) {
      why = t.substr(0, 20) + " is out of range";
      return false;
    }
    value = n.value;
    return true;
  }
  // The rest of a table's last line is not a label: drop what is left of it.
  void endTable() { tokens_.clear(); }

 private:
  void split(const std::string& line) {
    std::string cur;
    for (char c : line) {
      if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
        if (!cur.empty()) tokens_.push_back(std::move(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) tokens_.push_back(std::move(cur));
  }

  LineSource& in_;
  std::deque<std::string> tokens_;
};

struct PairTable {
  bool seen = false;
  std::vector<std::pair<int32_t, int16_t>> pairs;  // index 1.. and value
  int16_t entry0 = 0;                              // the value of the closing pair
};

// Everything the state part holds, read and checked before any of it is stored.
struct Recalled {
  std::vector<std::pair<const StateLine*, std::string>> texts;  // Text and DefaultFile
  std::vector<std::pair<const StateLine*, int16_t>> numbers;
  std::array<std::optional<int16_t>, kStateLineCount> counts;  // by the line's place
  std::optional<std::array<int16_t, 8>> firstDeleted;          // files 1..8
  std::optional<std::vector<int16_t>> nameCross;               // entries 1..n
  PairTable indivCmpd, indiv1To2Ptr, marrCmpd;
  PairTable marrCross;                           // older files have none: only the stack's families count as pushed
  std::optional<std::vector<FamilyPair>> stack;  // entries 1..n

  bool versionDiffers = false;
  bool checksumSeen = false;
  int16_t layout = 1;        // 1: the older layout, without check sum
  std::string unknownLabel;  // reading stopped here
  std::string refusal;       // damaged, or does not fit the tables
};

struct Limits {
  int32_t nameCross, indivCmpd, indiv1To2Ptr, marrCmpd, stack;
};

Limits LimitsOf(const Run& run) {
  const MatchState& m = run.match;
  return Limits{static_cast<int32_t>(run.paf.NameCross.size()) - 1, m.IndivCmpd.Last(), m.Indiv1To2Ptr.Last(),
                m.MarrCmpd.Last(), m.StackCapacity()};
}

std::string TooLarge(std::string_view what, int32_t n, int32_t last) {
  return std::string(what) + " needs entry" + NumText(n) + ", the table ends at" + NumText(last);
}

// Pairs until one whose index is 0 or less. ValueLast: the largest record number a
// value may name (kDeclined aside), or -1 when values are not checked.
bool ReadPairs(NumberReader& r, std::string_view label, int32_t last, int32_t valueLast, PairTable* into,
               std::string& why) {
  int32_t count = 0;
  for (;;) {
    int32_t index = 0, value = 0;
    if (!r.next(index, why) || !r.next(value, why)) {
      why = std::string(label) + ": " + why;
      return false;
    }
    if (index <= 0) {
      if (into) into->entry0 = static_cast<int16_t>(value);
      break;
    }
    if (into) {
      if (index > last) {
        why = TooLarge(label, index, last);
        return false;
      }
      if (valueLast >= 0 && value != kDeclined && (value > valueLast || value < -valueLast)) {
        why = std::string(label) + " entry" + NumText(index) + " names record" + NumText(value) + ", beyond the tables";
        return false;
      }
      if (++count > last) {
        why = std::string(label) + " holds more pairs than the table has entries";
        return false;
      }
      into->pairs.emplace_back(index, static_cast<int16_t>(value));
    } else if (++count > 32767) {
      why = std::string(label) + " does not end";
      return false;
    }
  }
  r.endTable();
  if (into) into->seen = true;
  return true;
}

Recalled ReadState(const Run& run, std::istream& file) {
  Recalled s;
  const Limits lim = LimitsOf(run);
  LineSource lines(file);
  NumberReader numbers(lines);
  std::string line, key, value;
  auto refuse = [&s](std::string why) {
    s.refusal = std::move(why);
    return s;
  };
  for (;;) {
    lines.mark();
    if (!lines.next(line)) break;
    SplitDefLine(line, key, value);
    if (key == "Blank Line") continue;
    if (key == kChecksumKey) {
      if (value != HexSum(lines.sumBeforeLast()))
        return refuse("the restart file has been changed or damaged (its check sum does not match)");
      s.checksumSeen = true;
      break;  // nothing after it belongs to the state
    }
    if (const StateLine* l = FindStateLine(key)) {
      switch (l->kind) {
        case LineKind::Layout: s.layout = ReadDefNumber(value).value; break;
        case LineKind::Text:
        case LineKind::DefaultFile: s.texts.emplace_back(l, value); break;
        case LineKind::Version:
          if (value != kRestartVersion) s.versionDiffers = true;
          break;
        case LineKind::Number: s.numbers.emplace_back(l, ReadDefNumber(value).value); break;
        case LineKind::Count1:
        case LineKind::Count2: s.counts[IndexOf(*l)] = ReadDefNumber(value).value; break;
        case LineKind::Retired: break;
      }
    } else if (key == kFirstDeleted) {
      std::array<int16_t, 8> fd{};
      for (int16_t& v : fd) {
        int32_t n = 0;
        std::string why;
        if (!numbers.next(n, why)) return refuse(std::string(kFirstDeleted) + ": " + why);
        v = static_cast<int16_t>(n);
      }
      numbers.endTable();
      s.firstDeleted = fd;
    } else if (key == kNameCross) {
      const int32_t n = ReadDefNumber(value).value;
      if (n < 0) return refuse(std::string(kNameCross) + ": a negative count");
      if (n > lim.nameCross) return refuse(TooLarge(kNameCross, n, lim.nameCross));
      std::vector<int16_t> cross;
      cross.reserve(static_cast<size_t>(n));
      for (int32_t i = 1; i <= n; ++i) {
        int32_t v = 0;
        std::string why;
        if (!numbers.next(v, why)) return refuse(std::string(kNameCross) + ": " + why);
        if (v < 0 || v > lim.nameCross)
          return refuse(std::string(kNameCross) + " entry" + NumText(i) + " names name" + NumText(v) +
                        ", beyond the name table");
        cross.push_back(static_cast<int16_t>(v));
      }
      numbers.endTable();
      s.nameCross = std::move(cross);
    } else if (key == kIndivCmpd || key == kIndiv1To2Ptr || key == kMarrCmpd || key == kMarrCross) {
      std::string why;
      bool ok = key == kIndivCmpd      ? ReadPairs(numbers, key, lim.indivCmpd, lim.indiv1To2Ptr, &s.indivCmpd, why)
                : key == kIndiv1To2Ptr ? ReadPairs(numbers, key, lim.indiv1To2Ptr, lim.indivCmpd, &s.indiv1To2Ptr, why)
                : key == kMarrCmpd     ? ReadPairs(numbers, key, lim.marrCmpd, -1, &s.marrCmpd, why)
                                       : ReadPairs(numbers, key, lim.marrCmpd, -1, &s.marrCross, why);
      if (!ok) return refuse(why);
    } else if (key == kNumStack) {
      const int32_t n = ReadDefNumber(value).value;
      if (n < 0) return refuse(std::string(kNumStack) + ": a negative count");
      if (n > lim.stack) return refuse(TooLarge("The family-line stack", n, lim.stack));
      std::vector<FamilyPair> stack;
      stack.reserve(static_cast<size_t>(n));
      for (int32_t i = 1; i <= n; ++i) {
        int32_t m1 = 0, m2 = 0;
        std::string why;
        if (!numbers.next(m1, why) || !numbers.next(m2, why)) return refuse(std::string(kNumStack) + ": " + why);
        if (m2 < 0 || m2 > lim.marrCmpd)
          return refuse("Stack entry" + NumText(i) + " names Source #2 MRIN" + NumText(m2) + ", beyond the tables");
        stack.push_back(FamilyPair{static_cast<int16_t>(m1), static_cast<int16_t>(m2)});
      }
      numbers.endTable();
      s.stack = std::move(stack);
    } else {
      s.unknownLabel = key;
      return s;
    }
  }
  // Without its check sum the file is of the older layout, or it was cut short: it must
  // at least hold the stack, which that layout writes last.
  if (!s.checksumSeen && s.layout >= kLayout)
    return refuse("the restart file ends early (its closing check sum is missing): it was not written to its end");
  if (!s.checksumSeen && !s.stack)
    return refuse("the restart file ends early (it has no family-line stack): it was not written to its end");
  return s;
}

// The state part must belong to these data files: Source #2 is never written, so its
// counts stay as they were saved; Source #1 keeps its title.
std::string ForeignPair(const Run& run, const Recalled& s) {
  std::string why;
  auto add = [&why](const std::string& t) {
    if (!why.empty()) why += "; ";
    why += t;
  };
  for (const StateLine& l : kStateLines)
    if (const auto& saved = s.counts[IndexOf(l)]; l.kind == LineKind::Count2 && saved && NumberOf(run, l) != *saved)
      add(std::string(l.label) + NumText(NumberOf(run, l)) + ", restart file" + NumText(*saved));
  for (const auto& [l, v] : s.texts)
    if (l->label == kTitle1Key && v != run.paf.Title1)
      add("Source #1 is titled \"" + run.paf.Title1 + "\", the restart file names \"" + v + "\"");
  return why;
}

void StorePairs(RecordTable& table, const PairTable& t) {
  if (!t.seen) return;
  for (const auto& [index, value] : t.pairs) table.Set(index, value);
  table.Set(0, t.entry0);
}

// Data files with fewer records than the restart file counted are not the files the run
// was working on (restored from an older back-up, or made afresh): the restored tables
// would name records that are not there, and adding to them would link people wrongly.
std::string OlderFiles(const Run& run, const Recalled& s) {
  std::string which;
  for (const StateLine& l : kStateLines)
    if (const auto& saved = s.counts[IndexOf(l)]; saved && NumberOf(run, l) < *saved) {
      if (!which.empty()) which += "; ";
      which += std::string(l.label) + NumText(NumberOf(run, l)) + ", restart file" + NumText(*saved);
    }
  return which;
}

// The counts of the headers are kept: the restart file may have been written before
// families that have since changed the files (a debug-mode save before every family).
std::string CountDifferences(const Run& run, const Recalled& s) {
  std::string diffs;
  auto add = [&diffs](std::string_view name, int16_t files, int16_t saved) {
    if (files == saved) return;
    if (!diffs.empty()) diffs += "; ";
    diffs += std::string(name) + NumText(files) + ", restart file" + NumText(saved);
  };
  for (const StateLine& l : kStateLines)
    if (const auto& saved = s.counts[IndexOf(l)]) add(l.label, NumberOf(run, l), *saved);
  if (s.firstDeleted)
    for (int f = kMarr1; f <= kNames2; ++f)
      add("FirstDeleted(" + std::to_string(f) + ")", run.paf.FirstDeleted[static_cast<size_t>(f)],
          (*s.firstDeleted)[static_cast<size_t>(f - 1)]);
  if (diffs.empty()) return {};
  return "The data files differ from the restart file (" + diffs +
         "). The counts of the data files are kept; families done after the restart file was saved may be "
         "met again. ";
}

}  // namespace

std::vector<std::string> RestartFileLines(const Run& run, std::string_view restartFile, std::string_view defaultFile,
                                          int16_t startRin1, int16_t startRin2, std::string_view dirct,
                                          std::string_view vetckPath) {
  std::vector<std::string> out = SettingsBlockLines(run.settings, startRin1, startRin2, dirct, vetckPath, restartFile);
  const size_t stateFrom = out.empty() ? 0 : out.size() - 1;
  auto text = [&out](std::string_view k, std::string_view v) { out.push_back(std::string(k) + " =" + std::string(v)); };
  auto number = [&out](std::string_view k, int32_t v) { out.push_back(std::string(k) + " =" + LogNum(v)); };
  const PafState& p = run.paf;
  const MatchState& m = run.match;

  for (const StateLine& l : kStateLines) {
    if (!l.written) continue;
    switch (l.kind) {
      case LineKind::Layout: number(l.label, kLayout); break;
      case LineKind::Text: text(l.label, TextOf(run, l)); break;
      case LineKind::Version: text(l.label, kRestartVersion); break;
      case LineKind::Number:
      case LineKind::Count1:
      case LineKind::Count2: number(l.label, NumberOf(run, l)); break;
      case LineKind::DefaultFile: text(l.label, defaultFile); break;
      case LineKind::Retired: number(l.label, 0); break;
    }
  }

  number(kFirstDeleted, 8);
  for (int f = kMarr1; f <= kNames2; ++f) out.push_back(LogNum(p.FirstDeleted[static_cast<size_t>(f)]));

  number(kNameCross, p.NumNames2);
  for (int32_t i = 1; i <= p.NumNames2; ++i)
    out.push_back(LogNum(static_cast<size_t>(i) < p.NameCross.size() ? p.NameCross[static_cast<size_t>(i)] : 0));

  number(kIndivCmpd, p.NumIndiv2);
  for (int32_t i = 1; i <= p.NumIndiv2; ++i)
    if (m.IndivCmpd[i] > 0) out.push_back(PairLine(i, m.IndivCmpd[i]));
  out.push_back(PairLine(0, 0));

  number(kIndiv1To2Ptr, p.NumIndiv1);
  for (int32_t i = 1; i <= p.NumIndiv1; ++i)
    if (m.Indiv1To2Ptr[i] > 0) out.push_back(PairLine(i, m.Indiv1To2Ptr[i]));
  out.push_back(PairLine(0, 0));

  number(kMarrCmpd, p.NumMarr2);
  for (int32_t i = 1; i <= p.NumMarr2; ++i)
    if (m.MarrCmpd[i] != 0) out.push_back(PairLine(i, m.MarrCmpd[i]));
  out.push_back(PairLine(0, 0));

  // The families pushed so far: one that ended in an error is not marked compared, and
  // without its mark the continued run would take it again when it is pushed again.
  number(kMarrCross, p.NumMarr2);
  for (int32_t i = 1; i <= p.NumMarr2; ++i)
    if (m.MarrCross[i] != 0) out.push_back(PairLine(i, m.MarrCross[i]));
  out.push_back(PairLine(0, 0));

  const int32_t depth = std::min<int32_t>(m.NumStack, m.StackCapacity());
  number(kNumStack, depth < 0 ? 0 : depth);
  for (int32_t i = 1; i <= depth; ++i) {
    const FamilyPair& e = m.FamilyStack[static_cast<size_t>(i)];
    out.push_back(PairLine(e.Marr1, e.Marr2));
  }
  // The check sum covers what the state reader reads: from the empty line that closes
  // the settings block on.
  StateHash hash;
  for (size_t i = stateFrom; i < out.size(); ++i) hash.add(out[i]);
  text(kChecksumKey, HexSum(hash.value()));
  return out;
}

bool SaveCommonArrays(Run& run, std::string_view restartFile, std::string_view defaultFile, int16_t startRin1,
                      int16_t startRin2, std::string_view dirct, std::string_view vetckPath, std::string& why) {
  namespace fs = std::filesystem;
  const fs::path target = ResolveDosPath(restartFile);
  fs::path temp = target;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      why = "cannot create " + temp.string();
      return false;
    }
    for (const std::string& l : RestartFileLines(run, restartFile, defaultFile, startRin1, startRin2, dirct, vetckPath))
      out << l << "\r\n";
    out.close();
    if (!out) {
      why = "cannot write " + temp.string();
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    why = "cannot replace " + target.string() + ": " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  run.ctl.RestartWritten = true;  // it names PATH1: working copies stay for it
  return true;
}

std::string RestartFileProblem(std::string_view restartFile) {
  const std::string name(restartFile);
  const std::filesystem::path path = ResolveDosPath(restartFile);
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(path, ec))
    return "No stopped run to continue: there is no restart file \"" + name + "\".";
  if (std::filesystem::file_size(path, ec) == 0 || ec)
    return "No stopped run to continue: the restart file \"" + name + "\" is empty.";
  std::ifstream in(path, std::ios::binary);
  std::string line, key, value;
  while (ReadDefLine(in, line)) {
    SplitDefLine(line, key, value);
    if (UpperAscii(key) == kEndDefFile) return {};
  }
  return "No stopped run to continue: the restart file \"" + name + "\" ends inside its settings.";
}

void RecallCommonArrays(Run& run, std::istream& file, std::string& defaultFile, const std::string& restartFile) {
  Recalled s = ReadState(run, file);

  if (s.versionDiffers) DisplayError(run, 12, " Version is different in the 'RecallCommonArrays' routine. ");
  if (!s.unknownLabel.empty()) {
    DisplayError(run, 12, " Label not found in the 'RecallCommonArrays' routine. ");
    throw ProgramEnd{1, "unknown label \"" + s.unknownLabel + "\" in the restart file " + restartFile};
  }
  if (!s.refusal.empty()) {
    DisplayError(run, 12, " The restart file does not fit this run; nothing was restored. ");
    throw ProgramEnd{1, "the restart file " + restartFile + " was refused: " + s.refusal};
  }

  if (const std::string foreign = ForeignPair(run, s); !foreign.empty()) {
    DisplayError(run, 12, " The restart file belongs to other data files; nothing was restored. ");
    throw ProgramEnd{1, "the restart file " + restartFile + " was written for another pair of data files (" + foreign +
                            "): choose the restart file of this pair, or start afresh"};
  }
  if (const std::string older = OlderFiles(run, s); !older.empty()) {
    DisplayError(run, 12, " The data files are older than the restart file; nothing was restored. ");
    throw ProgramEnd{1, "the data files hold fewer records than the restart file " + restartFile + " counted (" +
                            older + "): restore the files the stopped run worked on, or start afresh"};
  }
  run.ctl.RestartNotice = CountDifferences(run, s);
  for (const auto& [l, v] : s.texts) (l->kind == LineKind::DefaultFile ? defaultFile : l->text(run)) = v;
  for (const auto& [l, v] : s.numbers) l->number(run) = v;
  if (s.nameCross)
    for (size_t i = 0; i < s.nameCross->size(); ++i) run.paf.NameCross[i + 1] = (*s.nameCross)[i];
  MatchState& m = run.match;
  StorePairs(m.IndivCmpd, s.indivCmpd);
  StorePairs(m.Indiv1To2Ptr, s.indiv1To2Ptr);
  StorePairs(m.MarrCmpd, s.marrCmpd);
  StorePairs(m.MarrCross, s.marrCross);
  if (s.stack) {
    m.NumStack = static_cast<int16_t>(s.stack->size());
    for (size_t i = 0; i < s.stack->size(); ++i) {
      const FamilyPair& e = (*s.stack)[i];
      m.FamilyStack[i + 1] = e;
      // The restored families count as pushed, so that none of them is queued again.
      m.MarrCross.Set(e.Marr2, 1);
    }
  }
}

}  // namespace kl
