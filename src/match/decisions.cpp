/*
 * Keeps yes/no answers in a text file, so that a later or restarted run can take them instead of
 * asking again. OpenDecisions must run first: it finds the path, checks the file's head against
 * the loaded databases and loads the earlier answers into run.match.decisions. Decide then looks a
 * question up there, calls ask when no usable answer is held, and appends the new answer through
 * Keep. Each answer carries two fingerprints, compared before it is reused, and a checksum that
 * exposes a damaged line.
 */
#include "match/decisions.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/run.h"
#include "paf/names.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "report/format.h"
#include "report/log.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

namespace kl {

namespace {

constexpr std::string_view kMagic = "KINLOOM DECISIONS =1";
constexpr std::string_view kEndHead = "END HEAD";

// 32-bit FNV-1a; the unsigned product is meant to wrap. The cast keeps bytes above 127 from being
// sign-extended where char is signed. Results are stored in the file, so a change here makes lines
// kept earlier fail their checksum.
uint32_t Fnv(std::string_view s, uint32_t h = 2166136261u) {
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

std::string Hex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

bool ParseHex8(std::string_view s, uint32_t& v) {
  if (s.size() != 8) return false;
  // Checked first because from_chars also takes lower case and stops without an error at a stray
  // character. Just the form Hex8 writes is accepted.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return std::from_chars(s.data(), s.data() + 8, v, 16).ec == std::errc{};
}

bool ParseInt(std::string_view s, int32_t& v) {
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be the number: for 12x from_chars succeeds but stops at x, so this returns
  // false, with v already set to 12.
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// ParseDecisionLine casts the letter to DecisionKind after this test alone, so a new kind needs
// its letter here or its lines are read as damaged.
bool KnownKind(char c) { return c == 'M' || c == 'A' || c == 'F' || c == 'L'; }

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t from = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > from) out.push_back(s.substr(from, i - from));
  }
  return out;
}

// "Key =value" of the head.
bool HeadValue(std::string_view line, std::string_view key, std::string& value) {
  const std::string k = std::string(key) + " =";
  if (line.substr(0, k.size()) != k) return false;
  value = std::string(line.substr(k.size()));
  return true;
}

bool HeadNumber(std::string_view line, std::string_view key, int32_t& value) {
  std::string v;
  return HeadValue(line, key, v) && ParseInt(Trim(v), value);
}

std::string CountLine(std::string_view key, int32_t v) { return std::string(key) + " =" + std::to_string(v); }

// True when the kind keeps a "yes" for a later run.
bool RemembersYes(DecisionKind k) { return k == DecisionKind::Match || k == DecisionKind::LinkParent; }

bool Fits(const Decision& held, const Decision& now) { return held.printA == now.printA && held.printB == now.printB; }

void ShowProblem(Run& run, const std::string& text) {
  LogLine(run, text);
  DisplayWarning(run, 15, text);
}

// One line appended and on the disk before the run goes on: a crash loses at most the
// answer being written.
bool AppendLine(const std::string& path, std::string_view line, std::string& why) {
  RecordFile f;
  // Each step runs only while r is good, but close is always called; its error counts only when
  // nothing failed before, so why names the first failure.
  IoResult r = f.open(path, RecordFile::Mode::CreateIfMissing);
  int64_t size = 0;
  if (r) r = f.size(size);
  const std::string text = std::string(line) + "\r\n";
  if (r) r = f.writeAt(size, text.data(), text.size());
  IoResult c = f.close();
  if (r && !c) r = c;
  if (!r) why = r.message;
  return r.ok();
}

DecisionsHead HeadNow(const Run& run) {
  const PafState& p = run.paf;
  return {p.Title1, p.Title2, p.NumIndiv1, p.NumMarr1, p.NumIndiv2, p.NumMarr2};
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Stops writing for the rest of the run after a failed append, with one message.
void StopRecording(Run& run, const std::string& why) {
  DecisionsState& st = run.match.decisions;
  ShowProblem(run, " The decisions file could not be written; answers are not kept: " + why);
  // An empty path is the switch: Keep and KeepAddedPair write nothing from here on, while Decide
  // can still use the answers in remembered.
  st.path.clear();
}

// Appends one answer to the file of the run, if it has one.
void Keep(Run& run, const Decision& d) {
  const std::string& path = run.match.decisions.path;
  std::string why;
  if (!path.empty() && !AppendLine(path, DecisionLine(d), why)) StopRecording(run, why);
}

}  // namespace

// A line reads, for example, M Y 12 34, then the two fingerprints, the note after a semicolon, and
// last the checksum of all the text before its blank and # sign.
std::string DecisionLine(const Decision& d) {
  std::string s;
  s += static_cast<char>(d.kind);
  s += d.yes ? " Y " : " N ";
  s += std::to_string(d.a) + ' ' + std::to_string(d.b) + ' ' + Hex8(d.printA) + ' ' + Hex8(d.printB);
  // Names come padded with blanks; one blank between words reads better.
  std::string note;
  for (char c : d.note) {
    // A line break inside the note would split the answer over two lines of the file.
    if (c == '\r' || c == '\n') c = ' ';
    if (c != ' ' || (!note.empty() && note.back() != ' ')) note += c;
  }
  while (!note.empty() && note.back() == ' ') note.pop_back();
  s += " ; " + note;
  return s + " #" + Hex8(Fnv(s));
}

// d is set only when the whole line is good. Several CRs are dropped at the end because a line cut
// between CR and LF gets a second CR LF from OpenDecisions.
bool ParseDecisionLine(std::string_view line, Decision& d) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  // Searched from the end, as the note may itself contain a blank and a # sign.
  const size_t hash = line.rfind(" #");
  if (hash == std::string_view::npos) return false;
  uint32_t sum = 0;
  if (!ParseHex8(line.substr(hash + 2), sum)) return false;
  const std::string_view body = line.substr(0, hash);
  if (Fnv(body) != sum) return false;
  const size_t semi = body.find(" ; ");
  if (semi == std::string_view::npos) return false;
  const std::vector<std::string_view> w = Words(body.substr(0, semi));
  if (w.size() != 6 || w[0].size() != 1 || !KnownKind(w[0][0]) || (w[1] != "Y" && w[1] != "N")) return false;
  Decision r;
  r.kind = static_cast<DecisionKind>(w[0][0]);
  r.yes = w[1] == "Y";
  if (!ParseInt(w[2], r.a) || !ParseInt(w[3], r.b) || !ParseHex8(w[4], r.printA) || !ParseHex8(w[5], r.printB))
    return false;
  r.note = std::string(body.substr(semi + 3));
  d = r;
  return true;
}

std::vector<std::string> DecisionsHeadLines(const DecisionsHead& h) {
  return {std::string(kMagic),
          "Title1$ =" + h.Title1,
          "Title2$ =" + h.Title2,
          CountLine("NumIndiv1", h.NumIndiv1),
          CountLine("NumMarr1", h.NumMarr1),
          CountLine("NumIndiv2", h.NumIndiv2),
          CountLine("NumMarr2", h.NumMarr2),
          std::string(kEndHead)};
}

// One smaller count is enough for Foreign, even if the others grew. For a file begun with 1000
// individuals and otherwise equal counts, 1000 now is Same, 1050 is Grown and 990 is Foreign.
HeadFit FitOfHead(const DecisionsHead& file, const DecisionsHead& now) {
  if (file.Title1 != now.Title1 || file.Title2 != now.Title2) return HeadFit::Foreign;
  // A merge only ever adds records, and so does the update of a database: fewer
  // records than at the first run means another database under the same title.
  if (now.NumIndiv1 < file.NumIndiv1 || now.NumMarr1 < file.NumMarr1 || now.NumIndiv2 < file.NumIndiv2 ||
      now.NumMarr2 < file.NumMarr2)
    return HeadFit::Foreign;
  if (now.NumIndiv1 == file.NumIndiv1 && now.NumMarr1 == file.NumMarr1 && now.NumIndiv2 == file.NumIndiv2 &&
      now.NumMarr2 == file.NumMarr2)
    return HeadFit::Same;
  return HeadFit::Grown;
}

DecisionsText ReadDecisionsText(std::string_view text) {
  DecisionsText out;
  out.endsWhole = text.empty() || text.back() == '\n';
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(at, end - at);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    at = end + 1;
  }
  out.lines = static_cast<int32_t>(lines.size());
  size_t i = 0;
  if (lines.empty() || lines[0] != kMagic) return out;
  // The head: a fixed set of lines; anything missing from it makes the file not ours.
  int seen = 0;
  // A line adds to seen when it carries a known key and, for a count, a number that parses; two
  // titles and four counts make six. Without the closing line the loop runs to the end and hasHead
  // stays false.
  for (i = 1; i < lines.size() && lines[i] != kEndHead; ++i) {
    DecisionsHead& h = out.head;
    if (HeadValue(lines[i], "Title1$", h.Title1) || HeadValue(lines[i], "Title2$", h.Title2) ||
        HeadNumber(lines[i], "NumIndiv1", h.NumIndiv1) || HeadNumber(lines[i], "NumMarr1", h.NumMarr1) ||
        HeadNumber(lines[i], "NumIndiv2", h.NumIndiv2) || HeadNumber(lines[i], "NumMarr2", h.NumMarr2))
      ++seen;
  }
  if (i >= lines.size() || seen != 6) return out;
  out.hasHead = true;
  for (++i; i < lines.size(); ++i) {
    if (Trim(lines[i]).empty()) continue;
    Decision d;
    const int32_t number = static_cast<int32_t>(i + 1);
    if (ParseDecisionLine(lines[i], d)) out.decisions.emplace_back(number, d);
    else out.damagedLines.push_back(number);
  }
  return out;
}

// Hashes the sex and the name texts, not the name numbers, so a renumbered name table leaves the
// result unchanged while a new spelling alters it. The bars keep AB, C apart from A, BC. Dates and
// places are left out, so changing them does not void an answer.
uint32_t PersonPrint(Run& run, const IndivRec& rec) {
  std::string s(1, rec.Sex);
  for (int16_t n : rec.NameNo) s += '|' + std::string(TrimRight(NameText(run, n)));
  return Fnv(s);
}

Decision MatchQuestion(Run& run, const IndivRec& indiv2, const IndivRec& candidate) {
  Decision d;
  d.kind = DecisionKind::Match;
  d.a = indiv2.Rin;
  d.b = candidate.Rin;
  d.printA = PersonPrint(run, indiv2);
  d.printB = PersonPrint(run, candidate);
  d.note = IndivName(run, indiv2, 1) + " = " + IndivName(run, candidate, 1);
  return d;
}

// An empty result means no file is kept. A DecisionsFile setting wins, and one naming the null
// device or a printer does not fall back to the log. Otherwise the log path is used: RUN.LOG gives
// RUN.DEC, and RUN.DEC gives RUN.DEC.DEC.
std::string DecisionsPath(const Run& run) {
  const Settings& s = run.settings;
  if (!s.DecisionsFile.empty()) {
    if (IsNullName(s.DecisionsFile) || IsPrinterName(s.DecisionsFile)) return {};
    return ResolvePath(LogFilePath(s.DecisionsFile));
  }
  if (s.LogFile.empty() || IsNullName(s.LogFile) || IsPrinterName(s.LogFile)) return {};
  std::filesystem::path p(LogFilePath(s.LogFile));
  if (p.filename().empty()) return {};
  const std::filesystem::path log = p;
  p.replace_extension(".DEC");
  if (p == log) p = std::filesystem::path(log.string() + ".DEC");  // a log named *.DEC keeps its own file
  return ResolvePath(p.string());
}

namespace {

// A new (or empty) decisions file: its head written, and the answers kept from now.
void beginDecisionsFile(Run& run, const DecisionsHead& now) {
  DecisionsState& st = run.match.decisions;
  std::string why;
  for (const std::string& line : DecisionsHeadLines(now)) {
    if (!AppendLine(st.path, line, why)) {
      StopRecording(run, why);
      return;
    }
  }
  st.From = static_cast<int16_t>(DecisionsHeadLines(now).size());
  LogLine(run, "Answers are kept in the decisions file " + st.path);
}

void reportDamagedLines(Run& run, const std::string& path, const std::vector<int32_t>& damaged) {
  for (int32_t line : damaged) LogLine(run, "Decisions file " + path + ", line" + NumText(line) + ": damaged, ignored");
  if (damaged.empty()) return;
  const std::string more =
      damaged.size() > 1 ? " (and" + NumText(static_cast<int32_t>(damaged.size() - 1)) + " more)" : std::string();
  DisplayWarning(run, 15,
                 " Decisions file: line" + NumText(damaged.front()) + " is damaged" + more + "; see the log. ");
}

// The answers of the file that the run takes: later lines replace earlier ones, and
// a fresh run asks whether to use them at all.
void takeAnswers(Run& run, const DecisionsText& file, const DecisionsHead& now, bool restarted) {
  DecisionsState& st = run.match.decisions;
  // A restarted run that did not take the earlier answers takes those of its own
  // first part.
  const int32_t firstLine = st.Use == 1 || !restarted ? 0 : st.From;
  for (const auto& [line, d] : file.decisions)
    if (line > firstLine) st.remembered[d.key()] = d;
  // A "yes" to adding only replaces an earlier "no"; it is not an answer taken again.
  std::erase_if(st.remembered, [](const auto& e) { return e.second.yes && !RemembersYes(e.second.kind); });
  if (FitOfHead(file.head, now) == HeadFit::Grown)
    LogLine(run,
            "The databases have more records than when the decisions file was begun; an answer is taken "
            "only while its records are unchanged");
  if (!restarted && !st.remembered.empty()) {
    const HelpFileFor help(run, kMatchHelp);
    const std::string question = " The decisions file holds" + NumText(static_cast<int32_t>(st.remembered.size())) +
                                 " answers of earlier runs.  Use them? ";
    st.Use = AskYesNo(run, 12, question) ? 1 : 0;
  }
  if (!st.remembered.empty())
    LogLine(run, "Decisions file " + st.path + ":" + NumText(static_cast<int32_t>(st.remembered.size())) +
                     " answers held, " + (st.Use == 1 || restarted ? "used" : "not used"));
  // Comes after the log entry, which still needs the number of answers declined.
  if (!restarted && st.Use != 1) st.remembered.clear();
}

}  // namespace

// Nothing is written to a file that has content until its head is known to fit. On a restart Use
// and From are not reset here although takeAnswers reads them, so they must have been restored
// before this call.
void OpenDecisions(Run& run, bool restarted) {
  DecisionsState& st = run.match.decisions;
  st.remembered.clear();
  st.path = DecisionsPath(run);
  if (st.path.empty()) return;
  const DecisionsHead now = HeadNow(run);
  // With 1050 individuals now and 50 added before the stop, the run began with 1000.
  if (restarted) {
    // Records added before the stop are not among the ones the run began with.
    st.startIndiv1 = std::max<int32_t>(0, run.paf.NumIndiv1 - run.counters.RINAddedCtr);
  } else {
    st.startIndiv1 = run.paf.NumIndiv1;
    st.Use = 0;
    st.From = 0;
  }

  std::string text;
  if (!FileExists(st.path) || (ReadWholeFile(st.path, text) && text.empty())) {
    beginDecisionsFile(run, now);
    return;
  }
  // An empty text here means the first read failed, since a file that is really empty was begun
  // anew above; the read is tried once more before giving up.
  if (text.empty() && !ReadWholeFile(st.path, text)) {
    ShowProblem(run, " The decisions file " + st.path + " cannot be read; answers are not kept. ");
    st.path.clear();
    return;
  }
  const DecisionsText file = ReadDecisionsText(text);
  if (!file.hasHead || FitOfHead(file.head, now) == HeadFit::Foreign) {
    ShowProblem(run, " The decisions file " + st.path +
                         " belongs to another pair of databases: it is not used and not changed. ");
    st.path.clear();
    return;
  }
  reportDamagedLines(run, st.path, file.damagedLines);
  // A line cut short by a crash gets its line end, so the next answer starts a line.
  if (!file.endsWhole) {
    std::string why;
    if (!AppendLine(st.path, "", why)) {
      StopRecording(run, why);
      return;
    }
  }
  if (!restarted) st.From = static_cast<int16_t>(std::min<int32_t>(file.lines + (file.endsWhole ? 0 : 1), INT16_MAX));
  takeAnswers(run, file, now, restarted);
}

// Stores the pair as a Match answered yes, in the form Decide writes, so that a later run can find
// it under the same question.
void KeepAddedPair(Run& run, const IndivRec& rec2, const IndivRec& added) {
  DecisionsState& st = run.match.decisions;
  if (st.path.empty() || run.settings.CompareMode == 1) return;
  Decision d = MatchQuestion(run, rec2, added);
  d.yes = true;
  d.note += " (added)";
  Keep(run, d);
}

// With memory false the lookup is skipped, but the new answer is still kept. The second value of
// Answer tells whether it came from remembered.
Answer Decide(Run& run, const Decision& question, const std::function<bool()>& ask, std::string_view what,
              bool memory) {
  DecisionsState& st = run.match.decisions;
  Counters& c = run.counters;
  if (memory) {
    const auto it = st.remembered.find(question.key());
    if (it != st.remembered.end()) {
      const Decision& held = it->second;
      if (Fits(held, question) && (!held.yes || RemembersYes(held.kind))) {
        if (c.DecisionsRemembered < INT16_MAX) ++c.DecisionsRemembered;
        LogLine(run, std::string("= Remembered ") + (held.yes ? "Yes " : "No  ") + std::string(what));
        return {held.yes, true};
      }
      // Its records have changed since: asked again, and the new answer replaces it.
      st.remembered.erase(it);
    }
  }
  // ask runs before the counting and the writing, so if it throws, no answer is recorded.
  Answer a{ask(), false};
  if (c.DecisionsAsked < INT16_MAX) ++c.DecisionsAsked;
  // A Compare run's own additions exist only in its working copies.
  const bool copyOnly =
      run.settings.CompareMode == 1 && question.kind == DecisionKind::Match && question.b > st.startIndiv1;
  // In a Compare run that began with 1000 individuals, a Match against RIN 1003 is not written,
  // while one against RIN 900 is.
  if (!copyOnly) {
    Decision d = question;
    d.yes = a.yes;
    Keep(run, d);
  }
  return a;
}

}  // namespace kl
